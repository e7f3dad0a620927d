// Process-wide game state: the GameManager record, the loading screen's two
// class-wide slots, and the navigation helpers that the play, next, retry and
// home steps share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

// One record for the whole process, created on first use and never reset
// by the game. Most fields are kept only for their initial values.
class GameManager {
public:
    static GameManager& Instance();
    // Whether Instance() has been called in this process.
    static bool exists();
    // Drops the record so that a test starts fresh; the game never calls it.
    static void reset_for_tests();

    bool b_FirstTimeGame = false, b_IsFirstTime = false, b_ratingDialogShown = false, b_OneDirtDone = false,
         b_TwoDirtDone = false, b_ThreeDirtDone = false, b_FourDirtDone = false, b_FiveDirtDone = false,
         b_SixDirtDone = false, b_DirstCompleted = false, b_SecondTyreDone = false, b_ThirdTyreDone = false,
         b_FirstTyreDone = false, b_AllTyreDone = false, b_SoapFirstPos = false, b_SoapCompleted = false,
         b_SoapUpdateStopper = false, b_WaterShowerDone = false, b_WaterShowerFirst = false,
         b_WaterCompleted = false, b_TowelDone = false, b_TowelCompleted = false, b_ShinerDone = false,
         b_ShinerCompleted = false, b_CrackFirstDone = false, b_CrackSecondDone = false,
         b_AllCrackDone = false, b_ExitDialogEnable = false, b_BtnEnabled = false;
    Vec3 v_LastPosition{}, v_CurrentPosition{};
    std::int32_t i_TruckNo = 1, i_TruckColorNo = 3, i_SelectedCar = 1, i_SelectedColor = 1,
                 i_SelectedSticker = 0, i_SelectedAddon = 0, i_SelectedLight = 0, i_SelectedTyre = 1,
                 i_SelectedSmiley = 0, i_SelectedBg = 0;
    float f_StickerX = 0, f_StickerY = 0, f_SmileyX = 0, f_SmileyY = 0, f_AddonX = 0, f_AddonY = 0,
          f_SoapDummyValue = 0, f_ShowerDummyValue = 0;
    std::string s_DialogObjectName;
    bool isCarrotEnabled = false;
    ObjectRef HandObject;  // a scene object by name; none when empty
    bool a1 = false;
    std::int32_t addcount = 0;

    // Visits every field in declared order, for snapshots: f(name, value).
    template <class F>
    void visit(F&& f) const;

private:
    GameManager() = default;
    static std::unique_ptr<GameManager>& slot();
};

// The loading screen's class-wide slots; `LoadingScene` inherits them so that
// they read as LoadingScene::SceneName and LoadingScene::loading_bool.
struct LoadingSlots {
    static inline std::string SceneName;     // empty: none yet
    static inline bool loading_bool = false;  // skip the next loading screen's interstitial
};

// Stores `target` as the loading screen's destination, sets loading_bool when
// asked, and asks for the loading scene.
void go_through_loading(Engine& engine, std::string_view target, bool skip_interstitial = false);
// Loads the start scene directly: no loading screen, no ad.
void go_home(Engine& engine);

template <class F>
void GameManager::visit(F&& f) const {
#define KILN_GM(x) f(#x, x);
    KILN_GM(b_FirstTimeGame) KILN_GM(b_IsFirstTime) KILN_GM(b_ratingDialogShown) KILN_GM(b_OneDirtDone)
    KILN_GM(b_TwoDirtDone) KILN_GM(b_ThreeDirtDone) KILN_GM(b_FourDirtDone) KILN_GM(b_FiveDirtDone)
    KILN_GM(b_SixDirtDone) KILN_GM(b_DirstCompleted) KILN_GM(b_SecondTyreDone) KILN_GM(b_ThirdTyreDone)
    KILN_GM(b_FirstTyreDone) KILN_GM(b_AllTyreDone) KILN_GM(b_SoapFirstPos) KILN_GM(b_SoapCompleted)
    KILN_GM(b_SoapUpdateStopper) KILN_GM(b_WaterShowerDone) KILN_GM(b_WaterShowerFirst)
    KILN_GM(b_WaterCompleted) KILN_GM(b_TowelDone) KILN_GM(b_TowelCompleted) KILN_GM(b_ShinerDone)
    KILN_GM(b_ShinerCompleted) KILN_GM(b_CrackFirstDone) KILN_GM(b_CrackSecondDone) KILN_GM(b_AllCrackDone)
    KILN_GM(b_ExitDialogEnable) KILN_GM(b_BtnEnabled)
    KILN_GM(v_LastPosition) KILN_GM(v_CurrentPosition)
    KILN_GM(i_TruckNo) KILN_GM(i_TruckColorNo) KILN_GM(i_SelectedCar) KILN_GM(i_SelectedColor)
    KILN_GM(i_SelectedSticker) KILN_GM(i_SelectedAddon) KILN_GM(i_SelectedLight) KILN_GM(i_SelectedTyre)
    KILN_GM(i_SelectedSmiley) KILN_GM(i_SelectedBg)
    KILN_GM(f_StickerX) KILN_GM(f_StickerY) KILN_GM(f_SmileyX) KILN_GM(f_SmileyY) KILN_GM(f_AddonX)
    KILN_GM(f_AddonY) KILN_GM(f_SoapDummyValue) KILN_GM(f_ShowerDummyValue)
    KILN_GM(s_DialogObjectName) KILN_GM(isCarrotEnabled) KILN_GM(HandObject) KILN_GM(a1) KILN_GM(addcount)
#undef KILN_GM
}

}  // namespace kiln::game
