// Notification lists: hook points that other behaviours may subscribe to.
// Subscribers are called in the order they were added; `add` returns a handle
// for `remove`. Removing a subscriber while the list is being raised takes
// effect at once (it is not called afterwards in that round).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace kiln::game {

template <class... Args>
class Notify {
public:
    using Fn = std::function<void(Args...)>;

    int add(Fn fn) {
        subs_.push_back({next_, std::move(fn)});
        return next_++;
    }
    void remove(int handle) {
        for (auto& s : subs_)
            if (s.first == handle) s.second = nullptr;
    }
    void raise(Args... args) {
        // Index loop: a subscriber may add others; those wait for the next round.
        // Removed entries are swept only by the outermost raise.
        ++depth_;
        std::size_t n = subs_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (subs_[i].second) {
                Fn fn = subs_[i].second;  // the subscriber may remove itself
                fn(args...);
            }
        if (--depth_ == 0) std::erase_if(subs_, [](const auto& s) { return !s.second; });
    }
    bool empty() const {
        for (const auto& s : subs_)
            if (s.second) return false;
        return true;
    }

private:
    std::vector<std::pair<int, Fn>> subs_;
    int next_ = 1;
    int depth_ = 0;
};

}  // namespace kiln::game
