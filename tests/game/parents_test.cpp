// The parents' features: the parental gate before everything meant for a
// grown-up, the corner's sound switches and language, and no ad over the
// panels a parent reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "game/common/grown_up.h"
#include "game/common/player_settings.h"
#include "game/interaction/voice.h"
#include "game/shell/parental_gate.h"
#include "game/shell/parents_corner.h"
#include "tests/game/shell_scenes.h"
#include "tests/game/shell_world.h"

namespace kiln::test {
namespace {

using game::MobAdsNetwork;

// The menu with a rate button that asks for a grown-up, the gate and the corner.
void build_parents_menu(Engine& e) {
    build_menu(e);
    SceneObject& rate = e.create("rateus");
    rate.add_collider().size = {1.8f, 1.8f, 0.2f};
    rate.set_local_position({-6.9f, -3.5f, 0});
    auto& button = e.attach<game::ParentButton>(rate);
    // The button holds the target and the step to call, but the step runs only after the gate has
    // been passed.
    button.targetObject = {"MainMenu"};
    button.step = "btnRateUsClicked";
    button.hint = {"HoldHint"};
    e.create("HoldHint").set_active(false);

    SceneObject& gate = e.create("ParentalGate");
    gate.set_active(false);
    auto& g = e.attach<game::ParentalGate>(gate);
    // Question and answer are children of the gate, so they appear and vanish with it. The
    // corner's note below is a child of the corner for the same reason.
    e.create("GateQuestion", &gate).add_text();
    e.create("GateAnswer", &gate).add_text();
    g.question = {"GateQuestion"};
    g.answer = {"GateAnswer"};

    SceneObject& corner = e.create("ParentsCorner");
    corner.set_active(false);
    auto& c = e.attach<game::ParentsCorner>(corner);
    c.privacyPopup = {"PrivacyPopup"};
    e.create("CornerNotKept", &corner).add_text().text = "These choices cannot be kept";
    c.notKeptNote = {"CornerNotKept"};
}

class Parents : public ::testing::Test {
protected:
    Parents() {
        world.scenes["scene1"] = build_parents_menu;
        world.consent();
    }
    // Loading is kept out of the constructor so that a test can first change the scene builder or
    // set an audio backend.
    void start() {
        ASSERT_TRUE(world.engine.load_scene_now("scene1"));
        world.frames(2);
    }
    SceneObject& obj(const char* name) {
        SceneObject* o = world.engine.find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // The mouse held on an object for `seconds`, then lifted.
    void hold(const char* name, double seconds) {
        InputState& in = world.engine.input_mut();
        in.touches.clear();
        in.mouse = world.engine.world_to_screen(obj(name).position());
        // The press flag is up for one frame only, while the held flag stays up for the whole
        // time. The gate's button measures that held time, so `seconds` decides between a tap and
        // a hold.
        in.mouse_held = in.mouse_went_down = true;
        world.frame();
        in.mouse_went_down = false;
        world.seconds(seconds);
        in.mouse_held = false;
        in.mouse_went_up = true;
        world.frame();
        in.mouse_went_up = false;
    }
    game::ParentalGate& gate() { return *obj("ParentalGate").get<game::ParentalGate>(); }
    // The number pad's keys, one digit after the other.
    void answer(int n) {
        // The gate judges the answer after the second digit, with no key to confirm. For 27 the
        // digits are 2 and 7. Expected answers run from 10 to 30, so they always have two digits,
        // and so does the wrong answer one higher.
        world.engine.send(obj("ParentalGate"), "digit", n / 10);
        world.engine.send(obj("ParentalGate"), "digit", n % 10);
    }

    ShellWorld world;
};

// One attempt at the rate link each: only a long hold and the right answer open it.
TEST_F(Parents, TheGateOpensTheRateLinkOnlyForTheRightAnswer) {
    start();
    const std::string link = "https://store.example/store/apps/details?id=com.example.kiln";
    struct Attempt {
        const char* what;
        double hold;
        int answer_offset;  // added to the right answer; 0 is right
        bool leave;
        bool opens;
        const char* line;
    } attempts[] = {
        {"a short tap", 0.5, 0, false, false, "Parental gate: hold the button for 2 seconds; nothing opened"},
        {"a wrong answer", 2.1, 1, false, false, "Parental gate: wrong answer; nothing opened"},
        {"leaving", 2.1, 0, true, false, "Parental gate: left; nothing opened"},
        {"the right answer", 2.1, 0, false, true, "Parental gate: right answer; MainMenu.btnRateUsClicked"},
    };
    for (const Attempt& a : attempts) {
        // Links of an earlier attempt would spoil the comparison below, which expects either
        // exactly one link or none.
        world.device.links.clear();
        hold("rateus", a.hold);
        // Two seconds is the limit: the hold of 0.5 s only brings up the hint, and the holds of
        // 2.1 s open the gate.
        const bool asked = a.hold >= 2;
        EXPECT_EQ(gate().is_open(), asked) << a.what;
        EXPECT_EQ(obj("HoldHint").active_self(), !asked) << a.what << ": a short tap says how";
        if (asked) {
            EXPECT_EQ(world.count_log("Parental gate: opened for MainMenu.btnRateUsClicked, asking \"" +
                                      gate().question_words() + "\""),
                      1)
                << a.what;
            // Leaving gives no answer at all; the other two attempts type the expected number plus
            // their offset.
            if (a.leave)
                world.engine.send(obj("ParentalGate"), "leave");
            else
                answer(gate().expected() + a.answer_offset);
        }
        EXPECT_FALSE(gate().is_open()) << a.what;
        EXPECT_FALSE(obj("ParentalGate").active_self()) << a.what;
        // The log is not emptied between attempts. A count of one still holds, because each
        // attempt ends with a line of its own.
        EXPECT_EQ(world.count_log(a.line), 1) << a.what;
        EXPECT_EQ(world.device.links, a.opens ? std::vector<std::string>{link} : std::vector<std::string>{})
            << a.what;
        // The hint shows for about three seconds after a short tap, so it must be hidden again by
        // now. This also leaves it hidden for the next attempt.
        world.seconds(3.1);
        EXPECT_FALSE(obj("HoldHint").active_self()) << a.what << ": the hint goes after a while";
    }
}

TEST_F(Parents, EveryQuestionIsNewAndWrittenInWords) {
    start();
    std::set<std::string> asked;
    for (int i = 0; i < 6; ++i) {
        // Asking directly skips the hold on the button. Each round leaves the gate, so the next
        // question starts from a closed one.
        gate().ask("MainMenu", "btnRateUsClicked");
        EXPECT_GE(gate().expected(), 10);
        EXPECT_LE(gate().expected(), 30);
        asked.insert(gate().question_words());
        EXPECT_EQ(obj("GateQuestion").text()->text, "What is " + gate().question_words() + "?");
        world.engine.send(obj("ParentalGate"), "leave");
    }
    // Six questions must give at least five different ones, which leaves room for a single chance
    // repeat.
    EXPECT_GE(asked.size(), 5u) << "a new question each time";

    // Language 1 is German. The gate reads the setting when it asks, so the next question is
    // already in that language.
    world.engine.prefs().set_int(game::kLanguage, 1);
    gate().ask("MainMenu", "btnRateUsClicked");
    // rfind with position 0 looks at the start of the text only, so this tests for a prefix.
    EXPECT_EQ(obj("GateQuestion").text()->text.rfind("Wie viel ist ", 0), 0u) << obj("GateQuestion").text()->text;
}

// Whatever leaves the game or opens the corner refuses a plain call.
TEST_F(Parents, NothingMeantForAGrownUpRunsWithoutTheGate) {
    start();
    // These steps are sent outside with_grown_up, as any other object could send them. All three
    // must be refused: no link opens and the corner stays hidden.
    world.engine.send(obj("MainMenu"), "btnRateUsClicked");
    world.engine.send(obj("AdsManager"), "RateUs");
    world.engine.send(obj("ParentsCorner"), "open");
    EXPECT_TRUE(world.device.links.empty());
    EXPECT_FALSE(obj("ParentsCorner").active_self());
    EXPECT_TRUE(world.logged_starting("ParentsCorner.open (the parents' corner) needs a grown-up", LogLevel::Error));
    // The same step works inside with_grown_up, so the refusal above came from the missing
    // grown-up and not from a broken step.
    game::with_grown_up([&] { world.engine.send(obj("ParentsCorner"), "open"); });
    EXPECT_TRUE(obj("ParentsCorner").active_self());
}

// A backend that records what it is asked to play, at which volume.
class RecordingAudio : public AudioOutput {
public:
    void play(ObjectId source, std::string_view clip, bool, float volume) override {
        // Three characters of the printed volume are enough to tell full from silent: 1.000000
        // becomes "1.0" and 0.000000 becomes "0.0".
        played.push_back(std::string(clip) + " " + std::to_string(volume).substr(0, 3));
        playing.insert(source);
    }
    void one_shot(ObjectId, std::string_view clip, float volume) override {
        played.push_back("oneshot " + std::string(clip) + " " + std::to_string(volume).substr(0, 3));
    }
    void stop(ObjectId source) override { playing.erase(source); }
    bool is_playing(ObjectId source) override { return playing.contains(source); }
    // Volume changes of a source go into a list of their own, apart from the volume a sound starts
    // with. That shows whether a switch acts on music that is already playing.
    void set_volume(ObjectId source, float volume) override {
        volumes.push_back(std::to_string(source) + " " + std::to_string(volume).substr(0, 3));
    }
    std::vector<std::string> played, volumes;
    std::set<ObjectId> playing;
};

// Each switch of the corner silences its own channel and no other, at once
// (the music playing falls silent) and on the next start (the store keeps it).
TEST_F(Parents, EachSwitchSilencesItsOwnChannelAlone) {
    struct Case {
        const char* step;
        const char* key;
        AudioChannel channel;
    } cases[] = {{"toggleMusic", "MusicOn", AudioChannel::Music},
                 {"toggleSound", "SoundOn", AudioChannel::Effects},
                 {"toggleVoice", "VoiceOn", AudioChannel::Voice}};
    for (const Case& c : cases) {
        // Each switch gets a new world, so one that was turned off in an earlier case cannot
        // silence anything here.
        ShellWorld w;
        w.scenes["scene1"] = build_parents_menu;
        w.consent();
        RecordingAudio audio;
        w.engine.set_audio(&audio);
        ASSERT_TRUE(w.engine.load_scene_now("scene1"));
        w.frames(2);
        SceneObject& effect = w.engine.create("effect");
        effect.add_audio().clip = "click";
        // random_voice picks one of these fourteen, so the test cannot know which clip will play.
        // It checks only the volume at the end of the entry.
        for (int i = 1; i <= 14; ++i) w.engine.create("random" + std::to_string(i)).add_audio().clip = "random" + std::to_string(i);
        const ObjectId music = w.engine.find("bgsound")->id();
        // The music must be playing before the switch is used, or there would be nothing to fall
        // silent.
        ASSERT_TRUE(audio.is_playing(music));

        game::with_grown_up([&] { w.engine.send(*w.engine.find("ParentsCorner"), "open"); });
        w.engine.send(*w.engine.find("ParentsCorner"), c.step);
        // The default of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(w.engine.prefs().get_int(c.key, -1), 0) << c.step;
        const bool music_off = c.channel == AudioChannel::Music;
        EXPECT_EQ(audio.volumes, music_off ? std::vector<std::string>{std::to_string(music) + " 0.0"}
                                           : std::vector<std::string>{})
            << c.step << ": only the playing music falls silent";

        // From here the list holds the effect, then the one-shot if it is not muted, then the
        // voice. That makes three entries, or two when effects are off, and the voice is the last
        // in either case.
        audio.played.clear();
        w.engine.play(effect);
        w.engine.one_shot(effect, "pop");
        game::random_voice(w.engine);
        const bool fx_off = c.channel == AudioChannel::Effects, voice_off = c.channel == AudioChannel::Voice;
        ASSERT_GE(audio.played.size(), 2u);
        // A muted clip still goes to the backend, at volume 0, unlike a muted one-shot, which
        // never gets there.
        EXPECT_EQ(audio.played[0], fx_off ? "click 0.0" : "click 1.0") << c.step;
        EXPECT_EQ(audio.played[1] == "oneshot pop 1.0", !fx_off) << c.step << ": a muted one-shot is skipped";
        const std::string& voiced = audio.played.back();
        EXPECT_EQ(voiced.substr(voiced.size() - 3), voice_off ? "0.0" : "1.0") << c.step << " " << voiced;

        // The next start reads the switch from the store.
        Engine next;
        // Only this switch is copied to the new engine. The other two have no stored value and
        // must count as on.
        next.prefs().set_int(c.key, w.engine.prefs().get_int(c.key, 1));
        game::apply_player_settings(next);
        for (AudioChannel ch : {AudioChannel::Music, AudioChannel::Effects, AudioChannel::Voice})
            EXPECT_EQ(next.muted(ch), ch == c.channel) << c.step;
    }
}
// A store that cannot keep the choices (here: its folder is a file) is said
// in the corner, and no longer once a save succeeds; a store that keeps them
// shows nothing.
TEST_F(Parents, TheCornerSaysWhenTheChoicesCannotBeKept) {
    start();
    SceneObject& corner = obj("ParentsCorner");
    game::with_grown_up([&] { world.engine.send(corner, "open"); });
    // The first half is the control: with a working store the same switch leaves the note hidden.
    world.engine.send(corner, "toggleMusic");
    EXPECT_FALSE(obj("CornerNotKept").active_self()) << "a store that keeps";

    const std::string dir = ::testing::TempDir() + "kiln-parents-not-kept";
    // Removes what an earlier run may have left, since a folder of that name would keep the file
    // below from being made.
    std::filesystem::remove_all(dir);
    std::ofstream(dir) << "a file where the store's folder should be";
    ShellWorld w;
    w.scenes["scene1"] = build_parents_menu;
    // The store is replaced before consent is given, so that even the first save meets the blocked
    // folder and the note is due as soon as the corner opens.
    w.engine.set_prefs(std::make_unique<Prefs>(dir + "/prefs", &w.engine.log()));
    w.consent();  // the menu's first save (ConsentSet) fails
    ASSERT_TRUE(w.engine.load_scene_now("scene1"));
    w.frames(2);
    SceneObject& c = *w.engine.find("ParentsCorner");
    game::with_grown_up([&] { w.engine.send(c, "open"); });
    EXPECT_TRUE(w.engine.find("CornerNotKept")->active_self()) << "the save failed";
    w.engine.send(c, "toggleMusic");
    EXPECT_TRUE(w.engine.find("CornerNotKept")->active_self());
    // The failed save does not undo the choice: the value in memory is 0 and stays in force while
    // the program runs.
    EXPECT_EQ(w.engine.prefs().get_int(game::kMusicOn, 1), 0) << "the choice holds for this run";

    // With the file gone the folder can be made. The next toggle saves again, and that success
    // hides the note.
    std::filesystem::remove(dir);
    w.engine.send(c, "toggleMusic");
    EXPECT_FALSE(w.engine.find("CornerNotKept")->active_self()) << "kept again";
    std::filesystem::remove_all(dir);
}

// The language chosen in the corner picks the voice line's recording in that
// language, and the corner's texts follow it.
TEST_F(Parents, TheLanguageChangesTheVoiceLineThatPlays) {
    RecordingAudio audio;
    world.engine.set_audio(&audio);
    for (int i = 1; i <= 14; ++i) {
        const std::string n = "random" + std::to_string(i);
        // Giving a clip under de/ a length marks its German recording as present. No such clips
        // are listed for other languages, which the fallback check further down relies on.
        world.engine.set_clip_length("de/" + n, 1);  // what the sound manifest lists
        world.scenes["scene1"] = [](Engine& e) {
            build_parents_menu(e);
            for (int k = 1; k <= 14; ++k) e.create("random" + std::to_string(k)).add_audio().clip = "random" + std::to_string(k);
            SceneObject& title = e.create("CornerTitle");
            title.add_text().text = "Parents' corner";
            e.attach<game::LocalText>(title).de = "Elternbereich";
        };
    }
    start();
    // Plays one voice line and returns the backend's record of it. Emptying the list first makes
    // entry 0 the line just played.
    auto voice_played = [&] {
        audio.played.clear();
        game::random_voice(world.engine);
        return audio.played.at(0);
    };
    EXPECT_EQ(voice_played().rfind("random", 0), 0u) << "English: the clips as named";
    EXPECT_EQ(obj("CornerTitle").text()->text, "Parents' corner");

    game::with_grown_up([&] { world.engine.send(obj("ParentsCorner"), "open"); });
    world.engine.send(obj("ParentsCorner"), "language", 1);
    EXPECT_EQ(world.engine.prefs().get_int(game::kLanguage, -1), 1);
    EXPECT_EQ(voice_played().rfind("de/random", 0), 0u);
    // LocalText changes its text during a frame, so one has to run before the title is read. The
    // voice line needs no such wait.
    world.frame();
    EXPECT_EQ(obj("CornerTitle").text()->text, "Elternbereich");

    world.engine.send(obj("ParentsCorner"), "language", 2);
    EXPECT_EQ(voice_played().rfind("random", 0), 0u) << "a language without its recordings falls back to English";
    // Language 2 was stored although it has no recordings, but 9 is refused outright, so the
    // setting stays at 2.
    world.engine.send(obj("ParentsCorner"), "language", 9);
    EXPECT_EQ(world.engine.prefs().get_int(game::kLanguage, -1), 2) << "an unknown language changes nothing";
}

// No banner of either kind covers the privacy panel, the gate or the corner;
// the banners that should show come back when they close.
TEST_F(Parents, NoBannerCoversAPanelForParents) {
    start();
    // The banners need some time to come up. Both must be drawn first, or the checks for hidden
    // ones would prove nothing.
    world.seconds(1.5);
    ASSERT_EQ(world.drawn_banners().size(), 2u) << "the banner and the custom banner";
    struct Panel {
        const char* name;
        std::function<void()> open, close;
    } panels[] = {
        {"privacy panel", [&] { world.engine.send(obj("MainMenu"), "prip"); },
         [&] { world.engine.send(obj("PrivacyPopup"), "PrivacyOkay"); }},
        {"gate", [&] { gate().ask("MainMenu", "btnRateUsClicked"); },
         [&] { world.engine.send(obj("ParentalGate"), "leave"); }},
        {"corner", [&] { game::with_grown_up([&] { world.engine.send(obj("ParentsCorner"), "open"); }); },
         [&] { world.engine.send(obj("ParentsCorner"), "close"); }},
    };
    for (const Panel& p : panels) {
        p.open();
        EXPECT_TRUE(world.drawn_banners().empty()) << p.name;
        // A banner could return by itself while the panel is still open, so the check is made
        // again after a second.
        world.seconds(1);
        EXPECT_TRUE(world.drawn_banners().empty()) << p.name << ": still hidden a second later";
        p.close();
        world.frame();
        EXPECT_EQ(world.drawn_banners().size(), 2u) << p.name << " closed";
    }
    // A panel that goes with its scene leaves no cover behind.
    gate().ask("MainMenu", "btnRateUsClicked");
    // The gate is destroyed while open, without its leave step. The cover must still be lifted, or
    // the banners would stay hidden for good.
    world.engine.destroy(obj("ParentalGate"));
    world.frames(2);
    EXPECT_EQ(world.drawn_banners().size(), 2u);
    // Checks the cover itself as well as the banners drawn.
    EXPECT_FALSE(world.ads().banners_covered());
}

}  // namespace
}  // namespace kiln::test
