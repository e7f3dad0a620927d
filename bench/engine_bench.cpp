// Step delivery by name and finding objects by name, in a 300-object scene.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace kiln {
namespace {

// Receiver for the send benchmarks; its steps only change n, so the timings are mostly the cost of
// delivery.
class Target : public Behaviour {
    KILN_BEHAVIOUR(Target)
public:
    int n = 0;
    void a() { ++n; }
    void b() { ++n; }
    void c() { ++n; }
    void objD() { ++n; }
    void number(int k) { n += k; }
};

const BehaviourClass& Target::klass() {
    // Built on the first call and shared afterwards, so the table of step names is not rebuilt for
    // each send.
    static const BehaviourClass c = BehaviourClass::of<Target>(
        "Target", {step("a", &Target::a), step("b", &Target::b), step("c", &Target::c), step("objD", &Target::objD),
                   step("number", &Target::number)});
    return c;
}

void fill(Engine& e, int count) {
    for (int i = 0; i < count; ++i) {
        auto& o = e.create("object" + std::to_string(i));
        o.add_sprite();
    }
}

void BM_SendStepByName(benchmark::State& state) {
    Engine e;
    // 299 fillers plus the receiver make the 300 objects.
    fill(e, 299);
    auto& scene = e.create("Scene2");
    auto& t = e.attach<Target>(scene);
    for (auto _ : state) {
        // objD is fourth of the five steps in Target's table, so the name asked for is not the
        // first entry.
        e.send(scene, "objD");
        benchmark::DoNotOptimize(t.n);
    }
}
BENCHMARK(BM_SendStepByName);

void BM_SendStepWithArgument(benchmark::State& state) {
    Engine e;
    fill(e, 299);
    auto& scene = e.create("Scene2");
    auto& t = e.attach<Target>(scene);
    for (auto _ : state) {
        e.send(scene, "number", 3);
        benchmark::DoNotOptimize(t.n);
    }
}
BENCHMARK(BM_SendStepWithArgument);

void BM_FindByName(benchmark::State& state) {
    Engine e;
    fill(e, 300);
    std::vector<std::string> names;
    // Built before timing starts, so making the strings is not measured. Indices 0, 7, up to 294
    // give 43 names, all created by fill, so every lookup names an existing object.
    for (int i = 0; i < 300; i += 7) names.push_back("object" + std::to_string(i));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.find(names[i]));
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_FindByName);

}  // namespace
}  // namespace kiln
