// TouchButton: turns a sprite object into a pressable button. While held it
// scales up (on real time, so it animates while the game is paused), swaps
// its sprite and clicks; on press and on a completed press it sends a named
// step to its target object, with ObjectNumber as the argument when that is
// not 0. A touch begins a press before the mouse does; a press needs the
// button's own collider to be the nearest one under the finger. A lift always
// ends the press it belongs to, also while the press is still animating, and
// a touch that begins meanwhile starts a press of its own.
#pragma once

#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "game/interaction/notify.h"

namespace kiln::game {

class TouchButton : public Behaviour {
    KILN_BEHAVIOUR(TouchButton)

public:
    // Settings, chosen per button in the scene.
    ObjectRef viewCamera;           // found at start when unset
    int ObjectNumber = 0;           // 0: steps go without an argument
    std::string buttonDownSprite;   // names in the button's sprite collection; "" for no change
    std::string buttonUpSprite;
    std::string buttonPressedSprite;
    std::string buttonDownSound;    // clip names, played once on the button's audio source
    std::string buttonUpSound;
    std::string buttonPressedSound;
    ObjectRef targetObject;
    std::string TouchDown;          // step sent when the button becomes held
    std::string TouchUp;            // step sent on a completed press
    float targetScale = 1.1f;       // 1 disables the scale animation
    float scaleTime = 0.05f;
    float pressedWaitTime = 0.3f;

    // Resolved at start from the names; -1 means no sprite change.
    int buttonDownSpriteId = -1;
    int buttonUpSpriteId = -1;
    int buttonPressedSpriteId = -1;
    bool buttonDown = false;        // a press is being handled

    // Subscribers get the button itself.
    Notify<TouchButton&> ButtonPressedEvent;   // completed press
    Notify<TouchButton&> ButtonAutoFireEvent;  // every frame while held over the button
    Notify<TouchButton&> ButtonDownEvent;      // became held, or slid back on
    Notify<TouchButton&> ButtonUpEvent;        // slid off, or released after a completed press

    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;

    void UpdateSpriteIds();
    void PlaySound(const std::string& clip);
    SceneObject* camera_object() const;

private:
    Routine press(int fingerId);
    // One frame of a scale animation from a to b begun at real time t0; true when done.
    bool scale_frame(float a, float b, double t0, Vec3 defaultScale);
    bool starts_press(Vec2 screen) const;
    bool over_button(Vec2 screen) const;
    bool pointer(int fingerId, Vec2& pos) const;
    void show_sprite(int id);
    void send_to_target(const std::string& step);
    void watch(int fingerId);

    ObjectId camera_ = 0;
    bool misconfigured_ = false;
    bool lifted_ = false;  // the press's finger has lifted
    struct Queued {
        int finger;
        Vec2 position;
    };
    std::optional<Queued> queued_;  // a touch that began during a press
};

}  // namespace kiln::game
