// The props demo scene as asset data: it loads, builds its field and runs its props without an error.
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include "world/props/HexagonController.h"
#include <gtest/gtest.h>

namespace {

TEST(PropsDemoTest, TheDemoSceneBuildsItsFieldAndRunsItsPropsWithoutAnError) {
    GameWorld world{test_support::SceneWithTweens(9)};
    Scene& scene = world.GetScene();
    scene.Instantiate(*Template::Load("Scenes/PropsDemo"));
    test_support::RunFrames(scene, 150);
    GameObject* field = scene.Find("HexagonField");
    ASSERT_NE(field, nullptr);
    int tiles = 0;
    for (Transform* child : field->GetTransform().Children())
        if (child->GetGameObject().GetComponent<HexagonController>()) ++tiles;
    EXPECT_EQ(tiles, 25);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace
