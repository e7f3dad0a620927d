// The privacy panel of the start menu. While it is up the banner stays
// hidden; confirming it records the player's consent and starts the ads.
//
// In the start scene the behaviour sits on the popup itself, and the popup is
// also its privacyPanel: the first-run check opens the popup (which hides the
// banner), and confirming closes that same popup, so the first run ends.
#pragma once

#include "engine/engine.h"

namespace kiln::game {

class ConcentAndPolicy : public Behaviour {
    KILN_BEHAVIOUR(ConcentAndPolicy)
public:
    void on_enable() override;
    void on_disable() override;

    void ShowPrivacy();
    void PrivacyOkay();

    ObjectRef consentPanel;  // kept for the scenes; nothing reads it
    ObjectRef privacyPanel;
};

}  // namespace kiln::game
