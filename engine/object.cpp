/*
 * Keeps a scene object's place in the tree, its liveness and its parts. Only local transforms are
 * stored; world values are worked out on each call by walking the parent chain, so moving a parent
 * needs no update of its children. Changes that the engine tracks elsewhere (names, colliders,
 * animators, reparenting under live tweens) are passed on to it as they happen.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/behaviour.h"
#include "engine/engine.h"

namespace kiln {

namespace {
// Turns x and y about the z axis and leaves z alone: (1, 0) by 90 degrees gives (0, 1). Zero
// degrees returns the input exactly.
Vec3 rotate_z(Vec3 v, float deg) {
    if (deg == 0) return v;
    float r = deg * kPi / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

SceneObject::SceneObject(Engine& engine, ObjectId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)) {}

// Defined here because the header only forward-declares Behaviour, and destroying the owned
// behaviours needs the full type.
SceneObject::~SceneObject() = default;

void SceneObject::set_name(std::string name) {
    // Taken out while the old name is still set and put back once the new one is, so each call
    // sees the name it concerns.
    engine_->unindex_name(*this);
    name_ = std::move(name);
    engine_->index_name(*this);
}

bool SceneObject::active_in_hierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::set_active(bool active) {
    if (active_ == active) return;
    bool was = active_in_hierarchy();
    active_ = active;
    bool now = active_in_hierarchy();
    // Under an inactive parent the flag changes but liveness does not, so no behaviour is told.
    if (was == now) return;
    // Enable and disable work runs for every behaviour in the subtree whose
    // liveness changed with this flag.
    notify_liveness(now);
}

void SceneObject::notify_liveness(bool now) {
    // This object, then its children from the last to the first, each with
    // its own subtree; children that are inactive themselves keep theirs
    // quiet. On the call stack, so that it allocates nothing.
    for (auto& b : behaviours_) {
        if (b->destroyed() || !b->enabled()) continue;
        if (now)
            engine_->guarded(*b, "on_enable", [&] { b->on_enable(); });
        else
            engine_->guarded(*b, "on_disable", [&] { b->on_disable(); });
    }
    for (std::size_t i = children_.size(); i-- > 0;) {
        // For example, if the work for child 2 of three leaves one child, index 1 is skipped and
        // index 0 still gets its turn.
        if (i >= children_.size()) continue;  // the work above may have taken children away
        if (children_[i]->active_) children_[i]->notify_liveness(now);
    }
}

void SceneObject::set_parent(SceneObject* parent) {
    if (parent_ == parent) return;
    // The walk starts at the new parent itself, so an object can become neither its own child nor
    // that of a descendant.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // refuse cycles
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    // The object joins as the last child; a null parent leaves it a root. As the local transform
    // stays, its world place may jump.
    if (parent_) parent_->children_.push_back(this);
    if (tween_count > 0) engine_->tweens().reparented(*this);
}

Vec3 SceneObject::local_rotation() const {
    return {wrap_degrees(local_rotation_.x), wrap_degrees(local_rotation_.y),
            wrap_degrees(local_rotation_.z)};
}

Vec3 SceneObject::lossy_scale() const {
    Vec3 s = local_scale_;
    for (const SceneObject* p = parent_; p; p = p->parent_) s = mul(s, p->local_scale_);
    return s;
}

Vec3 SceneObject::to_world(Vec3 local) const {
    Vec3 p = local;
    // Each level scales, then turns, then shifts, from this object outwards. With scale 2,
    // rotation 90 and position (5, 0), the local point (1, 0) becomes (2, 0), (0, 2) and then (5,
    // 2).
    for (const SceneObject* o = this; o; o = o->parent_)
        p = rotate_z(mul(p, o->local_scale_), o->local_rotation_.z) + o->local_position_;
    return p;
}

void SceneObject::to_world(Vec3* points, std::size_t n) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        const float deg = o->local_rotation_.z;
        float c = 1, s = 0;
        if (deg != 0) {
            const float r = deg * kPi / 180.0f;
            c = std::cos(r);
            s = std::sin(r);
        }
        // The steps and their order must match the single-point version, or the two would disagree
        // on the same point.
        for (std::size_t i = 0; i < n; ++i) {
            Vec3 v = mul(points[i], o->local_scale_);
            if (deg != 0) v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
            points[i] = v + o->local_position_;
        }
    }
}

Vec3 SceneObject::to_local(Vec3 world) const {
    // Undoes to_world in reverse: the outermost parent first, then at each level shift, turn and
    // scale. The point (5, 2) from the example there goes back through (0, 2) and (2, 0) to (1,
    // 0).
    Vec3 p = parent_ ? parent_->to_local(world) : world;
    p = rotate_z(p - local_position_, -local_rotation_.z);
    // An axis scaled to zero has no inverse, so it maps to 0 instead of dividing by zero.
    auto inv = [](float s, float v) { return s == 0 ? 0.0f : v / s; };
    return {inv(local_scale_.x, p.x), inv(local_scale_.y, p.y), inv(local_scale_.z, p.z)};
}

Vec3 SceneObject::position() const {
    // The local position is already in the parent's space, so the parent does the mapping; this
    // object's own scale and rotation play no part.
    return parent_ ? parent_->to_world(local_position_) : local_position_;
}

void SceneObject::set_position(Vec3 world) {
    local_position_ = parent_ ? parent_->to_local(world) : world;
}

Vec3 SceneObject::rotation() const {
    Vec3 r = local_rotation_;
    for (const SceneObject* p = parent_; p; p = p->parent_) r.z += p->local_rotation_.z;
    return {wrap_degrees(r.x), wrap_degrees(r.y), wrap_degrees(r.z)};
}

void SceneObject::set_rotation(Vec3 world) {
    float pz = 0;
    for (const SceneObject* p = parent_; p; p = p->parent_) pz += p->local_rotation_.z;
    // Stored without wrapping: a world z of 10 under a parent turned by 30 stores -20, which
    // local_rotation reports as 340 and raw_rotation as -20.
    local_rotation_ = {world.x, world.y, world.z - pz};
}

Sprite& SceneObject::add_sprite() {
    if (!sprite_) sprite_ = std::make_unique<Sprite>();
    return *sprite_;
}

BoxCollider& SceneObject::add_collider() {
    if (!collider_) {
        collider_ = std::make_unique<BoxCollider>();
        // Done only on creation, so calling again returns the same collider without noting the
        // object twice.
        engine_->note_part(engine_->with_collider_, *this);
        if (sprite_) {
            // Taken from the sprite once, at creation; later changes to the sprite do not reach
            // the box. A 2 by 4 sprite with pivot (0.5, 0) gets its centre at (0, 2).
            collider_->size = {sprite_->size.x, sprite_->size.y, 0.2f};
            // The box covers the picture, which need not be centred on the pivot.
            collider_->center = {(0.5f - sprite_->pivot.x) * sprite_->size.x,
                                 (0.5f - sprite_->pivot.y) * sprite_->size.y, 0};
        }
    }
    return *collider_;
}

void SceneObject::remove_collider() {
    if (!collider_) return;
    collider_.reset();
    engine_->drop_part(engine_->with_collider_, *this);
}

AudioSource& SceneObject::add_audio() {
    if (!audio_) audio_ = std::make_unique<AudioSource>();
    return *audio_;
}
ParticleSystem& SceneObject::add_particles() {
    if (!particles_) particles_ = std::make_unique<ParticleSystem>();
    return *particles_;
}
SpriteAnimator& SceneObject::add_animator() {
    if (!animator_) {
        animator_ = std::make_unique<SpriteAnimator>();
        engine_->note_part(engine_->with_animator_, *this);
    }
    return *animator_;
}
TextMesh& SceneObject::add_text() {
    if (!text_) text_ = std::make_unique<TextMesh>();
    return *text_;
}
FilledImage& SceneObject::add_filled_image() {
    if (!filled_) filled_ = std::make_unique<FilledImage>();
    return *filled_;
}
Camera& SceneObject::add_camera() {
    if (!camera_) camera_ = std::make_unique<Camera>();
    return *camera_;
}

}  // namespace kiln
