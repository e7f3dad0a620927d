#include "platform/web/store.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/prefs.h"

namespace kiln::web {

namespace {

// localStorage under "kiln:<name>"; null-terminated text, malloc'd, or null.
EM_JS(char*, kiln_storage_get, (const char* name), {
    var v = null;
    try { v = window.localStorage.getItem("kiln:" + UTF8ToString(name)); } catch (e) {}
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// Null text removes the item.
EM_JS(void, kiln_storage_set, (const char* name, const char* text), {
    try {
        var key = "kiln:" + UTF8ToString(name);
        if (text) window.localStorage.setItem(key, UTF8ToString(text));
        else window.localStorage.removeItem(key);
    }
    catch (e) { console.warn("kiln: the browser keeps no storage for this page: " + e); }
});

bool read_small(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out.size() <= Prefs::kMaxFileBytes;
}

}  // namespace

WebStore::WebStore(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    if (char* text = kiln_storage_get("prefs")) {
        if (*text) std::ofstream(path_, std::ios::binary) << text;
        std::free(text);
    }
    sync();  // the file as copied in is no change
}

void WebStore::sync() {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        // Gone: the store found it damaged and moved it aside.
        if (size_ < 0) return;
        size_ = -1;
        std::string damaged;
        char* kept = kiln_storage_get("prefs.damaged");  // an earlier damaged store stays as it is
        if (!kept && read_small(path_ + ".damaged", damaged)) kiln_storage_set("prefs.damaged", damaged.c_str());
        std::free(kept);
        kiln_storage_set("prefs", nullptr);
        return;
    }
    long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (st.st_ino == ino_ && st.st_size == size_ && mtime == mtime_ns_) return;
    std::string text;
    if (!read_small(path_, text)) return;
    ino_ = st.st_ino;
    size_ = st.st_size;
    mtime_ns_ = mtime;
    kiln_storage_set("prefs", text.c_str());
}

}  // namespace kiln::web
