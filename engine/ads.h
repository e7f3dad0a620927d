// The ad client: the few operations the ad manager asks of an ad network, and
// the main-thread executor through which the network's one foreign-thread
// notification reaches the game.
//
// A backend provides a client (the project's own test network in headless and
// desktop runs; a real network's SDK behind the same interface on a phone)
// and hands it to the engine with Engine::set_ads. The client may throw
// AdClientError from any operation; the ad manager catches it and logs the
// message.
//
// Threads. initialize's completion may run on a thread of the client. Every
// other notification (banner loaded, load results, full-screen closed, reward
// earned) runs on the main thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kiln::ads {

// --- Values

// Where a banner sits on the screen; the numbers are the client's own.
enum class AdPosition : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
inline constexpr int kAdPositionCount = 7;

enum class BannerSize : int { Standard, Smart, MediumRectangle };

// An ad request: no keywords, extras or targeting, only what a children's
// game must tell the network. Usable for one load. A request made with no
// arguments says neither, and a network for children refuses it.
struct AdRequest {
    bool child_directed = false;     // the ad is for a child: no personalised ads
    std::string max_content_rating;  // the most mature content allowed: "G", "PG", "T", "MA"; empty: not said
};

struct InitStatus {
    bool ready = true;  // the manager ignores it
};

// A failed load, with its text form.
struct LoadError {
    std::string message;
    const std::string& text() const { return message; }
};

struct Reward {
    std::string type;
    int amount = 0;
};

// An error raised by an operation of the client.
class AdClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- Ads

class BannerView {
public:
    virtual ~BannerView() = default;
    // The handler runs on the main thread when the view's ad has loaded.
    virtual void on_loaded(std::function<void()> handler) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;  // visibility only
    virtual void hide() = 0;
    virtual void destroy() = 0;  // releases the view; it is dead afterwards
};

// What interstitials and rewarded ads share.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    // True while the ad can be shown now; false once it has been shown.
    virtual bool can_show() const = 0;
    // Runs once, when the player has closed the shown ad.
    virtual void on_closed(std::function<void()> handler) = 0;
    virtual void destroy() = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;  // covers the screen until the player closes it
};

class RewardedAd : public FullScreenAd {
public:
    // `earned` runs if the player earns the reward.
    virtual void show(std::function<void(const Reward&)> earned) = 0;
};

// --- The client

class AdClient {
public:
    using InitDone = std::function<void(const InitStatus&)>;
    // Load callbacks run once: with an ad and no error, or with an error (the
    // ad may then be missing).
    using InterstitialLoaded = std::function<void(std::unique_ptr<InterstitialAd>, const LoadError*)>;
    using RewardedLoaded = std::function<void(std::unique_ptr<RewardedAd>, const LoadError*)>;

    virtual ~AdClient() = default;
    // `done` runs once, possibly on another thread.
    virtual void initialize(InitDone done) = 0;
    // A view that is not yet loaded.
    virtual std::unique_ptr<BannerView> create_banner(const std::string& unit_id, BannerSize size,
                                                      AdPosition position) = 0;
    virtual void load_interstitial(const std::string& unit_id, const AdRequest& request,
                                   InterstitialLoaded done) = 0;
    virtual void load_rewarded(const std::string& unit_id, const AdRequest& request, RewardedLoaded done) = 0;
};

// --- The main-thread executor

// Actions posted from any thread run on the main thread when it drains the
// queue, once per frame. The queue's lock is the only one the game holds, and
// never while an action runs.
class MainThreadExecutor {
public:
    // Any thread. Dropped once the executor is closed.
    void post(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!closed_) queue_.push_back(std::move(action));
    }
    // Main thread: runs the actions queued before the call, in order. Returns
    // how many ran. Actions posted while draining wait for the next drain.
    std::size_t drain() {
        // Nothing is made when nothing is queued: a frame without news allocates nothing.
        std::vector<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return 0;
            now.swap(queue_);
        }
        for (auto& a : now) a();
        return now.size();
    }
    // Drops what is queued and everything posted later.
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        queue_.clear();
    }
    std::size_t pending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    bool closed_ = false;
};

}  // namespace kiln::ads
