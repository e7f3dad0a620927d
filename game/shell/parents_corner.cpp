/*
 * Lets a parent change the stored settings and see the result at once. Each choice takes the same
 * path: write the store, save it, redraw the panel from the store through show_state(), and log.
 * Sound channels and language also go through apply_player_settings(). LocalText needs no call
 * from the corner: it compares the stored language with the one it shows on each update and swaps
 * its text when they differ.
 */
#include "game/shell/parents_corner.h"

#include <iterator>
#include <string>

#include "game/ads/mob_ads_network.h"
#include "game/common/grown_up.h"
#include "game/common/player_settings.h"
#include "game/common/prefs_keys.h"

namespace kiln::game {

// --- ParentsCorner -----------------------------------------------------------------

const BehaviourClass& ParentsCorner::klass() {
    static const BehaviourClass c = BehaviourClass::of<ParentsCorner>(
        "ParentsCorner",
        {step("open", &ParentsCorner::open), step("close", &ParentsCorner::close),
         step("toggleMusic", &ParentsCorner::toggleMusic), step("toggleSound", &ParentsCorner::toggleSound),
         step("toggleVoice", &ParentsCorner::toggleVoice), step("toggleHints", &ParentsCorner::toggleHints),
         step("toggleScan", &ParentsCorner::toggleScan), step("language", &ParentsCorner::language),
         step("privacy", &ParentsCorner::privacy)},
        {field("musicSwitch", &ParentsCorner::musicSwitch), field("soundSwitch", &ParentsCorner::soundSwitch),
         field("voiceSwitch", &ParentsCorner::voiceSwitch), field("hintsSwitch", &ParentsCorner::hintsSwitch),
         field("scanSwitch", &ParentsCorner::scanSwitch), field("languageButtons", &ParentsCorner::languageButtons),
         field("privacyPopup", &ParentsCorner::privacyPopup), field("notKeptNote", &ParentsCorner::notKeptNote)});
    return c;
}

// No ad covers the corner while it is up.
void ParentsCorner::on_enable() {
    if (MobAdsNetwork* ads = MobAdsNetwork::instance) ads->CoverBanners(*this);
}

void ParentsCorner::on_disable() {
    if (MobAdsNetwork* ads = MobAdsNetwork::instance) ads->UncoverBanners(*this);
}

void ParentsCorner::open() {
    // ParentalGate::digit holds the pass while it sends this step; without it the panel stays as
    // it is.
    if (!require_grown_up(engine(), "ParentsCorner.open (the parents' corner)")) return;
    // Drawn before the panel is activated, so it appears with its switches already right.
    show_state();
    object().set_active(true);
    log("Parents' corner: opened");
}

void ParentsCorner::close() { object().set_active(false); }

void ParentsCorner::toggleMusic() { toggle(AudioChannel::Music); }
void ParentsCorner::toggleSound() { toggle(AudioChannel::Effects); }
void ParentsCorner::toggleVoice() { toggle(AudioChannel::Voice); }

// The default here must match the one show_state() uses for the same key, or an unset switch would
// be drawn in one state and flipped from the other.
void ParentsCorner::toggleHints() { toggle_key(kHintsOn, 1); }
void ParentsCorner::toggleScan() { toggle_key(kScanOn, 0); }

void ParentsCorner::toggle_key(std::string_view key, int by_default) {
    Prefs& prefs = engine().prefs();
    // The new state is the opposite of the stored one. Unset hints read as 1, so the first toggle
    // stores 0; unset scanning reads as 0, so its first toggle stores 1.
    const bool on = prefs.get_int(key, by_default) == 0;
    prefs.set_int(key, on ? 1 : 0);
    prefs.save();
    show_state();
    log(std::string("Parents' corner: ") + std::string(key) + (on ? " on" : " off"));
}

void ParentsCorner::toggle(AudioChannel channel) {
    Prefs& prefs = engine().prefs();
    const bool on = !channel_on(prefs, channel);
    prefs.set_int(switch_key(channel), on ? 1 : 0);
    prefs.save();
    // Carries the new switch over to the running game after it is saved; toggle_key makes no such
    // call and leaves its value in the store.
    apply_player_settings(engine());
    show_state();
    log("Parents' corner: " + std::string(switch_key(channel)) + (on ? " on" : " off"));
}

void ParentsCorner::language(int index) {
    // Refused before anything is stored, since the index also reads kLanguages in the log line
    // below.
    if (index < 0 || index >= static_cast<int>(kLanguages.size())) {
        engine().log().error(LogItem::ButtonConfig, "ParentsCorner on \"" + object().name() + "\": language " +
                                                        std::to_string(index) + " is not one of 0 to " +
                                                        std::to_string(kLanguages.size() - 1));
        return;
    }
    engine().prefs().set_int(kLanguage, index);
    engine().prefs().save();
    apply_player_settings(engine());
    show_state();
    log("Parents' corner: language " + std::string(kLanguages[static_cast<std::size_t>(index)].code));
}

void ParentsCorner::privacy() {
    // The corner goes first so that the two panels are not up together. It closes even when no
    // popup is set.
    close();
    if (!privacyPopup.empty()) find(privacyPopup.name).set_active(true);
}

void ParentsCorner::show_state() {
    const Prefs& prefs = engine().prefs();
    auto show_switch = [&](const ObjectRef& ref, AudioChannel c) {
        // A switch the scene leaves unset is skipped, so a corner may offer fewer of them.
        if (ref.empty()) return;
        SceneObject& o = find(ref.name);
        if (o.sprite()) engine().swap_sprite(o, channel_on(prefs, c) ? "switch_on" : "switch_off");
    };
    show_switch(musicSwitch, AudioChannel::Music);
    show_switch(soundSwitch, AudioChannel::Effects);
    show_switch(voiceSwitch, AudioChannel::Voice);
    auto show_key = [&](const ObjectRef& ref, std::string_view key, int by_default) {
        if (ref.empty()) return;
        SceneObject& o = find(ref.name);
        // Any value other than 0 counts as on, the same test toggle_key makes before it flips the
        // switch.
        if (o.sprite()) engine().swap_sprite(o, prefs.get_int(key, by_default) != 0 ? "switch_on" : "switch_off");
    };
    show_key(hintsSwitch, kHintsOn, 1);
    show_key(scanSwitch, kScanOn, 0);
    const int chosen = language_index(prefs);
    // Button i stands for language i: with 1 chosen, languageButtons[1] gets "lang_on" and the
    // others "lang_off".
    for (std::size_t i = 0; i < languageButtons.size(); ++i) {
        SceneObject& o = find(languageButtons[i].name);
        if (o.sprite()) engine().swap_sprite(o, static_cast<int>(i) == chosen ? "lang_on" : "lang_off");
    }
    // Asked again at each redraw, so the note can come or go with the next choice.
    if (!notKeptNote.empty()) find(notKeptNote.name).set_active(prefs.not_kept().has_value());
}

// --- LocalText -------------------------------------------------------------------

const BehaviourClass& LocalText::klass() {
    static const BehaviourClass c = BehaviourClass::of<LocalText>(
        "LocalText", {}, {field("de", &LocalText::de), field("es", &LocalText::es), field("fr", &LocalText::fr)});
    return c;
}

void LocalText::start() {
    // The English text must be saved before update() can write another language over it.
    if (TextMesh* t = object().text()) en_ = t->text;
    update();
}

void LocalText::update() {
    const int lang = language_index(engine().prefs());
    // shown_ starts at -1, which matches no language, so the first pass writes the text. After
    // that the mesh is touched only when the language changes.
    if (lang == shown_) return;
    TextMesh* t = object().text();
    if (!t) return;
    shown_ = lang;
    // The order must be that of kLanguages, so index 2 gives es. The assertion below catches a
    // missing entry, but not a wrong order.
    const std::string* texts[] = {&en_, &de, &es, &fr};
    static_assert(std::size(texts) == kLanguages.size(), "a text for every language");
    const std::string& chosen = *texts[lang];
    // A language without a text falls back to English: with fr empty, index 3 shows en_.
    t->text = chosen.empty() ? en_ : chosen;
}

}  // namespace kiln::game
