// The window plays the build's compressed clips: every clip of the sound
// manifest, in every language folder, loads through SDL_mixer from
// <build>/assets/sounds and lasts as long as the manifest says (the
// encoder's delay and padding trimmed, so loops stay in time). Runs on SDL's
// dummy audio driver, which needs no sound card.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace kiln {
namespace {

namespace fs = std::filesystem;

std::string source_dir() {
    const char* d = std::getenv("KILN_SOURCE_DIR");
    return d ? d : KILN_SOURCE_DIR;
}

TEST(SdlSounds, EveryClipLoadsAndKeepsItsLength) {
    fs::path built = fs::path(KILN_BINARY).parent_path() / "assets" / "sounds";
    fs::path sources = fs::path(source_dir()) / "assets" / "sounds";
    std::ifstream in(sources / "manifest.json");
    ASSERT_TRUE(in) << sources / "manifest.json";
    nlohmann::json manifest = nlohmann::json::parse(in);

    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
    constexpr int kRate = 22050;  // as the window opens its device
    ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 512), 0) << Mix_GetError();

    // The clips of the main folder and of each language folder.
    std::vector<fs::path> folders{""};
    for (const auto& e : fs::directory_iterator(sources))
        if (e.is_directory()) folders.push_back(e.path().filename());
    int checked = 0;
    for (const fs::path& folder : folders) {
        for (const auto& [name, clip] : manifest["clips"].items()) {
            fs::path wav = sources / folder / clip["file"].get<std::string>();
            if (!fs::exists(wav)) continue;  // a language with no line of its own
            fs::path mp3 = built / folder / (name + ".mp3");
            SCOPED_TRACE(mp3.string());
            Mix_Chunk* c = Mix_LoadWAV(mp3.string().c_str());
            ASSERT_NE(c, nullptr) << Mix_GetError();
            double seconds = static_cast<double>(c->alen) / (kRate * 2);
            // The manifest's length is the main folder's; a language's line is its own length.
            if (folder.empty()) EXPECT_NEAR(seconds, clip["seconds"].get<double>(), 0.002);
            else EXPECT_GT(seconds, 0.1);
            Mix_FreeChunk(c);
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
}  // namespace kiln
