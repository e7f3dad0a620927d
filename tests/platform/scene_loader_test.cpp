// Scene files: a good file builds every object, component and field; bad
// files are refused with a message naming the file, the place and what was
// expected, and never crash or leave a half-built scene.
#include "platform/data/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/data/components.h"

namespace kiln {
namespace {

namespace fs = std::filesystem;

// Carries a field of every kind and records what it saw when enabled.
class Probe : public Behaviour {
    KILN_BEHAVIOUR(Probe)
public:
    // The starting values differ from the ones GoodFileBuildsObjectsComponentsAndFields expects
    // after loading, such as 0 against 7 for count, so a field the loader skips fails its check
    // instead of passing by luck.
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset{};
    Color tint{};
    ObjectRef target;
    ObjectList targets;

    // The counters below are left out of klass(), so no scene file can set them; they change only
    // through the hooks.
    int enables = 0;
    // Starts at -1 to tell three cases apart: -1 means never enabled, 0 means enabled before the
    // file's count was stored, and the file's own number, 7 in the truck's case, means the fields
    // came first.
    int count_at_enable = -1;
    int starts = 0;
    void on_enable() override {
        ++enables;
        count_at_enable = count;
    }
    void start() override { ++starts; }
};

// Built once, on the first call, and shared by reference afterwards. The strings are the keys a
// file uses under "fields". The unknown_field case expects them listed in this order, so renaming
// or reordering them means changing that message too.
const BehaviourClass& Probe::klass() {
    static const BehaviourClass c = BehaviourClass::of<Probe>(
        "Probe", {},
        {field("flag", &Probe::flag), field("count", &Probe::count), field("speed", &Probe::speed),
         field("label", &Probe::label), field("offset", &Probe::offset), field("tint", &Probe::tint),
         field("target", &Probe::target), field("targets", &Probe::targets)});
    return c;
}

// Each test keeps the returned registry in a local declared ahead of its Engine, so the registry
// is destroyed after the engine and stays valid for as long as scenes are loaded or built from it.
BehaviourRegistry probe_registry() {
    BehaviourRegistry r;
    r.add<Probe>();
    return r;
}

// KILN_SOURCE_DIR has to be defined by the build as a string. The two tests that read scenes from
// the assets folder build their paths on it.
std::string source_dir() { return KILN_SOURCE_DIR; }

// Binary mode and stream buffer iterators keep the bytes as they are, whitespace included, so line
// and column numbers in errors match the file. A file that cannot be opened gives an empty string,
// which parse_scene refuses as in the "empty" case.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder of scene files, removed afterwards.
class SceneDir : public ::testing::Test {
protected:
    // The test's own name is part of the folder name, so tests of this fixture do not see each
    // other's files within a run. The folder has to exist before write() is called, because
    // opening a file does not create its folder.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kiln_scenes_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next line can load it. An existing file is replaced. A name with a subfolder
    // needs that folder made first, as NamesThatLeaveTheFolderAreRefused does.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    fs::path dir;
};

// For results that go through arithmetic, such as the rotation angle and the derived collider
// centre. Values handed over unchanged are compared exactly.
constexpr float kEps = 1e-5f;

TEST(SceneLoader, GoodFileBuildsObjectsComponentsAndFields) {
    BehaviourRegistry reg = probe_registry();
    Engine engine;
    // The catalogue entry has to exist before the load, since the sprite's id and size and the
    // collider's default box are worked out from it. At 100 pixels to a unit, 200 by 100 pixels
    // become a size of 2 by 1.
    auto& coll = engine.sprites().add_collection("scene2", 100);
    coll.sprites.push_back({"truck", 200, 100, {0.25f, 0.5f}});
    engine.add_scene("test_loader", 0);
    engine.set_scene_source(data::scene_source(source_dir() + "/assets/scenes/test", reg));
    ASSERT_TRUE(engine.load_scene_now("test_loader")) << engine.scene_error();

    std::vector<std::string> names;
    // Order matters here: the wheel comes straight after its parent, the truck, and ahead of the
    // next objects.
    for (SceneObject* o : engine.hierarchy()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Camera", "truck", "wheel", "sparkles", "hud"}));

    SceneObject* cam = engine.find("Camera");
    ASSERT_TRUE(cam && cam->camera());
    EXPECT_FLOAT_EQ(cam->camera()->half_height, 5);

    SceneObject* truck = engine.find("truck");
    ASSERT_TRUE(truck);
    EXPECT_EQ(truck->tag(), "Vehicle");
    EXPECT_EQ(truck->local_position(), (Vec3{2, 1, 0}));
    EXPECT_EQ(truck->local_scale(), (Vec3{2, 2, 1}));
    EXPECT_NEAR(truck->local_rotation().z, 90, kEps);
    ASSERT_TRUE(truck->sprite());
    EXPECT_EQ(truck->sprite()->id, 0);
    EXPECT_EQ(truck->sprite()->size, (Vec2{2, 1}));  // from the catalogue, not the file
    EXPECT_EQ(truck->sprite()->color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(truck->sprite()->order, 3);
    // A collider without a size covers the sprite, off-centre pivot included.
    ASSERT_TRUE(truck->collider());
    EXPECT_EQ(truck->collider()->size, (Vec3{2, 1, 0.2f}));
    // The pivot sits at a quarter of the width, so the middle of the sprite is (0.5 - 0.25) * 2 =
    // 0.5 to the right of the object's origin. The pivot is already halfway up, so nothing is
    // shifted vertically.
    EXPECT_NEAR(truck->collider()->center.x, 0.5f, kEps);
    EXPECT_TRUE(truck->collider()->trigger);
    ASSERT_TRUE(truck->audio());
    EXPECT_EQ(truck->audio()->clip, "horn");
    EXPECT_TRUE(truck->audio()->loop);
    EXPECT_FALSE(truck->audio()->play_on_start);

    // The truck carries two Probes, one enabled and one disabled, in file order. The size is
    // asserted first because both are reached by index below.
    ASSERT_EQ(truck->behaviours().size(), 2u);
    auto* p = dynamic_cast<Probe*>(truck->behaviours()[0].get());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "go");
    EXPECT_EQ(p->offset, (Vec3{1, 2, 3}));
    EXPECT_EQ(p->tint, (Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(p->target.name, "wheel");
    // The last entry is an empty name: it is accepted without matching any object and keeps its
    // place in the list.
    EXPECT_EQ(p->targets, (ObjectList{{"hud"}, {"wheel"}, {""}}));  // in file order, a later object too
    // Fields are in place before enable work runs, and enable runs once.
    EXPECT_EQ(p->enables, 1);
    EXPECT_EQ(p->count_at_enable, 7);
    auto* off = dynamic_cast<Probe*>(truck->behaviours()[1].get());
    ASSERT_TRUE(off);
    EXPECT_FALSE(off->enabled());
    // A behaviour the file disables is still built and attached, but its on_enable does not run.
    EXPECT_EQ(off->enables, 0);

    SceneObject* wheel = engine.find("wheel");
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->parent(), truck);
    EXPECT_EQ(wheel->sprite()->id, -1);  // unknown sprite: no error, default size
    EXPECT_EQ(wheel->sprite()->size, (Vec2{1, 1}));
    EXPECT_EQ(wheel->collider()->size, (Vec3{0.5f, 0.5f, 0.2f}));
    EXPECT_EQ(wheel->collider()->center, (Vec3{0, 0.1f, 0}));
    ASSERT_TRUE(wheel->animator());
    ASSERT_EQ(wheel->animator()->clips.size(), 1u);
    EXPECT_EQ(wheel->animator()->clips[0].name, "spin");
    EXPECT_FLOAT_EQ(wheel->animator()->clips[0].fps, 8);
    EXPECT_EQ(wheel->animator()->clips[0].frames, (std::vector<std::string>{"w1", "w2"}));
    EXPECT_TRUE(wheel->animator()->clips[0].loop);
    EXPECT_TRUE(wheel->animator()->playing) << "playOnStart plays the first clip as the scene starts";

    SceneObject* sparkles = engine.find("sparkles");
    ASSERT_TRUE(sparkles && sparkles->particles());
    // The object itself is inactive here, unlike the truck's second Probe, where only the
    // behaviour is off. Both must hold back on_enable and start.
    EXPECT_FALSE(sparkles->active_self());
    EXPECT_TRUE(sparkles->particles()->looping);
    EXPECT_EQ(sparkles->particles()->burst, 5);
    EXPECT_EQ(sparkles->particles()->order, 12);
    auto* sp = sparkles->get<Probe>();
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->target.name, "MobAdsNetwork");  // declared "external"
    EXPECT_EQ(sp->enables, 0);

    SceneObject* hud = engine.find("hud");
    ASSERT_TRUE(hud && hud->text() && hud->filled_image());
    EXPECT_TRUE(hud->keep_across_loads);
    EXPECT_EQ(hud->text()->text, "Hello");
    EXPECT_EQ(hud->filled_image()->fill(), 1.0f);  // stored clamped
    EXPECT_EQ(hud->filled_image()->size, (Vec2{4, 0.25f}));

    // One frame is enough for start() to run on the enabled Probe. The other two stay at 0, one
    // because the behaviour is disabled and one because its object is inactive.
    engine.frame(1.0f / 60);
    EXPECT_EQ(p->starts, 1);
    EXPECT_EQ(off->starts, 0);
    EXPECT_EQ(sp->starts, 0);
}

TEST(SceneLoader, EveryGameSceneParsesWithTheGameRegistry) {
    BehaviourRegistry reg;
    game::register_behaviours(reg);
    // The iterator does not descend, so the test folder below, whose scene uses Probe, is left
    // out; the game's registry is not given that type here. A missing scenes folder throws and
    // fails the test.
    for (const auto& e : fs::directory_iterator(source_dir() + "/assets/scenes")) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::string error;
        // The last argument is the name the file must give as its "scene", here the file name
        // without its extension. Nothing is built: parsing alone checks behaviour types, fields
        // and references against what the game registers.
        auto f = data::parse_scene(read_file(e.path()), e.path().filename().string(), reg, error,
                                   e.path().stem().string());
        // EXPECT rather than ASSERT, so one run reports every scene that fails to parse.
        EXPECT_TRUE(f) << error;
    }
}

TEST_F(SceneDir, MissingOrBadFileLeavesTheRunningSceneAlone) {
    BehaviourRegistry reg = probe_registry();
    write("scene1.json", R"({"scene": "scene1", "objects": [{"name": "menu"}]})");
    // The sprite has a collection but no name, so the file is valid JSON and fails only on its
    // content. Scene3 gets no file at all, which covers the other way to fail.
    write("Scene2.json", R"({"scene": "Scene2", "objects": [{"name": "truck", "sprite": {"collection": "a"}}]})");
    Engine engine;
    engine.add_scene("scene1", 0);
    engine.add_scene("Scene2", 1);
    engine.add_scene("Scene3", 2);
    engine.set_scene_source(data::scene_source(dir.string(), reg));
    // A good scene has to be running first, otherwise the checks at the end would have nothing to
    // find intact.
    ASSERT_TRUE(engine.load_scene_now("scene1")) << engine.scene_error();

    EXPECT_FALSE(engine.load_scene_now("Scene2"));
    EXPECT_EQ(engine.scene_error(),
              "Scene2.json: objects[0] (\"truck\").sprite: expected a key \"name\" with the sprite's name");
    EXPECT_FALSE(engine.load_scene_now("Scene3"));
    EXPECT_EQ(engine.scene_error(), "cannot open " + (dir / "Scene3.json").string());

    // Both failed loads leave the flag set while scene1 is still the current scene with its
    // object. The truck's absence shows that nothing from the refused file reached the engine.
    EXPECT_TRUE(engine.scene_failed());
    EXPECT_EQ(engine.scene().name, "scene1");
    EXPECT_TRUE(engine.find("menu"));
    EXPECT_FALSE(engine.find("truck"));
}

TEST_F(SceneDir, NamesThatLeaveTheFolderAreRefused) {
    BehaviourRegistry reg = probe_registry();
    fs::create_directories(dir / "sub");
    write("sub/inner.json", R"({"scene": "sub/inner", "objects": []})");
    write("x..y.json", R"({"scene": "x..y", "objects": []})");
    // The source is rooted in the subfolder, so "../x..y" would lead to a file that really exists
    // one level up. Its refusal therefore cannot be mistaken for a missing file.
    auto source = data::scene_source((dir / "sub").string(), reg);
    Engine engine;
    for (const char* name : {"../x..y", "..", "sub/inner", "a\\b", ""}) {
        std::string error;
        EXPECT_FALSE(source(engine, SceneInfo{name, 0}, error)) << name;
        // The wording matters: a name that was let through and then not found would also return
        // false, but with a "cannot open" message.
        EXPECT_NE(error.find("refusing scene name"), std::string::npos) << error;
    }
    // The scene's name in the file must be its catalogue name.
    write("sub/Scene4.json", R"({"scene": "Scene5", "objects": []})");
    std::string error;
    // The name is acceptable and the file opens, so this reaches the later check that compares the
    // name inside the file with the one asked for.
    EXPECT_FALSE(source(engine, SceneInfo{"Scene4", 3}, error));
    EXPECT_EQ(error, "Scene4.json: scene: expected the scene's catalogue name \"Scene4\", got \"Scene5\"");
}

struct BadFile {
    // Also becomes the last part of the generated test's name, so it has to be unique in the list
    // and use only letters, digits and underscores.
    const char* what;
    std::string text;
    std::string expected;  // the whole message after "Scene2.json: ", or a part of it
};

// Found by GoogleTest when it prints a parameter. Without it the raw bytes of the struct would be
// printed in place of the short name.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.what; }

// For example, 3 gives "[[[]]]". The brackets balance, so depth is the first thing wrong with the
// text.
std::string deep(std::size_t n) { return std::string(n, '[') + std::string(n, ']'); }

// n objects, every other one a child of the one before it.
std::string many_objects(std::size_t n) {
    std::string s = R"({"scene": "Scene2", "objects": [)";
    // Objects are made in pairs, so an odd n is rounded up: 10001 gives 5001 pairs, or 10002
    // objects. Only half are at the top level, so a limit that did not count children would miss
    // this. The numbers in the names keep them unique, so the duplicate check does not fire.
    for (std::size_t i = 0; i < n; i += 2) {
        if (i) s += ", ";
        s += R"({"name": "o)" + std::to_string(i) + R"(", "children": [{"name": "c)" + std::to_string(i) + R"("}]})";
    }
    return s + "]}";
}

// Takes bare members such as "active": true, without outer braces, and must not be given an empty
// string, since a comma comes before it. The tested object is second, so messages must show the
// real index 1, and "a" gives other cases a name to repeat or refer to.
std::string one(const std::string& object) {
    return R"({"scene": "Scene2", "objects": [{"name": "a"}, {"name": "truck", )" + object + "}]}";
}

std::string probe(const std::string& fields) {
    return one(R"("behaviours": [{"type": "Probe", "fields": {)" + fields + "}}]");
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

// No engine is involved: each of these errors has to come out of parsing, before anything is
// built. Searching backwards from position 0 can match only at the start, so the first check means
// "begins with the file name".
TEST_P(BadFiles, GiveAClearError) {
    BehaviourRegistry reg = probe_registry();
    const BadFile& c = GetParam();
    std::string error;
    auto f = data::parse_scene(c.text, "Scene2.json", reg, error);
    EXPECT_FALSE(f);
    ASSERT_EQ(error.rfind("Scene2.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "message: " << error;
}

// The place every message about the object made by one() starts with. It has to follow that
// function if the index or name changes.
const std::string P = R"(objects[1] ("truck"))";

// Columns count from 1. In "truncated" the second line has 25 characters, so the error is at 26.
// In "duplicate_key" column 17 is the second key's opening quote; the escaped variant spells the
// same key, so keys must be compared after decoding. "deep_100000" stops at the 65th bracket, the
// first past 64 levels. 1e400 exceeds a double, while 1e39 fits a double but not a float, so it is
// caught later and reported with its place. 18446744073709551616 is one more than 64 unsigned bits
// hold, so its expected text leaves out the number.
INSTANTIATE_TEST_SUITE_P(
    SceneLoader, BadFiles,
    ::testing::Values(
        BadFile{"not_json", "scene: Scene2", "line 1, column 1: not valid JSON: syntax error while parsing value - invalid literal"},
        BadFile{"empty", "", "line 1, column 1: not valid JSON: syntax error while parsing value - unexpected end of input"},
        BadFile{"truncated", "{\"scene\": \"Scene2\",\n \"objects\": [{\"name\": \"a\"",
                "line 2, column 26: not valid JSON: syntax error while parsing object - unexpected end of input; expected '}'"},
        BadFile{"not_utf8", "{\"scene\": \"Scene\xff\", \"objects\": []}", "not valid JSON"},
        BadFile{"top_level_list", "[]", "expected a JSON object with \"scene\" and \"objects\", got a list of 0"},
        BadFile{"no_objects", R"({"scene": "Scene2"})", "expected a key \"objects\" with a list of objects"},
        BadFile{"no_scene", R"({"objects": []})", "expected a key \"scene\" with the scene's name"},
        BadFile{"objects_not_list", R"({"scene": "Scene2", "objects": {}})", "objects: expected a list of objects, got an object"},
        BadFile{"unknown_top_key", R"({"scene": "Scene2", "objects": [], "lights": 1})", "lights: unknown key; expected one of: scene, objects, external"},
        BadFile{"no_name", R"({"scene": "Scene2", "objects": [{"tag": "x"}]})", "objects[0]: expected a key \"name\" with the object's name"},
        BadFile{"empty_name", R"({"scene": "Scene2", "objects": [{"name": ""}]})", "objects[0].name: expected a non-empty name"},
        BadFile{"order_text", one(R"("sprite": {"collection": "s", "name": "t", "order": "x"})"),
                P + R"(.sprite.order: expected an integer, got "x")"},
        BadFile{"active_text", one(R"("active": "yes")"), P + R"(.active: expected true or false, got "yes")"},
        BadFile{"short_vector", one(R"("position": [1, 2])"), P + ".position: expected a list of 3 numbers [x, y, z], got a list of 2"},
        BadFile{"vector_item", one(R"("scale": [1, "2", 3])"), P + R"(.scale[1]: expected a number, got "2")"},
        BadFile{"short_colour", one(R"("text": {"color": [1, 1, 1]})"), P + ".text.color: expected a list of 4 numbers [r, g, b, a]"},
        BadFile{"unknown_component", one(R"("sprit": {})"), P + ".sprit: unknown key; expected one of: name, tag,"},
        BadFile{"unknown_component_key", one(R"("collider": {"radius": 1})"), P + ".collider.radius: unknown key; expected one of: size, center, trigger, enabled"},
        BadFile{"zero_fps", one(R"("animator": {"clips": [{"name": "c", "fps": 0}]})"), P + ".animator.clips[0].fps: expected a number above 0, got 0"},
        BadFile{"keep_on_child", one(R"("children": [{"name": "c", "keep": true}])"),
                P + R"(.children[0] ("c").keep: only a top-level object can be kept)"},
        BadFile{"behaviours_not_list", one(R"("behaviours": {"type": "Probe"})"), P + ".behaviours: expected a list of behaviours, got an object"},
        BadFile{"no_type", one(R"("behaviours": [{"enabled": true}])"), P + ".behaviours[0]: expected a key \"type\""},
        BadFile{"unknown_type", one(R"("behaviours": [{"type": "Lorry"}])"), P + R"(.behaviours[0].type: expected a registered behaviour type, got "Lorry")"},
        BadFile{"unknown_field", probe(R"("ObjectNumber": 3)"),
                P + R"(.behaviours[0].fields.ObjectNumber: Probe has no field "ObjectNumber"; expected one of: flag, count, speed, label, offset, tint, target)"},
        BadFile{"field_kind", probe(R"("offset": "up")"), P + R"(.behaviours[0].fields.offset: expected a list of 3 numbers [x, y, z], got "up")"},
        BadFile{"object_field_kind", probe(R"("target": 5)"), P + ".behaviours[0].fields.target: expected text, got 5"},
        BadFile{"duplicate_name", one(R"("children": [{"name": "a"}])"),
                P + R"(.children[0] ("a").name: expected a name unique in the file; "a" is already used by objects[0] ("a"))"},
        BadFile{"object_list_kind", probe(R"("targets": "wheel")"),
                P + R"(.behaviours[0].fields.targets: expected a list of object names, got "wheel")"},
        BadFile{"object_list_item", probe(R"("targets": ["a", 2])"), P + ".behaviours[0].fields.targets[1]: expected text, got 2"},
        BadFile{"object_list_reference", probe(R"("targets": ["a", "wheel"])"),
                P + R"(.behaviours[0].fields.targets[1]: expected the name of an object in this file or in "external", got "wheel")"},
        BadFile{"missing_reference", probe(R"("target": "wheel")"),
                P + R"(.behaviours[0].fields.target: expected the name of an object in this file or in "external", got "wheel")"},
        BadFile{"external_is_local", R"({"scene": "Scene2", "external": ["a"], "objects": [{"name": "a"}]})", "external[0]: \"a\" is an object of this file"},
        BadFile{"duplicate_key", "{\"scene\": \"Scene2\", \"objects\": [\n  {\"name\": \"a\", \"name\": \"b\"}]}",
                "line 2, column 17: the key \"name\" appears twice in one object"},
        BadFile{"duplicate_key_escaped", "{\"scene\": \"Scene2\", \"objects\": [\n  {\"name\": \"a\", \"\\u006eame\": \"b\"}]}",
                "line 2, column 17: the key \"name\" appears twice in one object"},
        BadFile{"too_many_objects", many_objects(data::kMaxSceneObjects + 1), "more than 10000 objects; expected at most 10000"},
        BadFile{"deep_100000", deep(100000), "line 1, column 65: nested more than 64 levels deep"},
        BadFile{"deep_objects", R"({"scene": "Scene2", "objects": [)" + std::string(70, '{') + "]}", "nested more than 64 levels deep"},
        BadFile{"huge_number", one("\"position\": [1e400, 0, 0]"), "the number 1e400 is out of range; expected a finite number"},
        BadFile{"huge_digits", one("\"position\": [" + std::string(400, '9') + ", 0, 0]"), "is out of range; expected a finite number"},
        BadFile{"beyond_float", one("\"position\": [1e39, 0, 0]"), P + ".position[0]: expected a number within the range of a float, got 1e+39"},
        BadFile{"nan", one("\"position\": [NaN, 0, 0]"), "not valid JSON"},
        BadFile{"infinity", one("\"position\": [-Infinity, 0, 0]"), "not valid JSON"},
        BadFile{"int_too_big", probe(R"("count": 3000000000)"), P + ".behaviours[0].fields.count: expected an integer from -2147483648 to 2147483647, got 3000000000"},
        BadFile{"int_too_small", probe(R"("count": -2147483649)"), "expected an integer from -2147483648 to 2147483647, got -2147483649"},
        BadFile{"int_beyond_u64", probe(R"("count": 18446744073709551616)"), "expected an integer from -2147483648 to 2147483647"},
        BadFile{"int_fraction", probe(R"("count": 2.5)"), P + ".behaviours[0].fields.count: expected an integer, got 2.5"},
        BadFile{"int_bool", one(R"("sprite": {"collection": "s", "name": "t", "order": true})"), "expected an integer, got true"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.what); });

TEST(SceneLoader, UnusualButValidTextLoads) {
    BehaviourRegistry reg = probe_registry();
    // Brackets and quotes inside strings are not structure; whole floats fit
    // integers; the negative extreme of int fits; names need not be plain words.
    std::string text = R"({"scene": "Scene2", "objects": [
        {"name": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"{{{"},
        {"name": "big sign", "behaviours": [{"type": "Probe",
            "fields": {"count": -2147483648, "target": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"{{{"}}]},
        {"name": "s", "sprite": {"collection": "c", "name": "n", "order": 4.0}}
    ]})";
    std::string error;
    auto f = data::parse_scene(text, "Scene2.json", reg, error);
    // On failure the returned factory is empty, so it must be checked before the call below, which
    // does the building.
    ASSERT_TRUE(f) << error;
    Engine engine;
    f(engine);
    ASSERT_TRUE(engine.find("big sign"));
    // The literal is a minus sign applied to 2147483648, which is too big for int, so the
    // comparison is made in a wider type and no value is lost.
    EXPECT_EQ(engine.find("big sign")->get<Probe>()->count, -2147483648);
    EXPECT_EQ(engine.find("s")->sprite()->order, 4);
}

// Every field of the component table, given in a file, is on the built
// object: a row whose setter and reader disagree, or a field the builder
// skips, shows here.
TEST(ComponentTable, EveryFieldReadsBackWhatTheFileGave) {
    // Gives one value twice, as JSON text and as the value the reader should return. It depends on
    // the field's position n, so two numeric fields of a component that got swapped would be
    // noticed.
    auto sample = [](data::ValueKind k, int n) -> std::pair<std::string, data::ComponentValue> {
        // Position 0 gives 0.25, position 1 gives 0.5. Quarters are exact both in a float and in
        // the six decimals of std::to_string, so results can be compared with ==. They are also
        // above 0, as Positive requires.
        float f = 0.25f * static_cast<float>(n + 1);
        switch (k) {
        case data::ValueKind::Bool: return {n % 2 ? "false" : "true", n % 2 == 0};
        case data::ValueKind::Int: return {std::to_string(n + 3), n + 3};
        case data::ValueKind::Number:
        case data::ValueKind::Positive: return {std::to_string(f), f};
        case data::ValueKind::Text: return {"\"t" + std::to_string(n) + "\"", "t" + std::to_string(n)};
        case data::ValueKind::Vec2: return {"[" + std::to_string(f) + ", 2]", Vec2{f, 2}};
        case data::ValueKind::Vec3: return {"[" + std::to_string(f) + ", 2, 3]", Vec3{f, 2, 3}};
        case data::ValueKind::Colour: return {"[" + std::to_string(f) + ", 0.5, 0.5, 1]", Color{f, 0.5f, 0.5f, 1}};
        // The empty list only fills the slot in want; clips are checked by hand further down.
        case data::ValueKind::Clips: return {R"([{"name": "c", "frames": ["a"]}])", std::vector<SpriteClip>{}};
        }
        return {};
    };
    for (const data::ComponentDef& c : data::component_table()) {
        SCOPED_TRACE(std::string(c.key));
        std::string members;
        std::vector<data::ComponentValue> want;
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            auto [text, value] = sample(c.fields[i].kind, static_cast<int>(i));
            // Builds the component's members in table order: two Int fields a and b would give
            // "a": 3, "b": 4.
            members += (i ? ", \"" : "\"") + std::string(c.fields[i].key) + "\": " + text;
            want.push_back(value);
        }
        std::string file = R"({"scene": "t", "objects": [{"name": "o", ")" + std::string(c.key) + "\": {" + members + "}}]}";
        // An empty registry is enough, since the file has no behaviours.
        BehaviourRegistry reg;
        std::string error;
        auto factory = data::parse_scene(file, "t.json", reg, error);
        ASSERT_TRUE(factory) << error;
        Engine engine;
        factory(engine);
        SceneObject& o = *engine.find("o");
        ASSERT_TRUE(c.has(o));
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            const data::ComponentField& f = c.fields[i];
            data::ComponentValue got = f.get(o);
            // The sample value for clips is empty, so the single clip named in the file is checked
            // directly.
            if (f.kind == data::ValueKind::Clips) {
                const auto& clips = std::get<std::vector<SpriteClip>>(got);
                ASSERT_EQ(clips.size(), 1u);
                EXPECT_EQ(clips[0].name, "c");
            } else {
                // The types must agree first, because std::get below throws when the variant holds
                // another type.
                ASSERT_EQ(got.index(), want[i].index()) << f.key;
                std::visit(
                    [&](const auto& x) {
                        using T = std::decay_t<decltype(x)>;
                        // The visitor is compiled for each type the variant can hold. Without this
                        // test at compile time, the clip list would need an equality operator for
                        // SpriteClip, even though it never gets here at run time.
                        if constexpr (!std::is_same_v<T, std::vector<SpriteClip>>) {
                            EXPECT_TRUE(x == std::get<T>(want[i])) << f.key;
                        }
                    },
                    got);
            }
        }
    }
}

}  // namespace
}  // namespace kiln
