/*
 * Connects a run's script, trace and dump to files or standard streams. RunOutputs keeps a stream
 * pointer for each output, null when there is none, aimed either at std::cout or at its own file
 * member, so the object must stay in place once opened. open() comes first, the trace is written
 * during the run, and finish() comes last.
 */
#include "platform/play/outputs.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>

#include "platform/data/text_file.h"

namespace kiln::play {

namespace {

// Opens `path` for writing: "-" is standard output, an empty path is no output.
bool open_output(const std::string& path, std::ofstream& file, std::ostream*& out) {
    if (path == "-") {
        out = &std::cout;
    } else if (!path.empty()) {
        // Binary mode keeps newlines untranslated, so the bytes match across platforms.
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        out = &file;
    }
    return true;
}

}  // namespace

bool load_script(const std::string& path, Script& out, std::string& error) {
    // Leaves out as the caller passed it.
    if (path.empty()) return true;
    std::string text;
    std::string name = path == "-" ? "<stdin>" : path;
    bool ok = path == "-" ? data::read_text_stream(std::cin, name, text, error, kMaxScriptBytes)
                          : data::read_text_file(path, text, error, kMaxScriptBytes);
    if (!ok) {
        error = "script " + error;
        return false;
    }
    return parse_script(text, name, out, error);
}

bool RunOutputs::open(const Options& options, std::string& error) {
    trace_path_ = options.trace;
    dump_path_ = options.dump;
    if (!open_output(options.trace, trace_file_, trace_)) {
        error = "cannot write trace file " + options.trace;
        return false;
    }
    if (!open_output(options.dump, dump_file_, dump_)) {
        error = "cannot write dump file " + options.dump;
        return false;
    }
    return true;
}

bool RunOutputs::finish(const Json& snapshots, std::string& error) {
    bool ok = true;
    // Keeps only the first failure: once ok is false, later checks leave error alone.
    auto check = [&](std::ostream* out, const std::string& path, const char* what) {
        if (out && !out->good() && ok) {
            error = std::string("cannot write ") + what + " " + (path == "-" ? "to standard output" : path) +
                    (errno ? std::string(": ") + std::strerror(errno) : std::string());
            ok = false;
        }
    };
    // Cleared so that a stale code from earlier work is not quoted as the reason.
    errno = 0;
    if (trace_) trace_->flush();
    check(trace_, trace_path_, "trace");
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
    // throw.
    if (dump_) {
        *dump_ << snapshots.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        dump_->flush();
    }
    check(dump_, dump_path_, "dump");
    if (trace_ == &trace_file_) trace_file_.close();
    if (dump_ == &dump_file_) dump_file_.close();
    // Closing can still fail on the last buffered bytes, so files are checked again. Standard
    // output is not closed and passes null, which check skips.
    check(trace_ == &trace_file_ ? &trace_file_ : nullptr, trace_path_, "trace");
    check(dump_ == &dump_file_ ? &dump_file_ : nullptr, dump_path_, "dump");
    return ok;
}

}  // namespace kiln::play
