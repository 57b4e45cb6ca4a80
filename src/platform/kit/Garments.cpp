/*
 * Reads garments from JSON into trees of solids, then shapes those solids to a given body and adds
 * them to a mesh builder. Loading goes from FromJson through ReadSolids to ReadSolid, where texts
 * such as "headZ * 0.96" become postfix Scalars; Build goes through BuildSolid, which settles the
 * side, to BuildOne, which evaluates the Scalars against the BodyRig. One loaded catalogue
 * therefore serves bodies of different measures. Building repeats few checks: it relies on loading
 * to have refused limb joints without a side, expressions too deep for the stack and garments that
 * include themselves. The builder's colour and chest flag are shared state, set for a solid and
 * put back after it.
 */
#include "platform/kit/Garments.h"

#include "platform/anim/AnimJson.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/BodyRig.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/kit/SkinnedMeshBuilder.h"
#include "platform/resources/Resources.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using nlohmann::json;
using Ring = SkinnedMeshBuilder::Ring;
// Not a valid index: the rig's limb arrays must not be read with it. Loading ensures this by
// refusing limb joints and hand or eye anchors on a solid without a side.
constexpr int NO_SIDE = -1;
const glm::vec4 WHITE{1, 1, 1, 1};

// --- numbers written with the body's measures -------------------------------------------------

enum class Measure : uint8_t { HeadX, HeadY, HeadZ, NeckRadius, HandZ, Crotch, NeckBase, Front, Back, Joint };
// The order carries meaning: joints of the trunk and head come first, those that exist once per
// side start at Shoulder. A new joint has to go into the right half, and into JOINTS at the same
// place.
enum class Joint : uint8_t {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    Shoulder,
    UpperArm,
    LowerArm,
    Hand,
    UpperLeg,
    LowerLeg,
    Foot
};
// Parallel to Joint: FindJoint casts the index found here straight to the enum.
constexpr const char* JOINTS[] = {"hips",     "spine",    "chest", "neck",     "head",     "shoulder",
                                  "upperArm", "lowerArm", "hand",  "upperLeg", "lowerLeg", "foot"};
constexpr int FIRST_SIDED_JOINT = static_cast<int>(Joint::Shoulder);

// On failure `out` keeps its old value. ScalarParser::Name and ReadAnchor pass fields of their
// own, so they must look at the result first.
bool FindJoint(const std::string& name, Joint& out) {
    for (size_t i = 0; i < std::size(JOINTS); ++i)
        if (name == JOINTS[i]) {
            out = static_cast<Joint>(i);
            return true;
        }
    return false;
}

// From Shoulder on `side` indexes an array of the rig and must be BodyRig::LEFT or RIGHT; for the
// earlier joints it is ignored, so NO_SIDE will do.
int JointBone(const BodyRig& r, Joint j, int side) {
    switch (j) {
    case Joint::Hips: return r.hips;
    case Joint::Spine: return r.spine;
    case Joint::Chest: return r.chest;
    case Joint::Neck: return r.neck;
    case Joint::Head: return r.head;
    case Joint::Shoulder: return r.sh[side];
    case Joint::UpperArm: return r.ua[side];
    case Joint::LowerArm: return r.la[side];
    case Joint::Hand: return r.hand[side];
    case Joint::UpperLeg: return r.ul[side];
    case Joint::LowerLeg: return r.ll[side];
    case Joint::Foot: return r.foot[side];
    }
    return r.hips;
}

// What a number is read against: the body, the solid's side, and for "front" and "back" the
// height of the point and the anchor's depth.
struct Context {
    // Held by reference, so a Context must not outlive its rig. Only Place fills in y and anchorZ,
    // after it has worked out the point's height.
    const BodyRig& r;
    int side = NO_SIDE;
    float y = 0, anchorZ = 0;
};

// A number in postfix form, evaluated in float in the order it was written.
struct Scalar {
    // Number uses only `value`; Name uses `measure`, and also `joint` and `axis` when the measure
    // is a joint's coordinate. Nodes are brace-initialized by position, so the order of the fields
    // must match those lists.
    struct Node {
        enum Op : uint8_t { Number, Name, Add, Sub, Mul, Neg } op = Number;
        Measure measure = Measure::HeadX;
        Joint joint = Joint::Hips;
        uint8_t axis = 0;
        float value = 0;
    };
    // Size of Eval's stack. Parse counts the depth an expression needs and refuses more, which is
    // why Eval pushes without a check.
    static constexpr int MAX_DEPTH = 16;
    std::vector<Node> nodes;

    static Scalar Constant(float v) {
        Scalar s;
        s.nodes.push_back({Node::Number, Measure::HeadX, Joint::Hips, 0, v});
        return s;
    }

    // Heights come from two origins: "crotch" and "neckBase" are torso levels measured from the
    // hips, while a joint's coordinate such as "chest.y" is measured from the character's root.
    float MeasureOf(const Node& n, const Context& c) const {
        const BodyProfile& p = c.r.p;
        switch (n.measure) {
        case Measure::HeadX: return p.headRadii.x;
        case Measure::HeadY: return p.headRadii.y;
        case Measure::HeadZ: return p.headRadii.z;
        case Measure::NeckRadius: return p.neckRadius;
        case Measure::HandZ: return p.handRadii.z;
        case Measure::Crotch: return p.torso.front().dy;
        case Measure::NeckBase: return p.torso.back().dy;
        // Given relative to the anchor because Place adds the anchor afterwards. With the surface
        // at 0.12 and the anchor at 0.02 this gives 0.10, and Place arrives at 0.12 again.
        case Measure::Front: return c.r.FrontZ(c.y) - c.anchorZ;
        case Measure::Back: return c.r.BackZ(c.y) - c.anchorZ;
        case Measure::Joint: return c.r.P(JointBone(c.r, n.joint, c.side))[n.axis];
        }
        return 0;
    }

    // Operands are pushed and an operator replaces the top two by its result. "headZ * 0.96 +
    // 0.012" is stored as headZ, 0.96, Mul, 0.012, Add; with headZ = 0.1 the stack goes 0.1, then
    // 0.1 and 0.96, then 0.096, then 0.096 and 0.012, and ends at 0.108.
    float Eval(const Context& c) const {
        float stack[MAX_DEPTH];
        int top = 0;
        for (const Node& n : nodes) {
            switch (n.op) {
            case Node::Number: stack[top++] = n.value; break;
            case Node::Name: stack[top++] = MeasureOf(n, c); break;
            case Node::Neg: stack[top - 1] = -stack[top - 1]; break;
            // After --top the right operand is at stack[top] and the left one below it, where the
            // result goes. Subtraction depends on this order.
            case Node::Add: --top, stack[top - 1] = stack[top - 1] + stack[top]; break;
            case Node::Sub: --top, stack[top - 1] = stack[top - 1] - stack[top]; break;
            case Node::Mul: --top, stack[top - 1] = stack[top - 1] * stack[top]; break;
            }
        }
        // A Scalar that was not read for this kind of solid has no nodes and counts as 0.
        return top == 1 ? stack[0] : 0.0f;
    }
};

// Reads "headZ * 0.96 + 0.012": sums and products of numbers and measures, with brackets.
class ScalarParser {
public:
    // Text and place are kept by reference, so both strings must live until Parse returns. ValueOf
    // may pass a temporary because it parses within the same expression.
    ScalarParser(const std::string& text, const std::string& where, bool sided, bool surface)
        : text(text), where(where), sided(sided), surface(surface) {}

    Scalar Parse() {
        Expr();
        Skip();
        if (pos != text.size()) Fail("unexpected \"" + text.substr(pos) + "\"");
        // Replays the nodes by their effect on the stack: an operand adds one, a sign changes
        // nothing, a binary operator takes one away. "1 + 2 * 3" needs 3 places, while the long
        // sum "1 + 2 + 3 + 4" needs only 2, since each addition is done before the next operand.
        // So nesting to the right is limited, not length.
        int depth = 0, most = 0;
        for (const Scalar::Node& n : out.nodes) {
            depth += n.op == Scalar::Node::Number || n.op == Scalar::Node::Name ? 1
                     : n.op == Scalar::Node::Neg                                ? 0
                                                                                : -1;
            most = std::max(most, depth);
        }
        if (most > Scalar::MAX_DEPTH) Fail("too deeply nested");
        // Moves the nodes out of the parser, so one parser serves one Parse.
        return std::move(out);
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw InvalidDataError(where + ": cannot read \"" + text + "\": " + why);
    }
    void Skip() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
    }
    // Skips blanks even when the character is not there, so callers can try one operator after
    // another.
    bool Eat(char c) {
        Skip();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    void Emit(Scalar::Node::Op op) { out.nodes.push_back({op, Measure::HeadX, Joint::Hips, 0, 0}); }
    // The operator is emitted after its right operand and before the next one is read, which
    // groups from the left: "5 - 2 - 1" becomes 5, 2, Sub, 1, Sub and gives 2, not 4.
    void Expr() {
        Term();
        for (;;) {
            if (Eat('+')) {
                Term();
                Emit(Scalar::Node::Add);
            } else if (Eat('-')) {
                Term();
                Emit(Scalar::Node::Sub);
            } else {
                return;
            }
        }
    }
    // Sits between Expr and Unary so that products bind tighter: in "1 + 2 * 3" the whole product
    // is one term of the sum.
    void Term() {
        Unary();
        while (Eat('*')) {
            Unary();
            Emit(Scalar::Node::Mul);
        }
    }
    void Unary() {
        // Brackets and signs nest by recursion; a garment never needs more than a few.
        if (++nesting > MAX_NESTING) Fail("too deeply nested");
        // Takes the level off again on every way out, so only brackets and signs inside one
        // another add up; a long product of plain factors stays at the same level.
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{nesting};
        if (Eat('-')) {
            Unary();
            Emit(Scalar::Node::Neg);
            return;
        }
        Primary();
    }
    void Primary() {
        Skip();
        if (Eat('(')) {
            Expr();
            if (!Eat(')')) Fail("a bracket is not closed");
            return;
        }
        // A minus never gets here, as Unary has taken it. strtof reads an exponent along with the
        // number, so "1e-3" is one value and not a subtraction; a number too large for a float
        // comes back infinite and is refused.
        if (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.')) {
            const char* start = text.c_str() + pos;
            char* end = nullptr;
            const float v = std::strtof(start, &end);
            if (end == start || !std::isfinite(v)) Fail("a number is malformed");
            pos += static_cast<size_t>(end - start);
            out.nodes.push_back({Scalar::Node::Number, Measure::HeadX, Joint::Hips, 0, v});
            return;
        }
        const size_t start = pos;
        // The dot belongs to the word so that "hand.x" arrives in Name as one piece.
        while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '.'))
            ++pos;
        if (start == pos) Fail("a number or a measure is missing");
        Name(text.substr(start, pos - start));
    }
    void Name(const std::string& name) {
        static const std::pair<const char*, Measure> MEASURES[] = {
            {"headX", Measure::HeadX},           {"headY", Measure::HeadY}, {"headZ", Measure::HeadZ},
            {"neckRadius", Measure::NeckRadius}, {"handZ", Measure::HandZ}, {"crotch", Measure::Crotch},
            {"neckBase", Measure::NeckBase},     {"front", Measure::Front}, {"back", Measure::Back}};
        Scalar::Node n{Scalar::Node::Name, Measure::HeadX, Joint::Hips, 0, 0};
        bool found = false;
        for (const auto& [word, measure] : MEASURES)
            if (name == word) {
                n.measure = measure;
                found = true;
            }
        // The surface depends on the point's height, which is known only while Place works out an
        // offset's z. Elsewhere the measure would be taken at height 0.
        if (found && (n.measure == Measure::Front || n.measure == Measure::Back) && !surface)
            Fail("\"" + name + "\" is only known in an offset's z");
        // A joint's coordinate is its name, a dot and exactly one letter x, y or z. In "hand.x"
        // the dot is at 4 and the length is 6, so the test holds and 'x' - 'x' gives axis 0;
        // "spine.y" gives axis 1.
        const size_t dot = name.find('.');
        if (!found && dot != std::string::npos && dot + 2 == name.size() && name[dot + 1] >= 'x' &&
            name[dot + 1] <= 'z' && FindJoint(name.substr(0, dot), n.joint)) {
            n.measure = Measure::Joint;
            n.axis = static_cast<uint8_t>(name[dot + 1] - 'x');
            if (static_cast<int>(n.joint) >= FIRST_SIDED_JOINT && !sided)
                Fail("\"" + name + "\" needs the solid to have a side");
            found = true;
        }
        if (!found) Fail("no measure \"" + name + "\"");
        out.nodes.push_back(n);
    }

    const std::string& text;
    const std::string& where;
    static constexpr int MAX_NESTING = 32;
    bool sided, surface;
    size_t pos = 0;
    int nesting = 0;
    Scalar out;
};

// --- the solids -----------------------------------------------------------------------------

enum class Kind {
    Torso,
    Arm,
    Leg,
    Foot,
    Collar,
    Skirt,
    HairCurtain,
    Head,
    Beads,
    Ellipsoid,
    Dome,
    Disc,
    Box,
    Tube,
    Group,
    Garment
};
// Parallel to Kind: ReadSolid turns the index found here into the enum, so both lists must change
// together.
constexpr const char* KINDS[] = {"torso", "arm",       "leg",  "foot", "collar", "skirt", "hairCurtain", "head",
                                 "beads", "ellipsoid", "dome", "disc", "box",    "tube",  "group",       "garment"};

enum class Anchor { Root, HeadCenter, HandCenter, MaskedEye, ChestBack, Joint };
enum class Side { None, Left, Right, Both };

struct Vec3Expr {
    Scalar x, y, z;
};

// With `blend` false only `from` counts; `to` and `t` are then left at their defaults.
struct Weights {
    Joint from = Joint::Hips, to = Joint::Hips;
    float t = 0;
    bool blend = false;
};

struct RingSpec {
    Vec3Expr offset;
    Scalar rx, rz, fullness;
    float squareness = 0;
};

} // namespace

// One struct for all kinds of solid. ReadSolid fills the fields its kind uses and the others keep
// their defaults, so BuildOne must read just those its case has filled. The Scalars stay
// unevaluated here, as the body is not known before building.
struct Garments::Solid {
    Kind kind = Kind::Torso;
    glm::vec4 color = WHITE;
    bool chest = false;
    Side side = Side::None;
    Anchor at = Anchor::Root;
    Joint atJoint = Joint::Hips;
    Vec3Expr offset; // from the anchor; its x mirrors on the left
    Weights bone;
    // The body's solids.
    Scalar from, to, inflate, length, flare, width, radius, height, lift, depth, soleHeight;
    float widthScale = 1, depthScale = 1;
    // Whether the field was given at all, since 0 is a value the data may ask for and cannot stand
    // for "absent".
    bool hasDepth = false, hasSoleHeight = false, paintedEyes = false;
    int extraRings = 0, rings = 0, sides = 0;
    bool capStart = false, capEnd = false;
    // The free solids.
    Vec3Expr size; // radii or half extents
    Scalar cut, rx, rz, y, drop;
    glm::vec3 normal{0, 1, 0};
    float inner = 0, thickness = 0.01f, pitch = 0, roll = 0, fat = 0;
    bool hasPitch = false, hasRoll = false;
    int count = 0;
    std::vector<RingSpec> tubeRings;
    // A vector of the type still being defined, which the standard allows since C++17.
    std::vector<Solid> solids; // a group's
    std::string garment;       // an included garment's name
};

namespace {

using Solid = Garments::Solid;

// One JSON object's fields, each read once; what is left unread is an unknown field.
class Fields {
public:
    // Keeps the json by reference, so the document must outlive this object. The normal order is
    // to construct, set `sided`, read the fields and call Done last.
    Fields(const json& j, std::string where) : j(j), where(std::move(where)) {
        if (!j.is_object()) Fail("must be an object");
    }
    [[noreturn]] void Fail(const std::string& why) const { throw InvalidDataError(where + ": " + why); }
    const std::string& Where() const { return where; }
    // Only looks. The field counts as read once Get has fetched it, so a field that is tested but
    // not fetched still fails in Done.
    bool Has(const char* key) const { return j.contains(key); }
    const json& Get(const char* key) {
        used.insert(key);
        return j.at(key);
    }
    std::string Text(const char* key) {
        if (!Has(key)) Fail(std::string("needs \"") + key + "\"");
        const json& v = Get(key);
        if (!v.is_string()) Fail(std::string("\"") + key + "\" must be a name");
        return v.get<std::string>();
    }
    float Number(const char* key, float fallback) {
        if (!Has(key)) return fallback;
        const json& v = Get(key);
        if (!v.is_number()) Fail(std::string("\"") + key + "\" must be a number");
        return v.get<float>();
    }
    // Counts of rings, sides and beads: a garment is a few hundred vertices, never millions.
    static constexpr int MOST = 64;
    // A fallback below `least` means the field is required: a tube's sides pass 0 with a least of
    // 3 and fail when missing, while a dome's pass 12 and may be left out. The range is tested in
    // 64 bits before the value is narrowed to int.
    int Whole(const char* key, int fallback, int least) {
        if (!Has(key)) {
            if (fallback < least) Fail(std::string("needs \"") + key + "\"");
            return fallback;
        }
        const json& v = Get(key);
        if (!v.is_number_integer() || v.get<int64_t>() < least || v.get<int64_t>() > MOST)
            Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(least) + " to " +
                 std::to_string(MOST));
        return v.get<int>();
    }
    bool Flag(const char* key, bool fallback) {
        if (!Has(key)) return fallback;
        const json& v = Get(key);
        if (!v.is_boolean()) Fail(std::string("\"") + key + "\" must be true or false");
        return v.get<bool>();
    }
    // A number, or a text of sums and products of the body's measures.
    Scalar Value(const char* key, std::optional<float> fallback, bool surface = false) {
        if (!Has(key)) {
            // An empty fallback, written {} by the callers, makes the field required.
            if (!fallback) Fail(std::string("needs \"") + key + "\"");
            return Scalar::Constant(*fallback);
        }
        return ValueOf(Get(key), where + ": \"" + key + "\"", sided, surface);
    }
    static Scalar ValueOf(const json& v, const std::string& at, bool sided, bool surface) {
        if (v.is_number()) return Scalar::Constant(v.get<float>());
        if (v.is_string()) return ScalarParser(v.get<std::string>(), at, sided, surface).Parse();
        throw InvalidDataError(at + " must be a number or a text like \"headZ * 0.9 + 0.01\"");
    }
    // Three numbers; with `uniform` one number stands for all three.
    Vec3Expr Triple(const char* key, bool required, bool surfaceZ, bool uniform = false) {
        if (!Has(key)) {
            if (required) Fail(std::string("needs \"") + key + "\"");
            return {Scalar::Constant(0), Scalar::Constant(0), Scalar::Constant(0)};
        }
        const json& v = Get(key);
        const std::string at = where + ": \"" + key + "\"";
        // "radii": 0.1 gives a ball of 0.1 on all axes, and a text such as "headX * 1.1" is
        // repeated in the same way.
        if (uniform && !v.is_array()) {
            const Scalar s = ValueOf(v, at, sided, false);
            return {s, s, s};
        }
        // Only z may name "front" or "back", because the height they depend on comes from y.
        if (!v.is_array() || v.size() != 3) Fail(std::string("\"") + key + "\" must be three numbers [x, y, z]");
        return {ValueOf(v[0], at + " x", sided, false), ValueOf(v[1], at + " y", sided, false),
                ValueOf(v[2], at + " z", sided, surfaceZ)};
    }
    // Must be set before any value is read, since the parser refuses "hand.x" and the like while
    // it is false.
    bool sided = false; // the solid has a side: the limbs' joints and the hands may be named
    // Catches misspelt fields, which would otherwise quietly leave a default in place. It has to
    // be the last call, after every field the kind knows has been fetched.
    void Done() const {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!used.count(it.key())) Fail("unknown field \"" + it.key() + "\"");
    }

private:
    const json& j;
    std::string where;
    std::set<std::string> used;
};

Weights ReadWeights(Fields& f) {
    if (!f.Has("bone")) f.Fail("needs \"bone\"");
    const json& v = f.Get("bone");
    Weights w;
    // The side is checked here because WeightsOf later uses the joint and the side to index the
    // rig without looking again.
    const auto joint = [&](const json& name, Joint& out) {
        if (!name.is_string() || !FindJoint(name.get<std::string>(), out))
            f.Fail("\"bone\" names a joint (hips, spine, chest, neck, head, shoulder, upperArm, lowerArm, hand, "
                   "upperLeg, lowerLeg, foot)");
        if (static_cast<int>(out) >= FIRST_SIDED_JOINT && !f.sided)
            f.Fail("the bone \"" + name.get<std::string>() + "\" needs the solid to have a side");
    };
    if (v.is_array()) {
        if (v.size() != 3 || !v[2].is_number()) f.Fail("\"bone\" blends as [from, to, t]");
        joint(v[0], w.from);
        joint(v[1], w.to);
        w.t = v[2].get<float>();
        w.blend = true;
    } else {
        joint(v, w.from);
    }
    return w;
}

void ReadCaps(Fields& f, Solid& s, const char* fallback) {
    const std::string caps = f.Has("caps") ? f.Text("caps") : fallback;
    if (caps != "none" && caps != "start" && caps != "end" && caps != "both")
        f.Fail("\"caps\" is \"none\", \"start\", \"end\" or \"both\"");
    s.capStart = caps == "start" || caps == "both";
    s.capEnd = caps == "end" || caps == "both";
}

// The fixed names are tried first, then the joints, so "at": "head" means the head's joint while
// "headCenter" is a point of its own.
void ReadAnchor(Fields& f, Solid& s) {
    const std::string at = f.Has("at") ? f.Text("at") : "root";
    static const std::pair<const char*, Anchor> ANCHORS[] = {{"root", Anchor::Root},
                                                             {"headCenter", Anchor::HeadCenter},
                                                             {"handCenter", Anchor::HandCenter},
                                                             {"maskedEye", Anchor::MaskedEye},
                                                             {"chestBack", Anchor::ChestBack}};
    bool found = false;
    for (const auto& [name, anchor] : ANCHORS)
        if (at == name) {
            s.at = anchor;
            found = true;
        }
    if (!found) {
        if (!FindJoint(at, s.atJoint)) f.Fail("no anchor \"" + at + "\"");
        s.at = Anchor::Joint;
    }
    const bool needsSide = s.at == Anchor::HandCenter || s.at == Anchor::MaskedEye ||
                           (s.at == Anchor::Joint && static_cast<int>(s.atJoint) >= FIRST_SIDED_JOINT);
    if (needsSide && !f.sided) f.Fail("the anchor \"" + at + "\" needs the solid to have a side");
    // The one place that allows "front" and "back", and only in z: Place supplies the height they
    // need.
    s.offset = f.Triple("offset", false, true);
}

void ReadRotation(Fields& f, Solid& s) {
    s.hasPitch = f.Has("pitch");
    s.pitch = f.Number("pitch", 0);
    s.hasRoll = f.Has("roll");
    s.roll = f.Number("roll", 0);
}

// A shade is a grey written as one number: 0.8 becomes (0.8, 0.8, 0.8, 1). With neither field the
// solid stays white and shows the material's colour unchanged.
void ReadColor(Fields& f, Solid& s) {
    if (f.Has("shade") && f.Has("color")) f.Fail("takes \"shade\" or \"color\", not both");
    if (f.Has("shade")) {
        const float g = f.Number("shade", 1);
        if (g < 0) f.Fail("\"shade\" must not be negative");
        s.color = {g, g, g, 1};
    }
    if (f.Has("color")) {
        const json& c = f.Get("color");
        if (!c.is_array() || c.size() != 3 || !c[0].is_number() || !c[1].is_number() || !c[2].is_number())
            f.Fail("\"color\" must be [r, g, b]");
        s.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1};
    }
}

// Needed ahead because lists and groups read each other: ReadSolids calls ReadSolid, which calls
// ReadSolids for a group.
Solid ReadSolid(const json& j, const std::string& where, Side inherited);

std::vector<Solid> ReadSolids(const json& list, const std::string& where, Side inherited) {
    if (!list.is_array() || list.empty()) throw InvalidDataError(where + ": must be a non-empty list of solids");
    std::vector<Solid> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& item = list[i];
        // Fetched early just for the error text, with "?" when it is missing or not a text;
        // ReadSolid then does the real check. Solids are numbered from 1 in the message.
        std::string kind = item.is_object() && item.contains("solid") && item["solid"].is_string()
                               ? item["solid"].get<std::string>()
                               : std::string("?");
        out.push_back(ReadSolid(item, where + ", solid " + std::to_string(i + 1) + " (" + kind + ")", inherited));
    }
    return out;
}

Solid ReadSolid(const json& j, const std::string& where, Side inherited) {
    Fields f(j, where);
    Solid s;
    const std::string kind = f.Text("solid");
    const auto* found = std::find(std::begin(KINDS), std::end(KINDS), kind);
    if (found == std::end(KINDS)) f.Fail("no solid \"" + kind + "\"");
    s.kind = static_cast<Kind>(found - std::begin(KINDS));
    if (f.Has("comment")) f.Text("comment");
    // Arms, legs and feet need a side to find their bones, so outside a group they default to both
    // sides.
    const bool limb = s.kind == Kind::Arm || s.kind == Kind::Leg || s.kind == Kind::Foot;
    if (f.Has("side")) {
        // A solid in a group may not name a side, and a group must have one, so groups cannot be
        // nested.
        if (inherited != Side::None) f.Fail("takes its side from its group");
        const std::string side = f.Text("side");
        s.side = side == "left" ? Side::Left : side == "right" ? Side::Right : side == "both" ? Side::Both : Side::None;
        if (s.side == Side::None) f.Fail("\"side\" is \"left\", \"right\" or \"both\"");
    } else if (limb && inherited == Side::None) {
        s.side = Side::Both;
    }
    // Everything after this line may name limb joints if it is true, so the side has to be settled
    // before the first value is read.
    f.sided = s.side != Side::None || inherited != Side::None;
    // A group or an included garment has no colour of its own: "shade" on one is left unread and
    // fails in Done.
    if (s.kind != Kind::Group && s.kind != Kind::Garment) {
        ReadColor(f, s);
        s.chest = f.Flag("chest", false);
    }
    switch (s.kind) {
    case Kind::Torso:
        s.from = f.Value("from", {});
        s.to = f.Value("to", {});
        s.inflate = f.Value("inflate", 0.0f);
        s.extraRings = f.Whole("extraRings", 0, 0);
        s.widthScale = f.Number("widthScale", 1);
        s.sides = f.Whole("sides", BodyRig::TORSO_SIDES, 3);
        ReadCaps(f, s, "none");
        break;
    case Kind::Arm:
    case Kind::Leg:
        s.from = f.Value("from", {});
        s.to = f.Value("to", {});
        s.inflate = f.Value("inflate", 0.0f);
        s.rings = f.Whole("rings", 0, 2);
        s.sides = f.Whole("sides", BodyRig::LIMB_SIDES, 3);
        ReadCaps(f, s, "none");
        break;
    case Kind::Foot:
        s.inflate = f.Value("inflate", 0.0f);
        s.lift = f.Value("lift", 0.0f);
        s.depthScale = f.Number("depthScale", 1);
        s.hasDepth = f.Has("depth");
        // The 0 only fills the field; BuildOne uses it when hasDepth is set. The same goes for the
        // height below.
        s.depth = f.Value("depth", 0.0f);
        s.hasSoleHeight = f.Has("height");
        s.soleHeight = f.Value("height", 0.0f);
        s.sides = f.Whole("sides", BodyRig::LIMB_SIDES, 3);
        break;
    case Kind::Collar:
        s.radius = f.Value("radius", {});
        s.height = f.Value("height", {});
        s.sides = f.Whole("sides", BodyRig::LIMB_SIDES + 3, 3);
        break;
    case Kind::Skirt:
        s.length = f.Value("length", {});
        s.flare = f.Value("flare", {});
        s.inflate = f.Value("inflate", {});
        s.sides = f.Whole("sides", BodyRig::TORSO_SIDES + 2, 3);
        break;
    case Kind::HairCurtain:
        s.length = f.Value("length", {});
        s.width = f.Value("width", {});
        s.sides = f.Whole("sides", BodyRig::TORSO_SIDES, 3);
        break;
    case Kind::Head: s.paintedEyes = f.Flag("paintedEyes", false); break;
    case Kind::Beads:
        ReadAnchor(f, s);
        s.count = f.Whole("count", 0, 1);
        s.rx = f.Value("rx", {});
        s.rz = f.Value("rz", {});
        s.y = f.Value("y", 0.0f);
        s.drop = f.Value("drop", 0.0f);
        s.size = f.Triple("size", true, false, true);
        s.bone = ReadWeights(f);
        s.rings = f.Whole("rings", 3, 2);
        s.sides = f.Whole("sides", 6, 3);
        break;
    case Kind::Ellipsoid:
        ReadAnchor(f, s);
        s.size = f.Triple("radii", true, false, true);
        s.bone = ReadWeights(f);
        s.rings = f.Whole("rings", 6, 2);
        s.sides = f.Whole("sides", 10, 3);
        s.fat = f.Number("fat", 0);
        ReadRotation(f, s);
        break;
    case Kind::Dome:
        ReadAnchor(f, s);
        s.size = f.Triple("radii", true, false, true);
        s.cut = f.Value("cut", {});
        s.bone = ReadWeights(f);
        s.rings = f.Whole("rings", 5, 1);
        s.sides = f.Whole("sides", 12, 3);
        ReadRotation(f, s);
        break;
    case Kind::Disc: {
        ReadAnchor(f, s);
        if (!f.Has("normal")) f.Fail("needs \"normal\"");
        const json& n = f.Get("normal");
        if (!n.is_array() || n.size() != 3 || !n[0].is_number() || !n[1].is_number() || !n[2].is_number())
            f.Fail("\"normal\" must be three numbers [x, y, z]");
        s.normal = {n[0].get<float>(), n[1].get<float>(), n[2].get<float>()};
        // A zero vector has no direction for the disc to face.
        if (glm::length(s.normal) < 1e-6f) f.Fail("\"normal\" must not be zero");
        s.rx = f.Value("rx", {});
        s.rz = f.Value("rz", {});
        s.inner = f.Number("inner", 0);
        s.bone = ReadWeights(f);
        s.sides = f.Whole("sides", 14, 3);
        s.thickness = f.Number("thickness", 0.01f);
        break;
    }
    case Kind::Box:
        ReadAnchor(f, s);
        s.size = f.Triple("half", true, false);
        s.bone = ReadWeights(f);
        ReadRotation(f, s);
        // ReadRotation fetches the roll for all its callers, so without this test a box's roll
        // would be accepted and Done would not report it.
        if (s.hasRoll) f.Fail("a box turns by \"pitch\" only");
        break;
    case Kind::Tube: {
        ReadAnchor(f, s);
        s.bone = ReadWeights(f);
        s.sides = f.Whole("sides", 0, 3);
        ReadCaps(f, s, "none");
        if (!f.Has("rings")) f.Fail("needs \"rings\"");
        // For a tube "rings" is a list of rings and not a count as elsewhere, so Whole cannot
        // check it; the same upper bound of Fields::MOST is applied by hand.
        const json& rings = f.Get("rings");
        if (!rings.is_array() || rings.size() < 2 || rings.size() > Fields::MOST)
            f.Fail("\"rings\" must list from two to " + std::to_string(Fields::MOST) + " rings");
        for (size_t i = 0; i < rings.size(); ++i) {
            Fields rf(rings[i], where + ", ring " + std::to_string(i + 1));
            // Each ring has a Fields object of its own that starts without a side. Without this
            // copy a ring of a sided tube could not name "hand.x".
            rf.sided = f.sided;
            RingSpec ring;
            ring.offset = rf.Triple("offset", true, false);
            ring.rx = rf.Value("rx", {});
            ring.rz = rf.Value("rz", {});
            ring.squareness = rf.Number("squareness", 0);
            ring.fullness = rf.Value("fullness", 0.0f);
            if (ring.squareness < 0 || ring.squareness > 1) rf.Fail("\"squareness\" is 0 … 1");
            rf.Done();
            s.tubeRings.push_back(std::move(ring));
        }
        break;
    }
    case Kind::Group:
        if (s.side == Side::None) f.Fail("a group needs a \"side\"");
        if (!f.Has("solids")) f.Fail("needs \"solids\"");
        // The children get the group's side for their checks only; they keep Side::None themselves
        // and receive the actual side from BuildSolid.
        s.solids = ReadSolids(f.Get("solids"), where, s.side);
        break;
    case Kind::Garment: s.garment = f.Text("name"); break;
    }
    f.Done();
    return s;
}

// --- building -------------------------------------------------------------------------------

float SideSign(int side) {
    // A solid without a side counts as +1, so its x offset and roll are used as written.
    return side == NO_SIDE ? 1.0f : BodyRig::SideSign(side);
}

// Gives the point in the character's space. The hand, the eye and the limb joints need a real
// side, which ReadAnchor has made sure of.
glm::vec3 AnchorPoint(const Solid& s, const BodyRig& r, int side) {
    switch (s.at) {
    case Anchor::Root: return glm::vec3(0);
    case Anchor::HeadCenter: return r.HeadCenter();
    case Anchor::HandCenter: return r.HandCenter(side);
    case Anchor::MaskedEye: return r.P(r.head) + CharacterMeshes::EyePosition(r.p, "Masked", SideSign(side));
    // On the middle line at the chest joint's height, moved back to the body's surface there.
    case Anchor::ChestBack: {
        const float y = r.P(r.chest).y;
        return {0, y, r.BackZ(y)};
    }
    case Anchor::Joint: return r.P(JointBone(r, s.atJoint, side));
    }
    return glm::vec3(0);
}

// The solid's point: its anchor plus its offset, mirrored on the left.
glm::vec3 Place(const Solid& s, const BodyRig& r, int side) {
    const glm::vec3 a = AnchorPoint(s, r, side);
    Context c{r, side};
    const float x = SideSign(side) * s.offset.x.Eval(c);
    const float y = s.offset.y.Eval(c);
    // The height must be complete before z is evaluated, because "front" and "back" look up the
    // surface at it. With the anchor at 1.2 and a y offset of 0.05 the surface is taken at 1.25.
    c.y = a.y + y;
    c.anchorZ = a.z;
    return a + glm::vec3(x, y, s.offset.z.Eval(c));
}

// Does no mirroring, which is right for sizes; a caller that evaluates an offset has to flip x
// itself, as the tube does.
glm::vec3 Eval(const Vec3Expr& v, const Context& c) {
    return {v.x.Eval(c), v.y.Eval(c), v.z.Eval(c)};
}

BoneWeights WeightsOf(const Weights& w, const BodyRig& r, int side) {
    const int a = JointBone(r, w.from, side);
    return w.blend ? BoneWeights::Blend(a, JointBone(r, w.to, side), w.t) : BoneWeights::One(a);
}

glm::quat Rotation(const Solid& s, int side) {
    glm::quat q(1, 0, 0, 0);
    if (s.hasPitch) q = glm::angleAxis(glm::radians(s.pitch), glm::vec3(1, 0, 0));
    // Multiplied from the left, so the pitch is applied first and the roll second. Mirroring in x
    // reverses a turn about z but not one about x, hence only the roll takes the side's sign.
    if (s.hasRoll) q = glm::angleAxis(glm::radians(SideSign(side) * s.roll), glm::vec3(0, 0, 1)) * q;
    return q;
}

TubeOptions Caps(const Solid& s) {
    return {.sides = s.sides, .capStart = s.capStart, .capEnd = s.capEnd};
}

// A short upright band of two rings with the same radius, starting 0.025 below the neck joint and
// leaning back slightly. Both rings share one blend of chest and neck, so the band moves as one
// piece.
void Collar(const Solid& s, const BodyRig& r, SkinnedMeshBuilder& b, const Context& c) {
    const glm::vec3 n = r.P(r.neck);
    const float radius = s.radius.Eval(c), height = s.height.Eval(c);
    std::vector<Ring> rings(2);
    rings[0].center = n + glm::vec3(0, -0.025f, -0.004f);
    rings[1].center = n + glm::vec3(0, -0.025f + height, -0.01f);
    for (Ring& ring : rings) {
        ring.rx = radius;
        ring.rz = radius * 0.92f;
        ring.weights = BoneWeights::Blend(r.chest, r.neck, 0.4f);
    }
    b.Tube(rings, {.sides = s.sides});
}

// A skirt hangs from the waist and widens toward its hem; its sides follow the thighs.
void Skirt(const Solid& s, const BodyRig& r, SkinnedMeshBuilder& b, const Context& c) {
    const float top = 0.04f, length = s.length.Eval(c), flare = s.flare.Eval(c), cloth = s.inflate.Eval(c);
    std::vector<Ring> rings;
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / (count - 1);
        // Five rings go down evenly from 0.04 above the hips. A length of 0.4 puts them at 0.04,
        // -0.06, -0.16, -0.26 and -0.36.
        const float dy = top - t * length;
        // The torso's profile ends at the crotch, so rings further down reuse its shape from 0.04
        // above that level.
        const BodyProfile::TorsoLevel l = r.p.TorsoAt(std::max(dy, r.p.torso.front().dy + 0.04f));
        Ring ring;
        ring.center = {0, r.HipsY() + dy, l.dz};
        // The square keeps the skirt close at the hips and opens it near the hem: with a flare of
        // 0.08 the middle ring gains 0.02 and the last one the full 0.08.
        const float grow = cloth + flare * t * t;
        // Sets a least width that takes over toward the hem: a torso radius of 0.12 gives 0.12 at
        // the waist, 0.14 halfway and 0.16 at the hem, before the growth. A wider torso keeps its
        // own radius.
        ring.rx = std::max(l.rx, 0.16f * t + l.rx * (1 - t)) + grow;
        ring.rz = std::max(l.rz, 0.11f * t + l.rz * (1 - t)) + grow * 0.9f;
        ring.weights = BoneWeights::One(r.hips);
        ring.leftBone = r.ul[BodyRig::LEFT];
        ring.rightBone = r.ul[BodyRig::RIGHT];
        // The waist follows the hips alone; the pull of the thigh bones rises evenly to 0.55 at
        // the hem.
        ring.sideBlend = 0.55f * t;
        ring.fat = l.fat;
        ring.slim = r.p.slim;
        rings.push_back(ring);
    }
    b.Tube(rings, {.sides = s.sides});
}

// Long hair falling behind the head and the neck.
void HairCurtain(const Solid& s, const BodyRig& r, SkinnedMeshBuilder& b, const Context& ctx) {
    const glm::vec3 c = r.HeadCenter();
    const glm::vec3 R = r.p.headRadii;
    const float length = s.length.Eval(ctx), width = s.width.Eval(ctx);
    std::vector<Ring> rings(4);
    for (int i = 0; i < 4; ++i) {
        // Four rings at 0, 1/3, 2/3 and 1 of the length. Toward the tip the width falls to 0.85
        // and the depth to 0.55 of what they were at the top.
        const float t = i / 3.0f;
        rings[i].center = c + glm::vec3(0, 0.02f - t * length, -R.z * 0.45f - t * 0.02f);
        rings[i].rx = (R.x + 0.012f) * (1.0f - 0.15f * t) * width;
        rings[i].rz = R.z * 0.55f * (1.0f - 0.45f * t);
        const float y = rings[i].center.y;
        // Hair above the head's joint turns with the head alone. Below it the blend factor toward
        // the neck grows with the distance: 0.06 under the joint gives 0.06 / 0.15 = 0.4.
        rings[i].weights = y > r.P(r.head).y ? BoneWeights::One(r.head)
                                             : BoneWeights::Blend(r.head, r.neck, (r.P(r.head).y - y) / 0.15f);
        rings[i].squareness = 0.3f;
    }
    b.Tube(rings, {.sides = s.sides, .capEnd = true});
}

// Beads round the neck, hanging lower in front.
void Beads(const Solid& s, const BodyRig& r, SkinnedMeshBuilder& b, int side, const Context& c) {
    const glm::vec3 n = Place(s, r, side);
    const float rx = s.rx.Eval(c), rz = s.rz.Eval(c), y = s.y.Eval(c), hang = s.drop.Eval(c);
    const BoneWeights w = WeightsOf(s.bone, r, side);
    for (int i = 0; i < s.count; ++i) {
        const float a = glm::two_pi<float>() * i / s.count;
        // Angle 0 is the front, so the cosine is positive only on the front half and the beads
        // behind stay level. With 12 beads, number 0 hangs by the full drop and number 3, at the
        // side, by practically nothing. Half the drop is also added to z, bringing the low beads
        // forward.
        const float drop = std::max(0.0f, std::cos(a)) * hang;
        b.Ellipsoid(n + glm::vec3(std::sin(a) * rx, y - drop, std::cos(a) * rz + drop * 0.5f), Eval(s.size, c), w,
                    {.rings = s.rings, .sides = s.sides});
    }
}

// Needed ahead because BuildOne and BuildSolid call each other for the children of a group.
void BuildSolid(const Garments& catalogue, const Solid& s, const BodyRig& r, SkinnedMeshBuilder& b, int side);

// Groups and included garments are passed on before the builder's colour and chest flag are
// touched, as the solids inside set their own.
void BuildOne(const Garments& catalogue, const Solid& s, const BodyRig& r, SkinnedMeshBuilder& b, int side) {
    if (s.kind == Kind::Group) {
        for (const Solid& child : s.solids)
            BuildSolid(catalogue, child, r, b, side);
        return;
    }
    if (s.kind == Kind::Garment) {
        // The included garment starts again without a side and uses those its own solids name. The
        // recursion ends because FromJson has refused circular includes.
        catalogue.Build(s.garment, r, b);
        return;
    }
    const Context c{r, side};
    b.SetColor(s.color);
    b.SetChest(s.chest);
    switch (s.kind) {
    case Kind::Torso: {
        std::vector<Ring> rings = r.Torso(s.from.Eval(c), s.to.Eval(c), s.inflate.Eval(c), s.extraRings);
        if (s.widthScale != 1)
            for (Ring& ring : rings)
                ring.rx *= s.widthScale;
        b.Tube(rings, Caps(s));
        break;
    }
    case Kind::Arm: b.Tube(r.Arm(side, s.from.Eval(c), s.to.Eval(c), s.inflate.Eval(c), s.rings), Caps(s)); break;
    case Kind::Leg: b.Tube(r.Leg(side, s.from.Eval(c), s.to.Eval(c), s.inflate.Eval(c), s.rings), Caps(s)); break;
    case Kind::Foot: {
        std::vector<Ring> rings = r.Foot(side, s.inflate.Eval(c), s.lift.Eval(c));
        // The order decides which field wins: a given depth replaces the scaled one. A given
        // height puts the centres of all the foot's rings on one level.
        for (Ring& ring : rings) {
            if (s.depthScale != 1) ring.rz *= s.depthScale;
            if (s.hasDepth) ring.rz = s.depth.Eval(c);
            if (s.hasSoleHeight) ring.center.y = s.soleHeight.Eval(c);
        }
        b.Tube(rings, {.sides = s.sides, .capStart = true, .capEnd = true, .floorY = 0.0f});
        break;
    }
    case Kind::Collar: Collar(s, r, b, c); break;
    case Kind::Skirt: Skirt(s, r, b, c); break;
    case Kind::HairCurtain: HairCurtain(s, r, b, c); break;
    case Kind::Head: r.AddHead(b, s.paintedEyes); break;
    case Kind::Beads: Beads(s, r, b, side, c); break;
    case Kind::Ellipsoid:
        b.Ellipsoid(Place(s, r, side), Eval(s.size, c), WeightsOf(s.bone, r, side),
                    {.rings = s.rings, .sides = s.sides, .rotation = Rotation(s, side), .fat = s.fat});
        break;
    case Kind::Dome:
        b.Dome(Place(s, r, side), Eval(s.size, c), s.cut.Eval(c), WeightsOf(s.bone, r, side),
               {.rings = s.rings, .sides = s.sides, .rotation = Rotation(s, side)});
        break;
    case Kind::Disc:
        b.Disc(Place(s, r, side), s.normal, s.rx.Eval(c), s.rz.Eval(c), WeightsOf(s.bone, r, side),
               {.inner = s.inner, .sides = s.sides, .thickness = s.thickness});
        break;
    case Kind::Box: b.Box(Place(s, r, side), Eval(s.size, c), WeightsOf(s.bone, r, side), Rotation(s, side)); break;
    case Kind::Tube: {
        const glm::vec3 base = Place(s, r, side);
        // One set of weights for all rings, so the tube follows its bones as a single piece.
        const BoneWeights w = WeightsOf(s.bone, r, side);
        std::vector<Ring> rings;
        for (const RingSpec& spec : s.tubeRings) {
            Ring ring;
            glm::vec3 offset = Eval(spec.offset, c);
            // The base is mirrored by Place already, but the ring's own offset is not: 0.03
            // outward on the right has to become -0.03 on the left.
            offset.x *= SideSign(side);
            ring.center = base + offset;
            ring.rx = spec.rx.Eval(c);
            ring.rz = spec.rz.Eval(c);
            ring.squareness = spec.squareness;
            ring.fullness = spec.fullness.Eval(c);
            ring.weights = w;
            rings.push_back(ring);
        }
        b.Tube(rings, Caps(s));
        break;
    }
    case Kind::Group:
    case Kind::Garment: break;
    }
    // Puts the builder back to its neutral state, so whatever is added next does not take on this
    // solid's colour or chest flag.
    b.SetChest(false);
    b.SetColor(WHITE);
}

void BuildSolid(const Garments& catalogue, const Solid& s, const BodyRig& r, SkinnedMeshBuilder& b, int side) {
    switch (s.side) {
    // Passes on the side it was given, which is how a group's children, having none themselves,
    // are built on the side of their group.
    case Side::None: BuildOne(catalogue, s, r, b, side); break;
    case Side::Left: BuildOne(catalogue, s, r, b, BodyRig::LEFT); break;
    case Side::Right: BuildOne(catalogue, s, r, b, BodyRig::RIGHT); break;
    case Side::Both:
        BuildOne(catalogue, s, r, b, BodyRig::LEFT);
        BuildOne(catalogue, s, r, b, BodyRig::RIGHT);
        break;
    }
}

// The garments a garment builds in, through its groups.
void Includes(const std::vector<Solid>& solids, std::vector<std::string>& out) {
    // Collects the names found in this garment only and does not follow them; FromJson does that.
    // A garment included twice is listed twice.
    for (const Solid& s : solids) {
        if (s.kind == Kind::Garment) out.push_back(s.garment);
        Includes(s.solids, out);
    }
}

} // namespace

// Defined here, where Solid is complete: creating and destroying the stored lists of solids needs
// its full definition.
Garments::Garments() = default;
Garments::~Garments() = default;

std::shared_ptr<Garments> Garments::FromJson(const json& j, const std::string& path) {
    anim_json::RequireKind(j, "Garments", path);
    Fields top(j, path);
    // The value was checked above; it is read again so that Done counts the field as known.
    top.Text("kind");
    if (top.Has("comment")) top.Text("comment");
    if (!top.Has("garments") || !j["garments"].is_object()) top.Fail("needs \"garments\", an object by name");
    const json& list = top.Get("garments");
    top.Done();
    auto out = std::make_shared<Garments>();
    for (auto it = list.begin(); it != list.end(); ++it)
        out->garments[it.key()] = ReadSolids(*it, path + ": garment \"" + it.key() + "\"", Side::None);
    // Every garment built into another exists, and none is built into itself.
    for (const auto& [name, solids] : out->garments) {
        // Walks all that this garment includes, directly or through others. `seen` makes the walk
        // end even on a circle that does not contain `name`: with A including B, and B and C each
        // other, the turn of A passes and the turn of B fails.
        std::vector<std::string> chain{name}, todo;
        Includes(solids, todo);
        std::set<std::string> seen{name};
        while (!todo.empty()) {
            const std::string next = todo.back();
            todo.pop_back();
            // Must come before the lookup with [] below, which would otherwise add an empty
            // garment to the map while it is being iterated.
            if (!out->garments.count(next))
                throw InvalidDataError(path + ": garment \"" + name + "\" builds in \"" + next +
                                       "\", which is not a garment");
            if (next == name)
                throw InvalidDataError(path + ": garment \"" + name + "\" builds itself in, through its parts");
            if (seen.insert(next).second) Includes(out->garments[next], todo);
        }
    }
    return out;
}

void Garments::RegisterKind() {
    Resources::Instance().RegisterKind<Garments>("garments", {".json"},
                                                 [](const std::filesystem::path& file, const std::string& path) {
                                                     return FromJson(anim_json::ReadFile(file, path), path);
                                                 });
}

bool Garments::Has(const std::string& name) const {
    return garments.count(name) > 0;
}

std::vector<std::string> Garments::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, solids] : garments)
        names.push_back(name);
    return names;
}

// Adds to whatever the builder already holds, so several garments can share one mesh. It also
// serves garments included by others, and each starts without a side.
void Garments::Build(const std::string& name, const BodyRig& rig, SkinnedMeshBuilder& b) const {
    const auto it = garments.find(name);
    if (it == garments.end()) throw InvalidDataError("no garment \"" + name + "\"");
    for (const Solid& s : it->second)
        BuildSolid(*this, s, rig, b, NO_SIDE);
    b.SetColor(WHITE);
}
