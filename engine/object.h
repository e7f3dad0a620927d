// Scene objects: the named things a scene is made of. Each has a transform in
// its parent's space, an active flag, optional components and behaviours.
//
// Transforms are 2D with depth: a parent's z rotation turns and its scale
// stretches its children's positions; x and y rotations are stored and
// reported but do not move children. World rotation is the sum of the z
// rotations up the chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components.h"
#include "engine/math.h"

namespace kiln {

class Behaviour;
class Engine;

using ObjectId = std::uint64_t;

class SceneObject {
    // What the frame's passes over every object read, at the front and
    // together: a pass that looks for a part most objects lack (behaviours, a
    // collider, an animator) reads one cache line of each, and the transform
    // that tweens write and colliders follow lies right after it.
    friend class Engine;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::unique_ptr<BoxCollider> collider_;
    std::unique_ptr<SpriteAnimator> animator_;
    bool active_ = true;

public:
    bool destroyed = false;  // destruction requested; gone at the end of the frame

private:
    Vec3 local_position_{};
    Vec3 local_scale_{1, 1, 1};
    Vec3 local_rotation_{};

public:
    SceneObject(Engine& engine, ObjectId id, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Identity
    ObjectId id() const { return id_; }
    const std::string& name() const { return name_; }
    void set_name(std::string name);  // keeps the directory in step
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    Engine& engine() const { return *engine_; }

    // Active flag: an object is live only while it and all its parents are active.
    bool active_self() const { return active_; }
    bool active_in_hierarchy() const;
    void set_active(bool active);

    // Hierarchy
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    void set_parent(SceneObject* parent);  // keeps the local transform

    // Transform: local values in the parent's space, world values derived.
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) { local_position_ = p; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) { local_scale_ = s; }
    // Euler degrees, reported within [0, 360); any value may be set.
    Vec3 local_rotation() const;
    void set_local_rotation(Vec3 euler) { local_rotation_ = euler; }
    // The local Euler degrees as they were set, not brought into [0, 360).
    Vec3 raw_rotation() const { return local_rotation_; }
    Vec3 position() const;  // world
    void set_position(Vec3 world);
    Vec3 rotation() const;  // world Euler degrees, reported within [0, 360)
    void set_rotation(Vec3 world_euler);
    Vec3 lossy_scale() const;
    // Maps a point from this object's local space to world space and back.
    Vec3 to_world(Vec3 local) const;
    // Maps n points at once, each as `to_world` maps it, turning once per parent.
    void to_world(Vec3* points, std::size_t n) const;
    Vec3 to_local(Vec3 world) const;

    // Components: null when absent.
    Sprite* sprite() { return sprite_.get(); }
    const Sprite* sprite() const { return sprite_.get(); }
    BoxCollider* collider() { return collider_.get(); }
    const BoxCollider* collider() const { return collider_.get(); }
    AudioSource* audio() { return audio_.get(); }
    const AudioSource* audio() const { return audio_.get(); }
    ParticleSystem* particles() { return particles_.get(); }
    const ParticleSystem* particles() const { return particles_.get(); }
    SpriteAnimator* animator() { return animator_.get(); }
    const SpriteAnimator* animator() const { return animator_.get(); }
    TextMesh* text() { return text_.get(); }
    const TextMesh* text() const { return text_.get(); }
    FilledImage* filled_image() { return filled_.get(); }
    const FilledImage* filled_image() const { return filled_.get(); }
    Camera* camera() { return camera_.get(); }
    const Camera* camera() const { return camera_.get(); }

    Sprite& add_sprite();
    // A collider added without a size covers the sprite (or a unit square).
    BoxCollider& add_collider();
    void remove_collider();
    AudioSource& add_audio();
    ParticleSystem& add_particles();
    SpriteAnimator& add_animator();
    TextMesh& add_text();
    FilledImage& add_filled_image();
    Camera& add_camera();

    // Behaviours, in attach order. Destroyed ones stay listed until the frame ends.
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    // The first live behaviour of type T, or null.
    template <class T>
    T* get() const;
    // Presence test: does this object carry a live behaviour of type T?
    template <class T>
    bool has() const { return get<T>() != nullptr; }

    // Tells the memory that the front of the object (its parts and transform,
    // see the top of the class) is about to be read and written: a hint for
    // loops over many objects, which ask a few objects ahead.
    // The front spans at most three cache lines; its first, middle and last
    // bytes lie in every one of them.
    void prefetch_front() const {
        const char* first = reinterpret_cast<const char*>(this);
        const char* last = reinterpret_cast<const char*>(&local_rotation_ + 1) - 1;
        __builtin_prefetch(first, 1);
        __builtin_prefetch(first + (last - first) / 2, 1);
        __builtin_prefetch(last, 1);
    }

    // Engine bookkeeping
    int tween_count = 0;            // live tweens on this object, kept by the tween service
    std::uint64_t running_tween[4] = {0, 0, 0, 0};  // begun tween per kind, 0 when none
    bool keep_across_loads = false;
    std::uint64_t scene_order = 0;  // creation order, for stable draw ties

private:
    // Enable (or disable) work of this subtree's live behaviours.
    void notify_liveness(bool now);

    Engine* engine_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<SceneObject*> children_;

    std::unique_ptr<Sprite> sprite_;
    std::unique_ptr<AudioSource> audio_;
    std::unique_ptr<ParticleSystem> particles_;
    std::unique_ptr<TextMesh> text_;
    std::unique_ptr<FilledImage> filled_;
    std::unique_ptr<Camera> camera_;
};

}  // namespace kiln
