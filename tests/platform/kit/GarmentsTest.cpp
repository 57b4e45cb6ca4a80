// The garments of the asset data. Every garment on both bodies is checked against a recorded
// fingerprint of its mesh: the same vertices and triangles in the same order, the same colours,
// weights and blend shapes. A change to how garments are described must leave the meshes as they
// were; a change meant to alter a garment rewrites the record on purpose with
// PP_UPDATE_GARMENT_MESHES=1. A garment file the loader cannot read is refused with the file, the
// garment and the solid named.
#include "platform/kit/Garments.h"
#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/BodyRig.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/render/Mesh.h"
#include "platform/resources/Resources.h"
#include "support/TestGame.h"
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Turns built meshes into small JSON summaries and compares them with a stored set, then feeds the
// garment loader good and bad text. In the first test data runs from the style names through
// CharacterMeshes and Fingerprint to ExpectSame; since a summary is already JSON, the same form is
// written, read back and compared. The second test goes to Garments::FromJson directly and checks
// the message of each refusal. It ends by building two accepted garments on a rig, to show that
// one can be made out of another.
const std::string RECORD = std::string(PP_TEST_DATA) + "/GarmentMeshes.json";

nlohmann::json Vec(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// What a mesh looks like, in numbers that survive rounding: counts, the exact triangle list's
// hash, its bounds, and sums of every vertex attribute.
nlohmann::json Fingerprint(const Mesh& m) {
    // Each index is mixed in by xor and a multiplication that wraps at 64 bits, so order counts:
    // the triangle 0, 1, 2 hashes differently from 1, 2, 0.
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t i : m.indices)
        hash = (hash ^ i) * 1099511628211ull;
    glm::vec3 pos(0), moment(0), normal(0), bones(0);
    glm::vec4 color(0);
    // Normals, colours, bone weights and bone indices are read with the position's index, so each
    // list must be as long as the vertex count.
    for (size_t i = 0; i < m.VertexCount(); ++i) {
        // Plain sums stay the same when two vertices change places; the moment, weighted by place,
        // can tell. Vertex 1 weighs about 0.0103 and vertex 100, with remainder 3, about 0.0309.
        const float w = static_cast<float>(i % 97) / 97.0f; // weighs the order in
        pos += m.positions[i];
        moment += m.positions[i] * w;
        normal += m.normals[i];
        color += m.colors[i];
        const glm::vec4 bw = m.boneWeights[i];
        const glm::ivec4 bi = m.boneIndices[i];
        // The first number is the bone index averaged by weight and the others are the first two
        // weights. A vertex held 0.75 by bone 4 and 0.25 by bone 8 gives 5; with the weights
        // swapped it gives 7.
        bones += glm::vec3(bw.x * static_cast<float>(bi.x) + bw.y * static_cast<float>(bi.y) +
                               bw.z * static_cast<float>(bi.z) + bw.w * static_cast<float>(bi.w),
                           bw.x, bw.y);
    }
    nlohmann::json shapes = nlohmann::json::array();
    for (const Mesh::BlendShape& s : m.blendShapes) {
        // Two sums, because opposite moves cancel out: deltas of 0.1 and -0.1 give a sum of 0 but
        // an absolute sum of 0.2.
        glm::vec3 sum(0), abs(0);
        for (const glm::vec3& d : s.deltaPositions) {
            sum += d;
            abs += glm::abs(d);
        }
        shapes.push_back({{"name", s.name}, {"sum", Vec(sum)}, {"abs", Vec(abs)}});
    }
    // The hash is stored as text, so ExpectSame compares it exactly and no JSON reader can round
    // it.
    return {{"name", m.name},
            {"vertices", m.VertexCount()},
            {"triangles", m.TriangleCount()},
            {"indexHash", std::to_string(hash)},
            {"min", Vec(m.bounds.Min())},
            {"max", Vec(m.bounds.Max())},
            {"position", Vec(pos)},
            {"moment", Vec(moment)},
            {"normal", Vec(normal)},
            {"color", {color.x, color.y, color.z, color.w}},
            {"bones", Vec(bones)},
            {"shapes", shapes}};
}

// Numbers within `tolerance` of each other (scaled for large sums), everything else equal.
void ExpectSame(const nlohmann::json& want, const nlohmann::json& got, const std::string& where) {
    // A count read from the record is an unsigned integer, so it skips this branch and must match
    // exactly at the end. A sum is written with a decimal point, even 0.0, and gets the tolerance.
    if (want.is_number() && got.is_number() && !want.is_number_unsigned()) {
        const double a = want.get<double>(), b = got.get<double>();
        // A recorded 0.5 may be off by about 0.00001 and a recorded 2000 by about 0.002.
        EXPECT_NEAR(a, b, 1e-5 + 1e-6 * std::abs(a)) << where;
        return;
    }
    if (want.is_array() && got.is_array()) {
        // ASSERT leaves only this call, so the callers go on to compare the remaining parts. It
        // also protects the loop, which indexes both arrays by the size of one.
        ASSERT_EQ(want.size(), got.size()) << where;
        for (size_t i = 0; i < want.size(); ++i)
            ExpectSame(want[i], got[i], where + "[" + std::to_string(i) + "]");
        return;
    }
    if (want.is_object() && got.is_object()) {
        for (auto it = want.begin(); it != want.end(); ++it) {
            // Must come before the lookup: `got` is const, and operator[] on a const JSON object
            // requires the key to exist.
            ASSERT_TRUE(got.contains(it.key())) << where << "." << it.key();
            ExpectSame(*it, got[it.key()], where + "." + it.key());
        }
        // The loop walks only the wanted keys; the sizes reveal a key that `got` has in addition.
        EXPECT_EQ(want.size(), got.size()) << where;
        return;
    }
    // Text, counts and values of different kinds end up here, so an array against a number is
    // simply unequal.
    EXPECT_EQ(want, got) << where;
}

TEST(GarmentsTest, EveryGarmentComesOutAsRecorded) {
    test_support::RegisterAll();
    // Makes the fingerprints come from meshes built now and not from ones an earlier test in the
    // same process may have cached.
    CharacterMeshes::ClearCache();
    auto male = Resources::Instance().Load<Avatar>("Characters/Avatars/Male");
    auto female = Resources::Instance().Load<Avatar>("Characters/Avatars/Female");
    // Filled as style, then sex, then fingerprint.
    nlohmann::json now = nlohmann::json::object();
    for (const std::string& style : CharacterMeshes::StyleNames())
        for (const auto& [sex, avatar, profile] :
             {std::tuple{"m", male, &BodyProfile::Male()}, std::tuple{"f", female, &BodyProfile::Female()}})
            now[style][sex] = Fingerprint(*CharacterMeshes::Piece(style, *avatar, *profile));
    // The bodies and the eyes are built by the same builder: record them too.
    for (const auto& [sex, avatar, profile] :
         {std::tuple{"m", male, &BodyProfile::Male()}, std::tuple{"f", female, &BodyProfile::Female()}}) {
        // The bodies share one object with the garments; the # sets their keys apart from the
        // style names.
        now["#body"][sex] = Fingerprint(*CharacterMeshes::Body(*avatar, *profile, true, false));
        now["#suit"][sex] = Fingerprint(*CharacterMeshes::Body(*avatar, *profile, false, true, false));
    }

    // Being set is what counts, not the value: PP_UPDATE_GARMENT_MESHES=0 rewrites the record too.
    if (std::getenv("PP_UPDATE_GARMENT_MESHES")) {
        std::ofstream out(RECORD);
        // The outer object is written by hand to give each garment a line of its own, so a diff of
        // the record shows which garments changed. The last entry gets no comma, as JSON allows
        // none there.
        out << "{\n";
        for (auto it = now.begin(); it != now.end(); ++it)
            out << " " << nlohmann::json(it.key()).dump() << ": " << it->dump()
                << (std::next(it) == now.end() ? "\n" : ",\n");
        out << "}\n";
        // Ends the test as skipped, so a run that wrote the record is not counted as one that
        // matched it.
        GTEST_SKIP() << "rewrote " << RECORD;
    }
    std::ifstream in(RECORD);
    ASSERT_TRUE(in) << "no record at " << RECORD;
    const nlohmann::json want = nlohmann::json::parse(in);
    for (auto it = want.begin(); it != want.end(); ++it) {
        ASSERT_TRUE(now.contains(it.key())) << "the garment \"" << it.key() << "\" is gone";
        ExpectSame(*it, now[it.key()], it.key());
    }
    // Every recorded name was found above, so a difference in size can only mean new garments.
    EXPECT_EQ(want.size(), now.size()) << "garments were added without recording them";
}

TEST(GarmentsTest, AGarmentFileThatCannotBeReadNamesTheGarmentAndTheFault) {
    // Pastes both texts in unescaped, so `solids` must be valid JSON by itself. If it is not,
    // parse throws an error the loop does not catch, and the test fails before the loader is
    // tried.
    const auto file = [](const std::string& garment, const std::string& solids) {
        return nlohmann::json::parse(R"({"kind": "Garments", "garments": {")" + garment + "\": " + solids + "}}");
    };
    struct Case {
        const char* garment;
        std::string solids;
        // A piece of the expected message, not the whole of it.
        const char* says;
    };
    // Messages count solids from 1, so the first in a list is "solid 1". Ring counts of 1 and
    // 100000 try both ends of the range 2 to 64. The row with 200 brackets has them balanced and
    // is refused for its depth.
    const Case cases[] = {
        {"Cap", R"([{"solid": "dome", "radii": 0.1, "cut": 0, "bone": "head", "radus": 1}])",
         "garment \"Cap\", solid 1 (dome): unknown field \"radus\""},
        {"Cap", R"([{"solid": "cone", "bone": "head"}])", "solid 1 (cone): no solid \"cone\""},
        {"Hat", R"([{"solid": "dome", "radii": "headW * 1.1", "cut": 0, "bone": "head"}])", "no measure \"headW\""},
        {"Hat", R"([{"solid": "dome", "radii": "headX * (1.1", "cut": 0, "bone": "head"}])", "bracket"},
        {"Hat", R"([{"solid": "dome", "radii": "headX 1.1", "cut": 0, "bone": "head"}])", "unexpected"},
        {"Hat", R"([{"solid": "dome", "radii": [0.1, 0.1], "cut": 0, "bone": "head"}])", "three numbers"},
        {"Hat", R"([{"solid": "dome", "radii": 0.1, "bone": "head"}])", "needs \"cut\""},
        {"Pin", R"([{"solid": "box", "offset": [0, "front", 0], "half": 0.1, "bone": "chest"}])",
         "only known in an offset's z"},
        {"Pin", R"([{"solid": "box", "offset": [0, 0, 0], "half": [0.1, 0.1, 0.1], "bone": "hand"}])",
         "needs the solid to have a side"},
        {"Pin", R"([{"solid": "box", "at": "handCenter", "half": [0.1, 0.1, 0.1], "bone": "chest"}])",
         "needs the solid to have a side"},
        {"Pin", R"([{"solid": "box", "half": [0.1, 0.1, 0.1], "bone": ["chest", "neck"]}])", "[from, to, t]"},
        {"Pin", R"([{"solid": "box", "half": [0.1, 0.1, 0.1], "bone": "chest", "side": "middle"}])", "\"side\" is"},
        {"Pin", R"([{"solid": "box", "half": [0.1, 0.1, 0.1], "bone": "chest", "shade": -1}])", "negative"},
        {"Cup", R"([{"solid": "tube", "bone": "hand", "side": "right", "sides": 8,
                     "rings": [{"offset": [0, 0, 0], "rx": 0.1, "rz": 0.1}]}])",
         "from two to 64 rings"},
        {"Cup", R"([{"solid": "tube", "bone": "chest", "sides": 2, "rings": []}])", "\"sides\" must be a whole"},
        {"Cup", R"([{"solid": "tube", "bone": "chest", "sides": 8, "caps": "top",
                     "rings": [{"offset": [0, 0, 0], "rx": 0.1, "rz": 0.1}, {"offset": [0, 1, 0], "rx": 0.1, "rz": 0.1}]}])",
         "\"caps\" is"},
        {"Pair", R"([{"solid": "group", "solids": [{"solid": "head"}]}])", "a group needs a \"side\""},
        {"Pair", R"([{"solid": "group", "side": "both", "solids": [{"solid": "arm", "side": "left", "from": 0,
                     "to": 1, "rings": 3}]}])",
         "takes its side from its group"},
        {"Sleeve", R"([{"solid": "arm", "from": 0, "to": 1, "rings": 1}])", "\"rings\" must be a whole number"},
        {"Sleeve", R"([{"solid": "arm", "from": 0, "to": 1, "rings": 100000}])", "from 2 to 64"},
        {"Hat",
         R"([{"solid": "dome", "radii": 0.1, "cut": ")" + std::string(200, '(') + "0" + std::string(200, ')') +
             R"(", "bone": "head"}])",
         "too deeply nested"},
        {"Loop", R"([{"solid": "garment", "name": "Loop"}])", "builds itself in"},
        {"Outfit", R"([{"solid": "garment", "name": "Toga"}])", "builds in \"Toga\", which is not a garment"},
        {"Empty", "[]", "garment \"Empty\": must be a non-empty list of solids"},
    };
    for (const Case& c : cases) {
        try {
            Garments::FromJson(file(c.garment, c.solids), "Characters/Wardrobe");
            // ADD_FAILURE does not return, so the remaining rows are still tried.
            ADD_FAILURE() << "accepted " << c.solids;
        } catch (const InvalidDataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Characters/Wardrobe"), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("garment \"") + c.garment + "\""), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    // Sums, products, brackets and a garment built into another are read.
    const auto good = Garments::FromJson(nlohmann::json::parse(R"({"kind": "Garments", "garments": {
            "Hat": [{"solid": "dome", "at": "headCenter", "radii": ["(headX + 0.01) * 1.1", "-headY * -1", 0.1],
                     "cut": -0.2, "bone": ["head", "neck", 0.5]}],
            "HatAndGlove": [{"solid": "garment", "name": "Hat"},
                            {"solid": "box", "side": "left", "at": "handCenter", "half": [0.02, 0.02, 0.02], "bone": "hand"}]}})"),
                                         "Characters/Wardrobe");
    EXPECT_EQ(good->Names(), (std::vector<std::string>{"Hat", "HatAndGlove"}));
    test_support::RegisterAll();
    auto male = Resources::Instance().Load<Avatar>("Characters/Avatars/Male");
    // Measures such as headX have no value until a body is chosen: FromJson was given none, and
    // Build takes them from this rig.
    const BodyRig rig(*male, BodyProfile::Male());
    // A builder for each garment, so the hat's vertices can be counted apart from the pair's.
    SkinnedMeshBuilder hat, both;
    good->Build("Hat", rig, hat);
    good->Build("HatAndGlove", rig, both);
    // Without this, a hat that built nothing would let the sum below hold with the box alone.
    EXPECT_GT(hat.VertexCount(), 0u);
    EXPECT_EQ(both.VertexCount(), hat.VertexCount() + 24); // a box is four corners on each of six faces
}

} // namespace
