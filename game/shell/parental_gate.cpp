/*
 * Makes a grown-up hold a button and then solve a sum before a step is sent. ParentButton times
 * the hold and hands its target and step to ParentalGate::ask, which draws the sum, shows it and
 * remembers both. The number pad feeds digit(), and the second digit decides: the gate closes
 * either way, and a right sum sends the step with the grown-up pass held. Showing and hiding the
 * panel also covers and uncovers the banners.
 */
#include "game/shell/parental_gate.h"

#include <array>

#include "game/ads/mob_ads_network.h"
#include "game/common/grown_up.h"
#include "game/common/player_settings.h"

namespace kiln::game {

namespace {

// Addends are 3 to 15 and sums 10 to 30, so every answer has two digits.
constexpr int kLowest = 3, kHighest = 15, kLowestSum = 10;
constexpr int kAnswerDigits = 2;
constexpr float kHeldScale = 1.15f;  // a held button grows to this while the hold runs
constexpr float kHintSeconds = 3;

// Number words 3..15, and the question, in every language of kLanguages.
struct Words {
    std::array<const char*, kHighest - kLowest + 1> numbers;
    const char* before;  // the question before the first number
    const char* plus;
    const char* after;
};
// The rows must stay in the order of kLanguages, because the language index picks the row
// directly.
const std::array<Words, kLanguages.size()> kWords{{
    {{"three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve", "thirteen", "fourteen",
      "fifteen"},
     "What is ", " plus ", "?"},
    {{"drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn", "elf", "zwölf", "dreizehn", "vierzehn",
      "fünfzehn"},
     "Wie viel ist ", " plus ", "?"},
    {{"tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once", "doce", "trece", "catorce",
      "quince"},
     "¿Cuánto es ", " más ", "?"},
    {{"trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze", "douze", "treize", "quatorze",
      "quinze"},
     "Combien font ", " plus ", " ?"},
}};

// The table starts at kLowest, so 7 is read from index 7 - 3 = 4. The caller must keep n within 3
// to 15, as the array access does no range check.
const char* number_word(int language, int n) { return kWords[static_cast<std::size_t>(language)].numbers[static_cast<std::size_t>(n - kLowest)]; }

MobAdsNetwork* live_ad_manager() { return MobAdsNetwork::instance; }

}  // namespace

// --- ParentButton ----------------------------------------------------------------

const BehaviourClass& ParentButton::klass() {
    // Qualified because the plain name step would find this class's own string member.
    static const BehaviourClass c = BehaviourClass::of<ParentButton>(
        "ParentButton", {kiln::step("hideHint", &ParentButton::hideHint)},
        {field("gate", &ParentButton::gate), field("targetObject", &ParentButton::targetObject),
         field("step", &ParentButton::step), field("holdTime", &ParentButton::holdTime),
         field("hint", &ParentButton::hint)});
    return c;
}

void ParentButton::start() {
    if (!object().collider()) object().add_collider().size.z = 0.2f;
    scale_ = object().local_scale();
    // Only reported here: on_follow still plays the whole hold, then returns before it reaches the
    // gate.
    if (targetObject.empty() || step.empty())
        engine().log().error(LogItem::ButtonConfig, "ParentButton on \"" + object().name() +
                                                        "\": targetObject and step must both be set; the button opens nothing");
}

// Hiding the button in the middle of a hold restores its size and drops the hold, so a later
// follow or release does nothing.
void ParentButton::on_disable() { settle(); }

void ParentButton::settle() {
    if (held_) object().set_local_scale(scale_);
    held_ = false;
}

void ParentButton::on_grab() {
    held_ = true;
    opened_ = false;
    held_since_ = engine().real_time();
    // Read afresh at each grab, so the hold grows from, and returns to, the size the button has
    // now.
    scale_ = object().local_scale();
}

// The button grows while it is held; at the end of the hold the gate opens.
void ParentButton::on_follow() {
    if (!held_ || opened_) return;
    double held = engine().real_time() - held_since_;
    // The share of the hold that is done: 1 second of 2 gives 0.5 and a scale of 1 + 0.15 * 0.5 =
    // 1.075. A holdTime of 0 or less counts as complete at once and is not divided by.
    float k = holdTime > 0 ? clampf(static_cast<float>(held / holdTime), 0, 1) : 1;
    object().set_local_scale(scale_ * (1 + (kHeldScale - 1) * k));
    // The small allowance lets a hold that is short by rounding alone count as complete.
    if (held + 1e-6 < holdTime) return;
    opened_ = true;
    settle();
    if (targetObject.empty() || step.empty()) return;
    SceneObject& g = find(gate.name);
    auto* pg = g.get<ParentalGate>();
    if (!pg) {
        engine().log().error(LogItem::ButtonConfig, "ParentButton on \"" + object().name() + "\": \"" + gate.name +
                                                        "\" carries no ParentalGate; nothing opened");
        return;
    }
    pg->ask(targetObject.name, step);
}

void ParentButton::on_release() {
    // Read before settle() clears held_. A completed hold has cleared it already, so its release
    // shows no hint.
    bool was_held = held_ && !opened_;
    settle();
    if (!was_held) return;
    log("Parental gate: hold the button for 2 seconds; nothing opened");
    if (!hint.empty()) {
        find(hint.name).set_active(true);
        after(kHintSeconds, "hideHint");
    }
}

void ParentButton::hideHint() {
    if (!hint.empty()) find(hint.name).set_active(false);
}

// --- ParentalGate ------------------------------------------------------------------

const BehaviourClass& ParentalGate::klass() {
    static const BehaviourClass c = BehaviourClass::of<ParentalGate>(
        "ParentalGate", {kiln::step("digit", &ParentalGate::digit), kiln::step("leave", &ParentalGate::leave)},
        {field("question", &ParentalGate::question), field("answer", &ParentalGate::answer)});
    return c;
}

// No ad covers the gate while it is up.
void ParentalGate::on_enable() {
    if (MobAdsNetwork* ads = live_ad_manager()) ads->CoverBanners(*this);
}

void ParentalGate::on_disable() {
    // Whatever hides the panel also ends the question, and later digits are ignored.
    open_ = false;
    if (MobAdsNetwork* ads = live_ad_manager()) ads->UncoverBanners(*this);
}

std::string ParentalGate::question_words() const {
    // a_ is 0 only before the first ask, since every draw is at least 3.
    if (a_ == 0) return {};
    // Row 0 is English, so the log reads the same whatever language the player sees.
    return std::string(number_word(0, a_)) + " plus " + number_word(0, b_);
}

void ParentalGate::ask(const std::string& target, const std::string& step) {
    a_ = engine().random().range(kLowest, kHighest);
    // The lower bound rises when a_ is small, to bring the sum to 10: with a_ = 3, b_ is at least
    // 7; with a_ = 12 the plain minimum of 3 applies.
    b_ = engine().random().range(std::max(kLowest, kLowestSum - a_), kHighest);
    target_ = target;
    step_ = step;
    // Reset before show_answer(), so a new question starts from "_ _" and not from the last
    // answer.
    entered_ = digits_ = 0;
    const int lang = language_index(engine().prefs());
    const Words& w = kWords[static_cast<std::size_t>(lang)];
    if (!question.empty())
        if (TextMesh* t = find(question.name).text())
            t->text = std::string(w.before) + number_word(lang, a_) + w.plus + number_word(lang, b_) + w.after;
    show_answer();
    object().set_active(true);
    open_ = true;
    log("Parental gate: opened for " + target + "." + step + ", asking \"" + question_words() + "\"");
}

void ParentalGate::show_answer() {
    if (answer.empty()) return;
    TextMesh* t = find(answer.name).text();
    if (!t) return;
    std::string shown;
    for (int i = 0; i < kAnswerDigits; ++i) {
        if (i) shown += ' ';
        if (i < digits_) {
            // Picks digit i counted from the left: with 19 entered, i = 0 divides by 10 and shows
            // 1, and i = 1 divides by 1 and shows 9. With only the 1 entered the text is "1 _".
            int place = 1;
            for (int k = i + 1; k < digits_; ++k) place *= 10;
            shown += static_cast<char>('0' + (entered_ / place) % 10);
        } else {
            shown += '_';
        }
    }
    t->text = shown;
}

void ParentalGate::digit(int d) {
    if (!open_ || d < 0 || d > 9) return;
    entered_ = entered_ * 10 + d;
    ++digits_;
    show_answer();
    // There is no confirm key: the second digit is judged at once, so 1 then 9 is compared as 19.
    if (digits_ < kAnswerDigits) return;
    const bool right = entered_ == expected();
    // Copied first, because close() clears both members.
    const std::string target = target_, step = step_;
    // Closed before the step is sent, so a step that opens the gate again keeps its new question.
    close();
    if (!right) {
        log("Parental gate: wrong answer; nothing opened");
        return;
    }
    log("Parental gate: right answer; " + target + "." + step);
    SceneObject& to = find(target);
    // The step runs inside the pass, which is what lets a check such as the one in
    // ParentsCorner::open succeed.
    with_grown_up([&] { engine().send_required(to, step, nullptr); });
}

void ParentalGate::leave() {
    // Leaving a gate that is already closed logs nothing.
    if (!open_) return;
    close();
    log("Parental gate: left; nothing opened");
}

void ParentalGate::close() {
    open_ = false;
    target_.clear();
    step_.clear();
    object().set_active(false);
}

}  // namespace kiln::game
