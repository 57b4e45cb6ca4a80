/*
 * Reads the layer names and numbers from the settings file, defines each with the engine, then
 * checks the five layers the code relies on against its own constants.
 */
#include "core/GameLayers.h"

#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Layers.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

void GameLayers::Register() {
    const auto file = Resources::Instance().LocateFile(SETTINGS);
    if (!file) throw FileNotFoundError(std::string(SETTINGS) + ": the game's layers are missing");
    std::ifstream in(*file);
    // With exceptions turned off, broken JSON comes back as a discarded value, so it ends in the
    // same InvalidDataError as a wrong shape.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    const auto fail = [](const std::string& why) { throw InvalidDataError(std::string(SETTINGS) + ": " + why); };
    if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_object())
        fail("expected {\"layers\": {\"Name\": number, ...}}");
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
        if (!it->is_number_integer()) fail("layer \"" + it.key() + "\" must be a whole number");
        try {
            Layers::Define(it->get<int>(), it.key());
        } catch (const InvalidDataError& e) {
            // Thrown again so that the message also names the settings file.
            fail(e.what());
        }
    }
    // The file may list further layers, but a "Bot" set to 10 fails here because BOT is 9.
    const std::pair<const char*, int> known[] = {
        {"Player", PLAYER}, {"Bot", BOT}, {"Obstacle", OBSTACLE}, {"Ground", GROUND}, {"Trigger", TRIGGER}};
    for (const auto& [name, layer] : known)
        if (Layers::FromName(name) != layer)
            fail(std::string("the game needs \"") + name + "\" as layer " + std::to_string(layer));
}
