// The behaviour registry: type names as scene files spell them, mapped to
// their class tables (factory, steps, fields).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/behaviour.h"

namespace kiln {

class BehaviourRegistry {
public:
    void add(const BehaviourClass& cls) { classes_[std::string(cls.type)] = &cls; }
    template <class T>
    void add() { add(T::klass()); }
    const BehaviourClass* find(std::string_view type) const {
        auto it = classes_.find(type);
        return it == classes_.end() ? nullptr : it->second;
    }
    const std::map<std::string, const BehaviourClass*, std::less<>>& all() const { return classes_; }

private:
    std::map<std::string, const BehaviourClass*, std::less<>> classes_;
};

}  // namespace kiln
