// Small behaviours for engine tests: they record what ran, in order.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace kiln::test {

// Everything the recorders saw, as "object.what" strings.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Behaviour {
    KILN_BEHAVIOUR(Recorder)
public:
    int hits = 0;
    int last_arg = 0;
    std::string target;  // an object name the `poke` step looks up
    void start() override { note("start"); }
    void update() override {
        if (log_updates) note("update");
    }
    void ping() { ++hits, note("ping"); }
    void number(int n) { last_arg = n, note("number " + std::to_string(n)); }
    void named(std::string_view name) { note("named " + std::string(name)); }
    void poke() {
        note("poke before");
        find(target).set_tag("poked");
        note("poke after");
    }
    void later() { after(0.5f, "ping"); }
    void note(const std::string& what) { journal().push_back(object().name() + "." + what); }
    bool log_updates = false;
};

inline const BehaviourClass& Recorder::klass() {
    static const BehaviourClass c = BehaviourClass::of<Recorder>(
        "Recorder",
        {step("ping", &Recorder::ping), step("number", &Recorder::number), step("named", &Recorder::named),
         step("poke", &Recorder::poke),
         step("later", &Recorder::later)},
        {field("hits", &Recorder::hits), field("target", &Recorder::target)});
    return c;
}

// A second class with one step of the same name, to see delivery to several.
class Echo : public Behaviour {
    KILN_BEHAVIOUR(Echo)
public:
    void ping() { journal().push_back(object().name() + ".echo"); }
};

inline const BehaviourClass& Echo::klass() {
    static const BehaviourClass c = BehaviourClass::of<Echo>("Echo", {step("ping", &Echo::ping)});
    return c;
}

// Collects log lines.
struct LogCapture {
    explicit LogCapture(Engine& e) : engine(e) {
        handle = e.log().add_sink([this](const LogLine& l) { lines.push_back(l); });
    }
    ~LogCapture() { engine.log().remove_sink(handle); }
    int count(LogItem item) const {
        int n = 0;
        for (auto& l : lines) n += l.item == item;
        return n;
    }
    Engine& engine;
    int handle;
    std::vector<LogLine> lines;
};

}  // namespace kiln::test
