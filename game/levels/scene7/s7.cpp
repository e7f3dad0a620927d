#include "game/levels/scene7/s7.h"

namespace kiln::game {

const BehaviourClass& s7::klass() {
    static const BehaviourClass c = BehaviourClass::of<s7>("s7", {step("next", &s7::next),
                                                                  step("homebuton", &s7::homebuton)});
    return c;
}

void register_scene7(BehaviourRegistry& registry) { registry.add<s7>(); }

}  // namespace kiln::game
