// The keyboard focus: play without a pointer, one switch is enough. It reads
// the same model of what the child can do now as the idle hint
// (`child_actions`) and drives the engine's guided finger, so a drag by key
// is the drag a finger makes: the same grab, follow frames, drop rules,
// triggers, markers and steps.
//
//   next (Tab, right, down)        the focus goes to the next action
//   previous (shift-Tab, left, up) to the one before
//   act (Return, Space)            presses the focused button; picks up the
//                                  focused object (the focus goes to its first
//                                  zone); while one is held, carries it to the
//                                  focused zone; starts a motion (shaping,
//                                  rubbing), which then runs by itself until
//                                  the level takes the motion away
//   cancel (Escape)                puts the held object back (the finger lifts
//                                  where it took it, outside every zone)
//
// The actions are the objects to pick up and the buttons, or, while an
// object is held, the zones that accept it. The focus follows the hinted
// action (the first) until the child moves it, and again after every act,
// so pressing only Return plays the level through. A key that means nothing
// at the moment does nothing; a held object whose zones have all gone is put
// back.
//
// The ring ("focusring", made on the level's first frame) shows around the
// focused object or zone once a key has been used, and goes when a finger or
// the mouse comes (a child who plays by touch never sees it). Each change of
// focus while it shows is one trace line ("focus").
//
// A level controller owns one and runs it every frame. A game controller or
// a scanning mode calls `next`, `previous`, `act` and `cancel` itself.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "game/interaction/actions.h"

namespace kiln::game {

class KeyFocus {
public:
    static constexpr double kCarryTime = 0.5;  // seconds, as a script's drag
    static constexpr float kWiggle = 0.35f;    // world units, the motion's reach each way

    // Reads this frame's keys, then moves the guided finger and the ring.
    void update(Engine& engine);

    void next(Engine& engine) { move(engine, 1); }
    void previous(Engine& engine) { move(engine, -1); }
    void act(Engine& engine);
    void cancel(Engine& engine);
    // The focus goes back to the hinted action at its next look, as after an
    // act (a scanning mode, when the level has moved on).
    void follow_hint() { follow_hint_ = true; }

    // The ring is showing (a key has been used since the last touch); `show`
    // puts it up as a first key does, on the hinted action (a scanning mode
    // that steps the focus by itself).
    bool shown() const { return shown_; }
    void show();
    // A press, a carry or a motion is under way: keys wait until it is over.
    bool busy() const { return state_ != State::Free && state_ != State::Holding; }
    // What the focus is on: the object (to pick up, press, or the one held)
    // and, while one is held, the zone's object (0 for a fixed spot).
    ObjectId object() const { return object_; }

private:
    enum class State { Free, Pressing, Holding, Carrying, Dropping, Moving, Shaking };
    void prepare(Engine& engine);
    void refresh(Engine& engine);
    void choose(Engine& engine);
    void move(Engine& engine, int by);
    void focus_on(Engine& engine, const ChildAction& a);
    void release(Engine& engine);
    void drive(Engine& engine);
    void place_ring(Engine& engine);
    // The screen point the finger takes to press or grab `o`: its collider's middle.
    Vec2 grip(Engine& engine, const SceneObject& o) const;

    SceneObject* ring_ = nullptr;
    std::vector<ChildAction> actions_;
    std::vector<ChildAction> choices_;  // what the keys choose among (see choose)
    bool shown_ = false;
    bool follow_hint_ = true;  // the focus goes with the hinted action
    State state_ = State::Free;
    double clock_ = 0;          // seconds in the state
    int frames_ = 0;            // frames in the state
    // The focus, by id: the objects may go between frames.
    ObjectId object_ = 0;
    ObjectId zone_ = 0;
    Vec2 point_{};
    ChildAction::Kind kind_ = ChildAction::Kind::Press;
    bool traced_ = false;       // the focus has been traced since the ring showed
    ObjectId traced_object_ = 0, traced_zone_ = 0;
    Vec2 traced_point_{};
    // The finger's journey: from, to, and the held object's offset from it.
    Vec2 from_{}, to_{};
    Vec3 offset_{};
};

}  // namespace kiln::game
