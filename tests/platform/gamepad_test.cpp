// A game controller as keys: what each button means, and one arrow per push
// of the stick, however it wobbles while held.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/screen/gamepad.h"

namespace kiln::screen {
namespace {

// Checks how a controller becomes game keys. A button, given directly or found from a browser's
// button index, turns into a key name and a shift flag, and an empty name means the button has no
// key. Stick readings go one by one into a StickKeys object, which remembers the state of a push
// between calls and answers with an arrow name when a new push begins and with an empty one
// otherwise.
TEST(Gamepad, EachButtonIsAKeyOfTheGame) {
    struct Case {
        PadButton button;
        const char* key;
        // Both shoulders give tab, so this flag alone tells the left one from the right.
        bool shift;
    };
    for (const Case& c : std::vector<Case>{{PadButton::A, "return", false},
                                           {PadButton::B, "escape", false},
                                           {PadButton::Back, "back", false},
                                           {PadButton::Start, "back", false},
                                           {PadButton::Up, "up", false},
                                           {PadButton::Down, "down", false},
                                           {PadButton::Left, "left", false},
                                           {PadButton::Right, "right", false},
                                           {PadButton::RightShoulder, "tab", false},
                                           {PadButton::LeftShoulder, "tab", true},
                                           {PadButton::X, "", false},
                                           {PadButton::Y, "", false},
                                           {PadButton::Guide, "", false},
                                           {PadButton::Other, "", false}}) {
        const PadKey k = pad_key(c.button);
        EXPECT_EQ(k.key, c.key) << static_cast<int>(c.button);
        EXPECT_EQ(k.shift, c.shift) << static_cast<int>(c.button);
    }
}

TEST(Gamepad, TheBrowsersStandardLayoutNamesTheSameButtons) {
    // Index 6 and the out-of-range -1 and 99 give Other, which the table above maps to an empty
    // key, so such an index presses nothing.
    const std::vector<std::pair<int, PadButton>> cases{
        {0, PadButton::A},     {1, PadButton::B},     {4, PadButton::LeftShoulder}, {5, PadButton::RightShoulder},
        {8, PadButton::Back},  {9, PadButton::Start}, {12, PadButton::Up},          {13, PadButton::Down},
        {14, PadButton::Left}, {15, PadButton::Right}, {6, PadButton::Other},       {-1, PadButton::Other},
        {99, PadButton::Other}};
    for (auto [index, button] : cases) EXPECT_EQ(standard_pad_button(index), button) << index;
    EXPECT_EQ(standard_pad_axis(0), PadAxis::LeftX);
    EXPECT_EQ(standard_pad_axis(1), PadAxis::LeftY);
    EXPECT_EQ(standard_pad_axis(2), PadAxis::Other);
}

TEST(Gamepad, TheStickGivesOneArrowPerPush) {
    struct Case {
        const char* what;
        std::vector<std::pair<PadAxis, float>> moves;
        std::string keys;  // the arrows given, in order
    };
    // A push starts at a higher level than it ends: 0.59 gives nothing and 0.7 an arrow, while a
    // fall to 0.4 keeps the push going and a fall to 0.1 ends it. With a single level, a wobble
    // around it would repeat the arrow. A jump from -1 to 1 gives both arrows with no centre
    // reading between. Y grows downwards, so -0.9 is up.
    const std::vector<Case> cases{
        {"a push right, held and wobbling, then back", {{PadAxis::LeftX, 0.3f}, {PadAxis::LeftX, 0.7f},
                                                         {PadAxis::LeftX, 1.0f}, {PadAxis::LeftX, 0.5f},
                                                         {PadAxis::LeftX, 0.8f}, {PadAxis::LeftX, 0.0f}},
         "right "},
        {"two pushes up", {{PadAxis::LeftY, -0.9f}, {PadAxis::LeftY, -0.1f}, {PadAxis::LeftY, -0.9f}}, "up up "},
        {"not back far enough between pushes", {{PadAxis::LeftY, 0.9f}, {PadAxis::LeftY, 0.4f},
                                                  {PadAxis::LeftY, 0.9f}},
         "down "},
        {"swung straight across", {{PadAxis::LeftX, -1.0f}, {PadAxis::LeftX, 1.0f}}, "left right "},
        {"the two axes apart", {{PadAxis::LeftX, 1.0f}, {PadAxis::LeftY, 1.0f}, {PadAxis::LeftX, 0.9f}},
         "right down "},
        {"a small drift gives nothing", {{PadAxis::LeftX, 0.59f}, {PadAxis::LeftY, -0.5f}}, ""},
        {"another axis gives nothing", {{PadAxis::Other, 1.0f}}, ""},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, since a push still held at the end of one row would swallow
        // an arrow of the next.
        StickKeys stick;
        std::string keys;
        for (auto [axis, value] : c.moves)
            if (std::string_view k = stick.move(axis, value); !k.empty()) keys += std::string(k) + " ";
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

}  // namespace
}  // namespace kiln::screen
