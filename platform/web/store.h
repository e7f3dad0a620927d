// The persistent store in the page: the engine's store file lives in the
// page's in-memory file system, and its text is kept in the browser's
// localStorage, so consent and settings survive a reload. The store brings
// the kept text into its file before every read (so a save merges what
// another tab saved meanwhile) and hands over every file it writes.
//
// When localStorage is full, room is made by dropping what is ours to drop
// (a damaged store kept aside), and failing that the text is kept in a
// cookie of the page instead; only when neither can keep it is the store told
// so (the parents' corner then says it), with one console warning. A store
// the engine found damaged is kept aside as "kiln:prefs.damaged", never
// overwritten. Texts go across whole, NUL bytes included, so damage is seen
// as damage.
#pragma once

#include <optional>
#include <string>

#include "engine/prefs.h"

namespace kiln::web {

class WebStore : public PrefsCopy {
public:
    // The store file's path in the page's file system.
    explicit WebStore(std::string path);
    const std::string& path() const { return path_; }

    void bring_in(const std::string& path) override;
    std::optional<std::string> keep(const std::string& path) override;
    void set_aside(const std::string& aside) override;

private:
    std::string path_;
};

}  // namespace kiln::web
