/*
 * Plays the splash as a chain of steps: each tween names the step that runs after it, so the order
 * lives in the then strings, which must match the names registered in klass(). The hat's clip
 * hands on through the animator's completion handler instead, and the last step calls the menu's
 * StartMenuObjects().
 */
#include "game/shell/logo.h"

#include "game/shell/menu.h"

namespace kiln::game {

const BehaviourClass& Logo::klass() {
    static const BehaviourClass c = BehaviourClass::of<Logo>(
        "Logo", {step("StartLogo", &Logo::StartLogo), step("ScaleZel", &Logo::ScaleZel),
                 step("ScaleQuillo", &Logo::ScaleQuillo), step("AnimHat", &Logo::AnimHat),
                 step("LoadNextObject", &Logo::LoadNextObject), step("StartMenu", &Logo::StartMenu)});
    return c;
}

// Each word grows from its scene scale to full size with an elastic overshoot.
void Logo::StartLogo() {
    tween("Tovi", {.kind = Scale, .x = 1, .y = 1, .time = 0.5f, .ease = EaseOutElastic, .then = "ScaleZel"});
}

void Logo::ScaleZel() {
    tween("Zel", {.kind = Scale, .x = 1, .y = 1, .time = 0.5f, .ease = EaseOutElastic, .then = "ScaleQuillo"});
}

void Logo::ScaleQuillo() {
    tween("Quillo", {.kind = Scale, .x = 1, .y = 1, .time = 0.5f, .ease = EaseOutElastic, .then = "AnimHat"});
}

void Logo::AnimHat() {
    SceneObject& hat = find("HatAnim");
    // Without an animator the chain ends here, and MainMenu is not moved.
    if (!hat.animator()) return;
    engine().play_animation(hat);
    // Assigned, not added: a second AnimHat leaves one handler.
    hat.animator()->on_complete = [&engine = engine(), id = this->id()] {
        // Found again by id, so a handler that outlives the logo does not use a dangling pointer.
        if (Behaviour* b = engine.behaviour_by_id(id)) engine.run_step(*b, "LoadNextObject", nullptr);
    };
}

void Logo::LoadNextObject() {
    tween("MainMenu", {.kind = Move, .x = 0, .y = 0, .z = 0, .time = 1, .ease = Linear, .then = "StartMenu"});
}

void Logo::StartMenu() {
    if (s1* menu = find("MenuObj").get<s1>()) menu->StartMenuObjects();
}

}  // namespace kiln::game
