// CollisionScript: drops recognised by contact instead of a drop zone. It sits
// on a dragged object; when the object's collider starts to touch a trigger,
// it ends the drag the way an accepted drop does, puts the object in place and
// calls the level controller's step by name:
//   a plant (tag "plants")     -> objectmove on "Scene3"
//   "obj" touching "col"       -> objectmove on "Scene4"
//   "hammer" touching "checkcol" -> checkobject on "Scene5"
// Every rule whose condition holds runs, in that order.
#pragma once

#include "engine/behaviour.h"

namespace kiln::game {

class CollisionScript : public Behaviour {
    KILN_BEHAVIOUR(CollisionScript)

public:
    void on_contact(SceneObject& other) override;

private:
    // Destroys the drag controller and disables (keeps) the own box collider.
    void end_drag();
};

}  // namespace kiln::game
