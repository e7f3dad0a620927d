// No part of any scene that a child touches lies under an ad: every scene
// file of the game (assets/scenes/*.json, not the test scenes) is built as
// it starts, with the camera where the scene puts it, and each touchable
// object's box on the 1280x720 screen is held against the two banners' places:
// the top strip (1280x50, where the banner and the smart banner sit) and the
// custom banner at the top right (300x250).
//
// Touchable: every object with a touch button or a parents' button (given the
// box the button would add at its start when the file gives none); every
// enabled collider of an object that carries a behaviour (drag controllers,
// contact responders) or is a trigger (drop zones found by contact); and the
// collider of every piece the level's drag rules name (what a child drags).
// Inactive objects count, at the place they will show. A bare collider that
// nothing names only stops presses from reaching what lies behind it (a
// panel's shade, the shutters of Scene7's colour board), and one that covers
// most of the screen is a shade or a background: neither is a place to aim
// at. Drop zones that a level tests as a rectangle in its drag rules, with no
// collider of their own, are not seen here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/game.h"
#include "game/interaction/drag.h"
#include "game/interaction/touch_button.h"
#include "game/shell/game_state.h"
#include "game/shell/parental_gate.h"
#include "platform/ads/test_network.h"
#include "platform/data/scene_loader.h"
#include "platform/data/sprite_manifest.h"

namespace kiln::game {
namespace {

struct Rect {
    float x0, y0, x1, y1;
    float area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
};

Rect overlap(const Rect& a, const Rect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The object's collider box on the screen, in logical pixels.
Rect screen_box(const Engine& e, const SceneObject& o) {
    Vec3 c, h;
    e.collider_bounds(o, c, h);
    Vec2 a = e.world_to_screen({c.x - h.x, c.y + h.y, c.z}), b = e.world_to_screen({c.x + h.x, c.y - h.y, c.z});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool touchable(const Engine& e, SceneObject& o) {
    if (o.get<TouchButton>() || o.get<ParentButton>()) return true;
    if (!o.collider() || !o.collider()->enabled) return false;
    if (o.collider()->trigger || !o.behaviours().empty()) return true;
    if (const DragRules* rules = level_drag_rules(e, e.level_index()))
        for (const auto* list : {&rules->grab, &rules->drop, &rules->release})
            for (const DragRule& r : *list)
                if (std::find(r.names.begin(), r.names.end(), o.name()) != r.names.end()) return true;
    return false;
}

TEST(BannerLayout, NothingAChildTouchesLiesUnderABanner) {
    const ads::ScreenRect strip{0, 0, kScreenWidth, 50};
    const ads::ScreenRect custom = ads::banner_rect(ads::BannerSize::MediumRectangle, ads::AdPosition::TopRight);
    const Rect banners[] = {{strip.x, strip.y, strip.x + strip.w, strip.y + strip.h},
                            {custom.x, custom.y, custom.x + custom.w, custom.y + custom.h}};
    const char* banner_names[] = {"the top banner strip", "the custom banner (top right)"};

    BehaviourRegistry registry;
    register_behaviours(registry);
    std::string binary = KILN_BINARY, error;
    const std::string manifest = binary.substr(0, binary.rfind('/')) + "/assets/sprites/manifest.json";

    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(std::string(KILN_SOURCE_DIR) + "/assets/scenes"))
        if (f.is_regular_file() && f.path().extension() == ".json") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 3u);

    std::vector<std::string> faults;
    int checked = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        clear_drag_rules();
        GameManager::reset_for_tests();
        Engine e;
        ASSERT_TRUE(data::load_sprite_manifest(manifest, e.sprites(), error)) << error;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        auto factory = data::parse_scene(text.str(), path.filename().string(), registry, error);
        ASSERT_TRUE(factory) << error;
        // Loaded under its own name, so that a level finds its drag rules by its index.
        add_catalogue(e);
        const std::string name = path.stem().string();
        if (!e.scene_info(name)) e.add_scene(name, 99);
        e.set_scene_source([&](Engine&, const SceneInfo&, std::string&) { return factory; });
        ASSERT_TRUE(e.load_scene_now(name)) << e.scene_error();
        // The start menu waits below the screen until the logo slides it to the origin.
        if (path.filename() == "scene1.json")
            if (SceneObject* menu = e.find("MainMenu")) menu->set_position({0, 0, 0});

        for (SceneObject* o : e.hierarchy()) {
            if (!touchable(e, *o)) continue;
            if (!o->collider()) o->add_collider();
            Rect box = screen_box(e, *o);
            if (box.area() >= 0.8f * kScreenWidth * kScreenHeight) continue;  // a shade or a background
            ++checked;
            for (int b = 0; b < 2; ++b)
                if (overlap(box, banners[b]).area() > 0)
                    faults.push_back(path.filename().string() + ": \"" + o->name() + "\" (x " +
                                     std::to_string(static_cast<int>(box.x0)) + ".." +
                                     std::to_string(static_cast<int>(box.x1)) + ", y " +
                                     std::to_string(static_cast<int>(box.y0)) + ".." +
                                     std::to_string(static_cast<int>(box.y1)) + ") lies under " + banner_names[b]);
        }
    }
    clear_drag_rules();
    GameManager::reset_for_tests();
    EXPECT_GT(checked, 50) << "the scenes' buttons and targets were found";
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " places under a banner:" << all;
}

}  // namespace
}  // namespace kiln::game
