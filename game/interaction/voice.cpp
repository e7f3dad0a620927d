#include "game/interaction/voice.h"

#include <string>

namespace kiln::game {

void random_voice(Engine& engine) {
    const std::string name = "random" + std::to_string(engine.random().range(1, 14));
    SceneObject* line = engine.find(name);
    if (!line) throw MissingObject{name};
    // Voice lines are the voice channel's, whatever the scene says: the
    // parents' switch and the language choice act on them.
    if (AudioSource* a = line->audio()) a->channel = AudioChannel::Voice;
    engine.play(*line);
}

}  // namespace kiln::game
