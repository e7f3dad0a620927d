/*
 * Answers the player with a meter, a shine, a nudge, confetti and sounds, all on scene objects
 * that are looked up by name. The helpers return the object that is already there or build it, so
 * the public functions work in any order and the prepare calls only move the building to an
 * earlier moment. Meter, burst and shine are built inactive and switched on by the function that
 * shows them. All clips go through one audio source, so a later call overwrites the clip and
 * volume of the one before. The record of the last nudge is the only state kept outside the scene.
 */
#include "game/effects/feedback.h"

#include <algorithm>
#include <array>
#include <string>

namespace kiln::game::feedback {

namespace {

constexpr std::string_view kCollection = "feedback";
constexpr int kMeterOrder = 90;

SceneObject& sprite_object(Engine& engine, std::string_view name, std::string_view sprite, int order,
                           SceneObject* parent = nullptr) {
    SceneObject& o = engine.create(std::string(name), parent);
    Sprite& s = o.add_sprite();
    engine.set_sprite(s, kCollection, sprite);
    s.color = {1, 1, 1, 1};
    s.order = order;
    return o;
}

// The sound object of the scene, made on first use: its own audio source on
// the effects channel.
SceneObject& sound_object(Engine& engine) {
    if (SceneObject* o = engine.find(kSound)) return *o;
    SceneObject& o = engine.create(std::string(kSound));
    o.add_audio().channel = AudioChannel::Effects;
    return o;
}

void play_clip(Engine& engine, std::string_view clip, float volume) {
    SceneObject& o = sound_object(engine);
    AudioSource& a = *o.audio();
    a.clip = std::string(clip);
    a.volume = volume;
    engine.play(o);
}

// When the last nudge was, per scene.
struct LastNudge {
    // Compared as an address and never dereferenced, so the record may outlive the engine it
    // names.
    const Engine* engine = nullptr;
    // The load count at the time of the nudge; after another scene load the numbers differ and the
    // one-second wait no longer applies.
    std::uint64_t scene = 0;
    double at = 0;
};
LastNudge last_nudge;

SceneObject& meter(Engine& engine) {
    if (SceneObject* o = engine.find(kMeter)) return *o;
    SceneObject& frame = sprite_object(engine, kMeter, "meter_frame", kMeterOrder);
    // Must stay the frame's first child, because show_progress fetches it with child(0). As a
    // child it moves and hides with the frame, and its higher order draws it on top.
    sprite_object(engine, kMeterFill, "meter_fill", kMeterOrder + 1, &frame);
    frame.set_active(false);
    return frame;
}

SceneObject& burst(Engine& engine) {
    if (SceneObject* o = engine.find(kCheer)) return *o;
    SceneObject& b = engine.create(std::string(kCheer));
    constexpr std::array<Color, 4> kColours{{{1.0f, 0.78f, 0.1f, 1},
                                             {0.95f, 0.3f, 0.55f, 1},
                                             {0.25f, 0.65f, 0.95f, 1},
                                             {0.45f, 0.85f, 0.35f, 1}}};
    // One emitter for each colour, named "feedbackcheer1" to "feedbackcheer4". With 24 particles
    // each and a rate of 0, a cheer throws 96 pieces at once and none after that.
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        SceneObject& c = engine.create(std::string(kCheer) + std::to_string(i + 1), &b);
        ParticleSystem& p = c.add_particles();
        p.burst = 24;
        p.rate = 0;
        p.duration = 0.1f;
        p.lifetime = 1.6f;
        p.speed = 4.5f;
        p.gravity = 0.35f;
        p.size = 0.22f;
        p.color = kColours[i];
    }
    b.set_active(false);
    return b;
}

// The shine on a rubbed surface; its place and order come with each rub.
SceneObject& shine(Engine& engine) {
    if (SceneObject* o = engine.find(kShine)) return *o;
    SceneObject& o = sprite_object(engine, kShine, "glaze_shine", 0);
    o.set_active(false);
    return o;
}

}  // namespace

void prepare(Engine& engine) {
    meter(engine);
    burst(engine);
    sound_object(engine);
}

void show_progress(Engine& engine, Vec3 at, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    SceneObject& frame = meter(engine);
    frame.set_active(true);
    frame.set_position(at);
    SceneObject* fill = frame.child(0);
    // Without a fill the frame still shows at its new place, just with no level in it.
    if (!fill || !fill->sprite()) return;
    // The fill grows from the meter's left end.
    const float width = fill->sprite()->size.x;
    // Scaling works about the middle, so the fill is also shifted left by half of the width it
    // lost. With width 2 and fraction 0.25 it is 0.5 wide and centred at -0.75, which keeps its
    // left end at -1, where the full bar has it.
    fill->set_local_scale({fraction, 1, 1});
    fill->set_local_position({-width * (1 - fraction) / 2, 0, 0});
}

void end_progress(Engine& engine) {
    if (SceneObject* o = engine.find(kMeter)) o->set_active(false);
}

void prepare_shine(Engine& engine) { shine(engine); }

void show_shine(Engine& engine, std::string_view surface_name, float fraction) {
    SceneObject& o = shine(engine);
    const SceneObject* surface = engine.find(surface_name);
    // The shine keeps its earlier state when the surface is not found.
    if (!surface || !o.sprite()) return;
    // Drives both width and alpha. For a surface with x scale 4, fraction 0.5 gives x scale 2.5
    // and alpha 0.6; fraction 0 still gives a quarter of the width at alpha 0.2.
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    const Vec3 at = surface->position();
    const Vec3 size = surface->local_scale();
    o.set_position(at);
    // Spread from the middle, and brighter with every rub.
    o.set_local_scale({size.x * (0.25f + 0.75f * fraction), size.y, 1});
    Sprite& s = *o.sprite();
    // Read anew on each call, so the shine stays one above a surface whose order has changed.
    s.order = surface->sprite() ? surface->sprite()->order + 1 : 0;
    s.color = {1, 1, 1, 0.2f + 0.8f * fraction};
    o.set_active(true);
}

bool not_yet(Engine& engine, SceneObject& object) {
    // The record holds no object, so a nudge of one object also silences the others for that
    // second.
    if (last_nudge.engine == &engine && last_nudge.scene == engine.scene_loads() && engine.time() - last_nudge.at < 1)
        return false;
    // Both refusals return before the record is written, so repeated presses do not prolong the
    // wait.
    if (engine.tweens().count(object) > 0) return false;
    last_nudge = {&engine, engine.scene_loads(), engine.time()};
    // A punch comes back to where it began: the object ends as it was.
    const Vec3 turn = object.local_rotation();
    // The target is an absolute angle, hence the current one is added: from z 30 the punch aims at
    // 42.
    engine.tween(object, {.kind = Rotate, .z = turn.z + 12, .local = true, .time = 0.45f, .ease = Punch}, nullptr);
    play_clip(engine, "notyet", 0.6f);
    return true;
}

void cheer(Engine& engine, std::string_view front) {
    SceneObject& b = burst(engine);
    // The active flag doubles as the mark that the cheer has been given; nothing here clears it.
    if (b.active_self()) return;  // once a scene
    const SceneObject* camera = engine.camera_object();
    const Vec3 view = camera ? camera->position() : Vec3{};
    // Stays at 80 when `front` is empty, not in the scene or without a sprite. A front sprite of
    // order 12 puts the confetti at 11.
    int order = 80;
    if (const SceneObject* f = front.empty() ? nullptr : engine.find(front))
        if (const Sprite* s = f->sprite()) order = s->order - 1;
    for (SceneObject* c : b.children())
        if (ParticleSystem* p = c->particles()) p->order = order;
    // Placed and ordered before it is activated and played. A camera at (2, 1) puts the burst at
    // (2, 2.8, 0); without a camera the view counts as the origin.
    b.set_position({view.x, view.y + 1.8f, 0});
    b.set_active(true);
    engine.play_particles(b);
    play_clip(engine, "cheer", 0.8f);
}

}  // namespace kiln::game::feedback
