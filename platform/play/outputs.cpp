#include "platform/play/outputs.h"

#include <iostream>
#include <iterator>

#include "platform/data/game_setup.h"

namespace kiln::play {

namespace {

// Opens `path` for writing: "-" is standard output, an empty path is no output.
bool open_output(const std::string& path, std::ofstream& file, std::ostream*& out) {
    if (path == "-") {
        out = &std::cout;
    } else if (!path.empty()) {
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        out = &file;
    }
    return true;
}

}  // namespace

bool load_script(const std::string& path, Script& out, std::string& error) {
    if (path.empty()) return true;
    std::string text;
    std::string name = path == "-" ? "<stdin>" : path;
    bool ok = true;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        ok = !std::cin.bad();
    } else {
        ok = data::read_text_file(path, text);
    }
    if (!ok) {
        error = "cannot read script " + name;
        return false;
    }
    return parse_script(text, name, out, error);
}

bool RunOutputs::open(const Options& options, std::string& error) {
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

void RunOutputs::finish(const Json& snapshots) {
    if (trace_) trace_->flush();
    if (dump_) {
        *dump_ << snapshots.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        dump_->flush();
    }
}

}  // namespace kiln::play
