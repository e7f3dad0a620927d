// Behaviours: the units of game code attached to scene objects, and the one
// table per class that names its steps and its scene-settable fields.
//
//   class s2 : public Behaviour {
//   public:
//       static const BehaviourClass& klass();
//       ...
//   };
//   const BehaviourClass& s2::klass() {
//       static const BehaviourClass c = BehaviourClass::of<s2>("s2",
//           {step("moveitem", &s2::moveitem), step("next", &s2::next)},
//           {field("yvalue", &s2::yvalue), field("next_Btn", &s2::next_Btn)});
//       return c;
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/recycle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace kiln {

class Engine;
class Behaviour;

// A field that names another scene object; resolved by name when used.
struct ObjectRef {
    std::string name;
    bool empty() const { return name.empty(); }
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// A field that names several scene objects, in the order the scene gives them.
using ObjectList = std::vector<ObjectRef>;

// What a scene file or a snapshot can put in a field.
using FieldValue = std::variant<bool, int, float, std::string, Vec3, Color, ObjectRef, ObjectList>;
enum class FieldKind : std::uint8_t { Bool, Int, Float, Text, Vector, Colour, Object, Objects };

struct FieldDef {
    std::string_view name;
    FieldKind kind;
    FieldValue (*get)(const Behaviour&, const void* member);
    void (*set)(Behaviour&, const void* member, const FieldValue&);
    const void* member;  // type-erased pointer-to-member, owned by the table
};

struct StepDef {
    std::string_view name;
    void (*call)(Behaviour&, const void* fn, const int* arg);  // arg null: no argument
    bool takes_int;
    const void* fn;
    // Steps that take one name: called with it; null for every other step.
    // Sent without a name, such a step runs with the empty name.
    void (*call_named)(Behaviour&, const void* fn, std::string_view arg) = nullptr;
};

struct BehaviourClass {
    std::string_view type;
    std::vector<StepDef> steps;
    std::vector<FieldDef> fields;
    std::unique_ptr<Behaviour> (*make)();

    const StepDef* find_step(std::string_view name) const {
        for (const auto& s : steps)
            if (s.name == name) return &s;
        return nullptr;
    }
    const FieldDef* find_field(std::string_view name) const {
        for (const auto& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }

    template <class T>
    static BehaviourClass of(std::string_view type, std::vector<StepDef> steps,
                             std::vector<FieldDef> fields = {}) {
        return BehaviourClass{type, std::move(steps), std::move(fields),
                              []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); }};
    }
};

class Behaviour {
public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;  // a behaviour belongs to one object
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;
    virtual const BehaviourClass& cls() const = 0;
    // Behaviours come and go during play: their memory is recycled.
    static void* operator new(std::size_t n) { return recycle::take(n); }
    static void operator delete(void* p, std::size_t n) noexcept { recycle::give(p, n); }

    // Lifecycle, called by the engine.
    virtual void start() {}
    virtual void update() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    // Pointer handlers for the object under the finger: grab, follow every
    // frame while held, release when lifted.
    virtual void on_grab() {}
    virtual void on_follow() {}
    virtual void on_release() {}
    virtual bool wants_pointer() const { return false; }
    // A trigger contact began between this object's collider and `other`'s.
    virtual void on_contact(SceneObject& other) { (void)other; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    bool destroyed() const { return destroyed_; }
    bool started() const { return started_; }
    std::uint64_t id() const { return id_; }
    SceneObject& object() const { return *object_; }
    Engine& engine() const { return *engine_; }

protected:
    // Verbs for game code; every one of them goes through the engine so that
    // steps are traced and missing objects stop the running step.
    SceneObject& find(std::string_view name) const;  // stops the step when absent
    void send(std::string_view object, std::string_view step) const;
    void send(std::string_view object, std::string_view step, int arg) const;
    void send(std::string_view object, std::string_view step, std::string_view name) const;
    void call(std::string_view step);  // runs a step of this behaviour, traced
    void tween(std::string_view object, TweenRequest r) const;  // `to` defaults to own object
    void tween(SceneObject& object, TweenRequest r) const;
    void stop_tweens(std::string_view object) const;
    void pause_tweens(std::string_view object) const;
    void resume_tweens(std::string_view object) const;
    void after(float seconds, std::string_view step);  // delayed step on this behaviour
    void start_routine(Routine r);
    void stop_all_routines();
    void log(std::string_view msg) const;
    // Shorthands for the recurring idioms. Each needs its part on the object
    // (a sprite, an audio source, a particle system on it or a child) and
    // stops the step, like a missing object, when the part is absent.
    void show(std::string_view object) const;
    void hide(std::string_view object) const;
    void play(std::string_view object) const;  // audio source
    void play_particles(std::string_view object) const;
    void swap_sprite(std::string_view object, std::string_view sprite) const;
    void set_order(std::string_view object, int order) const;
    int random_int(int lo, int hi) const;  // inclusive
    float dt() const;
    double now() const;

private:
    friend class Engine;
    Engine* engine_ = nullptr;
    SceneObject* object_ = nullptr;
    std::uint64_t id_ = 0;
    bool enabled_ = true;
    bool started_ = false;
    bool destroyed_ = false;
};

// --- table helpers -------------------------------------------------------

namespace detail {
template <class M> struct FieldKindOf;
template <> struct FieldKindOf<bool> { static constexpr FieldKind value = FieldKind::Bool; };
template <> struct FieldKindOf<int> { static constexpr FieldKind value = FieldKind::Int; };
template <> struct FieldKindOf<float> { static constexpr FieldKind value = FieldKind::Float; };
template <> struct FieldKindOf<std::string> { static constexpr FieldKind value = FieldKind::Text; };
template <> struct FieldKindOf<Vec3> { static constexpr FieldKind value = FieldKind::Vector; };
template <> struct FieldKindOf<Color> { static constexpr FieldKind value = FieldKind::Colour; };
template <> struct FieldKindOf<ObjectRef> { static constexpr FieldKind value = FieldKind::Object; };
template <> struct FieldKindOf<ObjectList> { static constexpr FieldKind value = FieldKind::Objects; };

template <class T, class M>
struct MemberHolder {
    M T::*ptr;
};

// Keeps the heap cells of the class tables reachable for the program's life,
// also after static destructors have run, so leak checkers do not flag them.
inline void keep_cell(const void* cell) {
    static auto* cells = new std::vector<const void*>;
    cells->push_back(cell);
}
}  // namespace detail

template <class T, class M>
FieldDef field(std::string_view name, M T::*member) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    // The pointer-to-member lives in a heap cell owned for the program's life,
    // since a class table is built once and never freed.
    auto* holder = new detail::MemberHolder<T, M>{member};
    detail::keep_cell(holder);
    return FieldDef{
        name, detail::FieldKindOf<M>::value,
        [](const Behaviour& b, const void* h) -> FieldValue {
            auto* mh = static_cast<const detail::MemberHolder<T, M>*>(h);
            return FieldValue{static_cast<const T&>(b).*(mh->ptr)};
        },
        [](Behaviour& b, const void* h, const FieldValue& v) {
            auto* mh = static_cast<const detail::MemberHolder<T, M>*>(h);
            if (auto* p = std::get_if<M>(&v)) static_cast<T&>(b).*(mh->ptr) = *p;
        },
        holder};
}

// A class-wide value shown and set as a field of every instance: the value
// belongs to the process, so all instances read and write the same one.
template <class M>
FieldDef shared_field(std::string_view name, M* value) {
    return FieldDef{name, detail::FieldKindOf<M>::value,
                    [](const Behaviour&, const void* v) -> FieldValue { return FieldValue{*static_cast<const M*>(v)}; },
                    [](Behaviour&, const void* v, const FieldValue& f) {
                        if (auto* p = std::get_if<M>(&f)) *static_cast<M*>(const_cast<void*>(v)) = *p;
                    },
                    value};
}

template <class T>
StepDef step(std::string_view name, void (T::*fn)()) {
    auto* holder = new (void (T::*)())(fn);
    detail::keep_cell(holder);
    return StepDef{name,
                   [](Behaviour& b, const void* f, const int*) {
                       auto pf = *static_cast<void (T::* const*)()>(f);
                       (static_cast<T&>(b).*pf)();
                   },
                   false, holder};
}

template <class T>
StepDef step(std::string_view name, void (T::*fn)(std::string_view)) {
    auto* holder = new (void (T::*)(std::string_view))(fn);
    detail::keep_cell(holder);
    return StepDef{name,
                   [](Behaviour& b, const void* f, const int*) {
                       auto pf = *static_cast<void (T::* const*)(std::string_view)>(f);
                       (static_cast<T&>(b).*pf)({});
                   },
                   false, holder,
                   [](Behaviour& b, const void* f, std::string_view arg) {
                       auto pf = *static_cast<void (T::* const*)(std::string_view)>(f);
                       (static_cast<T&>(b).*pf)(arg);
                   }};
}

template <class T>
StepDef step(std::string_view name, void (T::*fn)(int)) {
    auto* holder = new (void (T::*)(int))(fn);
    detail::keep_cell(holder);
    return StepDef{name,
                   [](Behaviour& b, const void* f, const int* arg) {
                       auto pf = *static_cast<void (T::* const*)(int)>(f);
                       (static_cast<T&>(b).*pf)(arg ? *arg : 0);
                   },
                   true, holder};
}

template <class T>
T* SceneObject::get() const {
    for (const auto& b : behaviours_)
        if (!b->destroyed())
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

// Declares the class table hook inside a behaviour class body.
#define KILN_BEHAVIOUR(T)                      \
public:                                        \
    static const ::kiln::BehaviourClass& klass(); \
    const ::kiln::BehaviourClass& cls() const override { return klass(); }

}  // namespace kiln
