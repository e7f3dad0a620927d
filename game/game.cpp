#include "game/game.h"

#include "game/common/catalogue.h"
#include "game/interaction/move_to.h"
#include "game/levels/endings/endings.h"
#include "game/levels/scene2/s2.h"
#include "game/levels/scene3/s3.h"
#include "game/levels/scene4/s4.h"
#include "game/levels/scene5/s5.h"
#include "game/levels/scene6/s6.h"
#include "game/levels/scene7/s7.h"
#include "game/levels/scene8/s8.h"

namespace kiln::game {

void register_interaction(BehaviourRegistry& registry);
void register_shell(BehaviourRegistry& registry);

void add_catalogue(Engine& engine) { catalogue::add_scenes(engine); }

void register_behaviours(BehaviourRegistry& registry) {
    registry.add<MoveTo>();
    register_interaction(registry);
    register_shell(registry);
    register_scene2(registry);
    register_scene3(registry);
    register_scene4(registry);
    register_scene5(registry);
    register_scene6(registry);
    register_scene7(registry);
    register_scene8(registry);
    register_endings(registry);
}

}  // namespace kiln::game
