#include "game/levels/level.h"

#include <string>

#include "engine/engine.h"
#include "game/common/catalogue.h"
#include "game/interaction/draggable.h"
#include "game/interaction/voice.h"
#include "game/shell/game_state.h"

namespace kiln::game {

void Level::next() { go_through_loading(engine(), catalogue::next_level(engine().level_index()).scene); }

void Level::homebuton() { go_home(engine()); }

const DragRules& Level::drag_rules() const {
    if (!rules_) rules_ = make_drag_rules();
    return *rules_;
}

void Level::offer(std::string_view object) const { make_draggable(engine(), find(object)); }

void Level::set_orders(std::initializer_list<Order> orders) const {
    for (const Order& o : orders) set_order(o.object, o.order);
}

void Level::random_voice() const { game::random_voice(engine()); }

void Level::start_belt(std::string_view belt, int first_gear, int last_gear) const {
    engine().play_animation(find(belt));
    for (int g = first_gear; g <= last_gear; ++g) resume_tweens("g" + std::to_string(g));
}

void Level::stop_belt(std::string_view belt, int first_gear, int last_gear) const {
    engine().stop_animation(find(belt));
    for (int g = first_gear; g <= last_gear; ++g) pause_tweens("g" + std::to_string(g));
}

}  // namespace kiln::game
