// The two integers the shell keeps across runs, and what they mean together:
// the player has confirmed the privacy panel once "FirstTimeGamePlay" is set.
#pragma once

#include <string_view>

#include "engine/prefs.h"

namespace kiln::game {

// 1 once the player has confirmed the privacy panel; read by the first-run check.
inline constexpr std::string_view kFirstTimeGamePlay = "FirstTimeGamePlay";
// 1 once a later start has gone on to initialise the ads; read by nothing.
inline constexpr std::string_view kConsentSet = "ConsentSet";

// 0 once a parent has switched the idle hint hand off (on by default).
inline constexpr std::string_view kHintsOn = "HintsOn";
// 1 once a parent has switched scanning on (off by default): the focus steps
// by itself and one switch acts (game/interaction/scan.h).
inline constexpr std::string_view kScanOn = "ScanOn";

// Whether the player's consent is on record. The ad manager touches the ad
// client only while this holds.
inline bool consent_on_record(const Prefs& prefs) { return prefs.get_int(kFirstTimeGamePlay, 0) != 0; }

}  // namespace kiln::game
