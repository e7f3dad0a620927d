/*
 * Builds one table of component rows and finds rows and fields in it by key. A row turns text keys
 * into plain function pointers that test for, add, set, read and finish one component of a
 * SceneObject. Most field accessors come from member(), which takes a pointer to member, reaches
 * the component through part() and picks the value kind with kind_of(). The accessors assume the
 * component is already there, so add must run before any set or get. Row order and field order
 * both matter: the collider relies on the sprite before it, and its center on the size before it.
 */
#include "platform/data/components.h"

#include <type_traits>

namespace kiln::data {

namespace {

// Splits a pointer-to-member type into its two halves: for float Camera::*, Class is Camera and
// Type is float. The general template has no body, so giving member() anything else fails to
// compile. A member inherited from a base yields the base as Class, and part() would then need a
// specialisation for that base.
template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

// The tests are for exact types, and the last branch takes whatever is left. A value type added to
// ComponentValue therefore needs its own test here, or its fields would be announced as clip
// lists. Positive is never deduced; a field has to ask for it.
template <class T>
constexpr ValueKind kind_of() {
    if constexpr (std::is_same_v<T, bool>) return ValueKind::Bool;
    else if constexpr (std::is_same_v<T, int>) return ValueKind::Int;
    else if constexpr (std::is_same_v<T, float>) return ValueKind::Number;
    else if constexpr (std::is_same_v<T, std::string>) return ValueKind::Text;
    else if constexpr (std::is_same_v<T, Vec2>) return ValueKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return ValueKind::Vec3;
    else if constexpr (std::is_same_v<T, Color>) return ValueKind::Colour;
    else return ValueKind::Clips;
}

// Where an object keeps each component.
template <class C>
C& part(SceneObject& o);
// These dereference without a null test, so a caller must know that the component was added. The
// general part() has no body: a new component type without a line here fails at link time.
template <> Sprite& part(SceneObject& o) { return *o.sprite(); }
template <> BoxCollider& part(SceneObject& o) { return *o.collider(); }
template <> AudioSource& part(SceneObject& o) { return *o.audio(); }
template <> ParticleSystem& part(SceneObject& o) { return *o.particles(); }
template <> SpriteAnimator& part(SceneObject& o) { return *o.animator(); }
template <> TextMesh& part(SceneObject& o) { return *o.text(); }
template <> FilledImage& part(SceneObject& o) { return *o.filled_image(); }
template <> Camera& part(SceneObject& o) { return *o.camera(); }

// A field that is a plain member of its component.
template <auto Member, ValueKind Kind = kind_of<typename MemberOf<decltype(Member)>::Type>()>
ComponentField member(std::string_view key) {
    using C = typename MemberOf<decltype(Member)>::Class;
    using T = typename MemberOf<decltype(Member)>::Type;
    // Member is a template argument, not a capture, which lets both lambdas convert to the plain
    // function pointers of ComponentField. std::get throws std::bad_variant_access when the value
    // holds another type than T, so the checked value must match the member's type exactly: an int
    // is not accepted for a float.
    return {key, Kind, [](SceneObject& o, const ComponentValue& v) { part<C>(o).*Member = std::get<T>(v); },
            [](SceneObject& o) -> ComponentValue { return part<C>(o).*Member; }};
}

bool sound_playing(Engine& e, SceneObject& o) { return e.is_playing(o); }
bool particles_playing(Engine& e, SceneObject& o) { return e.particles_playing(o); }

// Designated initialisers must follow the order in which ComponentDef declares its members. A row
// that left out has or add would still compile, with a null pointer in its place.
std::vector<ComponentDef> make_table() {
    std::vector<ComponentDef> t;
    t.push_back({
        .key = "sprite",
        .expect = "an object with \"collection\" and \"name\"",
        .fields = {member<&Sprite::collection>("collection"), member<&Sprite::name>("name"),
                   member<&Sprite::color>("color"), member<&Sprite::order>("order"),
                   member<&Sprite::texture_offset>("textureOffset")},
        .required = {{"collection", "the sprite's collection"}, {"name", "the sprite's name"}},
        .has = [](const SceneObject& o) { return o.sprite() != nullptr; },
        .add = [](SceneObject& o) { o.add_sprite(); },
        // The picture's size and pivot come from the sprite manifest.
        .finish =
            [](Engine& e, SceneObject& o) {
                Sprite& s = *o.sprite();
                // Copies, because set_sprite gets the sprite itself as well: references to its own
                // strings could change under the call while it writes to the sprite.
                std::string collection = s.collection, name = s.name;
                e.set_sprite(s, collection, name);
            },
        .snapshot = {{"collection"}, {"name"}, {"color"}, {"order"}},
    });
    t.push_back({
        .key = "collider",
        .expect = "an object (empty to cover the sprite)",
        .fields = {// A box given its size is centred unless it names its centre too.
                   {"size", ValueKind::Vec3,
                    [](SceneObject& o, const ComponentValue& v) {
                        o.collider()->size = std::get<Vec3>(v);
                        // Fields are set in list order, so size has to stay ahead of center. With
                        // both in the file, this reset comes first and the given center then
                        // replaces it; in the other order the given center would be lost.
                        o.collider()->center = {};
                    },
                    [](SceneObject& o) -> ComponentValue { return o.collider()->size; }},
                   member<&BoxCollider::center>("center"), member<&BoxCollider::trigger>("trigger"),
                   member<&BoxCollider::enabled>("enabled")},
        .has = [](const SceneObject& o) { return o.collider() != nullptr; },
        .add = [](SceneObject& o) { o.add_collider(); },  // covers the sprite, which is added first
        .snapshot = {{"enabled"}, {"trigger"}, {"size"}},
    });
    t.push_back({
        .key = "audio",
        .expect = "an object with a \"clip\"",
        .fields = {member<&AudioSource::clip>("clip"), member<&AudioSource::loop>("loop"),
                   member<&AudioSource::play_on_start>("playOnStart"), member<&AudioSource::volume>("volume")},
        .has = [](const SceneObject& o) { return o.audio() != nullptr; },
        .add = [](SceneObject& o) { o.add_audio(); },
        .snapshot = {{"playing", sound_playing}},
    });
    t.push_back({
        .key = "particles",
        .expect = "an object",
        .fields = {member<&ParticleSystem::play_on_start>("playOnStart"), member<&ParticleSystem::looping>("looping"),
                   member<&ParticleSystem::duration>("duration"), member<&ParticleSystem::rate>("rate"),
                   member<&ParticleSystem::burst>("burst"), member<&ParticleSystem::lifetime>("lifetime"),
                   member<&ParticleSystem::speed>("speed"), member<&ParticleSystem::gravity>("gravity"),
                   member<&ParticleSystem::color>("color"), member<&ParticleSystem::size>("size"),
                   member<&ParticleSystem::order>("order")},
        .has = [](const SceneObject& o) { return o.particles() != nullptr; },
        .add = [](SceneObject& o) { o.add_particles(); },
        .snapshot = {{"playing", particles_playing}},
    });
    t.push_back({
        .key = "animator",
        .expect = "an object with \"clips\"",
        .fields = {member<&SpriteAnimator::clips>("clips"), member<&SpriteAnimator::play_on_start>("playOnStart")},
        .has = [](const SceneObject& o) { return o.animator() != nullptr; },
        .add = [](SceneObject& o) { o.add_animator(); },
    });
    t.push_back({
        .key = "text",
        .expect = "an object with a \"text\"",
        .fields = {member<&TextMesh::text>("text"), member<&TextMesh::color>("color"), member<&TextMesh::size>("size"),
                   member<&TextMesh::order>("order")},
        .has = [](const SceneObject& o) { return o.text() != nullptr; },
        .add = [](SceneObject& o) { o.add_text(); },
    });
    // The fill goes through set_fill() and fill() rather than a member pointer, so its accessors
    // are written out by hand.
    t.push_back({
        .key = "filledImage",
        .expect = "an object",
        .fields = {{"fill", ValueKind::Number,
                    [](SceneObject& o, const ComponentValue& v) { o.filled_image()->set_fill(std::get<float>(v)); },
                    [](SceneObject& o) -> ComponentValue { return o.filled_image()->fill(); }},
                   member<&FilledImage::color>("color"), member<&FilledImage::size>("size"),
                   member<&FilledImage::order>("order")},
        .has = [](const SceneObject& o) { return o.filled_image() != nullptr; },
        .add = [](SceneObject& o) { o.add_filled_image(); },
    });
    // Positive is named because kind_of() would give Number for a float and so let 0 and negative
    // heights through. The value still travels as a float.
    t.push_back({
        .key = "camera",
        .expect = "an object",
        .fields = {member<&Camera::half_height, ValueKind::Positive>("halfHeight")},
        .has = [](const SceneObject& o) { return o.camera() != nullptr; },
        .add = [](SceneObject& o) { o.add_camera(); },
    });
    return t;
}

}  // namespace

// The pointer leads into this row's own vector and lasts only as long as the row does. Null means
// the component has no such field.
const ComponentField* ComponentDef::field(std::string_view k) const {
    for (const ComponentField& f : fields)
        if (f.key == k) return &f;
    return nullptr;
}

std::string ComponentDef::keys() const {
    std::string out;
    // The separator goes in front of every key but the first: the text row gives "text, color,
    // size, order".
    for (const ComponentField& f : fields) out += (out.empty() ? "" : ", ") + std::string(f.key);
    return out;
}

const std::vector<ComponentDef>& component_table() {
    // Built on the first call and constant from then on, so pointers to rows and fields stay valid
    // while the program runs.
    static const std::vector<ComponentDef> table = make_table();
    return table;
}

// The match is exact, case included: "filledImage" finds its row, "filledimage" gives null.
const ComponentDef* find_component(std::string_view key) {
    for (const ComponentDef& c : component_table())
        if (c.key == key) return &c;
    return nullptr;
}

}  // namespace kiln::data
