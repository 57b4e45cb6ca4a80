// The thief's silhouette pass on the real main scene and camera: on while a pedestrian stands
// between the camera and him, off when nobody does, and off again once the view is clear.
#include "player/CharSilhouette.h"
#include "core/GameplayFixture.h"
#include "platform/camera/Camera.h"
#include "platform/render/SilhouetteRenderer.h"

namespace {

struct CoverCase {
    const char* name;
    float along;    // where on the line from the camera to the thief's chest (0 camera, 1 thief)
    float sideways; // and how far across the street from that point
    bool covers;
};

class CharSilhouetteTest : public GameplayFixture, public ::testing::WithParamInterface<CoverCase> {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        PlayOnEmptyStreet();
        Run(0.5); // the camera has followed him
    }
};

TEST_P(CharSilhouetteTest, ShowsHimOnlyWhileSomeoneStandsInTheWay) {
    const CoverCase& c = GetParam();
    CharSilhouette& silhouette = *gameplay->player->GetComponent<CharSilhouette>();
    const SilhouetteRenderer& pass = *gameplay->player->GetComponent<SilhouetteRenderer>();
    EXPECT_FALSE(pass.IsEnabled()) << "nobody on the street";

    const glm::vec3 eye = Camera::Main()->GetTransform().GetPosition();
    const glm::vec3 chest = Thief().GetPosition() + glm::vec3(0, 1, 0);
    glm::vec3 spot = eye + (chest - eye) * c.along + glm::vec3(c.sideways, 0, 0);
    spot.y = Thief().GetPosition().y;
    GameObject& walker =
        scene.Instantiate(*gameplay->prefabs.at("Bot"), spot, glm::quat(1, 0, 0, 0), &gameplay->world->GetTransform());
    gameplay->bots.push_back(Ref<Bot>(walker.GetComponent<Bot>()));
    Frame();
    EXPECT_EQ(silhouette.covered, c.covers);
    EXPECT_EQ(pass.IsEnabled(), c.covers);

    scene.Destroy(walker);
    Frame();
    Frame();
    EXPECT_FALSE(pass.IsEnabled()) << "the view is clear again";
}

INSTANTIATE_TEST_SUITE_P(Places, CharSilhouetteTest,
                         ::testing::Values(CoverCase{"RightBehindHim", 0.9f, 0, true},
                                           CoverCase{"ABodyLengthBehind", 0.82f, 0, true},
                                           CoverCase{"HalfWayToTheCamera", 0.6f, 0, false},
                                           CoverCase{"BesideTheLine", 0.9f, 1.5f, false},
                                           CoverCase{"AheadOfHim", 1.25f, 0, false}),
                         [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

} // namespace
