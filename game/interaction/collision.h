// CollisionScript: drops recognised by contact instead of a drop zone. It sits
// on a dragged object; when the object's collider starts to touch a trigger,
// the loaded level's contact rules (`DragRules::contact`, see drag.h) answer:
// usually by ending the drag the way an accepted drop does, putting the object
// in place and calling a step of the level. Every rule whose condition holds
// runs, in the order the level lists them.
#pragma once

#include <string_view>

#include "engine/behaviour.h"

namespace kiln::game {

class CollisionScript : public Behaviour {
    KILN_BEHAVIOUR(CollisionScript)

public:
    void on_contact(SceneObject& other) override;

    // --- Verbs for the level's contact rules
    using Behaviour::find;
    using Behaviour::hide;
    using Behaviour::send;
    using Behaviour::set_order;
    using Behaviour::tween;

    // Destroys the drag controller and disables (keeps) the own box collider.
    void end_drag();
    void random_voice() const;
    // Sends `step` to the loaded level's controller object.
    void level_step(std::string_view step) const;
};

}  // namespace kiln::game
