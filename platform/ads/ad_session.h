// The test ad network of one run, as both backends use it: made in the mode
// of --ads, handed to the engine as its ad client, brought up to game time
// after every frame (so loads and the hand-over of initialisation land on the
// same frames in every run), its operations traced.
//
// The session must outlive the engine it serves, as any ad client must:
// declare it before the engine.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/ads/test_network.h"

namespace kiln::ads {

class AdSession {
public:
    // Makes the network and makes it the engine's ad client. A mode other
    // than "fill", "fail" or "none" is logged and read as "fill".
    void start(Engine& engine, const std::string& mode);

    // Null before start.
    TestAdNetwork* network() const { return net_.get(); }

private:
    std::unique_ptr<TestAdNetwork> net_;
};

}  // namespace kiln::ads
