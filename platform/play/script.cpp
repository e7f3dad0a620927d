/*
 * Turns script text into a list of checked commands and stops at the first bad line. parse_script
 * cuts the text at newlines, split breaks a line into words, and a LineParser picks a method by
 * the first word and fills one Command from the rest. A failure travels up as a false return with
 * its message in a shared string, and parse_script puts the file name and line number in front of
 * it. Word counts are tested before words are read by index, so a short line gives a message
 * instead of a read past the end. No command is carried out here; frames_for is a separate helper
 * that converts seconds to frames.
 */
#include "platform/play/script.h"

#include <sstream>

#include <charconv>
#include <cmath>
#include <set>
#include <system_error>

#include "engine/charconv.h"

namespace kiln::play {

namespace {

// One word after quotes and escapes are resolved. The quoted flag is kept because the text alone
// can't tell 5 from "5", and number refuses the quoted one.
struct Word {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; `#` outside quotes ends the line.
bool split(std::string_view line, std::vector<Word>& out, std::string& error) {
    // The caller reuses one vector for every line, so words left from the line before must go
    // first.
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Word w;
        // @"name with spaces" keeps the @ outside the quotes.
        if (c == '@' && i + 1 < line.size() && line[i + 1] == '"') {
            // The @ goes into the text and the scan then continues as for a plain quoted word, so
            // @"Main Camera" and an unquoted @Camera both reach the parser as a word that begins
            // with @.
            w.text = "@";
            ++i;
            c = '"';
        }
        if (c == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash is an escape just before a quote or another backslash. Elsewhere it
                // stays in the text, so "a\n" yields a, a backslash and n.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w.text += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    w.text += d;
                }
            }
            if (!closed) {
                error = "unterminated quoted word";
                return false;
            }
            // After the closing quote the word must end, so "Ads"Play is an error and not two
            // words. A # may follow directly, since it starts a comment.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
                error = "a quoted word must be followed by a space";
                return false;
            }
        } else {
            // Quotes inside an unquoted word are ordinary characters. For example, then="Open
            // Door" breaks at the space into then="Open and Door", so a tween value with spaces
            // needs the whole pair quoted: "then=Open Door". A # ends the word even without a
            // space before it.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
                w.text += line[i++];
        }
        out.push_back(std::move(w));
    }
    return true;
}

// Accepts a word when the whole of it is a finite number with magnitude below 1e9. The p == e test
// rejects trailing characters, so 5s is not 5. Callers may use out just when this returns true.
bool number(const Word& w, double& out) {
    if (w.quoted || w.text.empty()) return false;
    const char* b = w.text.data();
    const char* e = b + w.text.size();
    // The from_chars family takes no leading plus sign, so it is stepped over to let +5 read as 5.
    if (*b == '+') ++b;
    auto [p, ec] = double_from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out) && std::fabs(out) < 1e9;
}

// Formats through a stream because std::to_string on a floating value would pad the limit with six
// decimals in the messages.
std::string seconds_limit() {
    std::ostringstream s;
    s << kMaxSeconds;
    return s.str();
}

// Parses the words of one line into one Command. It holds references to the words, the command and
// the error string, so all three must outlive it, and it expects a fresh Command because some
// methods append to or leave fields at their defaults.
class LineParser {
public:
    LineParser(const std::vector<Word>& words, Command& cmd, std::string& error)
        : w_(words), cmd_(cmd), error_(error) {}

    bool parse() {
        // Needs at least one word; parse_script skips blank and comment lines before it gets here.
        const std::string& verb = w_[0].text;
        if (verb == "wait") return wait();
        if (verb == "until") return until();
        if (verb == "press") return press();
        if (verb == "move") return move();
        if (verb == "release") return bare(Op::Release);
        if (verb == "drag") return drag();
        if (verb == "tap") return tap();
        if (verb == "key") return key();
        if (verb == "ad") return ad();
        if (verb == "network") return network();
        if (verb == "spawn") return spawn();
        if (verb == "tween") return tween();
        if (verb == "stop") return object_verb(Op::Stop);
        if (verb == "pause") return object_verb(Op::Pause);
        if (verb == "resume") return object_verb(Op::Resume);
        if (verb == "dump") return dump();
        return fail("unknown command \"" + verb + "\"");
    }

private:
    // Returns false so that a caller can store the message and leave in a single return statement.
    bool fail(std::string msg) {
        error_ = std::move(msg);
        return false;
    }
    bool usage(const char* form) { return fail(std::string("expected: ") + form); }

    // A duration in seconds, 0 or more.
    bool duration(std::size_t i, const char* form) {
        // Reads word i without a bounds test, so callers confirm the word count first. Both ends
        // of the range are allowed, and seconds stays unset when the word is refused, which keeps
        // "no time given" distinct from 0.
        double d = 0;
        if (!number(w_[i], d) || d < 0 || d > kMaxSeconds)
            return fail("\"" + w_[i].text + "\" is not a duration in seconds from 0 to " + seconds_limit() + " (" + form +
                        ")");
        cmd_.seconds = d;
        return true;
    }

    // A lone @ does not count as an object, which lets place report the missing name separately.
    bool is_object(const Word& w) const { return w.text.size() > 1 && w.text[0] == '@'; }

    // Reads a place at word i: @OBJ (one word) or X Y (two). Sets `used`.
    bool place(std::size_t i, Place& p, std::size_t& used, const char* form) {
        if (i >= w_.size()) return usage(form);
        // The object form is tried first because it takes one word where a point takes two.
        // Callers add `used` to their own start index to find where an optional time would be.
        if (is_object(w_[i])) {
            p.object = w_[i].text.substr(1);
            used = 1;
            return true;
        }
        if (w_[i].text == "@") return fail(std::string("\"@\" needs an object name (") + form + ")");
        double x = 0, y = 0;
        if (i + 1 >= w_.size() || !number(w_[i], x) || !number(w_[i + 1], y))
            return fail("\"" + w_[i].text + "\" is not a place: give X Y or @OBJECT (" + form + ")");
        // number has already bounded both values below 1e9, so narrowing to float can lose
        // precision but can't overflow.
        p.x = static_cast<float>(x);
        p.y = static_cast<float>(y);
        used = 2;
        return true;
    }

    bool bare(Op op) {
        cmd_.op = op;
        if (w_.size() != 1) return fail("\"" + w_[0].text + "\" takes nothing after it");
        return true;
    }

    bool wait() {
        cmd_.op = Op::Wait;
        if (w_.size() != 2) return usage("wait T");
        return duration(1, "wait T");
    }

    bool until() {
        if (w_.size() < 3) return usage("until step|scene|log NAME [T]");
        const std::string& what = w_[1].text;
        if (what == "step") cmd_.op = Op::UntilStep;
        else if (what == "scene") cmd_.op = Op::UntilScene;
        else if (what == "log") cmd_.op = Op::UntilLog;
        else return fail("\"until " + what + "\": expected until step, until scene or until log");
        std::size_t end = w_.size();
        double d = 0;
        // A last word that reads as a number is the time limit.
        if (end > 3 && number(w_[end - 1], d)) {
            // number accepted the word but not its range, so duration reads it again; a negative
            // or too large last number is an error and does not become part of the text.
            if (!duration(end - 1, "until ... NAME [T]")) return false;
            --end;
        }
        if (cmd_.op != Op::UntilLog) {
            // Step and scene names are a single word here, so a name with spaces has to be quoted.
            if (end != 3) return fail("\"until " + what + "\" takes one name and an optional time limit");
            cmd_.text = w_[2].text;
        } else {
            // The log text is the words joined by single spaces; quote it to keep exact spacing.
            for (std::size_t i = 2; i < end; ++i) {
                if (i > 2) cmd_.text += ' ';
                cmd_.text += w_[i].text;
            }
        }
        if (cmd_.text.empty()) return fail("\"until " + what + "\" needs a non-empty name");
        return true;
    }

    bool press() {
        cmd_.op = Op::Press;
        std::size_t used = 0;
        if (!place(1, cmd_.at, used, "press X Y | press @OBJ")) return false;
        if (w_.size() != 1 + used) return usage("press X Y | press @OBJ");
        return true;
    }

    bool move() {
        cmd_.op = Op::Move;
        std::size_t used = 0;
        if (!place(1, cmd_.at, used, "move X Y [T] | move @OBJ [T]")) return false;
        // n is the index just after the place, where the time may stand. For "move 3 4 0.5", used
        // is 2 and n is 3, so four words make word 3 the time. For "move @Box 0.5", used is 1 and
        // n is 2.
        std::size_t n = 1 + used;
        if (w_.size() == n + 1) return duration(n, "move X Y [T]");
        if (w_.size() != n) return usage("move X Y [T] | move @OBJ [T]");
        return true;
    }

    bool drag() {
        cmd_.op = Op::Drag;
        const char* form = "drag @OBJ (X Y | @TARGET) [T]";
        // The start must be an object; a bare point is accepted just for the end. The test on
        // three words also makes the read at index 2 in place valid.
        if (w_.size() < 3 || !is_object(w_[1])) return usage(form);
        cmd_.at.object = w_[1].text.substr(1);
        std::size_t used = 0;
        if (!place(2, cmd_.to, used, form)) return false;
        // The verb and the start object take two words. In "drag @A 3 4 1" the end takes two more,
        // so n is 4 and word 4 is the time.
        std::size_t n = 2 + used;
        if (w_.size() == n + 1) return duration(n, form);
        if (w_.size() != n) return usage(form);
        return true;
    }

    bool tap() {
        cmd_.op = Op::Tap;
        std::size_t used = 0;
        if (!place(1, cmd_.at, used, "tap X Y | tap @OBJ")) return false;
        if (w_.size() != 1 + used) return usage("tap X Y | tap @OBJ");
        return true;
    }

    bool key() {
        if (w_.size() < 2) return usage("key NAME [T]");
        // A view into the stored word, so dropping the shift+ prefix below leaves the original
        // text whole for the error message.
        std::string_view name = w_[1].text;
        if (name == "back") {
            cmd_.op = Op::KeyBack;
        } else {
            cmd_.op = Op::Key;
            constexpr std::string_view kShift = "shift+";
            // For shift+tab this sets the flag and leaves tab to be looked up. The back test came
            // earlier and needs an exact match, so shift+back does not become the back key.
            if (name.substr(0, kShift.size()) == kShift) {
                cmd_.shift = true;
                name.remove_prefix(kShift.size());
            }
            if (!key_from_name(name, cmd_.key))
                return fail("unknown key \"" + w_[1].text +
                            "\": the keys are back, return, space, tab, left, right, up, down and escape"
                            " (shift+NAME with shift held)");
        }
        if (w_.size() == 3) return duration(2, "key NAME [T]");
        if (w_.size() != 2) return usage("key NAME [T]");
        return true;
    }

    bool ad() {
        cmd_.op = Op::AdClose;
        if (w_.size() != 2 || w_[1].text != "close") return usage("ad close");
        return true;
    }

    bool network() {
        cmd_.op = Op::Network;
        if (w_.size() != 2 || (w_[1].text != "on" && w_[1].text != "off")) return usage("network on|off");
        cmd_.on = w_[1].text == "on";
        return true;
    }

    bool spawn() {
        cmd_.op = Op::Spawn;
        // Coordinates come as all three or none: two words or five. Without them spawn_at stays
        // unset.
        if (w_.size() != 2 && w_.size() != 5) return usage("spawn NAME [X Y Z]");
        cmd_.text = w_[1].text;
        if (cmd_.text.empty()) return fail("spawn needs a non-empty name");
        if (w_.size() == 5) {
            double v[3];
            for (int i = 0; i < 3; ++i)
                if (!number(w_[2 + i], v[i])) return fail("\"" + w_[2 + i].text + "\" is not a number (spawn NAME [X Y Z])");
            cmd_.spawn_at = Vec3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
        }
        return true;
    }

    bool object_verb(Op op) {
        cmd_.op = op;
        if (w_.size() != 2) return fail("expected: " + w_[0].text + " OBJ");
        // The name is taken as written; unlike in place, a leading @ is not removed.
        cmd_.text = w_[1].text;
        return true;
    }

    bool dump() {
        cmd_.op = Op::Dump;
        if (w_.size() != 2 || w_[1].text.empty()) return usage("dump LABEL");
        cmd_.text = w_[1].text;
        return true;
    }

    bool tween() {
        cmd_.op = Op::Tween;
        if (w_.size() < 3) return usage("tween OBJ KIND [key=value ...]");
        cmd_.text = w_[1].text;
        const std::string& kind = w_[2].text;
        TweenRequest& r = cmd_.tween;
        if (kind == "move") r.kind = Move;
        else if (kind == "scale") r.kind = Scale;
        else if (kind == "rotate") r.kind = Rotate;
        else if (kind == "shake") r.kind = Shake;
        else return fail("unknown tween kind \"" + kind + "\": expected move, scale, rotate or shake");
        std::set<std::string> given;
        for (std::size_t i = 3; i < w_.size(); ++i) {
            const std::string& kv = w_[i].text;
            // Splits at the first equals sign, so a value may itself contain one: then=a=b gives
            // the key then and the value a=b.
            auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) return fail("\"" + kv + "\": expected key=value");
            std::string k = kv.substr(0, eq);
            // Marked unquoted so that number will read it even when the whole pair was quoted, as
            // in "x=5".
            Word v{kv.substr(eq + 1), false};
            if (!given.insert(k).second) return fail("tween key \"" + k + "\" given twice");
            double d = 0;
            // Reads the current value into d and reports failure under the current key. Signed
            // values pass for plain numbers, while durations must lie within the same limits as
            // other script times.
            auto num = [&](bool is_duration) {
                if (!number(v, d) || (is_duration && (d < 0 || d > kMaxSeconds)))
                    return fail("tween " + k + "=\"" + v.text + "\" is not " +
                                (is_duration ? "a duration in seconds from 0 to " + seconds_limit() : "a number"));
                return true;
            };
            if (k == "x" || k == "y" || k == "z") {
                if (!num(false)) return false;
                (k == "x" ? r.x : k == "y" ? r.y : r.z) = static_cast<float>(d);
            } else if (k == "space") {
                if (v.text == "world") r.local = false;
                else if (v.text == "local") r.local = true;
                else return fail("tween space=\"" + v.text + "\": expected world or local");
            } else if (k == "time") {
                if (!num(true)) return false;
                r.time = static_cast<float>(d);
            } else if (k == "speed") {
                if (!num(false)) return false;
                r.speed = static_cast<float>(d);
            } else if (k == "delay") {
                if (!num(true)) return false;
                r.delay = static_cast<float>(d);
            } else if (k == "ease") {
                if (!ease_from_name(v.text, r.ease)) return fail("unknown ease \"" + v.text + "\"");
            } else if (k == "loop") {
                if (v.text == "none") r.loop = LoopNone;
                else if (v.text == "loop") r.loop = Loop;
                else if (v.text == "pingPong") r.loop = PingPong;
                else return fail("tween loop=\"" + v.text + "\": expected none, loop or pingPong");
            } else if (k == "then") {
                r.then = v.text;
            } else if (k == "to") {
                if (v.text.empty()) return fail("tween to= needs an object name");
                cmd_.receiver = v.text;
            } else {
                return fail("unknown tween key \"" + k +
                            "\": expected x, y, z, space, time, speed, delay, ease, loop, then or to");
            }
        }
        // Tested after the loop because the keys may come in any order.
        if (r.time && r.speed) return fail("tween takes time= or speed=, not both");
        return true;
    }

    const std::vector<Word>& w_;
    Command& cmd_;
    std::string& error_;
};

}  // namespace

long long frames_for(double seconds, int fps) {
    // Written as a negated comparison so that NaN gives 0 as well, along with zero and negative
    // times.
    if (!(seconds > 0) || fps <= 0) return 0;
    // Halves round away from zero. At 60 fps, 0.01 s is 0.6 frames and gives 1, while 0.005 s is
    // 0.3 and gives 0, so a short positive time can take no frames.
    return std::llround(seconds * fps);
}

bool parse_script(std::string_view text, const std::string& file, Script& out, std::string& error) {
    out.file = file;
    // On failure, out keeps the commands parsed before the bad line, so callers must go by the
    // return value.
    out.commands.clear();
    std::vector<Word> words;
    int line_no = 0;
    std::size_t pos = 0;
    // The comparison includes the end so that text after the last newline is read as a line. It
    // still stops, because that last pass sets pos to one past the size. Empty text makes one
    // blank pass and succeeds with no commands.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++line_no;
        // Starts empty for every line, which is how a blank line is told apart below from one that
        // split refused.
        std::string why;
        if (line.find('\0') != std::string_view::npos) {
            why = "the line holds a NUL byte";
        } else if (split(line, words, why) && !words.empty()) {
            Command cmd;
            cmd.line = line_no;
            if (LineParser(words, cmd, why).parse()) {
                out.commands.push_back(std::move(cmd));
                continue;
            }
        } else if (why.empty()) {
            continue;  // blank or comment
        }
        error = file + ":" + std::to_string(line_no) + ": " + why;
        return false;
    }
    return true;
}

}  // namespace kiln::play
