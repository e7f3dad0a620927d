/*
 * Reports engine events as JSON, one object to a line, and at the same time watches for the one
 * event a script is waiting for. await sets the target, and scene_started, note_step and log raise
 * seen_ when it arrives. This tracking, like the started, failed and quit flags, is done whether
 * or not there is an output stream, so waits work with tracing off. The remaining methods do
 * nothing but write, and return early without a stream.
 */
#include "platform/play/trace.h"

#include "engine/text.h"

namespace kiln::play {

// Clearing seen_ means an event from before this call does not satisfy the new wait. The text is
// matched by iequals for scenes, exactly for steps, and as a substring for log messages.
void TraceWriter::await(Await what, std::string text) {
    await_ = what;
    await_text_ = std::move(text);
    seen_ = false;
}

// Starts a record with the four keys shared by every event; callers add their own and pass it to
// write.
Json TraceWriter::line(const char* ev) const {
    Json j;
    j["t"] = game_time(engine_.time());
    j["frame"] = engine_.frame_count();
    j["scene"] = engine_.scene().name;
    j["ev"] = ev;
    return j;
}

// An indent of -1 keeps the record on one line, and newlines inside strings are escaped. The
// replace handler substitutes invalid UTF-8, where the default would throw.
void TraceWriter::write(const Json& j) {
    if (!out_) return;
    *out_ << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void TraceWriter::scene_started(const SceneInfo& s) {
    // Must be set even without a stream, because log uses it to tell a failed start from a later
    // scene error.
    started_ = true;
    if (await_ == Await::Scene && iequals(s.name, await_text_)) seen_ = true;
    if (!out_) return;
    Json j = line("scene");
    j["name"] = s.name;
    j["index"] = s.index;
    write(j);
}

void TraceWriter::note_step(std::string_view step) {
    ++steps_;
    if (await_ == Await::Step && step == await_text_) seen_ = true;
}

// Also counts the step, so callers with a stream must not call note_step themselves or it would be
// counted twice.
Json TraceWriter::step_line(const SceneObject& o, const Behaviour& b, std::string_view step) {
    note_step(step);
    Json j = line("step");
    j["obj"] = o.name();
    j["behaviour"] = b.cls().type;
    j["step"] = step;
    return j;
}

void TraceWriter::step(const SceneObject& o, const Behaviour& b, std::string_view step, const int* arg) {
    // Without a stream the step is still counted and matched, but no JSON is built.
    if (!out_) return note_step(step);
    Json j = step_line(o, b, step);
    if (arg) j["arg"] = *arg;
    write(j);
}

void TraceWriter::named_step(const SceneObject& o, const Behaviour& b, std::string_view step, std::string_view arg) {
    if (!out_) return note_step(step);
    Json j = step_line(o, b, step);
    j["arg"] = arg;
    write(j);
}

void TraceWriter::unanswered(const SceneObject& o, std::string_view step) {
    if (!out_) return;
    Json j = line("unanswered");
    j["obj"] = o.name();
    j["step"] = step;
    write(j);
}

void TraceWriter::log(const LogLine& l) {
    // Before any scene has started, a bad or unknown scene counts as a failure of the run. The
    // first such message is kept, and later ones do not overwrite it.
    if (!started_ && (l.item == LogItem::BadSceneFile || l.item == LogItem::UnknownScene)) {
        if (!failed_) failure_ = l.msg;
        failed_ = true;
    }
    if (await_ == Await::Log && l.msg.find(await_text_) != std::string::npos) seen_ = true;
    if (!out_) return;
    Json j = line("log");
    j["level"] = l.level == LogLevel::Error ? "error" : "info";
    j["msg"] = l.msg;
    write(j);
}

void TraceWriter::sound(const SceneObject& o, std::string_view op) {
    if (!out_) return;
    Json j = line("sound");
    j["obj"] = o.name();
    j["op"] = op;
    if (const AudioSource* a = o.audio(); a && op != "stop") {
        // A voice line in another language, and a sound the player silenced.
        if (op == "play")
            if (std::string_view clip = engine_.clip_to_play(*a); clip != a->clip) j["clip"] = clip;
        if (engine_.muted(a->channel)) j["muted"] = true;
    }
    write(j);
}

void TraceWriter::particles(const SceneObject& o, std::string_view op) {
    if (!out_) return;
    Json j = line("particles");
    j["obj"] = o.name();
    j["op"] = op;
    write(j);
}

void TraceWriter::tween(const SceneObject& o, TweenKind kind, TweenOp op) {
    if (!out_) return;
    Json j = line("tween");
    j["obj"] = o.name();
    j["kind"] = kind_name(kind);
    j["op"] = op_name(op);
    write(j);
}

void TraceWriter::ad(std::string_view op, std::string_view slot) {
    if (!out_) return;
    Json j = line("ad");
    j["op"] = op;
    if (!slot.empty()) j["slot"] = slot;
    write(j);
}

void TraceWriter::url(std::string_view url) {
    if (!out_) return;
    Json j = line("url");
    j["url"] = url;
    write(j);
}

void TraceWriter::prefs(std::string_view key, int value) {
    if (!out_) return;
    Json j = line("prefs");
    j["key"] = key;
    j["value"] = value;
    write(j);
}

void TraceWriter::hint(const SceneObject& object, const SceneObject* target, const Vec2* point) {
    if (!out_) return;
    Json j = line("hint");
    j["obj"] = object.name();
    // An object target takes precedence over a point, which is written as [x, y]. With neither,
    // the key is left out.
    if (target) j["target"] = target->name();
    else if (point) j["target"] = {point->x, point->y};
    write(j);
}

void TraceWriter::focus(const SceneObject& object, const SceneObject* target, const Vec2* point) {
    if (!out_) return;
    Json j = line("focus");
    j["obj"] = object.name();
    if (target) j["target"] = target->name();
    else if (point) j["target"] = {point->x, point->y};
    write(j);
}

void TraceWriter::quit() {
    // Set outside write, which does nothing without a stream, so the quit is recorded either way.
    quit_ = true;
    write(line("quit"));
}

}  // namespace kiln::play
