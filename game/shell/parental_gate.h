// The parental gate: what stands between a child and anything meant for a
// grown-up (the store links, the parents' corner).
//
// A ParentButton must be held for `holdTime` seconds; then it opens the
// ParentalGate panel, which asks a sum written in words ("seven plus
// twelve") to be answered on its number pad. A right answer closes the gate
// and sends the button's step to its target with the grown-up pass held
// (game/common/grown_up.h); a short tap, a wrong answer or leaving the gate
// opens nothing. Every question is new, drawn from the engine's seeded
// random source, so a headless run asks the same questions every time.
//
// Log lines (headless runs trace them):
//   "Parental gate: hold the button for 2 seconds; nothing opened"
//   "Parental gate: opened for TARGET.STEP, asking \"seven plus twelve\""
//   "Parental gate: right answer; TARGET.STEP"
//   "Parental gate: wrong answer; nothing opened"
//   "Parental gate: left; nothing opened"
#pragma once

#include <string>

#include "engine/engine.h"

namespace kiln::game {

class ParentButton : public Behaviour {
    KILN_BEHAVIOUR(ParentButton)
public:
    void start() override;
    void on_disable() override;
    bool wants_pointer() const override { return true; }
    void on_grab() override;
    void on_follow() override;
    void on_release() override;

    void hideHint();

    ObjectRef gate{"ParentalGate"};  // the object carrying the ParentalGate
    ObjectRef targetObject;          // what the grown-up asked for: `step` sent to it
    std::string step;
    float holdTime = 2;              // seconds
    ObjectRef hint;                  // shown for a few seconds after a short tap; none when empty

private:
    void settle();
    bool held_ = false, opened_ = false;
    double held_since_ = 0;
    Vec3 scale_{1, 1, 1};
};

class ParentalGate : public Behaviour {
    KILN_BEHAVIOUR(ParentalGate)
public:
    void on_enable() override;
    void on_disable() override;

    // Asks a new question; a right answer sends `step` to `target`.
    void ask(const std::string& target, const std::string& step);
    // The number pad's keys: one digit each.
    void digit(int d);
    // The gate's close button, and anything else that leaves it.
    void leave();

    bool is_open() const { return open_; }
    int expected() const { return a_ + b_; }
    // "seven plus twelve": the question of the open gate, in English words.
    std::string question_words() const;

    ObjectRef question;  // a text: the question in the player's language
    ObjectRef answer;    // a text: the digits entered so far

private:
    void close();
    void show_answer();
    bool open_ = false;
    int a_ = 0, b_ = 0, entered_ = 0, digits_ = 0;
    std::string target_, step_;
};

}  // namespace kiln::game
