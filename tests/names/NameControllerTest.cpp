// Name tags: the flag each tag picks when it starts, where renaming puts the flag, and which
// renames are saved as the player's name.
#include "world/names/NameController.h"
#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemorySettingsStore.h"
#include "platform/text/TextMesh.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <set>

namespace {

// Runs real name tags from their prefab in a small scene and looks at the flag, the text and the
// saved name. SetUp wakes a session controller, which supplies the flag list, and notes the
// prefab's own flag for comparison. A tag picks its flag in its first frame, so whatever should
// affect that choice (the list, randomizeFlag, the controller itself) has to be set before the
// frame runs. Renaming works on a tag that has already started.
constexpr const char* TAG_PATH = "Prefabs/Characters/NameTag";
constexpr float GAP = 0.15f;
constexpr float EPS = 1e-5f;

class NameControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The real session controller, woken (it loads its templates and the flags) but held
        // back from starting, so it never builds a level around the tags.
        gameplay = &scene.CreateObject("GameplayManager").AddComponent<GameplayManager>();
        gameplay->SetEnabled(false);
        GameObject& sample = Template::Load(TAG_PATH)->Instantiate(scene);
        // No frame has run yet, so this is still the flag set in the prefab and not a random pick.
        // The sample is then destroyed so that it takes no part in the tests.
        templateFlag = sample.GetComponent<NameController>()->flagIcon->sprite;
        scene.Destroy(sample);
    }

    // A tag as a designer puts it on a character, not started yet.
    NameController& Tag() {
        GameObject& character = scene.CreateObject("Character");
        GameObject& tag = scene.Instantiate(*Template::Load(TAG_PATH), &character.GetTransform());
        return *tag.GetComponent<NameController>();
    }
    NameController& StartedTag() {
        NameController& tag = Tag();
        scene.Frame(1.0f / 60.0f);
        return tag;
    }
    static float FlagX(const NameController& tag) { return tag.flagIcon->GetTransform().GetLocalPosition().x; }

    // The world must be declared before scene and store, which are references into it and are
    // bound in declaration order.
    GameWorld world{test_support::SceneWithSavedData(7)};
    Scene& scene = world.GetScene();
    MemorySettingsStore& store = *world.Store();
    GameplayManager* gameplay = nullptr;
    std::shared_ptr<Sprite> templateFlag;
};

TEST_F(NameControllerTest, TheSessionControllerLoadsEveryFlagOfTheFlagsFolder) {
    const auto paths = Resources::Instance().ListFolder(typeid(Sprite), "Canvas/Flags");
    // Without this an empty folder would pass, as the loop below would compare nothing.
    ASSERT_FALSE(paths.empty());
    ASSERT_EQ(gameplay->flagIcons.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(gameplay->flagIcons[i], Resources::Instance().Load<Sprite>(paths[i])) << paths[i];
}

TEST_F(NameControllerTest, RandomizedTagsDrawEveryFlagOfTheListAndNothingElse) {
    std::vector<NameController*> tags;
    // Enough tags to make a missed flag very unlikely: with 20 flags drawn evenly, a given one
    // would be missed with chance 0.95^300, about 2 in 10 million.
    for (int i = 0; i < 300; ++i)
        tags.push_back(&Tag());
    scene.Frame(1.0f / 60.0f);

    const std::set<std::shared_ptr<Sprite>> list(gameplay->flagIcons.begin(), gameplay->flagIcons.end());
    std::set<std::shared_ptr<Sprite>> seen;
    for (NameController* tag : tags) {
        EXPECT_TRUE(list.count(tag->flagIcon->sprite));
        seen.insert(tag->flagIcon->sprite);
    }
    EXPECT_EQ(seen, list); // the first and the last flag of the list included
}

struct KeptFlagCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits,
    // without spaces.
    const char* what;
    bool randomizeFlag;
    bool emptyList;
};

class TagsThatKeepTheirFlag : public NameControllerTest, public ::testing::WithParamInterface<KeptFlagCase> {};

TEST_P(TagsThatKeepTheirFlag, ShowTheTemplatesFlag) {
    if (GetParam().emptyList) gameplay->flagIcons.clear();
    std::vector<NameController*> tags;
    // One randomized tag might draw the template's flag by luck; thirty in a row hardly could.
    for (int i = 0; i < 30; ++i) {
        tags.push_back(&Tag());
        // Set before the frame below, in which the tag starts and reads it.
        tags.back()->randomizeFlag = GetParam().randomizeFlag;
    }
    scene.Frame(1.0f / 60.0f);

    // An empty flag list is a normal case that reports nothing, unlike an absent session
    // controller, which counts as an error.
    EXPECT_EQ(scene.ErrorCount(), 0);
    for (NameController* tag : tags)
        EXPECT_EQ(tag->flagIcon->sprite, templateFlag);
}

// The remaining combination, randomized with flags loaded, is the one that does change flags and
// has its own test above.
INSTANTIATE_TEST_SUITE_P(Tags, TagsThatKeepTheirFlag,
                         ::testing::Values(KeptFlagCase{"NotRandomized", false, false},
                                           KeptFlagCase{"RandomizedWithNoFlagsLoaded", true, true},
                                           KeptFlagCase{"NotRandomizedWithNoFlagsLoaded", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(NameControllerTest, TheTemplatesFlagStandsJustLeftOfItsOwnText) {
    NameController& tag = StartedTag();
    // No rename has happened yet, so the tolerance is looser than the EPS used after SetName.
    EXPECT_NEAR(FlagX(tag), tag.textName->GetTextBounds().min.x - GAP, 0.01f);
}

TEST_F(NameControllerTest, RenamingPutsTheFlagJustLeftOfTheNewTextsFirstLetter) {
    NameController& tag = StartedTag();
    const glm::vec3 before = tag.flagIcon->GetTransform().GetLocalPosition();
    // Each rename follows the one before it, from the template's "Player".
    struct Step {
        const char* name;
        bool movesLeft;
    };
    // A wider text reaches further left and takes the flag with it; the last two are narrower, so
    // the flag comes back towards the centre. The size tag shows that markup is kept in the stored
    // name.
    const Step steps[] = {
        {"Bartholomew", true}, {"<size=0.6>Bartholomew</size> the Great", true}, {"Bo", false}, {"", false}};
    float previousX = before.x;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        tag.SetName(step.name, false);
        const TextBounds bounds = tag.textName->GetTextBounds();
        const glm::vec3 at = tag.flagIcon->GetTransform().GetLocalPosition();
        EXPECT_EQ(tag.charName, step.name);
        EXPECT_EQ(tag.textName->text, step.name);
        // For a text 2 wide the left edge is at -1, which puts the flag at -1.15.
        EXPECT_NEAR(at.x, bounds.min.x - GAP, EPS);
        EXPECT_NEAR(bounds.min.x, -bounds.Size().x * 0.5f, EPS); // the label is centred
        // Exact comparison: a rename may change x and must leave y and z untouched.
        EXPECT_EQ(at.y, before.y);
        EXPECT_EQ(at.z, before.z);
        EXPECT_EQ(at.x < previousX, step.movesLeft);
        previousX = at.x;
    }
    // The empty text's bounds sit on the centre of the label.
    EXPECT_NEAR(FlagX(tag), -GAP, EPS);
}

struct RenameCase {
    const char* what;
    bool isPlayer;
};

class RenameSaving : public NameControllerTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameSaving, OnlyThePlayersTagSavesItsName) {
    NameController& tag = StartedTag();
    tag.SetName("Sly Sophie", GetParam().isPlayer);
    // For another tag the key must be absent altogether, not merely hold an empty name.
    EXPECT_EQ(store.HasKey(PlayerPreferences::PLAYER_NAME), GetParam().isPlayer);
    if (GetParam().isPlayer) {
        EXPECT_EQ(store.GetString(PlayerPreferences::PLAYER_NAME), "Sly Sophie");
        EXPECT_EQ(PlayerPreferences::Instance().GetPlayerName(), "Sly Sophie");
    }
}

INSTANTIATE_TEST_SUITE_P(Tags, RenameSaving,
                         ::testing::Values(RenameCase{"PlayersTag", true}, RenameCase{"AnotherTag", false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(NameControllerTest, ARandomizedTagWithNoSessionControllerReportsANullReference) {
    // Must come before the tag starts, because the tag looks for the session controller then.
    // SetUp's controller object stays in the scene; only the way to reach it is gone.
    RootManager::Clear();
    NameController& tag = StartedTag();
    // The failure is counted by the scene instead of escaping from the frame, and the tag keeps
    // the flag it had.
    EXPECT_EQ(scene.ErrorCount(), 1);
    EXPECT_EQ(tag.flagIcon->sprite, templateFlag);
}

} // namespace
