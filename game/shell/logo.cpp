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
    SpriteAnimator& anim = hat.animator() ? *hat.animator() : hat.add_animator();
    if (!anim.clips.empty()) anim.current = 0;  // the default clip
    anim.playing = true;
    anim.started_at = engine().time();
    // Assigned, not added: a second AnimHat leaves one handler.
    anim.on_complete = [&engine = engine(), id = this->id()] {
        if (Behaviour* b = engine.behaviour_by_id(id)) engine.run_step(*b, "LoadNextObject", nullptr);
    };
    hat_ = hat.id();
}

void Logo::update() {
    if (!hat_) return;
    SceneObject* hat = engine().object_by_id(hat_);
    if (!hat || hat->destroyed) {
        hat_ = 0;
        return;
    }
    if (finish_clip_if_done(engine(), *hat)) hat_ = 0;
}

void Logo::LoadNextObject() {
    tween("MainMenu", {.kind = Move, .x = 0, .y = 0, .z = 0, .time = 1, .ease = Linear, .then = "StartMenu"});
}

void Logo::StartMenu() {
    if (s1* menu = find("MenuObj").get<s1>()) menu->StartMenuObjects();
}

bool finish_clip_if_done(Engine& engine, SceneObject& object) {
    SpriteAnimator* a = object.animator();
    if (!a || !a->playing) return false;
    float length = 0;
    const SpriteClip* clip = nullptr;
    if (a->current >= 0 && a->current < static_cast<int>(a->clips.size())) {
        clip = &a->clips[static_cast<std::size_t>(a->current)];
        if (clip->loop) return false;
        if (clip->fps > 0) length = static_cast<float>(clip->frames.size()) / clip->fps;
    }
    if (engine.time() - a->started_at + 1e-6 < length) return false;
    a->playing = false;
    // The last frame stays on screen, as the clip left it.
    if (clip && !clip->frames.empty()) engine.swap_sprite(object, clip->frames.back());
    if (auto done = a->on_complete) done();  // a copy: the handler may assign a new one
    return true;
}

}  // namespace kiln::game
