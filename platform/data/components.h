// The components a scene file may give an object, one row each: its key, the
// fields the file may set and how each is written, the keys it must have, and
// what snapshots show of it. The checker reads scene files by this table, the
// builder adds and sets components by it, and the snapshot writer writes them
// by it, so that a new component is one row here (docs/scene-format.md tells
// designers about it).
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/components.h"
#include "engine/engine.h"

namespace kiln::data {

// How a field's value is written in a scene file.
enum class ValueKind {
    Bool,      // true or false
    Int,       // an integer that fits an int
    Number,    // a number within the range of a float
    Positive,  // such a number above 0
    Text,
    Vec2,      // [x, y]
    Vec3,      // [x, y, z]
    Colour,    // [r, g, b, a]
    Clips,     // a list of sprite clips: {"name", "fps", "frames", "loop"}
};

// A field's value, as checked from a file or read back from an object.
using ComponentValue = std::variant<bool, int, float, std::string, Vec2, Vec3, Color, std::vector<SpriteClip>>;

struct ComponentField {
    std::string_view key;
    ValueKind kind;
    // Sets the value on the object's component, which exists.
    void (*set)(SceneObject&, const ComponentValue&);
    // Reads it back from the object's component, which exists.
    ComponentValue (*get)(SceneObject&);
};

// A key the file must give, and what it holds, for "expected a key ... with ...".
struct RequiredKey {
    std::string_view key, what;
};

// One entry of a component's snapshot: the field of that key, or, with
// `state`, what the engine reports about the component (a sound playing).
struct SnapshotEntry {
    std::string_view key;
    bool (*state)(Engine&, SceneObject&) = nullptr;
};

struct ComponentDef {
    std::string_view key;                // in scene files and snapshots
    std::string_view expect;             // what the checker asks for when the value is no object
    std::vector<ComponentField> fields;  // in the order messages list them and the builder sets them
    std::vector<RequiredKey> required{};
    bool (*has)(const SceneObject&);
    void (*add)(SceneObject&);
    // Work after the fields are set; may be null.
    void (*finish)(Engine&, SceneObject&) = nullptr;
    std::vector<SnapshotEntry> snapshot{};  // empty: snapshots leave the component out

    const ComponentField* field(std::string_view key) const;
    // The field keys as messages list them: "a, b, c".
    std::string keys() const;
};

// Every component, in the order the builder adds them and snapshots list them.
const std::vector<ComponentDef>& component_table();
const ComponentDef* find_component(std::string_view key);

}  // namespace kiln::data
