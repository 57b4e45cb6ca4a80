// The thief's movement on a test street: steering by the finger's movement per frame in
// percent of the screen width, the caps, the street's edges, falling, and the slowdowns.
#include "core/GameplayFixture.h"
#include "core/TransformExtensions.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "player/AnimationEventController.h"
#include "player/CharInteractor.h"
#include <cmath>

namespace {

class CharMovementTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        PlayOnEmptyStreet();
    }
    // The finger goes down and then moves by `dx` pixels every frame for `frames` frames;
    // returns the sideways speed the last physics step gave the body.
    float Drag(float dx, int frames, float x0 = 300) {
        DragFrames(x0, dx, frames);
        return gameplay->playerRigidbody->GetVelocity().x;
    }
    // The sideways speed of the first physics step that steers with a drag of `dx` pixels a
    // frame (the pointer is sampled in the frame's update, the step comes in the next frame).
    float FirstDraggedStep(float dx) {
        float x = 300;
        Pointer(PointerEventType::Down, x, 400);
        Frame();
        bool sampled = false;
        for (int i = 0; i < 10; ++i) {
            x += dx;
            Pointer(PointerEventType::Move, x, 400);
            const double before = scene.Clock().fixedTime;
            Frame();
            if (sampled && scene.Clock().fixedTime != before) return gameplay->playerRigidbody->GetVelocity().x;
            sampled = true;
        }
        ADD_FAILURE() << "no physics step";
        return 0;
    }
    void Lift(float x = 300) {
        Pointer(PointerEventType::Up, x, 400);
        Frame();
    }
};

TEST_F(CharMovementTest, SteeringFollowsTheDragPerFrameInPercentOfTheScreenWidth) {
    struct Case {
        int width;
        float pixelsPerFrame;
        float sideways;
    };
    const Case cases[] = {
        {720, 7.2f, 2.5f},    // one percent of the width a frame
        {1440, 14.4f, 2.5f},  // the same swipe on a wider screen
        {720, -14.4f, -5.0f}, // two percent to the left
        {720, 400.0f, 40.0f}, // a fast swipe is capped
        {720, -400.0f, -40.0f},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.width * 16 / 9);
        PlaceThief({0, 0, Thief().GetPosition().z});
        const float side = FirstDraggedStep(c.pixelsPerFrame);
        EXPECT_NEAR(side, c.sideways, 1e-3f) << c.width << " px, " << c.pixelsPerFrame << " a frame";
        EXPECT_NEAR(gameplay->playerRigidbody->GetVelocity().z, CharMovement::speedDefault, 1e-3f);
        Lift();
    }
}

TEST_F(CharMovementTest, AFingerHeldStillSteersNothingAndTheTurnIsCapped) {
    Drag(0, 20);
    EXPECT_NEAR(gameplay->playerRigidbody->GetVelocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(gameplay->playerRigidbody->GetVelocity().z, CharMovement::speedDefault, 1e-3f);
    EXPECT_TRUE(Movement().isTouching);
    Lift();
    // A long fast swipe turns him 30 degrees at most.
    Drag(-60, 40, 2000);
    const float yaw = Thief().GetEulerAngles().y;
    const float signedYaw = yaw > 180 ? yaw - 360 : yaw;
    EXPECT_NEAR(signedYaw, -30.0f, 0.5f);
}

TEST_F(CharMovementTest, ReleasingDuringPlayForgetsThePointerAndANewPressStartsFromItsOwnPlace) {
    Drag(7.2f, 3);
    Lift(321.6f);
    EXPECT_EQ(Movement().touchPosition, glm::vec2(0.0f));
    EXPECT_EQ(Movement().touchStartPosition, glm::vec2(0.0f));
    // The next press far away makes no jump.
    Pointer(PointerEventType::Down, 650, 400);
    UntilStep();
    EXPECT_NEAR(gameplay->playerRigidbody->GetVelocity().x, 0.0f, 1e-4f);
    Lift(650);

    // Outside play a release leaves both as they are.
    gameplay->Die(DeathCause::Trap);
    Pointer(PointerEventType::Down, 100, 400);
    Frame();
    Pointer(PointerEventType::Move, 110, 400);
    Frame();
    Lift(110);
    EXPECT_EQ(Movement().touchPosition, glm::vec2(110, 400));
}

TEST_F(CharMovementTest, TheStreetsEdgesHoldHimAndPullHimBack) {
    struct Case {
        float x;
        float dragPixels;
        bool zeroed;
    };
    const Case cases[] = {
        {4.6f, 14.4f, true},   // beyond the right edge, dragging further out
        {-4.6f, -14.4f, true}, // beyond the left edge
        {4.6f, -14.4f, false}, // dragging back in
        {4.0f, 14.4f, false},  // exactly on the edge nothing is zeroed
    };
    for (const Case& c : cases) {
        PlaceThief({c.x, 0, Thief().GetPosition().z});
        const float side = FirstDraggedStep(c.dragPixels);
        if (c.zeroed)
            EXPECT_NEAR(side, 0.0f, 1e-4f) << "at " << c.x;
        else
            EXPECT_NE(side, 0.0f) << "at " << c.x;
        if (std::abs(c.x) > CharMovement::platformRadius && c.zeroed) {
            // Pulled back a fifth of the way every step.
            const float x = Thief().GetPosition().x;
            EXPECT_LT(std::abs(x), std::abs(c.x));
            EXPECT_GE(std::abs(x), CharMovement::platformRadius);
        }
        Lift();
    }
}

TEST_F(CharMovementTest, WithNoStreetUnderHimHeFallsFasterEveryStepAndDiesBelowTen) {
    PlaceThief({0, 0, -40});
    UntilStep();
    const float first = Movement().velocity.y;
    UntilStep();
    EXPECT_NEAR(first, -CharMovement::gravity, 1e-4f);
    EXPECT_NEAR(Movement().velocity.y, -2 * CharMovement::gravity, 1e-4f);
    Run(2.0);
    ASSERT_EQ(Events("death").size(), 1u);
    EXPECT_EQ(Events("death")[0]["cause"], "fall");
    EXPECT_EQ(gameplay->gameState, GameState::DeadStage);
}

TEST_F(CharMovementTest, AStumbleSlowsHimOnceAndCostsOneHitPoint) {
    CharMovement& m = Movement();
    m.Stumble();
    EXPECT_NEAR(m.moveSpeed, 0.45f * CharMovement::speedDefault, 1e-5f);
    EXPECT_EQ(m.charHp, 2);
    Run(0.3);
    m.Stumble();
    EXPECT_EQ(m.charHp, 2);
    EXPECT_NEAR(m.moveSpeed, 0.45f * CharMovement::speedDefault, 1e-5f);
    Run(0.3);
    EXPECT_FALSE(m.isStumble);
    EXPECT_NEAR(m.moveSpeed, CharMovement::speedDefault, 1e-5f);
    EXPECT_EQ(Events("stumble").size(), 1u);
    EXPECT_EQ(Events("hit").size(), 1u);
    EXPECT_EQ(Events("hit")[0]["hp"], 2);
}

TEST_F(CharMovementTest, MudAndStumblingMultiplyAndEitherRecoveryRestoresFullSpeed) {
    CharMovement& m = Movement();
    m.StartSlow();
    EXPECT_NEAR(m.moveSpeed, 0.65f * CharMovement::speedDefault, 1e-5f);
    m.Stumble();
    EXPECT_NEAR(m.moveSpeed, 0.65f * 0.45f * CharMovement::speedDefault, 1e-5f);
    // The stumble's recovery restores full speed though he is still in mud.
    Run(0.6);
    EXPECT_TRUE(m.isMuddy);
    EXPECT_NEAR(m.moveSpeed, CharMovement::speedDefault, 1e-5f);
    // Two patches one after the other slow twice; leaving mud restores all of it.
    m.StartSlow();
    m.StartSlow();
    EXPECT_NEAR(m.moveSpeed, 0.65f * 0.65f * CharMovement::speedDefault, 1e-5f);
    m.StopSlow();
    EXPECT_FALSE(m.isMuddy);
    EXPECT_NEAR(m.moveSpeed, CharMovement::speedDefault, 1e-5f);
    const std::vector<Trace::Fields> mud = Events("mud");
    ASSERT_EQ(mud.size(), 4u);
    EXPECT_EQ(mud[0]["on"], true);
    EXPECT_EQ(mud[3]["on"], false);
}

TEST_F(CharMovementTest, TheLastHitPointHidesItsBarAndTheMarkerAndKills) {
    CharMovement& m = Movement();
    GameObject& bars = *m.charHpObj;
    m.GetHit();
    m.GetHit();
    // Spent bars stay, dimmed.
    Run(0.6);
    SpriteRenderer* third = TransformExtensions::FindObjectWithName(bars, "HpBar3")->GetComponent<SpriteRenderer>();
    EXPECT_NEAR(third->color.a, 0.25f, 1e-3f);
    EXPECT_TRUE(gameplay->gameState == GameState::InGame);
    m.GetHit();
    EXPECT_EQ(m.charHp, 0);
    EXPECT_FALSE(TransformExtensions::FindObjectWithName(bars, "HpBar1")->IsActiveSelf());
    EXPECT_FALSE(m.interactor->area->GetGameObject().IsActiveSelf());
    ASSERT_EQ(Events("death").size(), 1u);
    EXPECT_EQ(Events("death")[0]["cause"], "hp");
}

TEST_F(CharMovementTest, FootPrintsAppearOnlyInMudAndFadeAway) {
    AnimationEventController& feet = *gameplay->player->GetComponent<AnimationEventController>();
    feet.FeetTouch(AnimationEventController::LEFT_FOOT);
    EXPECT_EQ(scene.Find("FootPrint"), nullptr);

    Movement().StartSlow();
    feet.FeetTouch(AnimationEventController::LEFT_FOOT);
    GameObject* print = scene.Find("FootPrint");
    ASSERT_NE(print, nullptr);
    Ref<GameObject> kept(print);
    const glm::vec3 foot = feet.leftF->GetTransform().GetPosition();
    EXPECT_NEAR(glm::distance(print->GetTransform().GetPosition(), foot), 0.0f, 1e-4f);
    Renderer* renderer = print->GetComponentInChildren<Renderer>(true);
    ASSERT_NE(renderer, nullptr);
    Run(2.95);
    ASSERT_TRUE(kept);
    const glm::vec4 faded = renderer->GetMaterial()->color;
    EXPECT_NEAR(faded.a, 0.05f, 1e-3f);
    EXPECT_NEAR(faded.r + faded.g + faded.b, 0.0f, 1e-3f);
    // It faded its own material: another print starts bright.
    GameObject& other = scene.Instantiate(*gameplay->prefabs.at("fPrefab"));
    EXPECT_GT(other.GetComponentInChildren<Renderer>(true)->GetMaterial()->color.a, 0.5f);
    Run(0.1);
    EXPECT_FALSE(kept);
}

TEST_F(CharMovementTest, TheWinRunGoesStraightWhateverTheFinger) {
    gameplay->RunWinStage();
    Drag(40, 10);
    const glm::vec3 v = gameplay->playerRigidbody->GetVelocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 7.5f, 1e-4f);
}

} // namespace
