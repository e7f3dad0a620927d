// The persistent store in the page: the engine's store file lives in the
// page's in-memory file system, and its text is kept in the browser's
// localStorage, so consent and progress survive a reload. The text is copied
// in before the store is read, and copied out after every frame in which the
// store wrote the file (each save puts a new file in its place). A store the
// engine found damaged and moved aside is kept aside in localStorage too,
// never overwritten.
#pragma once

#include <sys/types.h>

#include <string>

namespace kiln::web {

class WebStore {
public:
    // The store file's path; the page's saved text, if any, is written there now.
    explicit WebStore(std::string path);
    const std::string& path() const { return path_; }
    // Copies the file out to localStorage when it changed.
    void sync();

private:
    std::string path_;
    ino_t ino_ = 0;
    off_t size_ = -1;
    long long mtime_ns_ = -1;
};

}  // namespace kiln::web
