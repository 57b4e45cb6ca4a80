// Meshes, materials, textures and sprites by resource path, and renderers' own materials.
#include "platform/core/GameError.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialLoader.h"
#include "platform/render/MeshLoader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Checks how render assets come into being, by two routes. Tests that go through
// Resources::Instance() load by path and so depend on the project's real asset files, while those
// that hand JSON or OBJ text straight to MaterialLoader and MeshLoader pin the parsing rules and
// error messages without a file. The fixture calls RegisterAll before each test, ahead of the
// first load. The texture halving tests at the end need no fixture, since they work on pixel
// arrays in memory. Malformed input must surface as InvalidDataError and a missing path as
// FileNotFoundError.
class RenderAssetsTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::RegisterAll(); }
};

// Compares each triangle's winding with its stored normal, so a mesh whose winding and normals
// were both flipped would still pass. The size check comes first because normals are looked up by
// position index. As an ASSERT in a helper it leaves only the helper, and the calling test goes on
// to its next mesh.
void ExpectOutwardFaces(const Mesh& m) {
    ASSERT_EQ(m.normals.size(), m.positions.size());
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                        c = m.positions[m.indices[i + 2]];
        const glm::vec3 face = glm::cross(b - a, c - a);
        // Where two corners coincide the cross product is near zero and has no direction, so the
        // dot product below could not be above zero.
        if (glm::length(face) < 1e-9f) continue; // the poles' slivers
        // Only the first corner's normal is tested. On a curved mesh it may tilt away from the
        // flat face, so any angle under 90 degrees is accepted.
        EXPECT_GT(glm::dot(face, m.normals[m.indices[i]]), 0) << m.name << " triangle " << i / 3;
    }
}

TEST_F(RenderAssetsTest, PrimitiveMeshesLoadByPathWithOutwardFaces) {
    struct Case {
        const char* path;
        // Half sizes: the plane is 10 by 10 with no height, and the capsule is 2 tall and 1 wide.
        glm::vec3 extents;
    } cases[] = {{"Meshes/Cube", {0.5f, 0.5f, 0.5f}},    {"Meshes/Sphere", {0.5f, 0.5f, 0.5f}},
                 {"Meshes/Capsule", {0.5f, 1.0f, 0.5f}}, {"Meshes/Cylinder", {0.5f, 1.0f, 0.5f}},
                 {"Meshes/Plane", {5.0f, 0.0f, 5.0f}},   {"Meshes/Quad", {0.5f, 0.5f, 0.0f}}};
    for (const Case& c : cases) {
        auto mesh = Resources::Instance().Load<Mesh>(c.path);
        ASSERT_TRUE(mesh) << c.path;
        EXPECT_FALSE(mesh->indices.empty()) << c.path;
        EXPECT_LT(glm::length(mesh->bounds.extents - c.extents), 1e-3f) << c.path;
        ExpectOutwardFaces(*mesh);
    }
}

TEST_F(RenderAssetsTest, MissingAssetsAreFileNotFound) {
    EXPECT_THROW(Resources::Instance().Load<Mesh>("Meshes/NoSuchMesh"), FileNotFoundError);
    EXPECT_THROW(Resources::Instance().Load<Material>("Materials/NoSuchMaterial"), FileNotFoundError);
    EXPECT_THROW(Resources::Instance().Load<Texture>("Sprites/NoSuchPicture"), FileNotFoundError);
    EXPECT_THROW(Resources::Instance().Load<Sprite>("Sprites/NoSuchPicture"), FileNotFoundError);
}

TEST_F(RenderAssetsTest, MaterialFilesSetEveryProperty) {
    auto ring = Resources::Instance().Load<Material>("Materials/RadialFill");
    EXPECT_EQ(ring->shader, "RadialFill");
    EXPECT_TRUE(ring->IsTransparent());
    EXPECT_EQ(ring->renderQueue, 3000);
    EXPECT_FALSE(ring->depthWrite);
    EXPECT_EQ(ring->GetFloat("_Arc2"), 360.0f);

    Material m;
    // Colour digits run red, green, blue, alpha, so #FF800040 gives green 0x80 = 128 and alpha
    // 0x40 = 64, each divided by 255 in the checks below. The texture is named by its resource
    // path and is loaded along with the material.
    MaterialLoader::FromJson(
        nlohmann::json::parse(R"({ "shader": "Ground", "color": "#FF800040", "texture": "Sprites/Oil",
        "blend": "Additive", "depthOffset": true, "floats": { "_Soft": 0.5 }, "colors": { "_Rim": [0, 1, 0, 1] } })"),
        "test", m);
    EXPECT_EQ(m.shader, "Ground");
    EXPECT_TRUE(m.depthOffset);
    EXPECT_FALSE(ring->depthOffset);
    // The shapes lying on the street say so themselves; no shader is treated apart.
    for (const char* onStreet : {"Materials/Ground", "Mats-Shader/ConeVision/ConeMaterial"})
        EXPECT_TRUE(Resources::Instance().Load<Material>(onStreet)->depthOffset) << onStreet;
    EXPECT_NEAR(m.color.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(m.color.a, 64 / 255.0f, 1e-6f);
    ASSERT_TRUE(m.texture);
    EXPECT_EQ(m.texture->width, 256);
    EXPECT_EQ(m.blend, BlendMode::Additive);
    EXPECT_EQ(m.GetFloat("_Soft"), 0.5f);
    EXPECT_EQ(m.GetColor("_Rim"), glm::vec4(0, 1, 0, 1));
}

// A fault must name both the asset and what is wrong with it, so the message is searched for each.
// Another exception type is not caught here and fails the test.
TEST_F(RenderAssetsTest, MalformedAssetsNameTheirFault) {
    struct Case {
        const char* json;
        const char* fault;
    } materials[] = {{R"({ "shader": "Glass" })", "unknown shader"},
                     {R"({ "color": "#12" })", "colour"},
                     {R"({ "blend": "Multiply" })", "Opaque, Transparent or Additive"},
                     {R"({ "colour": "#FFFFFF" })", "unknown material key"},
                     {R"({ "floats": { "_Arc2": "full" } })", "expected a number"}};
    for (const Case& c : materials) {
        Material m;
        try {
            MaterialLoader::FromJson(nlohmann::json::parse(c.json), "Materials/Bad", m);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Materials/Bad"), std::string::npos) << e.what();
        }
    }
    // In order: an unknown primitive, index 3 where three vertices allow only 0 to 2, two indices
    // that make no whole triangle, indices without positions, and one uv for three positions.
    const char* meshes[] = {
        R"({ "primitive": "Torus" })", R"({ "positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 3] })",
        R"({ "positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1] })", R"({ "indices": [0, 1, 2] })",
        R"({ "positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 2], "uvs": [[0, 0]] })"};
    for (const char* json : meshes) {
        Mesh m;
        EXPECT_THROW(MeshLoader::FromJson(nlohmann::json::parse(json), "Meshes/Bad", m), InvalidDataError) << json;
    }
}

// These values are valid JSON numbers, but they must be refused before they are narrowed or used
// to size a mesh. Each message has to name the asset and the offending field or number.
TEST_F(RenderAssetsTest, NumbersBeyondWhatAMeshOrMaterialCanHoldAreRefusedByField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // 3.2e20 is beyond even a 64-bit integer, and 100000 segments by 100000 rings would ask for
    // about 10 billion vertices. 1e39 is finite as a double but above the largest float, about
    // 3.4e38, so narrowing it could not keep its value.
    const Case meshes[] = {
        {R"({ "primitive": "Sphere", "segments": 3.2e20 })", "segments"},
        {R"({ "primitive": "Sphere", "segments": 100000, "rings": 100000 })", "100000"},
        {R"({ "primitive": "Capsule", "rings": 100000 })", "rings"},
        {R"({ "primitive": "Cylinder", "segments": -4 })", "segments"},
        {R"({ "primitive": "Plane", "subdivisions": 1e9 })", "subdivisions"},
        {R"({ "primitive": "Sphere", "radius": 1e39 })", "radius"},
        {R"({ "positions": [[0,0,0],[1e39,0,0],[0,1,0]], "indices": [0, 1, 2] })", "positions"},
    };
    for (const Case& c : meshes) {
        Mesh m;
        try {
            MeshLoader::FromJson(nlohmann::json::parse(c.json), "Meshes/Huge", m);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find("Meshes/Huge"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    const Case materials[] = {{R"({ "renderQueue": 1e12 })", "renderQueue"},
                              {R"({ "floats": { "_Arc2": 1e39 } })", "_Arc2"},
                              {R"({ "color": [1, 1e40, 0] })", "color"}};
    for (const Case& c : materials) {
        Material m;
        try {
            MaterialLoader::FromJson(nlohmann::json::parse(c.json), "Materials/Huge", m);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find("Materials/Huge"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // The largest shapes still build.
    Mesh big;
    // Guards the other side of the limits: a bound tightened below 512 would fail here. More than
    // 262144 vertices are expected, far past what 16-bit indices could address.
    MeshLoader::FromJson(nlohmann::json::parse(R"({ "primitive": "Sphere", "segments": 512, "rings": 512 })"),
                         "Meshes/Big", big);
    EXPECT_GT(big.positions.size(), 512u * 512u);
}

TEST_F(RenderAssetsTest, ObjFacesBecomeTrianglesInTheLeftHandedWorld) {
    Mesh m;
    // OBJ counts vertices from 1, and the four-cornered face must be split into two triangles,
    // hence six indices. The text has no normals, so the one checked below has to be derived from
    // the face.
    MeshLoader::FromObj("# a unit square facing the reader of a right-handed file (+z)\n"
                        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                        "f 1/1 2/2 3/3 4/4\n",
                        "square.obj", m);
    EXPECT_EQ(m.indices.size(), 6u);
    EXPECT_EQ(m.uvs[2], glm::vec2(1, 1));
    // Mirrored into our world the square faces -z, toward a camera looking along +z.
    EXPECT_LT(m.normals[0].z, -0.99f);
    // The mesh still holds the four vertices of the square, so indices 2 and 3 must be checked
    // against the one vertex of the new text, not against what was loaded before.
    EXPECT_THROW(MeshLoader::FromObj("v 0 0 0\nf 1 2 3\n", "broken.obj", m), InvalidDataError);
}

TEST_F(RenderAssetsTest, SpritesCarryTheirTextureAndBorder) {
    auto button = Resources::Instance().Load<Sprite>("Canvas/UI/Button");
    ASSERT_TRUE(button->texture);
    EXPECT_EQ(button->rect.z, static_cast<float>(button->texture->width));
    EXPECT_GT(button->border.x, 0); // from Canvas/SpriteBorders.json
    auto bar = Resources::Instance().Load<Sprite>("Sprites/HpBar");
    // Sizes and rectangles are compared exactly, so a change in how WorldSize computes its result
    // can fail here by a rounding step alone.
    EXPECT_EQ(bar->WorldSize(), glm::vec2(0.64f, 0.24f));
    EXPECT_EQ(bar->border, glm::vec4(0.0f));
    EXPECT_EQ(bar->UvRect(), glm::vec4(0, 0, 1, 1));
}

TEST_F(RenderAssetsTest, OwnMaterialIsCopiedOnceAndSharedOnesStayShared) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    auto shared = Resources::Instance().Load<Material>("Materials/Default");
    auto& a = scene.CreateObject("A").AddComponent<MeshRenderer>();
    auto& b = scene.CreateObject("B").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    // The first request makes the renderer's private copy. Writing through it must leave the
    // shared material, and every renderer using it, unchanged.
    auto own = a.GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a.GetMaterial(), own); // kept, not copied again
    own->color = glm::vec4(1, 0, 0, 1);
    EXPECT_EQ(shared->color, glm::vec4(1.0f));
    EXPECT_EQ(b.GetSharedMaterial(), shared);
    a.SetSharedMaterial(shared); // back to sharing: the next request copies anew
    // The old copy is still held by own, so a new one cannot reuse its address and the inequality
    // does prove a fresh copy.
    EXPECT_NE(a.GetMaterial(), own);
}

} // namespace

namespace {

// Means are taken per channel and rounded to nearest with halves up: 0, 0, 1, 1 averages 0.5 and
// gives 1, while 0, 0, 0, 1 gives 0. A side of one pixel averages pairs along the other side, so
// 200 and 255 give 227.5, stored as 228. In the last case the alphas 255, 255, 255, 0 average
// 191.25 and give 191.
TEST(TextureMipTest, EachLevelIsTheRoundedMeanOfTheTwoByTwoItCovers) {
    struct Case {
        const char* what;
        int width, height, channels;
        std::vector<uint8_t> pixels, half;
    } cases[] = {
        {"2x2 to one pixel, a half rounded up", 2, 2, 1, {0, 0, 1, 1}, {1}},
        {"rounded down below a half", 2, 2, 1, {0, 0, 0, 1}, {0}},
        {"a 4x2 row of two blocks", 4, 2, 1, {0, 0, 200, 200, 100, 100, 40, 40}, {50, 120}},
        {"an odd side drops its last column", 3, 2, 1, {10, 20, 255, 30, 40, 255}, {25}},
        {"a side of one stays one", 1, 4, 1, {0, 100, 200, 255}, {50, 228}},
        {"channels apart",
         2,
         2,
         4,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0},
         {128, 128, 128, 191}},
    };
    for (const Case& c : cases) {
        // Starts with stale bytes so that a HalveInto which appended to the output, or left its
        // old size, would fail the comparison.
        std::vector<uint8_t> out{9, 9, 9};
        Texture::HalveInto(c.pixels.data(), c.width, c.height, c.channels, out);
        EXPECT_EQ(out, c.half) << c.what;
    }
    // Halving down to one pixel ends at the mean of the whole picture.
    Texture picture(8, 4, 4);
    // Red ramps from 0 to 1 across and green from 0 to 1 down, so both average one half, about
    // 127.5 of 255. Blue is full everywhere and must stay exactly 255.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            picture.SetPixel(x, y, glm::vec4(x / 7.0f, y / 3.0f, 1, 1));
    std::vector<uint8_t> level = picture.pixels, next;
    int w = 8, h = 4;
    // The sizes go 8x4, 4x2, 2x1, 1x1; the max keeps the shorter side at one while the longer is
    // still halving. Each level is rounded before the next is made from it, which is why the final
    // means are allowed to be off by one.
    while (w > 1 || h > 1) {
        Texture::HalveInto(level.data(), w, h, 4, next);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        // The new level becomes the next input, and the old buffer is reused for output, so source
        // and destination stay separate vectors.
        level.swap(next);
    }
    ASSERT_EQ(level.size(), 4u);
    EXPECT_NEAR(level[0], 128, 1);
    EXPECT_NEAR(level[1], 128, 1);
    EXPECT_EQ(level[2], 255);
}

} // namespace
