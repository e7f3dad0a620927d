/*
 * Turns touches and mouse clicks on an object's collider into sounds, sprite changes, events and
 * named steps sent to a target. `update` looks for a pointer that starts a press and hands it to
 * the `press` coroutine; it does nothing while `buttonDown` is set. The coroutine calls `watch`
 * after each frame it waits, and `watch` leaves its findings in `lifted_` and `queued_`, so a lift
 * or a new touch during an animation still counts afterwards.
 */
#include "game/interaction/touch_button.h"

#include "engine/engine.h"
#include "game/interaction/touch_area.h"

namespace kiln::game {

namespace {
constexpr float kRayLimit = 100000000.0f;
constexpr float kOcclusionMargin = 0.01f;
}  // namespace

const BehaviourClass& TouchButton::klass() {
    static const BehaviourClass c = BehaviourClass::of<TouchButton>(
        "TouchButton", {},
        {field("viewCamera", &TouchButton::viewCamera), field("ObjectNumber", &TouchButton::ObjectNumber),
         field("buttonDownSprite", &TouchButton::buttonDownSprite),
         field("buttonUpSprite", &TouchButton::buttonUpSprite),
         field("buttonPressedSprite", &TouchButton::buttonPressedSprite),
         field("buttonDownSound", &TouchButton::buttonDownSound),
         field("buttonUpSound", &TouchButton::buttonUpSound),
         field("buttonPressedSound", &TouchButton::buttonPressedSound),
         field("targetObject", &TouchButton::targetObject), field("TouchDown", &TouchButton::TouchDown),
         field("TouchUp", &TouchButton::TouchUp), field("targetScale", &TouchButton::targetScale),
         field("scaleTime", &TouchButton::scaleTime), field("pressedWaitTime", &TouchButton::pressedWaitTime)});
    return c;
}

void TouchButton::on_enable() {
    buttonDown = false;
    // A touch queued before the object was disabled must not fire when it comes back.
    queued_.reset();
}

// A press in progress ends with the object: it is not resumed when the
// object comes back, and on_enable makes the button pressable again.
void TouchButton::on_disable() { stop_all_routines(); }

void TouchButton::start() {
    // The camera is the named object, else this object or its nearest ancestor that has one, else
    // the engine's own. A name that finds nothing falls through to the next choice. Only the id is
    // kept, as the camera may go before the button does.
    if (!viewCamera.empty()) {
        if (SceneObject* c = engine().find(viewCamera.name)) camera_ = c->id();
    }
    if (!camera_) {
        for (SceneObject* o = &object(); o; o = o->parent())
            if (o->camera()) {
                camera_ = o->id();
                break;
            }
    }
    if (!camera_)
        if (SceneObject* c = engine().camera_object()) camera_ = c->id();

    if (object().sprite()) UpdateSpriteIds();

    // The collider has to exist before `ensure_touch_area`, which does nothing without one.
    if (!object().collider()) object().add_collider().size.z = 0.2f;
    ensure_touch_area(object());

    bool any_sound = !buttonDownSound.empty() || !buttonUpSound.empty() || !buttonPressedSound.empty();
    if (any_sound && !object().audio()) object().add_audio().play_on_start = false;
    for (const std::string* clip : {&buttonDownSound, &buttonUpSound, &buttonPressedSound}) engine().prepare_sound(*clip);

    // Logged once here; the flag then keeps `send_to_target` quiet on later presses, while sounds,
    // sprites and events go on.
    if (!TouchDown.empty() && targetObject.empty()) {
        misconfigured_ = true;
        engine().log().error(LogItem::ButtonConfig, "TouchButton on \"" + object().name() + "\": TouchDown \"" +
                                                        TouchDown + "\" is set but targetObject is not; the button sends no steps");
    }
}

void TouchButton::UpdateSpriteIds() {
    const Sprite* s = object().sprite();
    // An id of -1 means no picture is set, and `show_sprite` then leaves the current one.
    auto id = [&](const std::string& name) {
        if (name.empty() || !s) return -1;
        return engine().sprites().id_of(s->collection, name);
    };
    buttonDownSpriteId = id(buttonDownSprite);
    buttonUpSpriteId = id(buttonUpSprite);
    buttonPressedSpriteId = id(buttonPressedSprite);
}

void TouchButton::PlaySound(const std::string& clip) {
    if (!clip.empty() && object().audio()) engine().one_shot(object(), clip);
}

SceneObject* TouchButton::camera_object() const {
    SceneObject* c = camera_ ? engine().object_by_id(camera_) : nullptr;
    return c && !c->destroyed ? c : nullptr;
}

// --- Finding a press ------------------------------------------------------------

bool TouchButton::starts_press(Vec2 screen) const {
    // Something in front blocks the press only if it is nearer by more than the margin: with the
    // button at distance 10, a collider at 9.995 does not block it, one at 9.98 does.
    auto own = engine().ray_hits(screen, object(), camera_object());
    if (!own || *own > kRayLimit) return false;
    return !engine().ray_hits_nearer(screen, *own - kOcclusionMargin, object(), camera_object());
}

// Unlike `starts_press`, this ignores what lies in front, so a held press is not broken off by
// something passing over the button.
bool TouchButton::over_button(Vec2 screen) const {
    return engine().ray_hits(screen, object(), camera_object()).has_value();
}

void TouchButton::update() {
    if (buttonDown) return;
    // A touch that began while the last press was still playing out.
    if (queued_) {
        // Taken out before the test, so a queued touch gets one chance, judged where it began. If
        // its finger has lifted since, `press` still runs through as a full tap, because `over`
        // starts true.
        Queued q = *queued_;
        queued_.reset();
        if (starts_press(q.position)) {
            start_routine(press(q.finger));
            return;
        }
    }
    const InputState& in = engine().input();
    if (in.multi_touch && !in.touches.empty()) {
        for (const Touch& t : in.touches)
            if (t.phase == TouchPhase::Began && starts_press(t.position)) {
                start_routine(press(t.finger_id));
                return;
            }
    } else if (in.mouse_went_down && starts_press(in.mouse)) {
        start_routine(press(-1));
    }
}

// False means the pointer is up or gone, and `pos` is then not to be used. Finger -1 is the mouse.
bool TouchButton::pointer(int fingerId, Vec2& pos) const {
    const InputState& in = engine().input();
    if (fingerId == -1) {
        pos = in.mouse;
        return in.mouse_held;
    }
    for (const Touch& t : in.touches) {
        if (t.finger_id != fingerId) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return false;
        pos = t.position;
        return true;
    }
    return false;
}

// After each frame of a press: whether its finger has lifted, and whether a
// new touch began, which starts a press of its own once this one is over.
// Fingers are numbered again from 0 for every touch, so a touch that begins
// with the press's own finger id means that finger was lifted in between.
void TouchButton::watch(int fingerId) {
    const InputState& in = engine().input();
    if (fingerId == -1) {
        // A new click means the mouse button came up in between, so the old press ends even though
        // `mouse_held` may be true again.
        if (in.mouse_went_down) {
            lifted_ = true;
            queued_ = Queued{-1, in.mouse};
        } else if (!in.mouse_held) {
            lifted_ = true;
        }
        return;
    }
    bool seen = false;
    for (const Touch& t : in.touches) {
        if (t.phase == TouchPhase::Began) {
            if (t.finger_id == fingerId) lifted_ = true;
            // The first new touch is kept and later ones are dropped, whereas a later mouse click
            // replaces the queued one.
            if (!queued_) queued_ = Queued{t.finger_id, t.position};
        }
        if (t.finger_id != fingerId) continue;
        seen = true;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) lifted_ = true;
    }
    // A finger missing from the list counts as lifted, even if its Ended phase was never seen.
    if (!seen) lifted_ = true;
}

// --- The press ------------------------------------------------------------------

bool TouchButton::scale_frame(float a, float b, double t0, Vec3 defaultScale) {
    double t = engine().real_time() - t0;
    if (t < scaleTime) {
        float k = clampf(static_cast<float>(t / scaleTime), 0, 1);
        object().set_local_scale(defaultScale * (a + (b - a) * k));
        return false;
    }
    object().set_local_scale(defaultScale * b);
    return true;
}

void TouchButton::show_sprite(int id) {
    Sprite* s = object().sprite();
    if (id == -1 || !s) return;
    if (const SpriteInfo* info = engine().sprites().info(s->collection, id))
        engine().set_sprite(*s, s->collection, info->name);
}

void TouchButton::send_to_target(const std::string& step) {
    if (step.empty() || misconfigured_ || targetObject.empty()) return;
    SceneObject* target = engine().find(targetObject.name);
    if (!target) {
        engine().log().error(LogItem::MissingObject, "TouchButton on \"" + object().name() + "\": step " + step +
                                                         " not sent: no object named \"" + targetObject.name + "\"");
        return;
    }
    // With `ObjectNumber` 0 the step goes out without an argument.
    engine().send_required(*target, step, ObjectNumber != 0 ? &ObjectNumber : nullptr);
}

Routine TouchButton::press(int fingerId) {
    buttonDown = true;
    lifted_ = false;
    bool over = true;
    // Read before any scaling: each factor multiplies this value, so ending on factor 1 restores
    // it.
    const Vec3 defaultScale = object().local_scale();
    double t0 = 0;
    bool scaled = targetScale != 1;

    if (scaled)
        for (t0 = engine().real_time(); !scale_frame(1, targetScale, t0, defaultScale);) {
            co_await next_frame();
            watch(fingerId);
        }
    PlaySound(buttonDownSound);
    show_sprite(buttonDownSpriteId);
    send_to_target(TouchDown);
    ButtonDownEvent.raise(*this);

    for (;;) {
        Vec2 pos;
        // A lift during the animation ends the press as surely as one now.
        if (lifted_ || !pointer(fingerId, pos)) break;
        bool hit = over_button(pos);
        if (over && !hit) {
            // Slid off.
            if (scaled) {
                for (t0 = engine().real_time(); !scale_frame(targetScale, 1, t0, defaultScale);) {
                    co_await next_frame();
                    watch(fingerId);
                }
                buttonDown = false;
            }
            PlaySound(buttonUpSound);
            show_sprite(buttonUpSpriteId);
            ButtonUpEvent.raise(*this);
            over = false;
        } else if (!over && hit) {
            // Slid back on.
            if (scaled)
                for (t0 = engine().real_time(); !scale_frame(1, targetScale, t0, defaultScale);) {
                    co_await next_frame();
                    watch(fingerId);
                }
            // Sliding back on repeats the down sound and event but not the `TouchDown` step, which
            // is sent once a press.
            PlaySound(buttonDownSound);
            show_sprite(buttonDownSpriteId);
            ButtonDownEvent.raise(*this);
            over = true;
        }
        if (over) ButtonAutoFireEvent.raise(*this);
        co_await next_frame();
        watch(fingerId);
    }

    // `over` holds the last hit test before the lift. A finger that slid off and lifted there
    // sends no `TouchUp` and raises no pressed event; its up sound and event came when it left.
    if (over) {
        if (scaled)
            for (t0 = engine().real_time(); !scale_frame(targetScale, 1, t0, defaultScale);) {
                co_await next_frame();
                watch(fingerId);
            }
        PlaySound(buttonPressedSound);
        show_sprite(buttonPressedSpriteId);
        send_to_target(TouchUp);
        ButtonUpEvent.raise(*this);
        ButtonPressedEvent.raise(*this);
        // The step or a handler above may have deactivated this object, and the pause is then
        // skipped. `buttonDown` stays set during the pause, so a new touch goes into the queue.
        if (object().active_in_hierarchy()) {
            double w0 = engine().real_time();
            while (engine().real_time() - w0 < pressedWaitTime) {
                co_await next_frame();
                watch(fingerId);
            }
        }
        show_sprite(buttonUpSpriteId);
    }
    buttonDown = false;
}

}  // namespace kiln::game
