#pragma once
// A small shop: a catalogue loaded from JSON the way the game loads its own, a thief that wears
// its items (equipment on an object that counts as the player), and the saved data in memory.
// The shop screen is left closed; the managers the shop calls are present where a test needs
// them and absent otherwise.
#include "app/GameWorld.h"
#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "economy/BestAdManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "player/CharEquipment.h"
#include "player/CharMovement.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class ShopFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void SetUp() override { scene.GetTrace().SetListener(&ShopFixture::Listen, this); }

    // Only tweens: the shop needs no input, physics or sound.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(1);
        o.tweens = true;
        o.bindSavedData = true;
        return o;
    }

    static nlohmann::json Entry(int uid, int quality, int source = 0, const std::string& prefab = "") {
        nlohmann::json e = {{"itemUID", uid},
                            {"itemName", "Item " + std::to_string(uid)},
                            {"itemQuality", quality},
                            {"itemSource", source}};
        if (!prefab.empty()) e["itemPrefab"] = prefab;
        return e;
    }

    // Hats 0 (basic), 1 and 3 of the real catalogue's templates, Common, Common and Epic;
    // skins 0 and 3, Common and Rare.
    static nlohmann::json DefaultCatalogue() {
        return {{"availableHatItems",
                 {Entry(0, 3, 0, "Prefabs/Shop/Hats/BareBeanie"), Entry(1, 3, 0, "Prefabs/Shop/Hats/FlatCap"),
                  Entry(3, 1, 0, "Prefabs/Shop/Hats/TopHat")}},
                {"availableSkinItems",
                 {Entry(0, 3, 0, "Prefabs/Shop/Skins/StreetThief"), Entry(3, 2, 0, "Prefabs/Shop/Skins/RedHoodie")}}};
    }

    ShopManager& LoadShop(nlohmann::json fields) {
        fields["type"] = "ShopManager";
        auto t = Template::FromJson({{"name", "ShopManager"}, {"components", {fields}}}, "test shop");
        return *scene.Instantiate(*t).GetComponent<ShopManager>();
    }

    // A session controller that never starts (so it builds no level), holding the thief's
    // equipment as the real one does.
    void AddGameplay(CharEquipment& equipment) {
        GameplayManager& gameplay = scene.CreateObject("GameplayManager").AddComponent<GameplayManager>();
        gameplay.SetEnabled(false);
        gameplay.equipment = Ref<CharEquipment>(&equipment);
        RootManager::gameplayManager = &gameplay;
    }

    // The thief: a head with its hat place, a body renderer, movement (switched off: only its
    // presence makes him the player) and the equipment.
    CharEquipment& AddThief(bool isPlayer = true) {
        GameObject& thief = scene.CreateObject(isPlayer ? "Player" : "Bot");
        GameObject& body = scene.CreateObject("Body", &thief.GetTransform());
        body.AddComponent<SkinnedMeshRenderer>();
        GameObject& head = scene.CreateObject("Head", &thief.GetTransform());
        scene.CreateObject("HatPlace", &head.GetTransform());
        if (isPlayer) thief.AddComponent<CharMovement>().SetEnabled(false);
        return thief.AddComponent<CharEquipment>();
    }

    // Catalogue, thief and session controller, started.
    ShopManager& Launch(nlohmann::json catalogue = DefaultCatalogue()) {
        ShopManager& shop = LoadShop(std::move(catalogue));
        CharEquipment& equipment = AddThief();
        AddGameplay(equipment);
        thief = &equipment;
        scene.Frame(FRAME);
        return shop;
    }

    int HatsOnHead() const {
        Transform* place = nullptr;
        for (Transform* child : thief->GetTransform().Children())
            if (child->GetGameObject().name == "Head") place = child->GetChild(0);
        int live = 0;
        for (Transform* hat : place->Children())
            if (!hat->GetGameObject().IsDestroyed()) ++live;
        return live;
    }

    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        for (const auto& line : trace)
            if (line["ev"] == name) out.push_back(line);
        return out;
    }

    static void Listen(void* self, const Trace::Fields& line) {
        static_cast<ShopFixture*>(self)->trace.push_back(nlohmann::json::parse(line.dump()));
    }

    GameWorld world{WorldOptions()};
    MemorySettingsStore& store = *world.Store();
    Scene& scene = world.GetScene();
    CharEquipment* thief = nullptr;
    std::vector<nlohmann::json> trace;
};
