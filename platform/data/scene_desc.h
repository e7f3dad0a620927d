// The checked description of a scene, between the checker that makes it from
// a scene file and the builder that makes objects from it. Everything in it
// has been checked: building cannot fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "platform/data/components.h"

namespace kiln::data {

struct FieldSet {
    const FieldDef* def;
    FieldValue value;
};

struct BehaviourSpec {
    const BehaviourClass* cls;
    bool enabled = true;
    std::vector<FieldSet> fields;
};

struct ComponentSpec {
    const ComponentDef* def;
    // By the index of the def's fields; empty where the file gives none.
    std::vector<std::optional<ComponentValue>> values;
};

struct ObjectDesc {
    std::string name;
    std::optional<std::string> tag;
    int parent = -1;  // index into SceneDesc::objects; parents come first
    bool active = true;
    bool keep = false;
    Vec3 position{}, scale{1, 1, 1}, rotation{};
    std::vector<ComponentSpec> components;  // in the order of the component table
    std::vector<BehaviourSpec> behaviours;
};

struct SceneDesc {
    std::string name;
    std::vector<ObjectDesc> objects;  // hierarchy order: each parent before its children
};

}  // namespace kiln::data
