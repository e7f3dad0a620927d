#include "game/interaction/collision.h"

#include "engine/engine.h"
#include "game/interaction/drag.h"
#include "game/interaction/voice.h"

namespace kiln::game {

const BehaviourClass& CollisionScript::klass() {
    static const BehaviourClass c = BehaviourClass::of<CollisionScript>("CollisionScript", {});
    return c;
}

void CollisionScript::end_drag() {
    if (dg* d = object().get<dg>()) engine().destroy(*d);
    if (BoxCollider* c = object().collider()) c->enabled = false;
}

void CollisionScript::on_contact(SceneObject& other) {
    SceneObject& own = object();

    if (other.tag() == "plants") {
        end_drag();
        // Each plant answers once.
        other.remove_collider();
        if (SceneObject* c0 = other.child(0)) {
            SceneObject& marker = find(c0->name());
            engine().tweens().stop(marker);
            marker.set_local_position({100, 100, 100});
            if (Sprite* s = marker.sprite()) s->color = kHidden;
        }
        own.set_local_scale({1, 1, 0});
        if (Sprite* s = own.sprite()) s->order = 3;
        game::random_voice(engine());
        const std::string& plant = other.name();
        if (plant == "plant1") own.set_local_position({2.261217f, -1.39975f, 0});
        else if (plant == "plant2") own.set_local_position({-0.9319205f, -1.43384f, 0});
        else if (plant == "plant3") own.set_local_position({-0.5910162f, -0.1156762f, 0});
        tween(other, {.kind = Move, .y = -3.93f, .time = 2, .ease = Linear});
        send("Scene3", "objectmove");
    }

    if (own.name() == "obj" && other.name() == "col") {
        set_order("obj", 3);
        set_order("objfront", 4);
        end_drag();
        if (BoxCollider* c = other.collider()) c->enabled = false;
        own.set_local_scale({1, 1, 0});
        if (Sprite* s = own.sprite()) s->order = 3;
        game::random_voice(engine());
        hide("Arrow2");
        own.set_local_position({7.39f, 0.5410489f, 0});
        send("Scene4", "objectmove");
    }

    if (own.name() == "hammer" && other.name() == "checkcol") {
        end_drag();
        if (BoxCollider* c = find("checkcol").collider()) c->enabled = false;
        own.set_local_scale({1, 1, 0});
        game::random_voice(engine());
        hide("Arrow6");
        own.set_local_position({0.4832938f, 0.7499241f, 0});
        send("Scene5", "checkobject");
    }
}

}  // namespace kiln::game
