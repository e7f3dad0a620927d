/*
 * Loads text into memory under a byte limit, from a path or from an open stream. The path reader
 * opens first and then examines the open descriptor, so the file it checked is the file it reads.
 * Both readers append blocks of 64 KiB and test the limit after each, so memory use passes the
 * limit by one block at most. On failure `out` may hold part of the text.
 */
#include "platform/data/text_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiln::data {

namespace {

std::string too_large(const std::string& name, std::size_t max_bytes) {
    return name + ": larger than " + std::to_string(max_bytes) + " bytes, the most a file may hold";
}

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

}  // namespace

std::optional<std::string> not_a_file(const std::string& path) {
    struct stat st {};
    // A failed stat gives no reason here, as opening the file will report it. Links are followed,
    // so a link to a regular file passes.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
    return kind_of(st.st_mode);
}

bool read_text_file(const std::string& path, std::string& out, std::string& error, std::size_t max_bytes) {
    // Opened without blocking, so that a pipe in the file's place cannot hang
    // the start, and checked once open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot read the file (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": " + kind_of(st.st_mode);
        ::close(fd);
        return false;
    }
    // Refuses a big file before reading any of it. The loop tests again, because some files, such
    // as those under /proc, report a size of 0.
    if (static_cast<std::size_t>(st.st_size) > max_bytes) {
        error = too_large(path, max_bytes);
        ::close(fd);
        return false;
    }
    out.clear();
    char buf[1 << 16];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        // A signal arrived before any data did; the read is simply repeated.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            error = path + ": cannot read the file (" + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        if (r == 0) break;
        out.append(buf, static_cast<std::size_t>(r));
        if (out.size() > max_bytes) {  // it grew while being read
            error = too_large(path, max_bytes);
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool read_text_stream(std::istream& in, const std::string& name, std::string& out, std::string& error,
                      std::size_t max_bytes) {
    out.clear();
    char buf[1 << 16];
    while (in) {
        in.read(buf, sizeof buf);
        // The last block is usually short and sets the stream's fail state, yet gcount() still
        // counts its bytes, so they are appended before the loop tests the stream.
        out.append(buf, static_cast<std::size_t>(in.gcount()));
        if (out.size() > max_bytes) {
            error = too_large(name, max_bytes);
            return false;
        }
    }
    // Reaching the end sets eof and fail as well, so only bad() tells a real read error.
    if (in.bad()) {
        error = name + ": cannot read";
        return false;
    }
    return true;
}

}  // namespace kiln::data
