/*
 * Turns the verbs of game code into engine calls. Verbs that take an object's name resolve it with
 * find, which throws MissingObject when the scene has no match, so nothing after the lookup runs.
 * Those that need a sprite, an audio source or particles also check for the part and throw
 * MissingPart before they touch the engine or the object. Timers, routines and direct step calls
 * pass this behaviour itself, so they need no name.
 */
#include "engine/behaviour.h"

#include "engine/engine.h"

namespace kiln {

void Behaviour::set_enabled(bool e) {
    if (enabled_ == e) return;
    // Stored before the hook runs, so a hook that sets the same value again returns at the first
    // line instead of recursing.
    enabled_ = e;
    // With no object, or under an inactive one, only the flag changes and neither hook runs.
    if (!object_ || !object_->active_in_hierarchy()) return;
    if (e)
        engine_->guarded(*this, "on_enable", [&] { on_enable(); });
    else
        engine_->guarded(*this, "on_disable", [&] { on_disable(); });
}

SceneObject& Behaviour::find(std::string_view name) const {
    if (SceneObject* o = engine_->find(name)) return *o;
    throw MissingObject{std::string(name)};
}

void Behaviour::send(std::string_view object, std::string_view step) const { engine_->send(find(object), step); }

void Behaviour::send(std::string_view object, std::string_view step, int arg) const {
    engine_->send(find(object), step, arg);
}

void Behaviour::send(std::string_view object, std::string_view step, std::string_view name) const {
    engine_->send(find(object), step, name);
}

// The null means no argument: the table wrapper of an int step then passes 0, and that of a name
// step passes an empty name.
void Behaviour::call(std::string_view step) { engine_->run_step(*this, step, nullptr); }

void Behaviour::tween(std::string_view object, TweenRequest r) const { tween(find(object), std::move(r)); }

// Both overloads end here. Our own object goes along as the default for the request's `to`.
void Behaviour::tween(SceneObject& object, TweenRequest r) const { engine_->tween(object, r, object_); }

void Behaviour::stop_tweens(std::string_view object) const { engine_->tweens().stop(find(object)); }
void Behaviour::pause_tweens(std::string_view object) const { engine_->tweens().pause(find(object)); }
void Behaviour::resume_tweens(std::string_view object) const { engine_->tweens().resume(find(object)); }

void Behaviour::after(float seconds, std::string_view step) { engine_->run_later(*this, step, seconds); }

void Behaviour::start_routine(Routine r) { engine_->start_routine(*this, std::move(r)); }
void Behaviour::stop_all_routines() { engine_->stop_routines(*this); }

void Behaviour::log(std::string_view msg) const { engine_->log().info(msg); }

namespace {

Sprite& sprite_of(SceneObject& o) {
    if (Sprite* s = o.sprite()) return *s;
    throw MissingPart{o.name(), "sprite"};
}

// Depth-first search through the object and its descendants at any depth, ending at the first hit:
// a system on a grandchild is enough.
bool has_particles(const SceneObject& o) {
    if (o.particles()) return true;
    for (const SceneObject* c : o.children())
        if (has_particles(*c)) return true;
    return false;
}

}  // namespace

// Replaces the whole colour, not just its alpha, so a tint set earlier is lost.
void Behaviour::show(std::string_view object) const { sprite_of(find(object)).color = kShown; }

void Behaviour::hide(std::string_view object) const { sprite_of(find(object)).color = kHidden; }

void Behaviour::play(std::string_view object) const {
    SceneObject& o = find(object);
    if (!o.audio()) throw MissingPart{o.name(), "audio source"};
    engine_->play(o);
}

void Behaviour::play_particles(std::string_view object) const {
    SceneObject& o = find(object);
    if (!has_particles(o)) throw MissingPart{o.name(), "particle system"};
    engine_->play_particles(o);
}

void Behaviour::swap_sprite(std::string_view object, std::string_view sprite) const {
    SceneObject& o = find(object);
    // Called only for its throw; the sprite it returns is not needed here.
    sprite_of(o);
    engine_->swap_sprite(o, sprite);
}

void Behaviour::set_order(std::string_view object, int order) const { sprite_of(find(object)).order = order; }

int Behaviour::random_int(int lo, int hi) const { return engine_->random().range(lo, hi); }

float Behaviour::dt() const { return engine_->dt(); }
double Behaviour::now() const { return engine_->time(); }

}  // namespace kiln
