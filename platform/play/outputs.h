// What a scripted run reads and writes besides the game's own files: the
// input script, the trace and the dump, on files or, for "-", the standard
// streams. Both backends' scripted runs use them.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "platform/data/options.h"
#include "platform/play/json_out.h"
#include "platform/play/script.h"

namespace kiln::play {

// Reads and checks the script of --script ("-" reads standard input); an
// empty path gives an empty script. False with `error` naming the file or line.
bool load_script(const std::string& path, Script& out, std::string& error);

// The --trace and --dump outputs of a run.
class RunOutputs {
public:
    // Opens the files the options name; false with `error` naming the one that cannot be written.
    bool open(const Options& options, std::string& error);
    // Where the trace goes; null when the run writes none.
    std::ostream* trace() const { return trace_; }
    // Flushes the trace and writes every snapshot as one JSON array. False,
    // with `error` naming the output, when anything could not be written.
    bool finish(const Json& snapshots, std::string& error);

private:
    std::ofstream trace_file_, dump_file_;
    std::ostream* trace_ = nullptr;
    std::ostream* dump_ = nullptr;
    std::string trace_path_, dump_path_;
};

}  // namespace kiln::play
