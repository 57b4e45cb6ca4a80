#pragma once
// The game's layers, named in Settings/Layers.json: the thief, the street's people, obstacles,
// the street itself and trigger zones. The numbers here are for code that builds objects by
// hand (tests, benchmarks); the file must agree with them.
namespace GameLayers {
constexpr int PLAYER = 8;
constexpr int BOT = 9;
constexpr int OBSTACLE = 10;
constexpr int GROUND = 11;
constexpr int TRIGGER = 12;

constexpr const char* SETTINGS = "Settings/Layers.json";

// Names the layers of the settings file for the engine (Layers::Define). InvalidDataError when
// the file is malformed or disagrees with the numbers above; FileNotFoundError when it is missing.
void Register();
} // namespace GameLayers
