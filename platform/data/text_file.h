// Reading the text files a run is pointed at (scene files, scripts) safely:
// only a regular file is read (never a folder, device or pipe, which could
// block or never end), and never more than a cap no real file comes near.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace kiln::data {

// Why `path` is no file to read ("is a folder, not a file", ...), or nothing
// when it is a regular file or does not exist (reading then says so).
std::optional<std::string> not_a_file(const std::string& path);

// Reads all of `path` into `out`. False with `error` ("<path>: what went
// wrong") when it is not a regular file, cannot be read, or holds more than
// `max_bytes`.
bool read_text_file(const std::string& path, std::string& out, std::string& error, std::size_t max_bytes);

// Reads `in` (standard input) up to `max_bytes`; the same errors, under `name`.
bool read_text_stream(std::istream& in, const std::string& name, std::string& out, std::string& error,
                      std::size_t max_bytes);

}  // namespace kiln::data
