#pragma once
// Shared helpers of the test programs: register every component type once, and point the
// resource folder at the real assets plus the tests' own data.
#include "app/GameWorld.h"
#include "core/RootManager.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include <filesystem>

namespace test_support {

inline void RegisterAll() {
    GameWorld::RegisterComponentTypes();
}

// The scene alone with the saved data in a store in memory (GameWorld::Store()).
inline GameWorld::Options SceneWithSavedData(uint64_t seed) {
    GameWorld::Options o = GameWorld::Options::SceneOnly(seed);
    o.bindSavedData = true;
    return o;
}

// The scene and its tweens alone.
inline GameWorld::Options SceneWithTweens(uint64_t seed) {
    GameWorld::Options o = GameWorld::Options::SceneOnly(seed);
    o.tweens = true;
    return o;
}

// The resource folder of the game, with the tests' data folder searched after it.
inline void UseTestResources() {
    auto& r = Resources::Instance();
    std::vector<std::filesystem::path> roots = r.Roots();
    const std::filesystem::path data = PP_TEST_DATA;
    if (std::find(roots.begin(), roots.end(), data) == roots.end()) {
        roots.push_back(data);
        r.SetRoots(roots);
    }
}

// Runs `frames` frames of 1/60 s.
inline void RunFrames(Scene& scene, int frames, float seconds = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i)
        scene.Frame(seconds);
}

} // namespace test_support
