// Drawing for real: a small scene rendered through GL has the expected colours at known
// pixels; the program writes screenshots without a display and runs headless without GL.
#include "platform/camera/Camera.h"
#include "platform/core/GameError.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/window/Screen.h"
#include "platform/window/Window.h"
#include "support/TestGame.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr int W = 90;
constexpr int H = 160;

std::shared_ptr<Material> Flat(glm::vec4 color, BlendMode blend = BlendMode::Opaque) {
    auto m = std::make_shared<Material>();
    m->shader = "Unlit";
    m->color = color;
    m->blend = blend;
    if (blend != BlendMode::Opaque) {
        m->renderQueue = 3000;
        m->depthWrite = false;
    }
    return m;
}

class ViewScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            WindowSettings s;
            s.width = W;
            s.height = H;
            s.hidden = true;
            window = Window::Create(s);
            render = std::make_unique<RenderSystem>(W, H);
        } catch (const GameError& e) {
            GTEST_SKIP() << "no GL here (neither a display nor SDL's offscreen driver): " << e.what();
        }
        scene->AddSystem(*render);
        GameObject& cam = scene->CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        camera->fieldOfView = 60;
        camera->backgroundColor = glm::vec4(0, 0, 1, 1);
        cube = Resources::Instance().Load<Mesh>("Meshes/Cube");
    }
    void TearDown() override {
        world.EndScene();
        render.reset();
        window.reset();
    }
    // The scene alone on a screen of the window's size; the test opens the window itself.
    static GameWorld::Options WorldOptions() {
        GameWorld::Options o = GameWorld::Options::SceneOnly(1);
        o.width = W;
        o.height = H;
        return o;
    }
    MeshRenderer& Box(const char* name, glm::vec3 at, glm::vec3 size, std::shared_ptr<Material> material) {
        GameObject& o = scene->CreateObject(name);
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(size);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = cube;
        r.SetSharedMaterial(std::move(material));
        return r;
    }
    // The pixel at screen coordinates (origin bottom-left, as the game's screen pixels).
    glm::ivec3 Pixel(int x, int y) {
        render->ReadPixels(rgb);
        const size_t row = static_cast<size_t>(H - 1 - y);
        const uint8_t* p = &rgb[(row * W + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // From here on the scene is drawn in the cheap look of a software renderer.
    void UseCheapLook() {
        scene->RemoveSystem(*render);
        render = std::make_unique<RenderSystem>(W, H, RenderQuality::Low, false);
        scene->AddSystem(*render);
        ASSERT_NE(render->Describe().find("light per vertex"), std::string::npos) << render->Describe();
    }
    glm::ivec2 ScreenOf(glm::vec3 world) const {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return {static_cast<int>(s.x), static_cast<int>(s.y)};
    }

    GameWorld world{WorldOptions()};
    Scene* scene = &world.GetScene();
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    Camera* camera = nullptr;
    std::shared_ptr<Mesh> cube;
    std::vector<uint8_t> rgb;
};

void ExpectColor(glm::ivec3 got, glm::ivec3 want, int tolerance, const char* what) {
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << what << ": got " << got.r << "," << got.g << "," << got.b;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << what << ": got " << got.r << "," << got.g << "," << got.b;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << what << ": got " << got.r << "," << got.g << "," << got.b;
}

TEST_F(ViewScreenshotTest, ShapesShowTheirColoursWhereTheCameraPutsThem) {
    Box("Red", {-1.5f, 0, 10}, {2, 2, 2}, Flat({1, 0, 0, 1}));
    Box("Green", {1.5f, 0, 10}, {2, 2, 2}, Flat({0, 1, 0, 1}));
    Box("Hidden", {1.5f, 0, 14}, {3, 3, 3}, Flat({1, 1, 0, 1})); // behind the green one
    Box("Glass", {-1.5f, 0, 8}, {1, 1, 0.1f}, Flat({1, 1, 1, 0.5f}, BlendMode::Transparent));
    Box("Behind", {0, 0, -5}, {50, 50, 1}, Flat({1, 0, 1, 1})); // behind the camera
    scene->Frame(1.0f / 60);

    const glm::ivec2 red = ScreenOf({-2.2f, 0.7f, 9});
    const glm::ivec2 green = ScreenOf({1.5f, 0, 9});
    const glm::ivec2 glass = ScreenOf({-1.5f, 0, 8});
    ASSERT_LT(red.x, W / 2); // -x is on the left in the left-handed world
    ASSERT_GT(green.x, W / 2);
    ExpectColor(Pixel(red.x, red.y), {255, 0, 0}, 2, "red box");
    ExpectColor(Pixel(green.x, green.y), {0, 255, 0}, 2, "green box in front of the yellow one");
    ExpectColor(Pixel(glass.x, glass.y), {255, 128, 128}, 3, "half-transparent white over red");
    ExpectColor(Pixel(W / 2, 1), {0, 0, 255}, 3, "the background at the horizon");
    EXPECT_GT(render->LastFrameStats().draws, 0);
}

TEST_F(ViewScreenshotTest, ScreenshotFileIsAnRgbPngOfTheVirtualScreen) {
    Box("Red", {0, 0, 10}, {2, 2, 2}, Flat({1, 0, 0, 1}));
    scene->Frame(1.0f / 60);
    const std::string file = ::testing::TempDir() + "view_shot.png";
    render->SaveScreenshot(file);
    std::ifstream in(file, std::ios::binary);
    unsigned char header[26] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_TRUE(in) << "no PNG written";
    EXPECT_EQ(header[1], 'P');
    const int width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
    const int height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    EXPECT_EQ(width, W);
    EXPECT_EQ(height, H);
    EXPECT_EQ(header[25], 2); // colour type 2: RGB, no alpha
    std::filesystem::remove(file);
    EXPECT_THROW(render->SaveScreenshot("/no/such/folder/shot.png"), InvalidOperationError);
}

TEST_F(ViewScreenshotTest, RebuiltMeshesAreUploadedAgain) {
    auto fan = std::make_shared<Mesh>();
    auto& r = Box("Fan", {0, 0, 10}, {1, 1, 1}, Flat({1, 1, 0, 1}));
    r.mesh = fan;
    // Empty first: nothing to draw.
    scene->Frame(1.0f / 60);
    ExpectColor(Pixel(W / 2, H / 2), {0, 0, 255}, 40, "an empty mesh draws nothing");
    // Rebuilt in place, as the vision cone does every frame.
    fan->positions = {{-3, -3, 0}, {-3, 3, 0}, {3, 3, 0}, {3, -3, 0}};
    fan->indices = {0, 1, 2, 0, 2, 3};
    fan->RecalculateNormals();
    fan->RecalculateBounds();
    fan->MarkChanged();
    scene->Frame(1.0f / 60);
    ExpectColor(Pixel(W / 2, H / 2), {255, 255, 0}, 2, "the rebuilt mesh");
}

TEST_F(ViewScreenshotTest, SkinnedMeshFollowsItsBoneAndBlendShapeOnTheGpu) {
    GameObject& body = scene->CreateObject("Body");
    body.GetTransform().SetPosition({0, 0, 10});
    GameObject& bone = scene->CreateObject("Bone", &body.GetTransform());
    auto mesh = std::make_shared<Mesh>();
    Primitives::Quad(*mesh, {1.5f, 1.5f});
    mesh->boneIndices.assign(mesh->positions.size(), glm::ivec4(0));
    mesh->boneWeights.assign(mesh->positions.size(), glm::vec4(1, 0, 0, 0));
    mesh->bindPoses = {glm::mat4(1.0f)}; // the bone sits at the body's origin when bound
    mesh->blendShapes.push_back({"Up", std::vector<glm::vec3>(mesh->positions.size(), glm::vec3(0, 2, 0)), {}});
    auto& skinned = body.AddComponent<SkinnedMeshRenderer>();
    skinned.mesh = mesh;
    skinned.bones = {&bone.GetTransform()};
    skinned.SetSharedMaterial(Flat({1, 0, 0, 1}));

    bone.GetTransform().SetLocalPosition({1.5f, 0, 0});
    scene->Frame(1.0f / 60);
    const glm::ivec2 moved = ScreenOf({1.5f, 0, 10}), home = ScreenOf({0, 0, 10});
    ExpectColor(Pixel(moved.x, moved.y), {255, 0, 0}, 2, "the quad carried by its bone");
    ExpectColor(Pixel(home.x, home.y), {0, 0, 255}, 40, "where the quad was bound");

    skinned.SetBlendShapeWeight(0, 100);
    scene->Frame(1.0f / 60);
    const glm::ivec2 lifted = ScreenOf({1.5f, 2, 10});
    ExpectColor(Pixel(lifted.x, lifted.y), {255, 0, 0}, 2, "the quad lifted by its blend shape");
    ExpectColor(Pixel(moved.x, moved.y), {0, 0, 255}, 40, "where it was before the blend shape");
}

// Boxes of one material are drawn as one crowd: each box where its transform puts it, frame
// after frame, one leaving the view and another coming into it.
TEST_F(ViewScreenshotTest, ACrowdOfBoxesShowsEachBoxWhereItIsEveryFrame) {
    auto red = Flat({1, 0, 0, 1});
    MeshRenderer& left = Box("Left", {-1.5f, 1.5f, 10}, {1, 1, 1}, red);
    MeshRenderer& right = Box("Right", {1.5f, 1.5f, 10}, {1, 1, 1}, red);
    MeshRenderer& far = Box("Far", {0, 0, 400}, {1, 1, 1}, red); // beyond the view, not near it
    scene->Frame(1.0f / 60);
    const int draws = render->LastFrameStats().draws;
    ExpectColor(Pixel(ScreenOf({-1.5f, 1.5f, 10}).x, ScreenOf({-1.5f, 1.5f, 10}).y), {255, 0, 0}, 2, "left box");
    ExpectColor(Pixel(ScreenOf({1.5f, 1.5f, 10}).x, ScreenOf({1.5f, 1.5f, 10}).y), {255, 0, 0}, 2, "right box");

    struct Step {
        const char* what;
        MeshRenderer* box;
        glm::vec3 to;
    };
    const Step steps[] = {
        {"the left box moved down", &left, {-1.5f, -1.5f, 10}},
        {"the right box left the view", &right, {0, 0, -50}},
        {"the far box came into the view", &far, {1.5f, -1.5f, 10}},
    };
    for (const Step& step : steps) {
        step.box->GetTransform().SetPosition(step.to);
        scene->Frame(1.0f / 60);
        EXPECT_EQ(render->LastFrameStats().draws, draws) << step.what << ": still one draw for the boxes";
        for (MeshRenderer* box : {&left, &right, &far}) {
            const glm::vec3 at = box->GetTransform().GetPosition();
            if (at.z != 10) continue;
            const glm::ivec2 p = ScreenOf(at);
            ExpectColor(Pixel(p.x, p.y), {255, 0, 0}, 2, step.what);
        }
        for (glm::vec3 empty : {glm::vec3(-1.5f, 1.5f, 10), glm::vec3(1.5f, 1.5f, 10)}) {
            bool taken = false;
            for (MeshRenderer* box : {&left, &right, &far})
                taken |= box->GetTransform().GetPosition() == empty;
            if (!taken)
                ExpectColor(Pixel(ScreenOf(empty).x, ScreenOf(empty).y), {0, 0, 255}, 40,
                            "no box left behind where one was");
        }
    }
}

// The cheap look of a software renderer works out the light per vertex and reads one mip
// level: a lit street of boxes under the sun, with a shadow and fog, must look the same as the
// full look but for edges (the full look is multisampled).
TEST_F(ViewScreenshotTest, TheCheapLookLightsShadowsAndFogsLikeTheFullLook) {
    GameObject& sun = scene->CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50, 30, 0});
    Light& light = sun.AddComponent<Light>();
    light.fogStart = 12;
    light.fogEnd = 40;
    auto lit = [](glm::vec4 color) {
        auto m = std::make_shared<Material>();
        m->shader = "Lit";
        m->color = color;
        return m;
    };
    camera->GetTransform().SetPosition({0, 4, 0});
    camera->GetTransform().SetEulerAngles({20, 0, 0});
    Box("Ground", {0, -1, 20}, {16, 0.2f, 60}, lit({0.8f, 0.8f, 0.8f, 1}));
    Box("Tower", {1, 1.5f, 9}, {1.5f, 5, 1.5f}, lit({0.9f, 0.3f, 0.2f, 1}));
    Box("FarHouse", {-3, 1, 32}, {3, 4, 3}, lit({0.2f, 0.4f, 0.9f, 1}));
    auto image = [&] {
        scene->Frame(1.0f / 60);
        render->ReadPixels(rgb);
        return rgb;
    };
    const std::vector<uint8_t> full = image();
    UseCheapLook();
    const std::vector<uint8_t> cheap = image();
    light.shadows = false;
    const std::vector<uint8_t> unshadowed = image();

    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int by) {
        int n = 0;
        for (size_t i = 0; i + 2 < a.size(); i += 3)
            n += std::abs(a[i] - b[i]) > by || std::abs(a[i + 1] - b[i + 1]) > by || std::abs(a[i + 2] - b[i + 2]) > by;
        return n;
    };
    const int pixels = W * H;
    EXPECT_GT(differing(cheap, unshadowed, 20), pixels / 100) << "the tower shadows the ground in the cheap look";
    EXPECT_LT(differing(full, cheap, 24), pixels / 25) << "the cheap look differs from the full look";
}

// Fog goes by the distance from the eye in both looks: across a wall square to the view, the
// corners of the screen (farther from the eye) are foggier than its middle, and the cheap look,
// which hands on the distance along the view from its vertices, fogs every place as the full
// look does.
TEST_F(ViewScreenshotTest, TheCheapLookFogsByTheDistanceFromTheEyeAsTheFullLookDoes) {
    GameObject& sun = scene->CreateObject("Sun");
    Light& light = sun.AddComponent<Light>();
    light.shadows = false;
    light.fogColor = glm::vec4(1);
    light.fogStart = 10;
    light.fogEnd = 60;
    Box("Wall", {0, 0, 30}, {200, 200, 1}, Flat({0, 0, 0, 1}));
    const glm::ivec2 places[] = {{W / 2, H / 2}, {1, 1}, {W - 2, H - 2}, {W / 2, H - 2}, {W - 2, H / 2}};
    auto fogAt = [&] {
        scene->Frame(1.0f / 60);
        std::vector<glm::ivec3> seen;
        for (const glm::ivec2& at : places)
            seen.push_back(Pixel(at.x, at.y));
        return seen;
    };
    const std::vector<glm::ivec3> full = fogAt();
    EXPECT_GT(full[1].r, full[0].r + 15) << "a corner of the screen is foggier than its middle";
    UseCheapLook();
    const std::vector<glm::ivec3> cheap = fogAt();
    for (size_t i = 0; i < std::size(places); ++i)
        ExpectColor(cheap[i], full[i], 2, ("fog at place " + std::to_string(i)).c_str());
}

// The cheap look skips the texture read of a surface that has no texture: such a surface shows
// its colour as if it had the white texture, and a surface with a texture still shows it, for
// every shader that skips the read.
TEST_F(ViewScreenshotTest, TheCheapLookShowsSurfacesWithAndWithoutATextureAsTheFullLookDoes) {
    auto red = std::make_shared<Texture>(2, 2);
    for (size_t i = 0; i < red->pixels.size(); i += 4) {
        red->pixels[i] = 255;
        red->pixels[i + 3] = 255;
    }
    const glm::vec4 teal{0.1f, 0.6f, 0.5f, 1};
    struct Case {
        std::shared_ptr<Texture> texture;
        glm::vec4 color;
        glm::ivec3 want;
    };
    const Case cases[] = {
        {nullptr, teal, {26, 153, 128}},
        {Texture::White(), teal, {26, 153, 128}},
        {red, {1, 1, 1, 1}, {255, 0, 0}},
    };
    UseCheapLook();
    const char* const shaders[] = {"Lit", "Clothing", "Unlit"};
    // A row of boxes a shader, a column a case.
    auto place = [](size_t row, size_t column) {
        return glm::vec3(-2.0f + 2.0f * static_cast<float>(column), 2.5f - 2.5f * static_cast<float>(row), 10);
    };
    for (size_t row = 0; row < std::size(shaders); ++row)
        for (size_t column = 0; column < std::size(cases); ++column) {
            auto m = std::make_shared<Material>();
            m->shader = shaders[row];
            m->color = cases[column].color;
            m->texture = cases[column].texture;
            Box("Box", place(row, column), {1.5f, 1.5f, 1.5f}, m);
        }
    scene->Frame(1.0f / 60);
    for (size_t row = 0; row < std::size(shaders); ++row)
        for (size_t column = 0; column < std::size(cases); ++column) {
            const glm::ivec2 at = ScreenOf(place(row, column) - glm::vec3(0, 0, 1));
            const std::string what = std::string(shaders[row]) + ", case " + std::to_string(column);
            ExpectColor(Pixel(at.x, at.y), cases[column].want, 3, what.c_str());
        }
}

// The program itself, as the tools run it.
int RunGame(const std::string& arguments) {
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null \"") +
        PP_GAME_BINARY + "\" " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ViewProgramTest, HeadlessRunsDrawNothingAndNeedNoDisplay) {
    // The demo street has renderers, text, particles and a camera; with no GL they are data.
    EXPECT_EQ(RunGame("--headless --scene Scenes/ViewDemo --frames 30 --seed 3"), 0);
}

TEST(ViewProgramTest, ScreenshotWorksWithoutADisplay) {
    const std::string file = ::testing::TempDir() + "view_demo.png";
    std::filesystem::remove(file);
    const int status = RunGame("--scene Scenes/ViewDemo --screenshot " + file + " --frames 3 --seed 3");
    if (status == 1 && !std::filesystem::exists(file)) GTEST_SKIP() << "SDL's offscreen driver has no GL here";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 10000u); // a picture, not an empty frame
    std::filesystem::remove(file);
    EXPECT_EQ(RunGame("--headless --screenshot " + file + " --frames 3"), 2); // no drawing headless
}

} // namespace
