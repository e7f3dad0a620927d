/*
 * Walks a parsed JSON scene from the root down and copies it into a SceneDesc, refusing it at the
 * first value that doesn't fit. One Checker serves one file: its methods descend from scene to
 * objects, components, clips and behaviours, while small scope guards push and pop the current
 * place on a shared path. A failed check throws a Failure with that place as text, which
 * check_scene catches and hands back as the error. Object names are gathered on the way down and
 * references queued, to be compared only after the whole tree has been read.
 */
#include "platform/data/scene_checker.h"
#include "platform/data/scene_loader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kiln::data {

using json = nlohmann::json;

// The cut counts bytes and may split a UTF-8 character; the replace handler then writes a
// substitute character where a strict dump would throw. The dots go in before the closing quote:
// with max 3, abcdef becomes "abc...".
std::string quote_text(std::string_view s, std::size_t max) {
    std::string cut(s.substr(0, max));
    std::string q = json(cut).dump(-1, ' ', false, json::error_handler_t::replace);
    if (s.size() > max) q.insert(q.size() - 1, "...");
    return q;
}

namespace {

// Carries the finished message from any depth of the walk to check_scene. It has no standard base
// class, so a handler for std::exception would not catch it.
struct Failure {
    std::string message;
};


// Decides how where() prints a key: letters, digits and underscores follow a dot, while an empty
// key or one with other characters is quoted in brackets so that the path stays readable.
bool plain_key(std::string_view k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// A short rendering of a value for "got ..." in messages.
std::string describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::string: return quote_text(v.get_ref<const std::string&>());
    case json::value_t::object: return "an object";
    case json::value_t::array: return "a list of " + std::to_string(v.size());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return v.dump();
    default: return "an unreadable value";
    }
}

// Holds the state of one check. Names, externals, references and the object count build up during
// scene() and are not reset, so each file needs a new Checker. file_ and registry_ are references
// and must outlive it.
class Checker {
public:
    Checker(const std::string& file, const BehaviourRegistry& registry) : file_(file), registry_(registry) {}

    std::shared_ptr<SceneDesc> scene(const json& root, std::string_view expected_scene) {
        auto desc = std::make_shared<SceneDesc>();
        desc_ = desc.get();
        if (!root.is_object()) fail("expected a JSON object with \"scene\" and \"objects\", got " + describe(root));
        const json* objects = nullptr;
        const json* external = nullptr;
        bool has_name = false;
        for (const auto& [k, v] : root.items()) {
            Key key(*this, k);
            if (k == "scene") {
                desc->name = text(v);
                has_name = true;
                if (!expected_scene.empty() && desc->name != expected_scene)
                    fail("expected the scene's catalogue name " + quote_text(expected_scene) + ", got " +
                         quote_text(desc->name));
            } else if (k == "objects") {
                if (!v.is_array()) fail("expected a list of objects, got " + describe(v));
                objects = &v;
            } else if (k == "external") {
                if (!v.is_array()) fail("expected a list of object names, got " + describe(v));
                external = &v;
            } else {
                unknown_key("scene, objects, external");
            }
        }
        if (!has_name) fail("expected a key \"scene\" with the scene's name");
        if (!objects) fail("expected a key \"objects\" with a list of objects");

        for (std::size_t i = 0; i < objects->size(); ++i) {
            Key key(*this, "objects");
            Index idx(*this, i);
            object((*objects)[i], -1);
        }
        // Runs after the objects because it compares with the full names_. A name listed twice is
        // accepted, as the set keeps one; an empty name or one defined in this file is refused.
        if (external) {
            for (std::size_t i = 0; i < external->size(); ++i) {
                Key key(*this, "external");
                Index idx(*this, i);
                std::string name = text((*external)[i]);
                if (name.empty()) fail("expected an object name, got \"\"");
                if (names_.count(name)) fail(quote_text(name) + " is an object of this file; expected only outside objects");
                externals_.insert(std::move(name));
            }
        }
        // References may point forwards, so they are checked once every name is known.
        for (const auto& r : refs_)
            if (!names_.count(r.name) && !externals_.count(r.name))
                throw Failure{file_ + ": " + r.where + ": expected the name of an object in this file or in \"external\", got " +
                              quote_text(r.name)};
        return desc;
    }

private:
    enum class SegKind { Key, Index, Label };
    struct Seg {
        SegKind kind;
        std::string_view text;
        std::size_t index;
    };
    // Adds a segment for as long as the guard lives. Guards are scoped locals, so they pop in
    // reverse order of pushing and each removes its own segment, also while an exception unwinds.
    // path_ is mutable so that const methods can use guards too.
    struct Key {
        Key(const Checker& c, std::string_view k) : c(c) { c.path_.push_back({SegKind::Key, k, 0}); }
        ~Key() { c.path_.pop_back(); }
        const Checker& c;
    };
    struct Index {
        Index(const Checker& c, std::size_t i) : c(c) { c.path_.push_back({SegKind::Index, {}, i}); }
        ~Index() { c.path_.pop_back(); }
        const Checker& c;
    };
    struct Label {
        Label(const Checker& c, std::string_view name) : c(c) { c.path_.push_back({SegKind::Label, name, 0}); }
        ~Label() { c.path_.pop_back(); }
        const Checker& c;
    };
    // A reference waiting for the full set of names. The place is kept as text because path_ has
    // moved on by the time the reference is compared.
    struct PendingRef {
        std::string name;
        std::string where;
    };

    // Joins the segments from the root down. Key objects, index 0, label a, key children, index 2
    // and key name give objects[0] ("a").children[2].name; a first key gets no dot because out is
    // still empty.
    std::string where() const {
        std::string out;
        for (const Seg& s : path_) {
            switch (s.kind) {
            case SegKind::Key:
                if (plain_key(s.text)) {
                    if (!out.empty()) out += '.';
                    out += s.text;
                } else {
                    out += '[' + quote_text(s.text) + ']';
                }
                break;
            case SegKind::Index: out += '[' + std::to_string(s.index) + ']'; break;
            case SegKind::Label: out += " (" + quote_text(s.text) + ")"; break;
            }
        }
        return out;
    }

    // The place is written out before the throw, while the guards are still alive; unwinding then
    // empties the path. Being noreturn lets callers use it as the last statement of a function
    // that returns a value.
    [[noreturn]] void fail(const std::string& what) const {
        std::string w = where();
        throw Failure{file_ + ": " + (w.empty() ? "" : w + ": ") + what};
    }

    // Call this with the key's guard in place: the path then ends in the offending key, which is
    // why the message doesn't repeat it.
    [[noreturn]] void unknown_key(std::string_view allowed) const {
        fail(std::string("unknown key; expected one of: ") + std::string(allowed));
    }

    // --- values

    bool boolean(const json& v) const {
        if (!v.is_boolean()) fail("expected true or false, got " + describe(v));
        return v.get<bool>();
    }

    int integer(const json& v) const {
        constexpr const char* range = "expected an integer from -2147483648 to 2147483647, got ";
        // The library stores a literal without a minus as unsigned and also answers true to
        // is_number_integer for it, so this case comes first; reading a huge unsigned value as
        // int64 could turn it negative.
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) fail(range + describe(v));
            return static_cast<int>(v.get<std::uint64_t>());
        }
        if (v.is_number_integer()) {
            std::int64_t i = v.get<std::int64_t>();
            if (i < INT_MIN || i > INT_MAX) fail(range + describe(v));
            return static_cast<int>(i);
        }
        // Whole numbers written as floats are accepted: 3.0 gives 3 and 1e3 gives 1000, but 2.5 is
        // refused. An integer literal too long for 64 bits also arrives as a float and fails the
        // range test, which must precede the cast because an out-of-range conversion is undefined.
        if (v.is_number_float()) {
            double d = v.get<double>();
            if (d != std::floor(d)) fail("expected an integer, got " + describe(v));
            if (d < INT_MIN || d > INT_MAX) fail(range + describe(v));
            return static_cast<int>(d);
        }
        fail("expected an integer, got " + describe(v));
    }

    float number(const json& v) const {
        if (!v.is_number()) fail("expected a number, got " + describe(v));
        double d = v.get<double>();
        // Checked as a double before narrowing: 1e39 is finite here but beyond FLT_MAX.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            fail("expected a number within the range of a float, got " + describe(v));
        return static_cast<float>(d);
    }

    float positive(const json& v) const {
        float f = number(v);
        // Tests the narrowed value, so 1e-50, which is above 0 as a double but becomes 0 as a
        // float, is refused too.
        if (!(f > 0)) fail("expected a number above 0, got " + describe(v));
        return f;
    }

    std::string text(const json& v) const {
        if (!v.is_string()) fail("expected text, got " + describe(v));
        return v.get<std::string>();
    }

    void numbers(const json& v, float* out, std::size_t n, const char* shape) const {
        if (!v.is_array() || v.size() != n) fail(std::string("expected a list of ") + std::to_string(n) +
                                                 " numbers " + shape + ", got " + describe(v));
        for (std::size_t i = 0; i < n; ++i) {
            Index idx(*this, i);
            out[i] = number(v[i]);
        }
    }
    Vec3 vec3(const json& v) const {
        float f[3];
        numbers(v, f, 3, "[x, y, z]");
        return {f[0], f[1], f[2]};
    }
    Vec2 vec2(const json& v) const {
        float f[2];
        numbers(v, f, 2, "[x, y]");
        return {f[0], f[1]};
    }
    Color color(const json& v) const {
        float f[4];
        numbers(v, f, 4, "[r, g, b, a]");
        return {f[0], f[1], f[2], f[3]};
    }

    void object_ref(const json& v, ObjectRef& out) {
        out.name = text(v);
        // An empty name is stored but not queued, so it passes without naming an object. Others
        // are compared at the end of scene().
        if (!out.name.empty()) refs_.push_back({out.name, where()});
    }

    const json& members(const json& v, std::string_view what) const {
        // Callers run this before find() or items(); items() on a list would hand out its indices
        // as if they were keys.
        if (!v.is_object()) fail("expected " + std::string(what) + ", got " + describe(v));
        return v;
    }

    // --- objects

    static const std::string& object_keys() {
        static const std::string keys = [] {
            std::string k = "name, tag, active, keep, position, scale, rotation, children";
            for (const ComponentDef& c : component_table()) k += ", " + std::string(c.key);
            return k + ", behaviours";
        }();
        return keys;
    }

    void object(const json& j, int parent) {
        // One counter covers top-level objects and children alike, and counting comes before any
        // other work: object 10001 is refused before it is read. The recursion through children
        // goes no deeper than the nesting limit that check_scene_text enforces before parsing.
        if (++objects_seen_ > kMaxSceneObjects)
            fail("more than " + std::to_string(kMaxSceneObjects) + " objects; expected at most " +
                 std::to_string(kMaxSceneObjects) + " in one scene");
        members(j, "an object with a \"name\"");
        // The name is fetched ahead of the key loop because the label, and with it the messages
        // about this object's other keys, needs it.
        auto name_it = j.find("name");
        if (name_it == j.end()) fail("expected a key \"name\" with the object's name");
        std::string name;
        {
            Key key(*this, "name");
            name = text(*name_it);
            if (name.empty()) fail("expected a non-empty name, got \"\"");
        }
        Label label(*this, name);
        std::string here = where();
        if (auto [it, fresh] = names_.emplace(name, here); !fresh) {
            Key key(*this, "name");
            fail("expected a name unique in the file; " + quote_text(name) + " is already used by " + it->second);
        }

        // Taken before the append, so self is the new object's index and larger than its parent's.
        // A with children B and C, and D under B, is stored as A 0, B 1, D 2, C 3 with parents -1,
        // 0, 1, 0.
        int self = static_cast<int>(desc_->objects.size());
        desc_->objects.emplace_back();
        // Children are appended later, so the description is reached by index, never by reference.
        auto desc = [&]() -> ObjectDesc& { return desc_->objects[static_cast<std::size_t>(self)]; };
        desc().name = name;  // a copy: the label above points into `name`
        desc().parent = parent;

        const json* children = nullptr;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "name") {
            } else if (k == "tag") {
                desc().tag = text(v);
            } else if (k == "active") {
                desc().active = boolean(v);
            } else if (k == "keep") {
                desc().keep = boolean(v);
                if (desc().keep && parent >= 0)
                    fail("only a top-level object can be kept across loads; expected \"keep\" on its root");
            } else if (k == "position") {
                desc().position = vec3(v);
            } else if (k == "scale") {
                desc().scale = vec3(v);
            } else if (k == "rotation") {
                desc().rotation = vec3(v);
            } else if (k == "children") {
                if (!v.is_array()) fail("expected a list of objects, got " + describe(v));
                // Held back until this object's own keys are done, so that its own errors are
                // reported before those of its children.
                children = &v;
            } else if (const ComponentDef* c = find_component(k)) {
                desc().components.push_back(component(*c, v));
            } else if (k == "behaviours") {
                // The reference into the vector stays valid because behaviours() does not append
                // to desc_->objects.
                behaviours(v, desc().behaviours);
            } else {
                unknown_key(object_keys());
            }
        }
        // The file's keys come in their own order; the builder goes by the table's.
        std::sort(desc().components.begin(), desc().components.end(),
                  [](const ComponentSpec& a, const ComponentSpec& b) { return a.def < b.def; });
        if (children) {
            Key key(*this, "children");
            for (std::size_t i = 0; i < children->size(); ++i) {
                Index idx(*this, i);
                object((*children)[i], self);
            }
        }
    }

    // A component by its row of the table: every key known, the required ones there.
    ComponentSpec component(const ComponentDef& def, const json& j) {
        members(j, def.expect);
        ComponentSpec c{&def, std::vector<std::optional<ComponentValue>>(def.fields.size())};
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            const ComponentField* f = def.field(k);
            if (!f) unknown_key(def.keys());
            // field() points into def.fields, so the difference is the slot: the third field gives
            // 2.
            c.values[static_cast<std::size_t>(f - def.fields.data())] = value(f->kind, v);
        }
        // Presence is enough here, since a null or a wrong type has already been refused by
        // value().
        for (const RequiredKey& r : def.required)
            if (!j.contains(std::string(r.key)))
                fail("expected a key \"" + std::string(r.key) + "\" with " + std::string(r.what));
        return c;
    }

    ComponentValue value(ValueKind kind, const json& v) {
        switch (kind) {
        case ValueKind::Bool: return boolean(v);
        case ValueKind::Int: return integer(v);
        case ValueKind::Number: return number(v);
        case ValueKind::Positive: return positive(v);
        case ValueKind::Text: return text(v);
        case ValueKind::Vec2: return vec2(v);
        case ValueKind::Vec3: return vec3(v);
        case ValueKind::Colour: return color(v);
        case ValueKind::Clips: {
            if (!v.is_array()) fail("expected a list of clips, got " + describe(v));
            std::vector<SpriteClip> clips;
            for (std::size_t i = 0; i < v.size(); ++i) {
                Index idx(*this, i);
                clips.push_back(clip(v[i]));
            }
            return clips;
        }
        }
        // Every case above returns; this line serves only a kind outside the enumerators listed.
        return false;
    }

    SpriteClip clip(const json& j) {
        members(j, "a clip with a \"name\"");
        SpriteClip c;
        bool has_name = false;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "name") {
                c.name = text(v);
                has_name = true;
            } else if (k == "fps") {
                c.fps = positive(v);
            } else if (k == "loop") {
                c.loop = boolean(v);
            } else if (k == "frames") {
                if (!v.is_array()) fail("expected a list of sprite names, got " + describe(v));
                for (std::size_t i = 0; i < v.size(); ++i) {
                    Index idx(*this, i);
                    c.frames.push_back(text(v[i]));
                }
            } else {
                unknown_key("name, fps, frames, loop");
            }
        }
        if (!has_name) fail("expected a key \"name\" with the clip's name");
        return c;
    }

    // --- behaviours

    void behaviours(const json& v, std::vector<BehaviourSpec>& out) {
        if (!v.is_array()) fail("expected a list of behaviours, got " + describe(v));
        for (std::size_t i = 0; i < v.size(); ++i) {
            Index idx(*this, i);
            out.push_back(behaviour(v[i]));
        }
    }

    BehaviourSpec behaviour(const json& j) {
        members(j, "an object with a \"type\"");
        // The class is found before the loop because field() needs it, and nlohmann's default
        // object type sorts its keys, which puts "fields" ahead of "type".
        auto type_it = j.find("type");
        if (type_it == j.end()) fail("expected a key \"type\" with the behaviour's class");
        BehaviourSpec b;
        {
            Key key(*this, "type");
            std::string type = text(*type_it);
            b.cls = registry_.find(type);
            if (!b.cls) fail("expected a registered behaviour type, got " + quote_text(type));
        }
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "type") {
            } else if (k == "enabled") {
                b.enabled = boolean(v);
            } else if (k == "fields") {
                members(v, "an object of field names and values");
                for (const auto& [fk, fv] : v.items()) {
                    Key fkey(*this, fk);
                    b.fields.push_back(field(*b.cls, fk, fv));
                }
            } else {
                unknown_key("type, enabled, fields");
            }
        }
        return b;
    }

    FieldSet field(const BehaviourClass& cls, const std::string& name, const json& v) {
        const FieldDef* def = cls.find_field(name);
        if (!def) {
            std::string known;
            for (const FieldDef& f : cls.fields) known += (known.empty() ? "" : ", ") + std::string(f.name);
            fail(std::string(cls.type) + " has no field " + quote_text(name) + "; expected one of: " +
                 (known.empty() ? "(none)" : known));
        }
        FieldSet f{def, {}};
        switch (def->kind) {
        case FieldKind::Bool: f.value = boolean(v); break;
        case FieldKind::Int: f.value = integer(v); break;
        case FieldKind::Float: f.value = number(v); break;
        case FieldKind::Text: f.value = text(v); break;
        case FieldKind::Vector: f.value = vec3(v); break;
        case FieldKind::Colour: f.value = color(v); break;
        case FieldKind::Object: {
            ObjectRef r;
            object_ref(v, r);
            f.value = std::move(r);
            break;
        }
        case FieldKind::Objects: {
            if (!v.is_array()) fail("expected a list of object names, got " + describe(v));
            // Sized up front so that each name lands at its index in the file, with empty names
            // keeping their slots.
            ObjectList list(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                Index idx(*this, i);
                object_ref(v[i], list[i]);
            }
            f.value = std::move(list);
            break;
        }
        }
        return f;
    }

    const std::string& file_;
    const BehaviourRegistry& registry_;
    // Borrowed from the shared_ptr that scene() returns; set at its start, before object() uses
    // it.
    SceneDesc* desc_ = nullptr;
    mutable std::vector<Seg> path_;  // where the checker is, for messages
    std::unordered_map<std::string, std::string> names_;  // object name -> where it is defined
    std::size_t objects_seen_ = 0;
    std::unordered_set<std::string> externals_;
    std::vector<PendingRef> refs_;
};

}  // namespace

std::shared_ptr<const SceneDesc> check_scene(const json& root, const std::string& file_name,
                                             const BehaviourRegistry& registry, std::string_view expected_scene,
                                             std::string& error) {
    // error is written only on failure. The unwinding drops the partly filled description, so a
    // caller gets a complete one or null. Exceptions of other types, such as std::bad_alloc, pass
    // through.
    try {
        Checker checker(file_name, registry);
        return checker.scene(root, expected_scene);
    } catch (const Failure& f) {
        error = f.message;
        return nullptr;
    }
}

}  // namespace kiln::data
