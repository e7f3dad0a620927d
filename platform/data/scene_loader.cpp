// Scene files. Loading has two halves: `Checker` turns the JSON text into a
// plain description of the scene (`SceneDesc`), checking every key, type,
// range and cross-reference on the way, and the factory built from that
// description only creates objects. A bad file is refused with one message
// naming the file, the place (a path such as objects[3] ("truck").sprite.order,
// or a line and column for text that is not JSON) and what was expected.
#include "platform/data/scene_loader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kiln::data {

namespace {

using json = nlohmann::json;

// --- The checked description of a scene -----------------------------------

struct SpriteSpec {
    std::string collection, name;
    std::optional<Color> color;
    int order = 0;
    std::optional<Vec2> texture_offset;
};

struct ColliderSpec {
    std::optional<Vec3> size, center;
    bool trigger = false;
    bool enabled = true;
};

struct FieldSet {
    const FieldDef* def;
    FieldValue value;
};

struct BehaviourSpec {
    const BehaviourClass* cls;
    bool enabled = true;
    std::vector<FieldSet> fields;
};

struct ObjectDesc {
    std::string name;
    std::optional<std::string> tag;
    int parent = -1;  // index into SceneDesc::objects; parents come first
    bool active = true;
    bool keep = false;
    Vec3 position{}, scale{1, 1, 1}, rotation{};
    std::optional<SpriteSpec> sprite;
    std::optional<ColliderSpec> collider;
    std::optional<AudioSource> audio;
    std::optional<ParticleSystem> particles;
    std::optional<SpriteAnimator> animator;
    std::optional<TextMesh> text;
    std::optional<FilledImage> filled;
    std::optional<Camera> camera;
    std::vector<BehaviourSpec> behaviours;
};

struct SceneDesc {
    std::string name;
    std::vector<ObjectDesc> objects;  // hierarchy order: each parent before its children
};

void build(Engine& engine, const SceneDesc& scene) {
    std::vector<SceneObject*> made;
    made.reserve(scene.objects.size());
    // Everything is built under inactive roots, so that behaviours have their
    // fields and enabled flags before any enable work runs; each root is then
    // switched on in file order.
    for (const ObjectDesc& s : scene.objects) {
        SceneObject* parent = s.parent >= 0 ? made[static_cast<std::size_t>(s.parent)] : nullptr;
        SceneObject& o = engine.create(s.name, parent);
        made.push_back(&o);
        o.set_active(parent ? s.active : false);
        if (s.tag) o.set_tag(*s.tag);
        o.set_local_position(s.position);
        o.set_local_scale(s.scale);
        o.set_local_rotation(s.rotation);
        if (s.keep) engine.keep_across_loads(o);

        if (s.sprite) {
            Sprite& sp = o.add_sprite();
            engine.set_sprite(sp, s.sprite->collection, s.sprite->name);
            if (s.sprite->color) sp.color = *s.sprite->color;
            sp.order = s.sprite->order;
            if (s.sprite->texture_offset) sp.texture_offset = *s.sprite->texture_offset;
        }
        if (s.collider) {
            BoxCollider& c = o.add_collider();  // covers the sprite unless a size is given
            if (s.collider->size) {
                c.size = *s.collider->size;
                c.center = {};
            }
            if (s.collider->center) c.center = *s.collider->center;
            c.trigger = s.collider->trigger;
            c.enabled = s.collider->enabled;
        }
        if (s.audio) o.add_audio() = *s.audio;
        if (s.particles) o.add_particles() = *s.particles;
        if (s.animator) o.add_animator() = *s.animator;
        if (s.text) o.add_text() = *s.text;
        if (s.filled) o.add_filled_image() = *s.filled;
        if (s.camera) o.add_camera() = *s.camera;

        for (const BehaviourSpec& bs : s.behaviours) {
            Behaviour& b = engine.attach(o, *bs.cls);
            for (const FieldSet& f : bs.fields) f.def->set(b, f.def->member, f.value);
            if (!bs.enabled) b.set_enabled(false);
        }
    }
    for (std::size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].parent < 0 && scene.objects[i].active) made[i]->set_active(true);
}

// --- Text checks before parsing --------------------------------------------

// Where a byte offset lies, as "line L, column C" (both from 1, columns in bytes).
std::string line_col(std::string_view text, std::size_t pos) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

struct TextIssue {
    std::size_t pos = 0;
    std::string what;
};

// One pass over the raw text, outside strings: refuses nesting deeper than
// kMaxSceneDepth (the parser and the checks recurse), and notes the first
// number that does not fit a double and the first key repeated within one
// JSON object, which the parser would silently accept. Syntax is left to the
// parser; on malformed text this pass just keeps going.
struct TextScan {
    std::optional<TextIssue> too_deep;
    std::optional<TextIssue> first_issue;
};

TextScan scan_text(std::string_view text) {
    TextScan out;
    struct Frame {
        bool object;
        std::unordered_set<std::string_view> keys;
    };
    std::vector<Frame> frames;  // reused across siblings at the same depth
    std::size_t depth = 0;
    bool expect_key = false;
    std::string number;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        switch (c) {
        case '{':
        case '[':
            if (++depth > static_cast<std::size_t>(kMaxSceneDepth)) {
                out.too_deep = TextIssue{i, "nested more than " + std::to_string(kMaxSceneDepth) +
                                                " levels deep; expected a flatter file"};
                return out;
            }
            if (frames.size() < depth) frames.resize(depth);
            frames[depth - 1].object = c == '{';
            frames[depth - 1].keys.clear();
            expect_key = c == '{';
            break;
        case '}':
        case ']':
            if (depth > 0) --depth;
            expect_key = false;
            break;
        case ',':
            expect_key = depth > 0 && frames[depth - 1].object;
            break;
        case '"': {
            std::size_t start = i + 1, j = start;
            while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            if (j >= n) return out;  // unterminated: the parser reports it
            if (expect_key && depth > 0 && !out.first_issue) {
                std::string_view key = text.substr(start, j - start);
                if (!frames[depth - 1].keys.insert(key).second)
                    out.first_issue = TextIssue{i, "the key \"" + std::string(key).substr(0, 60) +
                                                       "\" appears twice in one object; expected each key once"};
            }
            expect_key = false;
            i = j;
            break;
        }
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                std::size_t j = i;
                while (j < n && (text[j] == '-' || text[j] == '+' || text[j] == '.' || text[j] == 'e' ||
                                 text[j] == 'E' || (text[j] >= '0' && text[j] <= '9')))
                    ++j;
                if (!out.first_issue) {
                    number.assign(text.substr(i, j - i));
                    double v = std::strtod(number.c_str(), nullptr);
                    if (!std::isfinite(v))
                        out.first_issue = TextIssue{i, "the number " + number.substr(0, 40) +
                                                           " is out of range; expected a finite number"};
                }
                i = j - 1;
                expect_key = false;
            } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ':') {
                expect_key = false;
            }
        }
    }
    return out;
}

// --- The checker --------------------------------------------------------------

struct Failure {
    std::string message;
};

bool plain_key(std::string_view k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string quote_text(std::string_view s, std::size_t max = 60) {
    std::string cut(s.substr(0, max));
    std::string q = json(cut).dump(-1, ' ', false, json::error_handler_t::replace);
    if (s.size() > max) q.insert(q.size() - 1, "...");
    return q;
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
    struct PendingRef {
        std::string name;
        std::string where;
    };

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

    [[noreturn]] void fail(const std::string& what) const {
        std::string w = where();
        throw Failure{file_ + ": " + (w.empty() ? "" : w + ": ") + what};
    }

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
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) fail(range + describe(v));
            return static_cast<int>(v.get<std::uint64_t>());
        }
        if (v.is_number_integer()) {
            std::int64_t i = v.get<std::int64_t>();
            if (i < INT_MIN || i > INT_MAX) fail(range + describe(v));
            return static_cast<int>(i);
        }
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
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            fail("expected a number within the range of a float, got " + describe(v));
        return static_cast<float>(d);
    }

    float positive(const json& v) const {
        float f = number(v);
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
        if (!out.name.empty()) refs_.push_back({out.name, where()});
    }

    const json& members(const json& v, const char* what) const {
        if (!v.is_object()) fail(std::string("expected ") + what + ", got " + describe(v));
        return v;
    }

    // --- objects

    void object(const json& j, int parent) {
        members(j, "an object with a \"name\"");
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
                children = &v;
            } else if (k == "sprite") {
                desc().sprite = sprite(v);
            } else if (k == "collider") {
                desc().collider = collider(v);
            } else if (k == "audio") {
                desc().audio = audio(v);
            } else if (k == "particles") {
                desc().particles = particles(v);
            } else if (k == "animator") {
                desc().animator = animator(v);
            } else if (k == "text") {
                desc().text = text_mesh(v);
            } else if (k == "filledImage") {
                desc().filled = filled_image(v);
            } else if (k == "camera") {
                desc().camera = camera(v);
            } else if (k == "behaviours") {
                behaviours(v, desc().behaviours);
            } else {
                unknown_key("name, tag, active, keep, position, scale, rotation, children, sprite, collider, "
                            "audio, particles, animator, text, filledImage, camera, behaviours");
            }
        }
        if (children) {
            Key key(*this, "children");
            for (std::size_t i = 0; i < children->size(); ++i) {
                Index idx(*this, i);
                object((*children)[i], self);
            }
        }
    }

    SpriteSpec sprite(const json& j) {
        members(j, "an object with \"collection\" and \"name\"");
        SpriteSpec s;
        bool has_collection = false, has_name = false;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "collection") {
                s.collection = text(v);
                has_collection = true;
            } else if (k == "name") {
                s.name = text(v);
                has_name = true;
            } else if (k == "color") {
                s.color = color(v);
            } else if (k == "order") {
                s.order = integer(v);
            } else if (k == "textureOffset") {
                s.texture_offset = vec2(v);
            } else {
                unknown_key("collection, name, color, order, textureOffset");
            }
        }
        if (!has_collection) fail("expected a key \"collection\" with the sprite's collection");
        if (!has_name) fail("expected a key \"name\" with the sprite's name");
        return s;
    }

    ColliderSpec collider(const json& j) {
        members(j, "an object (empty to cover the sprite)");
        ColliderSpec c;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "size") c.size = vec3(v);
            else if (k == "center") c.center = vec3(v);
            else if (k == "trigger") c.trigger = boolean(v);
            else if (k == "enabled") c.enabled = boolean(v);
            else unknown_key("size, center, trigger, enabled");
        }
        return c;
    }

    AudioSource audio(const json& j) {
        members(j, "an object with a \"clip\"");
        AudioSource a;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "clip") a.clip = text(v);
            else if (k == "loop") a.loop = boolean(v);
            else if (k == "playOnStart") a.play_on_start = boolean(v);
            else if (k == "volume") a.volume = number(v);
            else unknown_key("clip, loop, playOnStart, volume");
        }
        return a;
    }

    ParticleSystem particles(const json& j) {
        members(j, "an object");
        ParticleSystem p;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "playOnStart") p.play_on_start = boolean(v);
            else if (k == "looping") p.looping = boolean(v);
            else if (k == "duration") p.duration = number(v);
            else if (k == "rate") p.rate = number(v);
            else if (k == "burst") p.burst = integer(v);
            else if (k == "lifetime") p.lifetime = number(v);
            else if (k == "speed") p.speed = number(v);
            else if (k == "gravity") p.gravity = number(v);
            else if (k == "color") p.color = color(v);
            else if (k == "size") p.size = number(v);
            else if (k == "order") p.order = integer(v);
            else
                unknown_key("playOnStart, looping, duration, rate, burst, lifetime, speed, gravity, color, "
                               "size, order");
        }
        return p;
    }

    SpriteAnimator animator(const json& j) {
        members(j, "an object with \"clips\"");
        SpriteAnimator a;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k != "clips") unknown_key("clips");
            if (!v.is_array()) fail("expected a list of clips, got " + describe(v));
            for (std::size_t i = 0; i < v.size(); ++i) {
                Index idx(*this, i);
                a.clips.push_back(clip(v[i]));
            }
        }
        return a;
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

    TextMesh text_mesh(const json& j) {
        members(j, "an object with a \"text\"");
        TextMesh t;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "text") t.text = text(v);
            else if (k == "color") t.color = color(v);
            else if (k == "size") t.size = number(v);
            else if (k == "order") t.order = integer(v);
            else unknown_key("text, color, size, order");
        }
        return t;
    }

    FilledImage filled_image(const json& j) {
        members(j, "an object");
        FilledImage f;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "fill") f.set_fill(number(v));
            else if (k == "color") f.color = color(v);
            else if (k == "size") f.size = vec2(v);
            else if (k == "order") f.order = integer(v);
            else unknown_key("fill, color, size, order");
        }
        return f;
    }

    Camera camera(const json& j) {
        members(j, "an object");
        Camera c;
        for (const auto& [k, v] : j.items()) {
            Key key(*this, k);
            if (k == "halfHeight") c.half_height = positive(v);
            else unknown_key("halfHeight");
        }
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
    SceneDesc* desc_ = nullptr;
    mutable std::vector<Seg> path_;  // where the checker is, for messages
    std::unordered_map<std::string, std::string> names_;  // object name -> where it is defined
    std::unordered_set<std::string> externals_;
    std::vector<PendingRef> refs_;
};

// nlohmann's messages start with an id and "parse error at "; keep the rest.
std::string parse_message(const json::parse_error& e) {
    std::string w = e.what();
    constexpr std::string_view marker = "parse error at ";
    if (auto p = w.find(marker); p != std::string::npos) w.erase(0, p + marker.size());
    // "line L, column C: what" -> "line L, column C: not valid JSON: what"
    if (auto p = w.find(": "); p != std::string::npos) w.insert(p + 2, "not valid JSON: ");
    return w;
}

}  // namespace

Engine::SceneFactory parse_scene(const std::string& text, const std::string& file_name,
                                 const BehaviourRegistry& registry, std::string& error,
                                 std::string_view expected_scene) {
    error.clear();
    TextScan scan = scan_text(text);
    if (scan.too_deep) {
        error = file_name + ": " + line_col(text, scan.too_deep->pos) + ": " + scan.too_deep->what;
        return {};
    }
    auto text_issue = [&](const TextIssue& t) { return file_name + ": " + line_col(text, t.pos) + ": " + t.what; };
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // Report whichever problem comes first in the text.
        if (scan.first_issue && scan.first_issue->pos + 1 < e.byte)
            error = text_issue(*scan.first_issue);
        else
            error = file_name + ": " + parse_message(e);
        return {};
    } catch (const json::exception& e) {
        error = scan.first_issue ? text_issue(*scan.first_issue) : file_name + ": not valid JSON: " + e.what();
        return {};
    }
    if (scan.first_issue) {
        error = text_issue(*scan.first_issue);
        return {};
    }
    try {
        Checker checker(file_name, registry);
        std::shared_ptr<const SceneDesc> desc = checker.scene(root, expected_scene);
        return [desc](Engine& engine) { build(engine, *desc); };
    } catch (const Failure& f) {
        error = f.message;
        return {};
    }
}

Engine::SceneFactory parse_scene(const std::string& text, const std::string& file_name,
                                 const BehaviourRegistry& registry, std::string& error) {
    return parse_scene(text, file_name, registry, error, {});
}

namespace {

// Scene names come from the catalogue, but a name that could leave the folder
// is refused all the same.
bool safe_scene_name(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

}  // namespace

Engine::SceneSource scene_source(std::string scenes_dir, const BehaviourRegistry& registry) {
    const BehaviourRegistry* reg = &registry;
    return [dir = std::move(scenes_dir), reg](Engine&, const SceneInfo& info, std::string& error) -> Engine::SceneFactory {
        if (!safe_scene_name(info.name)) {
            error = "refusing scene name " + quote_text(info.name) + ": expected a plain file name";
            return {};
        }
        std::string file = info.name + ".json";
        std::string path = dir.empty() ? file : dir + "/" + file;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot open " + path;
            return {};
        }
        std::string text;
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        if (size < 0) {
            error = "cannot read " + path;
            return {};
        }
        if (static_cast<std::uint64_t>(size) > kMaxSceneBytes) {
            error = file + ": " + std::to_string(size) + " bytes; expected at most " + std::to_string(kMaxSceneBytes);
            return {};
        }
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0, std::ios::beg);
        if (!in.read(text.data(), size)) {
            error = "cannot read " + path;
            return {};
        }
        return parse_scene(text, file, *reg, error, info.name);
    };
}

}  // namespace kiln::data
