// The in-process test ad network: records for every view and full-screen ad,
// a list of pending loads ordered by due time, and the gated worker threads of
// initialisations under way.
#include "platform/ads/test_network.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace kiln::ads {

namespace {
// Slack for comparing due times, so that rounding in summed frame times does not hold a result
// back for a frame: a load due at 0.5 is delivered when now is 0.4999999999.
constexpr double kEps = 1e-9;

// A one-shot gate a worker thread waits at until the main thread opens it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock<std::mutex> lock(m);
        // The condition makes the order of the two threads irrelevant: a gate opened before the
        // worker arrives lets it straight through, and a spurious wake-up goes back to waiting.
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        // Notified after the lock is dropped, so the woken worker does not have to wait for the
        // mutex.
        cv.notify_all();
    }
};
}  // namespace

// On an unknown name `out` keeps its value, so a default set by the caller stands.
bool fill_mode_from_name(std::string_view name, FillMode& out) {
    if (name == "fill") out = FillMode::Fill;
    else if (name == "fail") out = FillMode::Fail;
    else if (name == "none") out = FillMode::Never;
    else return false;
    return true;
}

const char* fill_mode_name(FillMode mode) {
    switch (mode) {
        case FillMode::Fill: return "fill";
        case FillMode::Fail: return "fail";
        case FillMode::Never: return "none";
    }
    return "fill";
}

const char* banner_size_name(BannerSize size) {
    switch (size) {
        case BannerSize::Standard: return "banner";
        case BannerSize::Smart: return "smart";
        case BannerSize::MediumRectangle: return "mediumRectangle";
    }
    return "banner";
}

// The table follows the order of the AdPosition values. A value outside it reads as "Top" instead
// of reaching past the array.
const char* ad_position_name(AdPosition position) {
    static const char* const names[kAdPositionCount] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                        "BottomLeft", "BottomRight", "Center"};
    int i = static_cast<int>(position);
    return i >= 0 && i < kAdPositionCount ? names[i] : "Top";
}

// A standard banner at Bottom on a 1280 x 720 screen gets x = (1280 - 320) / 2 = 480 and y = 720 -
// 50 = 670. For a smart banner w equals sw, so left, centre and right are all 0.
ScreenRect banner_rect(BannerSize size, AdPosition position, float sw, float sh) {
    // Sizes in logical pixels of the 1280 x 720 screen.
    float w = 320, h = 50;
    if (size == BannerSize::Smart) w = sw;
    if (size == BannerSize::MediumRectangle) w = 300, h = 250;
    float left = 0, centre = (sw - w) / 2, right = sw - w;
    float top = 0, middle = (sh - h) / 2, bottom = sh - h;
    switch (position) {
        case AdPosition::Top: return {centre, top, w, h};
        case AdPosition::Bottom: return {centre, bottom, w, h};
        case AdPosition::TopLeft: return {left, top, w, h};
        case AdPosition::TopRight: return {right, top, w, h};
        case AdPosition::BottomLeft: return {left, bottom, w, h};
        case AdPosition::BottomRight: return {right, bottom, w, h};
        case AdPosition::Center: return {centre, middle, w, h};
    }
    return {centre, top, w, h};
}

ScreenRect full_screen_rect(float sw, float sh) { return {0, 0, sw, sh}; }

// On a screen 1280 wide the button covers x 1184 to 1264 and y 16 to 96, which leaves 16 pixels to
// the right edge.
ScreenRect close_button_rect(float sw, float) { return {sw - 96, 16, 80, 80}; }

// The first rule that is broken gives the message. The rating must match exactly, so a lower-case
// "g" is refused as well. The loading calls work this out at the request and keep the text with
// the load until it is due.
std::string refusal(const AdRequest& request) {
    if (!request.child_directed)
        return "Request refused: it is not marked child-directed, and this network serves children's games only";
    if (request.max_content_rating.empty())
        return "Request refused: it gives no maximum content rating (a children's game asks for G)";
    if (request.max_content_rating != "G")
        return "Request refused: its maximum content rating is \"" + request.max_content_rating +
               "\", above G, the rating for children";
    return {};
}

// --- The shared state ------------------------------------------------------

struct TestAdNetwork::Core {
    struct Banner {
        BannerState state;
        bool loading = false;
        std::function<void()> on_loaded;
    };
    struct Full {
        FullScreenState state;
        // Stays true after the ad is closed, so one ad goes on the screen once at most.
        bool shown = false;
        std::function<void()> on_closed;
        std::function<void(const Reward&)> earned;
    };
    enum class LoadKind { Banner, Interstitial, Rewarded };
    struct Load {
        // Game time from which update() may deliver the result; infinity keeps the load in the
        // list for good.
        double due;
        // Settles the order of loads due at the same time: the older request goes first.
        std::uint64_t seq;
        LoadKind kind;
        // The view's id for a banner load, 0 for the other kinds. An id and not a pointer, because
        // the view may be gone when the load is due.
        int banner = 0;
        std::string unit;
        InterstitialLoaded interstitial;
        RewardedLoaded rewarded;
        std::string refused;  // why the request will not be filled; empty when it may be
    };
    struct Init {
        double due;
        std::shared_ptr<Gate> gate;
        std::thread worker;
        InitDone done;  // where there are no threads: run here when the worker would be let through
    };

    Settings settings;
    double now = 0;
    // Banners and full-screen ads draw from the same counter and no id is used twice, so a tag
    // such as "#3" names one thing in the whole trace.
    int next_id = 1;
    std::uint64_t next_seq = 1;
    std::map<int, Banner> banners;  // ids rise, so map order is creation order
    std::map<int, Full> fulls;
    // Key into `fulls` of the ad on the screen. show_with() sets it only while it is empty, so
    // there is one such ad at most.
    std::optional<int> showing;
    std::vector<Load> loads;
    std::vector<Init> inits;
    int inits_done = 0;
    std::vector<std::string> calls;
    std::function<void(std::string_view, std::string_view)> observer;

    void event(std::string_view what, std::string_view detail) {
        if (observer) observer(what, detail);
    }
    // Keeps the joined line for calls() and passes the two parts on separately:
    // call("banner.load", "#3") stores "banner.load #3", while the observer gets "banner.load" and
    // "#3".
    void call(std::string what, std::string_view detail = {}) {
        std::string line = what;
        if (!detail.empty()) (line += ' ') += detail;
        calls.push_back(line);
        event(what, detail);
    }
    // Mode Never needs no case of its own in update(): an infinite due time is never reached. A
    // load requested in that mode stays pending even if the mode is changed afterwards.
    double due_after_delay() const {
        if (settings.mode == FillMode::Never) return std::numeric_limits<double>::infinity();
        return now + settings.load_delay;
    }
    static std::string tag(int id) { return "#" + std::to_string(id); }

    // Completes the initialisations that are due, or every one when `all` is set. The gate must
    // open before the join, since the worker is waiting at it and the join would otherwise never
    // return. The join also waits for the completion handler to finish, so a handler must not
    // itself wait for the main thread.
    void finish_inits(bool all) {
        // Opened and joined in request order, so completions queue in that order.
        for (auto it = inits.begin(); it != inits.end();) {
            if (!all && it->due > now + kEps) {
                ++it;
                continue;
            }
            it->gate->release();
            // A default-constructed thread is not joinable; that marks an entry made without
            // threads, whose handler runs here instead.
            if (it->worker.joinable()) {
                it->worker.join();
            } else if (it->done) {
                try {
                    it->done(InitStatus{});
                } catch (...) {
                    // As on a worker: a completion handler that throws ends nothing.
                }
            }
            ++inits_done;
            event("initialized", "");
            // Erased only after the join: destroying a std::thread that is still joinable ends the
            // process.
            it = inits.erase(it);
        }
    }
};

namespace {

using Core = TestAdNetwork::Core;

[[noreturn]] void dead(std::string_view what) {
    throw AdClientError(std::string(what) + " was destroyed");
}

// A handle made of an id and a weak pointer; the banner's record lives in Core. A call after the
// network or the record has gone throws AdClientError instead of touching freed memory. Dropping
// the handle removes the banner, and does nothing more if destroy() has already done so.
class TestBanner : public BannerView {
public:
    TestBanner(std::weak_ptr<Core> core, int id) : core_(std::move(core)), id_(id) {}
    ~TestBanner() override {
        if (auto c = core_.lock()) c->banners.erase(id_);
    }
    void on_loaded(std::function<void()> handler) override { record("on_loaded").on_loaded = std::move(handler); }
    void load(const AdRequest& request) override {
        // Comes first because it throws when the network is gone, so the lock() below cannot give
        // null.
        auto& b = record("load");
        auto c = core_.lock();
        b.loading = true;
        c->loads.push_back({c->due_after_delay(), c->next_seq++, Core::LoadKind::Banner, id_, b.state.unit, {}, {},
                            refusal(request)});
    }
    void show() override { record("show").state.visible = true; }
    void hide() override { record("hide").state.visible = false; }
    void destroy() override {
        record("destroy");
        core_.lock()->banners.erase(id_);
    }

private:
    // Every operation passes through here: it checks that the banner is still there, then logs the
    // call. One that throws for a missing banner therefore leaves no line in calls(). The
    // reference stays good until this banner is erased, as std::map does not move its other
    // entries.
    Core::Banner& record(const char* op) {
        auto c = core_.lock();
        if (!c) dead("the ad network");
        auto it = c->banners.find(id_);
        if (it == c->banners.end()) dead("banner view " + Core::tag(id_));
        c->call(std::string("banner.") + op, Core::tag(id_));
        return it->second;
    }
    std::weak_ptr<Core> core_;
    int id_;
};

template <class Base>
class TestFull : public Base {
public:
    TestFull(std::weak_ptr<Core> core, int id, const char* kind) : core_(std::move(core)), id_(id), kind_(kind) {}
    ~TestFull() override { release(); }
    // Unlike the other operations this does not throw once the ad or the network is gone, but
    // answers false. It speaks for this ad alone; whether another one is on the screen is tested
    // in show_with().
    bool can_show() const override {
        auto c = core_.lock();
        if (!c) return false;
        auto it = c->fulls.find(id_);
        c->call(std::string(kind_) + ".can_show", Core::tag(id_));
        return it != c->fulls.end() && !it->second.shown;
    }
    void on_closed(std::function<void()> handler) override { record("on_closed").on_closed = std::move(handler); }
    void destroy() override {
        record("destroy");
        release();
    }

protected:
    // The call is logged before the two tests, so a show() they refuse still appears in calls().
    // Nothing else changes until both have passed.
    void show_with(std::function<void(const Reward&)> earned) {
        Core::Full& f = record("show");
        auto c = core_.lock();
        if (f.shown) throw AdClientError(std::string(kind_) + " " + Core::tag(id_) + " was already shown");
        if (c->showing) throw AdClientError("another full-screen ad is on the screen");
        f.shown = true;
        f.earned = std::move(earned);
        c->showing = id_;
    }

private:
    // Runs from destroy() and again from the destructor. The second run finds no record to erase,
    // and since ids are not reused it cannot take a later ad off the screen.
    void release() {
        auto c = core_.lock();
        if (!c) return;
        c->fulls.erase(id_);
        if (c->showing == id_) c->showing.reset();  // a destroyed ad leaves the screen without a close
    }
    Core::Full& record(const char* op) {
        auto c = core_.lock();
        if (!c) dead("the ad network");
        auto it = c->fulls.find(id_);
        if (it == c->fulls.end()) dead(std::string(kind_) + " " + Core::tag(id_));
        c->call(std::string(kind_) + "." + op, Core::tag(id_));
        return it->second;
    }
    std::weak_ptr<Core> core_;
    int id_;
    const char* kind_;
};

class TestInterstitial : public TestFull<InterstitialAd> {
public:
    using TestFull::TestFull;
    // An interstitial has no reward handler; close_full_screen() checks for the empty function
    // before calling it.
    void show() override { show_with({}); }
};

class TestRewarded : public TestFull<RewardedAd> {
public:
    using TestFull::TestFull;
    void show(std::function<void(const Reward&)> earned) override { show_with(std::move(earned)); }
};

}  // namespace

// --- The network -------------------------------------------------------------

TestAdNetwork::TestAdNetwork() : TestAdNetwork(Settings{}) {}

// Views and ads get this state as a weak pointer and lock it only for the length of a call, so it
// ends with the network and not with the last handle.
TestAdNetwork::TestAdNetwork(Settings settings) : core_(std::make_shared<Core>()) {
    core_->settings = std::move(settings);
}

TestAdNetwork::~TestAdNetwork() {
    // No worker outlives the network: each is let through and joined, unseen.
    core_->observer = nullptr;
    // Due times are ignored here, so completion handlers still waiting run during destruction.
    // What they use must still be alive then.
    core_->finish_inits(true);
}

// Changes take effect at different moments: the delays are read when a request is made, while the
// failing units and the failure message are read when its result is delivered.
TestAdNetwork::Settings& TestAdNetwork::settings() { return core_->settings; }

void TestAdNetwork::set_observer(std::function<void(std::string_view, std::string_view)> observer) {
    core_->observer = std::move(observer);
}

void TestAdNetwork::initialize(InitDone done) {
    core_->call("initialize");
    auto gate = std::make_shared<Gate>();
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads: the completion comes on the frame the worker's
    // gate would open, handed over as the worker's is, by that same update().
    core_->inits.push_back({core_->now + core_->settings.init_delay, gate, std::thread(), std::move(done)});
    return;
#endif
    // The worker shares ownership of the gate and touches nothing in Core, so Core needs no lock
    // of its own. The handler runs on this thread, not on the one that called initialize().
    std::thread worker([gate, done = std::move(done)] {
        gate->wait();
        try {
            done(InitStatus{});
        } catch (...) {
            // A completion handler that throws must not end the process from a foreign thread.
        }
    });
    // The handler slot stays empty, as the worker already owns the handler.
    core_->inits.push_back({core_->now + core_->settings.init_delay, gate, std::move(worker), {}});
}

std::unique_ptr<BannerView> TestAdNetwork::create_banner(const std::string& unit_id, BannerSize size,
                                                         AdPosition position) {
    int id = core_->next_id++;
    core_->call("create_banner", unit_id + " " + banner_size_name(size) + " " + ad_position_name(position) + " " +
                                     Core::tag(id));
    Core::Banner b;
    // Starts visible but not loaded, so drawn() becomes true with the first filled load unless
    // hide() was called before it.
    b.state = {id, unit_id, size, position, false, true};
    core_->banners.emplace(id, std::move(b));
    return std::make_unique<TestBanner>(core_, id);
}

void TestAdNetwork::load_interstitial(const std::string& unit_id, const AdRequest& request,
                                      InterstitialLoaded done) {
    core_->call("load_interstitial", unit_id);
    // Only queued here. Even a refused request, or one with no delay, gets its answer from
    // update() and not from inside this call.
    core_->loads.push_back({core_->due_after_delay(), core_->next_seq++, Core::LoadKind::Interstitial, 0, unit_id,
                            std::move(done), {}, refusal(request)});
}

void TestAdNetwork::load_rewarded(const std::string& unit_id, const AdRequest& request, RewardedLoaded done) {
    core_->call("load_rewarded", unit_id);
    core_->loads.push_back({core_->due_after_delay(), core_->next_seq++, Core::LoadKind::Rewarded, 0, unit_id, {},
                            std::move(done), refusal(request)});
}

void TestAdNetwork::update(double now) {
    Core& c = *core_;
    // Set before anything is delivered, so that a load requested from a handler counts its delay
    // from this frame.
    c.now = now;
    c.finish_inits(false);

    // Loads made while these results are delivered wait for a later update.
    auto split = std::stable_partition(c.loads.begin(), c.loads.end(),
                                       [&](const Core::Load& l) { return l.due > now + kEps; });
    std::vector<Core::Load> due(std::make_move_iterator(split), std::make_move_iterator(c.loads.end()));
    c.loads.erase(split, c.loads.end());
    // List order is not enough, as load_delay can change between requests. Of two loads made at
    // 1.0, the first with delay 0.5 and the second with 0.1, the second is due at 1.1 and goes
    // first when one update delivers both.
    std::sort(due.begin(), due.end(), [](const Core::Load& a, const Core::Load& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });

    for (auto& l : due) {
        // All three must hold at delivery: the request was not refused, the mode is Fill, and the
        // unit is not listed as failing.
        bool fill = l.refused.empty() && c.settings.mode == FillMode::Fill &&
                    std::find(c.settings.failing_units.begin(), c.settings.failing_units.end(), l.unit) ==
                        c.settings.failing_units.end();
        // A refusal takes the place of the general failure message. The handlers get a pointer to
        // this local, so it is good only during their call.
        LoadError error{l.refused.empty() ? c.settings.fail_message : l.refused};
        switch (l.kind) {
            case Core::LoadKind::Banner: {
                auto it = c.banners.find(l.banner);
                if (it == c.banners.end()) break;  // destroyed while loading
                it->second.loading = false;
                if (!fill) {
                    c.event("banner failed", Core::tag(l.banner) + (l.refused.empty() ? "" : ": " + l.refused));
                    break;
                }
                it->second.state.loaded = true;
                c.event("banner loaded", Core::tag(l.banner));
                // A copy is called, so the handler may set another handler or destroy its own view
                // while it runs.
                if (auto handler = it->second.on_loaded) handler();
                break;
            }
            case Core::LoadKind::Interstitial:
            case Core::LoadKind::Rewarded: {
                bool rewarded = l.kind == Core::LoadKind::Rewarded;
                const char* kind = rewarded ? "rewarded" : "interstitial";
                if (!fill) {
                    c.event(std::string(kind) + " failed", l.unit + (l.refused.empty() ? "" : ": " + l.refused));
                    // A handler gets either an ad and a null error, or a null ad and the error.
                    if (rewarded) l.rewarded(nullptr, &error);
                    else l.interstitial(nullptr, &error);
                    break;
                }
                int id = c.next_id++;
                Core::Full f;
                f.state = {id, l.unit, rewarded};
                // The record is in place before the handler runs, so the game can show the ad from
                // inside it. If the handler drops the ad, its destructor takes the record out
                // again.
                c.fulls.emplace(id, std::move(f));
                c.event(std::string(kind) + " loaded", l.unit + " " + Core::tag(id));
                if (rewarded) l.rewarded(std::make_unique<TestRewarded>(core_, id, kind), nullptr);
                else l.interstitial(std::make_unique<TestInterstitial>(core_, id, kind), nullptr);
                break;
            }
        }
    }
}

bool TestAdNetwork::close_full_screen(bool earn_reward) {
    Core& c = *core_;
    if (!c.showing) return false;
    int id = *c.showing;
    // Cleared before the handlers run, so that either of them can show the next ad. The closed
    // ad's record stays, marked as shown, until the game destroys the ad.
    c.showing.reset();
    auto it = c.fulls.find(id);
    if (it == c.fulls.end()) return false;
    // Copied out first: the handlers may destroy the ad they belong to.
    auto earned = it->second.earned;
    auto closed = it->second.on_closed;
    bool rewarded = it->second.state.rewarded;
    c.event("closed", Core::tag(id));
    // The reward comes before the close handler. Closing with earn_reward false skips the reward,
    // but the close handler still runs.
    if (rewarded && earn_reward && earned) {
        c.event("reward", Core::tag(id));
        earned(Reward{"reward", 1});
    }
    if (closed) closed();
    return true;
}

std::vector<TestAdNetwork::BannerState> TestAdNetwork::banners() const {
    std::vector<BannerState> out;
    for (auto& [id, b] : core_->banners) out.push_back(b.state);
    return out;
}

// `fn` runs while the map is being walked, so it must not destroy the view it is given.
void TestAdNetwork::each_banner(const std::function<void(const BannerState&)>& fn) const {
    for (auto& [id, b] : core_->banners) fn(b.state);
}

const TestAdNetwork::FullScreenState* TestAdNetwork::shown() const {
    if (!core_->showing) return nullptr;
    auto it = core_->fulls.find(*core_->showing);
    // Points into the map entry itself, which is erased when the ad is destroyed.
    return it == core_->fulls.end() ? nullptr : &it->second.state;
}

std::optional<TestAdNetwork::FullScreenState> TestAdNetwork::showing() const {
    if (!core_->showing) return std::nullopt;
    auto it = core_->fulls.find(*core_->showing);
    if (it == core_->fulls.end()) return std::nullopt;
    return it->second.state;
}

// Counts loads that will never finish as well, such as those requested in mode Never.
std::size_t TestAdNetwork::pending_loads() const { return core_->loads.size(); }
int TestAdNetwork::initialisations_pending() const { return static_cast<int>(core_->inits.size()); }
int TestAdNetwork::initialisations_done() const { return core_->inits_done; }
const std::vector<std::string>& TestAdNetwork::calls() const { return core_->calls; }

}  // namespace kiln::ads
