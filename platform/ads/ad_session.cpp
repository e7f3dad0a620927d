/*
 * Builds the test ad network for a run and joins it to the engine as ad client, trace source and
 * after-frame work.
 */
#include "platform/ads/ad_session.h"

namespace kiln::ads {

void AdSession::start(Engine& engine, const std::string& mode) {
    TestAdNetwork::Settings settings;
    // An unknown name leaves settings.mode at its default, Fill.
    if (!fill_mode_from_name(mode, settings.mode))
        engine.log().error(LogItem::Ads, "--ads " + mode + ": expected fill, fail or none; using fill");
    engine.set_ads(nullptr);
    net_ = std::make_unique<TestAdNetwork>(settings);
    net_->set_observer([&engine](std::string_view what, std::string_view detail) {
        if (TraceSink* t = engine.trace()) t->ad(what, detail);
    });
    engine.set_ads(net_.get());
    engine.add_after_frame([&engine, net = net_.get()] { net->update(engine.time()); });
}

}  // namespace kiln::ads
