/*
 * Registers the game's layers, then binds four component classes to text names; each name is a
 * separate string, so renaming a class does not change it.
 */
#include "core/AnimationManager.h"
#include "core/FrameRateLimiter.h"
#include "core/GameComponents.h"
#include "core/GameLayers.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterCoreComponents() {
    GameLayers::Register();
    auto& r = ComponentRegistry::Instance();
    r.Register<GameplayManager>("GameplayManager");
    r.Register<LevelManager>("LevelManager");
    r.Register<AnimationManager>("AnimationManager");
    r.Register<FrameRateLimiter>("FrameRateLimiter");
}
