// One draw per character: the kit's pieces of one skeleton join into one skinned mesh that
// carries each piece's colour, is rebuilt only when a piece changes, and keeps apart what
// would not look the same drawn together.
#include "platform/render/SkinnedPieceMerger.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/kit/CharacterRecipe.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderBatcher.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "support/Pedestrians.h"
#include "support/TestGame.h"
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace {

// Runs draw items of skinned pieces through SkinnedPieceMerger::Merge, which edits the list in
// place, and compares the list before and after. An item that still has a material counts as a
// draw; one that was joined into another mesh has none. The fixture tests use dressed pedestrians
// from a scene and check the joined mesh vertex by vertex, then its reuse over frames. The rule
// tests build items by hand, so one property can differ at a time, or a whole crowd can pass
// through the merger and then RenderBatcher. The pointers returned here point into the given
// vector, so they last only until it is refilled or destroyed.
std::vector<const DrawItem*> Drawn(const std::vector<DrawItem>& items) {
    std::vector<const DrawItem*> out;
    for (const DrawItem& d : items)
        if (d.material && d.skin) out.push_back(&d);
    return out;
}

class SkinnedPieceMergerTest : public ::testing::Test {
protected:
    CharacterCustomization& Pedestrian(int preset) { return test_support::Pedestrian(scene, preset); }
    // What the drawing system collects from a character this frame.
    static std::vector<DrawItem> Collect(CharacterCustomization& kit) {
        // Disabled or inactive renderers are left out, so a piece that is switched off never
        // reaches the merger. The items hold raw pointers to meshes and materials owned elsewhere,
        // so collect again after changing the kit.
        std::vector<SkinnedMeshRenderer*> renderers;
        kit.GetGameObject().GetComponentsInChildren<SkinnedMeshRenderer>(renderers);
        DrawList list;
        for (SkinnedMeshRenderer* r : renderers)
            if (r->IsActiveAndEnabled()) r->CollectDraws(list);
        return list.Items();
    }

    // Must stay above scene, which is bound to this world when the fixture is constructed.
    GameWorld world{GameWorld::Options::SceneOnly(11)};
    Scene& scene = world.GetScene();
    // Each test gets a new fixture and so a new merger, which lets the tests expect exact build
    // counts.
    SkinnedPieceMerger merger;
};

TEST_F(SkinnedPieceMergerTest, ADressedPedestrianIsOneDrawWithEachPiecesColourOnItsVertices) {
    for (int preset : {0, 1}) {
        CharacterCustomization& kit = Pedestrian(preset);
        std::vector<DrawItem> items = Collect(kit);
        // Merge changes items in place, so this copy keeps the separate pieces to compare with.
        const std::vector<DrawItem> pieces = items;
        ASSERT_GE(Drawn(pieces).size(), 4u) << "body, clothes and hair";
        merger.Merge(items);
        const std::vector<const DrawItem*> drawn = Drawn(items);
        ASSERT_EQ(drawn.size(), 1u) << "preset " << preset;
        const Mesh& joined = *drawn[0]->mesh;
        // The piece colours are already in the vertices, so the shared material has to be white or
        // every piece would be tinted twice.
        EXPECT_EQ(drawn[0]->material->color, glm::vec4(1.0f));
        // The joined draw uses the same bone matrices as the pieces, which is why bone indices can
        // be copied across without renumbering.
        ASSERT_EQ(drawn[0]->boneCount, pieces.front().boneCount);
        for (int b = 0; b < drawn[0]->boneCount; ++b)
            EXPECT_EQ(drawn[0]->skin[b], pieces.front().skin[b]);
        // Piece by piece, in drawing order: its vertices where it put them, its colour on them.
        size_t at = 0, triangles = 0;
        std::vector<const DrawItem*> inOrder = Drawn(pieces);
        // The expected order is by shader hash, cut to 31 bits. The sort is stable, so pieces with
        // the same shader stay in the order they were collected; an unstable sort could swap them
        // and the vertex offsets below would no longer match.
        std::stable_sort(inOrder.begin(), inOrder.end(), [](const DrawItem* a, const DrawItem* b) {
            auto key = [](const DrawItem* d) { return std::hash<std::string>{}(d->material->shader) & 0x7fffffff; };
            return key(a) < key(b);
        });
        // The offset grows by each piece's vertex count: after a piece of 100 vertices, vertex 5
        // of the next piece is expected at 105 in the joined mesh.
        for (const DrawItem* piece : inOrder) {
            const Mesh& m = *piece->mesh;
            for (size_t i = 0; i < m.VertexCount(); ++i) {
                ASSERT_EQ(joined.positions[at + i], m.positions[i]);
                ASSERT_EQ(joined.boneIndices[at + i], m.boneIndices[i]);
                // A mesh's own colours count only when there is one per vertex, clamped to 0..1;
                // otherwise the vertex is white and shows the material's colour alone. A vertex of
                // 0.5 grey under a material red of 0.8 gives a red of 0.4.
                const glm::vec4 own =
                    m.colors.size() == m.VertexCount() ? glm::clamp(m.colors[i], 0.0f, 1.0f) : glm::vec4(1.0f);
                ASSERT_EQ(joined.colors[at + i], own * piece->material->color) << piece->material->name;
            }
            at += m.VertexCount();
            triangles += m.TriangleCount();
        }
        EXPECT_EQ(joined.VertexCount(), at);
        EXPECT_EQ(joined.TriangleCount(), triangles);
        // The joined box holds every piece's.
        for (const DrawItem* piece : Drawn(pieces)) {
            EXPECT_LE(drawn[0]->bounds.Min().y, piece->bounds.Min().y + 1e-4f);
            EXPECT_GE(drawn[0]->bounds.Max().y, piece->bounds.Max().y - 1e-4f);
        }
    }
}

TEST_F(SkinnedPieceMergerTest, SteadyFramesReuseTheJoinedMeshAndATheftRebuildsItWithoutThePiece) {
    CharacterCustomization& kit = Pedestrian(1);
    // A pure red shirt gives its vertices a colour that can be searched for once it is gone.
    kit.SetElement(CharacterElement::Shirt,
                   kit.CurrentPreset()->elements[static_cast<int>(CharacterElement::Shirt)].styles.front(),
                   glm::vec4(1, 0, 0, 1));
    std::vector<DrawItem> items = Collect(kit);
    merger.Merge(items);
    const size_t dressed = Drawn(items)[0]->mesh->VertexCount();
    const uint64_t version = Drawn(items)[0]->mesh->Version();
    // With the merge above this makes six merges of an unchanged character, yet only one build is
    // expected.
    for (int frame = 0; frame < 5; ++frame) {
        items = Collect(kit);
        merger.Merge(items);
    }
    EXPECT_EQ(merger.BuildCount(), 1);
    EXPECT_EQ(Drawn(items)[0]->mesh->Version(), version) << "nothing to upload again";

    // Read before the shirt is cleared, while its renderer still holds the mesh.
    const size_t shirt = kit.GetElementRenderer(CharacterElement::Shirt)->mesh->VertexCount();
    kit.ClearElement(CharacterElement::Shirt);
    items = Collect(kit);
    merger.Merge(items);
    EXPECT_EQ(merger.BuildCount(), 2);
    ASSERT_EQ(Drawn(items).size(), 1u);
    // Only the shirt's vertices may go: 1000 dressed with a shirt of 200 must leave 800.
    EXPECT_EQ(Drawn(items)[0]->mesh->VertexCount(), dressed - shirt);
    for (const glm::vec4& c : Drawn(items)[0]->mesh->colors)
        EXPECT_NE(c, glm::vec4(1, 0, 0, 1)) << "no red shirt left on the stripped victim";
}

// Two pieces on one skeleton, made different in one way at a time.
TEST(SkinnedPieceMergerRules, PiecesJoinOnlyWhenDrawingThemTogetherLooksTheSame) {
    auto cube = std::make_shared<Mesh>();
    Primitives::Cube(*cube);
    cube->boneIndices.assign(cube->VertexCount(), glm::ivec4(0));
    cube->boneWeights.assign(cube->VertexCount(), glm::vec4(1, 0, 0, 0));
    // Two poses of a single bone, the second moved by one along x, so the bone count stays the
    // same and only the matrices differ.
    const glm::mat4 bones[2][1] = {{glm::mat4(1.0f)}, {glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0))}};
    const int skeletons[2] = {1, 2};
    auto texture = std::make_shared<Texture>();
    // The change is applied to the second item and its own material. One draw means the two
    // joined, two means they stayed apart.
    struct Case {
        const char* name;
        std::function<void(DrawItem&, Material&)> change;
        size_t draws;
    };
    const Case cases[] = {
        {"another colour", [](DrawItem&, Material& m) { m.color = glm::vec4(0.2f, 0.4f, 0.6f, 1); }, 1},
        {"clothing at rest beside lit",
         [](DrawItem&, Material& m) {
             m.shader = "Clothing";
             // At zero the clothing shader joins with the default one; the next case raises only
             // this value to 0.5 and must stay apart.
             m.SetFloat("_TextureImpact", 0);
         },
         1},
        {"clothing flaring",
         [](DrawItem&, Material& m) {
             m.shader = "Clothing";
             m.SetFloat("_TextureImpact", 0.5f);
         },
         2},
        {"another skeleton", [&](DrawItem& d, Material&) { d.skinGroup = &skeletons[1]; }, 2},
        {"another pose", [&](DrawItem& d, Material&) { d.skin = bones[1]; }, 2},
        {"see-through", [](DrawItem&, Material& m) { m.blend = BlendMode::Transparent; }, 2},
        {"another texture", [&](DrawItem&, Material& m) { m.texture = texture; }, 2},
        {"another float", [](DrawItem&, Material& m) { m.SetFloat("_Arc2", 1); }, 2},
        {"casts no shadow", [](DrawItem& d, Material&) { d.castShadows = false; }, 2},
        {"double-sided", [](DrawItem&, Material& m) { m.doubleSided = true; }, 2},
        {"lies on a surface", [](DrawItem&, Material& m) { m.depthOffset = true; }, 2},
    };
    for (const Case& c : cases) {
        // New materials for each case, so no change carries over into the next.
        Material lit, other;
        std::vector<DrawItem> items(2);
        for (DrawItem& d : items) {
            d.mesh = cube.get();
            d.skin = bones[0];
            d.boneCount = 1;
            d.skinGroup = &skeletons[0];
            d.material = &lit;
        }
        // The second item has a material object of its own even when nothing relevant differs, so
        // joining has to depend on what the materials contain and not on their addresses.
        items[1].material = &other;
        c.change(items[1], other);
        SkinnedPieceMerger merger;
        merger.Merge(items);
        size_t draws = 0;
        for (const DrawItem& d : items)
            draws += d.material ? 1 : 0;
        EXPECT_EQ(draws, c.draws) << c.name;
    }
}

TEST(SkinnedPieceMergerRules, ACrowdOfDressedCharactersTakesOneDrawEachInBothPasses) {
    constexpr int CROWD = 30, PIECES = 8;
    // These vectors keep the meshes and materials alive, since the draw items hold only raw
    // pointers.
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    for (int p = 0; p < PIECES; ++p) {
        meshes.push_back(std::make_shared<Mesh>());
        Primitives::Cube(*meshes.back());
        meshes.back()->boneIndices.assign(meshes.back()->VertexCount(), glm::ivec4(0));
        meshes.back()->boneWeights.assign(meshes.back()->VertexCount(), glm::vec4(1, 0, 0, 0));
        materials.push_back(std::make_shared<Material>());
        materials.back()->color = glm::vec4(p / 8.0f, 0.5f, 0.2f, 1);
        // Odd pieces use the clothing shader at rest, so every character mixes two shaders that
        // must still join.
        if (p % 2) {
            materials.back()->shader = "Clothing";
            materials.back()->SetFloat("_TextureImpact", 0);
        }
    }
    // Filled completely before any item takes the address of a pose, because growing the vector
    // could move its elements. Every centre lies inside the view: the nearest is at x -3 and z 10,
    // where the view reaches about 3.2 to each side.
    std::vector<glm::mat4> poses;
    for (int c = 0; c < CROWD; ++c)
        poses.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(c % 6 - 3, 0, 10 + c)));
    std::vector<DrawItem> items;
    // Pieces of one character lie 30 items apart, character 4 at 4, 34, 64 and so on, so the
    // merger can't rely on them being neighbours.
    for (int p = 0; p < PIECES; ++p) // listed piece by piece, as renderers are enabled
        for (int c = 0; c < CROWD; ++c) {
            DrawItem d;
            d.mesh = meshes[p].get();
            d.material = materials[p].get();
            d.skin = &poses[c];
            d.boneCount = 1;
            // The pose's address also serves as the skeleton's identity, one for each character.
            d.skinGroup = &poses[c];
            d.hasBounds = true;
            d.bounds = meshes[p]->bounds.Transformed(poses[c]);
            items.push_back(d);
        }
    SkinnedPieceMerger merger;
    merger.Merge(items);
    EXPECT_EQ(merger.MergedCount(), CROWD);
    FrameView view;
    // There is no view matrix here, so the eye is at the origin looking along +z. The shadow view
    // looks straight down from a height of 100 and covers the whole crowd.
    view.viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 0.5625f, 0.3f, 500.0f);
    view.shadowViewProj = glm::orthoLH_NO(-100.0f, 100.0f, -100.0f, 100.0f, 0.1f, 200.0f) *
                          glm::lookAtLH(glm::vec3(0, 100, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    RenderBatcher batcher;
    batcher.Build(items, view, true);
    // The 240 items must come down to 30 batches, in the shadow pass as well.
    EXPECT_EQ(batcher.Opaque().size(), static_cast<size_t>(CROWD));
    EXPECT_EQ(batcher.ShadowCasters().size(), static_cast<size_t>(CROWD));
    // One material for the whole crowd, so the draws sit together.
    for (const Batch& b : batcher.Opaque())
        EXPECT_EQ(b.material, batcher.Opaque().front().material);
}

} // namespace
