#include "platform/web/store.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kiln::web {

namespace {

// The kept text of the store ("kiln:prefs" in localStorage, else the cookie
// "kiln-prefs"), malloc'd with its length in `len`, or null when none is kept.
EM_JS(char*, kiln_store_read, (int* len), {
    var v = null;
    try { v = window.localStorage.getItem("kiln:prefs"); } catch (e) {}
    if (v === null) {
        try {
            document.cookie.split("; ").forEach(function(c) {
                if (c.indexOf("kiln-prefs=") === 0) v = decodeURIComponent(c.substring(11));
            });
        } catch (e) {}
    }
    if (v === null) return 0;
    var n = lengthBytesUTF8(v);
    var p = _malloc(n + 1);
    stringToUTF8(v, p, n + 1);
    HEAP32[len >> 2] = n;
    return p;
});

// Keeps `len` bytes of text: 0 in localStorage, 1 in the cookie, -1 nowhere.
EM_JS(int, kiln_store_write, (const char* text, int len), {
    var v = new TextDecoder("utf-8").decode(HEAPU8.slice(text, text + len));
    var path = "; path=" + window.location.pathname.replace(/[^\/]*$/, "") + "; SameSite=Strict";
    function forget() { try { document.cookie = "kiln-prefs=" + path + "; max-age=0"; } catch (e) {} }
    try {
        window.localStorage.setItem("kiln:prefs", v);
        forget();
        return 0;
    } catch (e) {}
    // Full: make room by dropping what is ours to drop, the damaged store kept aside.
    try {
        if (window.localStorage.getItem("kiln:prefs.damaged") !== null) {
            window.localStorage.removeItem("kiln:prefs.damaged");
            window.localStorage.setItem("kiln:prefs", v);
            forget();
            return 0;
        }
    } catch (e) {}
    // A cookie of this page keeps it across visits too; the older copy in
    // localStorage goes once the cookie holds the new one.
    try {
        var c = encodeURIComponent(v);
        if (c.length < 3000) {
            document.cookie = "kiln-prefs=" + c + path + "; max-age=315360000";
            if (document.cookie.split("; ").indexOf("kiln-prefs=" + c) >= 0) {
                try { window.localStorage.removeItem("kiln:prefs"); } catch (e) {}
                return 1;
            }
        }
    } catch (e) {}
    if (!Module.kilnStoreWarned) {
        Module.kilnStoreWarned = true;
        console.warn("kiln: the browser keeps no storage for this page; the player's choices last until it is closed");
    }
    return -1;
});

// The damaged store, kept aside once: a damaged store found earlier stays as it is.
EM_JS(void, kiln_store_set_aside, (const char* text, int len), {
    try {
        if (window.localStorage.getItem("kiln:prefs.damaged") === null)
            window.localStorage.setItem("kiln:prefs.damaged", new TextDecoder("utf-8").decode(HEAPU8.slice(text, text + len)));
    } catch (e) {}
    try { window.localStorage.removeItem("kiln:prefs"); } catch (e) {}
    try {
        document.cookie = "kiln-prefs=; path=" + window.location.pathname.replace(/[^\/]*$/, "") + "; SameSite=Strict; max-age=0";
    } catch (e) {}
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
}

void WebStore::bring_in(const std::string& path) {
    int len = 0;
    char* text = kiln_store_read(&len);
    std::error_code ec;
    if (!text) {
        std::filesystem::remove(path, ec);
        return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text, len);
    std::free(text);
}

std::optional<std::string> WebStore::keep(const std::string& path) {
    std::string text;
    if (!read_small(path, text)) return "the store's file could not be read back";
    if (kiln_store_write(text.data(), static_cast<int>(text.size())) >= 0) return std::nullopt;
    return "the browser keeps no storage for this page (full or turned off)";
}

void WebStore::set_aside(const std::string& aside) {
    std::string text;
    if (read_small(aside, text)) kiln_store_set_aside(text.data(), static_cast<int>(text.size()));
}

}  // namespace kiln::web
