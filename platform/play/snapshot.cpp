/*
 * Builds a JSON picture of the running scene by reading the engine through tables instead of code
 * for each type. snapshot walks the hierarchy and calls object_json for each object, which follows
 * the component table and then the field definitions of each live behaviour. Values held in
 * variants become JSON through component_json and field_json. The game's own hooks, where present,
 * write directly into the JSON being built, so their place in the order decides which keys they
 * can replace.
 */
#include "platform/play/snapshot.h"

#include <type_traits>
#include <variant>

#include "platform/data/components.h"

namespace kiln::play {

namespace {

// Picks the conversion at compile time from the type held by the variant. A type without its own
// branch falls through to Json(x), so a new alternative must either convert to Json directly or
// get a branch here.
Json component_json(const data::ComponentValue& v) {
    return std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, float>) return num(x);
            else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>) return vec(x);
            else if constexpr (std::is_same_v<T, Color>) return colour(x);
            else if constexpr (std::is_same_v<T, std::vector<SpriteClip>>) {
                Json names = Json::array();  // the clips by name
                for (const SpriteClip& c : x) names.push_back(c.name);
                return names;
            }
            else return Json(x);
        },
        v);
}

// The test ad network's state, with the ad manager's part after "mode".
Json ads_json(ads::TestAdNetwork& net, const GameDescription* game) {
    Json j = Json::object();
    j["mode"] = ads::fill_mode_name(net.settings().mode);
    // The hook writes into the same object. The keys set below come later and replace entries it
    // may have stored under the same names, whereas "mode" is already set and could be replaced by
    // it.
    if (game && game->snapshot_ad_manager) game->snapshot_ad_manager(j);
    Json banners = Json::array();
    for (const auto& b : net.banners()) {
        ads::ScreenRect r = ads::banner_rect(b.size, b.position);
        banners.push_back({{"id", b.id},
                           {"unit", b.unit},
                           {"size", ads::banner_size_name(b.size)},
                           {"position", ads::ad_position_name(b.position)},
                           {"loaded", b.loaded},
                           {"visible", b.visible},
                           {"rect", Json::array({num(r.x), num(r.y), num(r.w), num(r.h)})}});
    }
    j["banners"] = std::move(banners);
    // The key is present in both cases, with null when no ad is showing, so a reader need not test
    // for it.
    if (auto s = net.showing())
        j["showing"] = {{"id", s->id}, {"unit", s->unit}, {"kind", s->rewarded ? "rewarded" : "interstitial"}};
    else
        j["showing"] = nullptr;
    j["pendingLoads"] = net.pending_loads();
    return j;
}

}  // namespace

Json field_json(const FieldValue& v) {
    return std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, float>) return num(x);
            else if constexpr (std::is_same_v<T, Vec3>) return vec(x);
            else if constexpr (std::is_same_v<T, Color>) return colour(x);
            else if constexpr (std::is_same_v<T, ObjectRef>) return x.empty() ? Json(nullptr) : Json(x.name);
            else if constexpr (std::is_same_v<T, ObjectList>) {
                Json names = Json::array();
                // An empty reference stays in the list as null, so the positions match those in
                // the field.
                for (const ObjectRef& r : x) names.push_back(r.empty() ? Json(nullptr) : Json(r.name));
                return names;
            }
            else return Json(x);
        },
        v);
}

Json object_json(Engine& engine, SceneObject& o) {
    Json j;
    j["name"] = o.name();
    j["parent"] = o.parent() ? Json(o.parent()->name()) : Json(nullptr);
    j["active"] = o.active_self();
    j["tag"] = o.tag();
    j["position"] = vec(o.position());
    j["localPosition"] = vec(o.local_position());
    j["localScale"] = vec(o.local_scale());
    j["localRotation"] = vec(o.local_rotation());
    j["tweens"] = o.tween_count;
    for (const data::ComponentDef& c : data::component_table()) {
        // The has test must come before the reads below, which fetch values from that component of
        // the object.
        if (c.snapshot.empty() || !c.has(o)) continue;
        Json cj;
        // An entry with a state function is computed from the engine and the object; otherwise its
        // key must name a field of the same component, because the lookup result is used without a
        // null test.
        for (const data::SnapshotEntry& e : c.snapshot)
            cj[std::string(e.key)] = e.state ? Json(e.state(engine, o)) : component_json(c.field(e.key)->get(o));
        j[std::string(c.key)] = std::move(cj);
    }
    // An object with no behaviours gets no "behaviours" key, while one whose behaviours are all
    // destroyed gets an empty array.
    if (!o.behaviours().empty()) {
        Json bs = Json::array();
        for (const auto& b : o.behaviours()) {
            if (b->destroyed()) continue;
            const BehaviourClass& cls = b->cls();
            Json bj;
            bj["type"] = cls.type;
            bj["enabled"] = b->enabled();
            for (const FieldDef& f : cls.fields) {
                // "type" and "enabled" belong to the entry itself.
                if (f.name == "type" || f.name == "enabled") continue;
                bj[std::string(f.name)] = field_json(f.get(*b, f.member));
            }
            bs.push_back(std::move(bj));
        }
        j["behaviours"] = std::move(bs);
    }
    return j;
}

Json snapshot(Engine& engine, std::string_view label, const SnapshotExtras& extras) {
    Json s;
    s["label"] = label;
    s["t"] = game_time(engine.time());
    s["scene"] = engine.scene().name;
    Json objects = Json::array();
    // The array is flat; the tree can be followed through the "parent" name in each entry.
    for (SceneObject* o : engine.hierarchy()) objects.push_back(object_json(engine, *o));
    s["objects"] = std::move(objects);
    // Runs once the objects are in place, so the hook can read or extend them. "prefs", and "ads"
    // when a network is given, are assigned afterwards and win over the same keys written by the
    // hook.
    if (extras.game && extras.game->snapshot_game_state) extras.game->snapshot_game_state(engine, s);
    Json prefs = Json::object();
    for (const auto& [k, v] : engine.prefs().all()) prefs[k] = v;
    s["prefs"] = std::move(prefs);
    if (extras.ads) s["ads"] = ads_json(*extras.ads, extras.game);
    return s;
}

}  // namespace kiln::play
