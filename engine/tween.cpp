// placeholder until the tween service lands
#include "engine/tween.h"
namespace kiln {
TweenService::TweenService(TweenHost& host) : host_(host) {}
void TweenService::request(SceneObject&, const TweenRequest&, ObjectId) {}
void TweenService::stop(SceneObject&) {}
void TweenService::pause(SceneObject&) {}
void TweenService::resume(SceneObject&) {}
void TweenService::forget(SceneObject&) {}
void TweenService::clear() {}
void TweenService::update(float) {}
int TweenService::count(const SceneObject&) const { return 0; }
std::size_t TweenService::live() const { return 0; }
void TweenService::reserve(std::size_t) {}
}
