/*
 * Answers a contact by running the loaded level's matching contact rules in list order, and gives
 * those rules the verbs to end a drag, play a voice or send a step to the level.
 */
#include "game/interaction/collision.h"

#include <vector>

#include "engine/engine.h"
#include "game/common/catalogue.h"
#include "game/interaction/drag.h"
#include "game/interaction/voice.h"

namespace kiln::game {

const BehaviourClass& CollisionScript::klass() {
    static const BehaviourClass c = BehaviourClass::of<CollisionScript>("CollisionScript", {});
    return c;
}

void CollisionScript::end_drag() {
    // Either part is skipped when the object lacks it.
    if (dg* d = object().get<dg>()) engine().destroy(*d);
    if (BoxCollider* c = object().collider()) c->enabled = false;
}

void CollisionScript::random_voice() const { game::random_voice(engine()); }

void CollisionScript::level_step(std::string_view step) const {
    send(catalogue::level_scene(engine().level_index()), step);
}

void CollisionScript::on_contact(SceneObject& other) {
    // Held, not copied: a rule may end the scene's rules while it runs.
    const std::shared_ptr<const DragRules> rules = held_drag_rules(engine(), engine().level_index());
    if (!rules) return;
    for (const ContactRule& r : rules->contact) {
        // An empty name or tag in a rule matches anything. Names are read again for each rule, so
        // an action that renames an object affects the rules after it.
        if (!r.own.empty() && object().name() != r.own) continue;
        if (!r.other.empty() && other.name() != r.other) continue;
        if (!r.other_tag.empty() && other.tag() != r.other_tag) continue;
        if (r.action) r.action(*this, other);
    }
}

}  // namespace kiln::game
