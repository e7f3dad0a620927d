// The ease curves by name; the curves themselves are inline in ease.h.
#include "engine/ease.h"

#include <string_view>

namespace kiln {

namespace {

// In curve-number order.
constexpr const char* kCurveNames[EaseCurveCount] = {
    "easeInQuad",    "easeOutQuad",    "easeInOutQuad",
    "easeInCubic",   "easeOutCubic",   "easeInOutCubic",
    "easeInQuart",   "easeOutQuart",   "easeInOutQuart",
    "easeInQuint",   "easeOutQuint",   "easeInOutQuint",
    "easeInSine",    "easeOutSine",    "easeInOutSine",
    "easeInExpo",    "easeOutExpo",    "easeInOutExpo",
    "easeInCirc",    "easeOutCirc",    "easeInOutCirc",
    "linear",        "spring",
    "easeInBounce",  "easeOutBounce",  "easeInOutBounce",
    "easeInBack",    "easeOutBack",    "easeInOutBack",
    "easeInElastic", "easeOutElastic", "easeInOutElastic",
    "punch",
};

}  // namespace

// The out-of-line entry to ease_inline, for callers that don't include the curve definitions.
float ease(EaseCurve curve, float p) { return ease_inline(curve, p); }

const char* ease_name(EaseCurve curve) { return curve < EaseCurveCount ? kCurveNames[curve] : "unknown"; }

// Exact, case-sensitive search: "easeOutQuad" is found at index 1, "easeoutquad" not at all. On
// failure `out` keeps its old value, so callers must test the result.
bool ease_from_name(std::string_view name, EaseCurve& out) {
    for (int i = 0; i < EaseCurveCount; ++i)
        if (name == kCurveNames[i]) {
            // The index is the curve number, so the name table must stay in step with the enum: a
            // name inserted out of place would shift every later name onto the wrong curve.
            out = static_cast<EaseCurve>(i);
            return true;
        }
    return false;
}

}  // namespace kiln
