/*
 * Turns the JSON of an object tree into a checked Template and builds GameObjects from it. Loading
 * runs from the registered loader through FromJson to ParseNode, which makes Nodes, and
 * ValidateNode, which tries each component's fields on a throwaway component. Instantiate then has
 * Build create the objects and fill their fields, and reads the same fields a second time to
 * resolve object references, which may point to objects built later. JsonFieldReader serves both
 * passes, with a stack of JSON levels that records the keys used. RegisterKind must run before
 * Load can find a template.
 */
#include "platform/resources/Template.h"

#include "platform/core/GameError.h"
#include "platform/core/HtmlColor.h"
#include "platform/resources/JsonNumber.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

using nlohmann::json;

namespace {

// The root has depth 0, so 17 levels of objects pass and an 18th throws.
constexpr int MAX_NESTING = 16;

glm::vec4 ParseColour(const std::string& text, const std::string& where) {
    glm::vec4 colour;
    if (!HtmlColor::TryParse(text, colour, HtmlColor::Forms::LongOnly))
        throw InvalidDataError(where + ": expected a colour like \"#RRGGBB\" or \"#RRGGBBAA\", not \"" + text + "\"");
    return colour;
}

// The length must match exactly: [1, 2] for a vec3 is refused, not padded with a zero.
template <int N> glm::vec<N, float> ReadVector(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != N)
        throw InvalidDataError(where + ": expected an array of " + std::to_string(N) + " numbers");
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) {
        v[i] = JsonNumber::Float(j[i], where);
    }
    return v;
}

// Reads fields from a JSON object; tracks which keys were used to catch designers' typos.
class JsonFieldReader final : public FieldVisitor {
public:
    // With resolveRefs false the reader sets plain values, sizes arrays and, if loadAssets is set,
    // loads assets; with it true it assigns object references. refRoot may be null in the first
    // case, since only ObjectRef uses it, after its check of resolveRefs. The JSON is held by
    // pointer and must outlive the reader.
    JsonFieldReader(const json& node, std::string where, bool resolveRefs, GameObject* refRoot, bool loadAssets)
        : resolveRefs(resolveRefs), loadAssets(loadAssets), refRoot(refRoot), where(std::move(where)) {
        stack.push_back({&node, {}});
    }

    // Checks the innermost level only; Array and Struct call it for their own levels before they
    // pop them. Keys that other code reads are passed in `ignored`.
    void CheckAllUsed(const std::set<std::string>& ignored) {
        const Level& top = stack.back();
        if (!top.node->is_object()) return;
        for (auto it = top.node->begin(); it != top.node->end(); ++it)
            if (!top.used.count(it.key()) && !ignored.count(it.key()))
                throw InvalidDataError(where + ": unknown field \"" + it.key() + "\"");
    }

    // As in the other overloads, a missing key leaves the value untouched, so what the component
    // was constructed with is the default.
    void Field(const char* name, bool& v) override {
        if (const json* j = Find(name)) {
            if (!j->is_boolean()) Fail(name, "expected true or false");
            v = j->get<bool>();
        }
    }
    void Field(const char* name, int& v) override {
        if (const json* j = Find(name)) {
            if (!j->is_number()) Fail(name, "expected a number");
            v = JsonNumber::Int(*j, Where(name));
        }
    }
    void Field(const char* name, float& v) override {
        if (const json* j = Find(name)) {
            if (!j->is_number()) Fail(name, "expected a number");
            v = JsonNumber::Float(*j, Where(name));
        }
    }
    void Field(const char* name, std::string& v) override {
        if (const json* j = Find(name)) {
            if (!j->is_string()) Fail(name, "expected a text");
            v = j->get<std::string>();
        }
    }
    void Field(const char* name, glm::vec2& v) override {
        if (const json* j = Find(name)) v = ReadVector<2>(*j, Where(name));
    }
    void Field(const char* name, glm::vec3& v) override {
        if (const json* j = Find(name)) v = ReadVector<3>(*j, Where(name));
    }
    void Field(const char* name, glm::vec4& v) override {
        // A text is read as a colour, anything else must be an array of four numbers.
        if (const json* j = Find(name))
            v = j->is_string() ? ParseColour(j->get<std::string>(), Where(name)) : ReadVector<4>(*j, Where(name));
    }
    // Rotations are written as three Euler angles, not as the four parts of a quaternion.
    void Field(const char* name, glm::quat& v) override {
        if (const json* j = Find(name)) v = Transform::EulerToQuat(ReadVector<3>(*j, Where(name)));
    }
    void ObjectRef(const char* name, ObjectRefField& ref) override {
        // Find comes before the resolveRefs check so that the key counts as used in the first
        // pass; otherwise CheckAllUsed would refuse each reference as an unknown field.
        const json* j = Find(name);
        if (!j || !resolveRefs) return;
        if (j->is_null()) {
            ref.Assign(nullptr);
            return;
        }
        if (!j->is_string()) Fail(name, "expected the path of an object of the template");
        const std::string p = j->get<std::string>();
        GameObject* target = nullptr;
        // An empty path or "." means the template's root itself; other paths are looked up from
        // that root, not from the object that holds the component.
        if (p.empty() || p == ".") {
            target = refRoot;
        } else if (Transform* t = refRoot->GetTransform().Find(p)) {
            target = &t->GetGameObject();
        }
        if (!target) Fail(name, "no object at \"" + p + "\"");
        // Catches a target the field does not accept, so that the error names the field as well.
        try {
            ref.Assign(target);
        } catch (const GameError& e) {
            Fail(name, e.what());
        }
    }
    void Asset(const char* name, AssetField& asset) override {
        const json* j = Find(name);
        // Skipped in the second pass, as the first has dealt with assets, and during validation,
        // which therefore does not notice a wrong asset path. Find has marked the key as used by
        // then.
        if (!j || resolveRefs || !loadAssets) return;
        if (j->is_null()) {
            asset.Load("");
            return;
        }
        if (!j->is_string()) Fail(name, "expected a resource path");
        asset.Load(j->get<std::string>());
    }
    void Array(const char* name, ArrayField& array) override {
        const json* j = Find(name);
        if (!j) return;
        if (!j->is_array()) Fail(name, "expected an array");
        // Only the first pass sizes the array; the second must meet the same elements again to
        // fill in their references.
        if (!resolveRefs) array.Resize(j->size());
        const std::string outer = where;
        // Bounded by both sizes, so an array that holds fewer elements than the JSON is not
        // overrun.
        for (size_t i = 0; i < j->size() && i < array.Size(); ++i) {
            where = outer + "." + name + "[" + std::to_string(i) + "]";
            // Each element becomes a level of its own, and errors name it: element 1 of "waves"
            // adds ".waves[1]" to `where`.
            stack.push_back({&(*j)[i], {}});
            array.VisitElement(*this, i);
            // Elements that are plain values have no keys to check.
            if ((*j)[i].is_object() && !resolveRefs) CheckAllUsed({});
            stack.pop_back();
        }
        where = outer;
    }
    void Struct(const char* name, StructField& s) override {
        // An array element is the current level already; Array checks its fields when done.
        if (!name || !*name) {
            if (!stack.back().node->is_object()) Fail(name, "expected an object");
            s.Visit(*this);
            return;
        }
        const json* j = Find(name);
        if (!j) return;
        if (!j->is_object()) Fail(name, "expected an object");
        const std::string outer = where;
        if (name && *name) where = outer + "." + name;
        // A level of its own keeps the struct's keys apart from those of the object around it.
        stack.push_back({j, {}});
        s.Visit(*this);
        if (!resolveRefs) CheckAllUsed({});
        stack.pop_back();
        where = outer;
    }

private:
    // One open JSON value and the keys read from it so far. The set belongs to the level, so a key
    // used in an outer object does not hide the same key left unread in an inner one.
    struct Level {
        const json* node;
        std::set<std::string> used;
    };

    const json* Find(const char* name) {
        Level& top = stack.back();
        // No name means the level's own value. This is how an element of a plain array is read:
        // for element 1 of [3, 5] the level's node is 5, and an unnamed Field gets that 5.
        if (!name || !*name) return top.node;
        // A named field in something that is not an object counts as missing.
        if (!top.node->is_object()) return nullptr;
        auto it = top.node->find(name);
        if (it == top.node->end()) return nullptr;
        top.used.insert(name);
        return &*it;
    }
    std::string Where(const char* name) const {
        return where + (name && *name ? std::string(": field \"") + name + "\"" : "");
    }
    [[noreturn]] void Fail(const char* name, const std::string& what) const {
        throw InvalidDataError(Where(name) + ": " + what);
    }

    bool resolveRefs;
    bool loadAssets;
    GameObject* refRoot;
    // Grows while Array or Struct is inside an element and is put back afterwards. A throw leaves
    // it grown, which does no harm as the reader ends with ReadComponentFields.
    std::string where;
    // Never empty: the constructor pushes the component's object, and later pushes are each paired
    // with a pop.
    std::vector<Level> stack;
};

} // namespace

// Runs one pass over a component's fields. The second pass also reads the plain values again, so a
// field that was changed between the passes goes back to its JSON value.
void ReadComponentFields(Component& component, const json& fields, const std::string& where, bool resolveRefs,
                         GameObject* refRoot, bool loadAssets) {
    JsonFieldReader reader(fields, where, resolveRefs, refRoot, loadAssets);
    component.VisitFields(reader);
    // "type" and "enabled" are read by ParseNode, not by the component. Unknown keys are looked
    // for in the first pass only, as the JSON is the same in both.
    if (!resolveRefs) reader.CheckAllUsed({"type", "enabled"});
}

// --- parsing --------------------------------------------------------------------------------

std::shared_ptr<Template> Template::FromJson(const json& j, const std::string& path) {
    auto t = std::make_shared<Template>();
    // Set before parsing, because ParseNode uses it in its messages and to notice a template that
    // names itself.
    t->path = path;
    if (!j.is_object()) throw InvalidDataError(path + ": a template must be a JSON object");
    t->root = t->ParseNode(j, 0);
    t->ValidateNode(t->root);
    return t;
}

std::shared_ptr<Template> Template::Load(const std::string& path) {
    return Resources::Instance().Load<Template>(path);
}

void Template::RegisterKind() {
    Resources::Instance().RegisterKind<Template>(
        "template", {".json"}, [](const std::filesystem::path& file, const std::string& path) {
            std::ifstream in(file);
            if (!in) throw FileNotFoundError(path + ": cannot read " + file.filename().string());
            json j;
            try {
                j = json::parse(in);
            } catch (const json::parse_error& e) {
                throw InvalidDataError(path + ": malformed JSON: " + e.what());
            }
            return FromJson(j, path);
        });
}

Template::Node Template::ParseNode(const json& j, int depth) const {
    if (depth > MAX_NESTING)
        throw InvalidDataError(path + ": objects nested too deeply (or a template that contains itself)");
    if (!j.is_object()) throw InvalidDataError(path + ": every object must be a JSON object");
    static const std::set<std::string> KEYS = {"name",     "tag",   "layer",      "active",   "position",
                                               "rotation", "scale", "components", "children", "prefab"};
    // Refuses a misspelt key, which would otherwise be ignored without a word.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!KEYS.count(it.key())) throw InvalidDataError(path + ": unknown key \"" + it.key() + "\"");

    Node n;
    const std::string where = path + ": object \"" + j.value("name", std::string("?")) + "\"";
    if (j.contains("prefab")) {
        if (!j["prefab"].is_string()) throw InvalidDataError(where + ": \"prefab\" must be a resource path");
        const std::string nested = j["prefab"].get<std::string>();
        // Must come before Load: this template enters the cache only after it is parsed, so
        // loading it here would start the same parse again.
        if (nested == path) throw InvalidDataError(where + ": a template cannot contain itself");
        n.prefab = Load(nested);
        n.name = j.value("name", n.prefab->RootName());
    } else {
        n.name = j.value("name", std::string("GameObject"));
    }
    // Keys that are absent leave the node's member unset, so Build can tell "not given" from a
    // value and keeps what the nested template or the new object already has.
    if (j.contains("tag")) n.tag = j["tag"].get<std::string>();
    if (j.contains("layer")) {
        const json& l = j["layer"];
        const int layer = l.is_number() ? JsonNumber::Int(l, where + ": layer")
                                        : Layers::FromName(l.is_string() ? l.get<std::string>() : "");
        // Numbers and names pass the same check: 0 and 31 are accepted, -1 and 32 are not.
        if (layer < 0 || layer > 31) throw InvalidDataError(where + ": unknown layer " + l.dump());
        n.layer = layer;
    }
    if (j.contains("active")) n.active = j["active"].get<bool>();
    if (j.contains("position")) n.position = ReadVector<3>(j["position"], where + ": position");
    if (j.contains("rotation")) n.rotation = ReadVector<3>(j["rotation"], where + ": rotation");
    if (j.contains("scale")) n.scale = ReadVector<3>(j["scale"], where + ": scale");
    if (j.contains("components")) {
        if (n.prefab) throw InvalidDataError(where + ": an instance of another template cannot add components");
        for (const json& c : j["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw InvalidDataError(where + ": every component needs a \"type\"");
            ComponentEntry entry;
            entry.type = c["type"].get<std::string>();
            entry.enabled = c.value("enabled", true);
            // A copy of its own, since Build reads the fields at every instantiation, long after
            // the parsed document is gone.
            entry.fields = std::make_shared<const json>(c);
            n.components.push_back(std::move(entry));
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) throw InvalidDataError(where + ": \"children\" must be an array");
        for (const json& c : j["children"])
            n.children.push_back(ParseNode(c, depth + 1));
    }
    return n;
}

// Reports a designer's mistake when the template is loaded rather than when it is first built.
// Nested templates are not entered, as their own FromJson has validated them; children added to an
// instance are.
void Template::ValidateNode(const Node& node) const {
    for (const ComponentEntry& entry : node.components) {
        const std::string where = path + ": " + entry.type + " on \"" + node.name + "\"";
        std::unique_ptr<Component> probe;
        try {
            probe = ComponentRegistry::Instance().Create(entry.type);
        } catch (const GameError& e) {
            throw InvalidDataError(path + ": " + e.what());
        }
        ReadComponentFields(*probe, *entry.fields, where, false, nullptr, false);
        try {
            probe->Validate();
        } catch (const GameError& e) {
            throw InvalidDataError(where + ": " + e.what());
        }
    }
    for (const Node& c : node.children)
        ValidateNode(c);
}

// --- instantiation --------------------------------------------------------------------------

struct Template::PendingRefs {
    struct Item {
        Component* component;
        // Points into the JSON that the template's component entry owns, so the template must stay
        // alive until the second pass is done.
        const json* fields;
        std::string where;
    };
    std::vector<Item> items;
};

// Creates a node, then its components, then its children, and notes each component in `refs` for
// the second pass. It resolves no references of this template itself, as objects further on do not
// exist yet.
GameObject& Template::Build(Scene& scene, const Node& node, Transform* parent, PendingRefs& refs) const {
    GameObject* object;
    if (node.prefab) {
        // The nested template runs both of its passes here, so its references are resolved from
        // its own root and its components do not enter `refs`. The settings below then override
        // its root.
        object = &node.prefab->Instantiate(scene, parent);
        object->name = node.name;
    } else {
        object = &scene.CreateObject(node.name, parent);
    }
    Transform& t = object->GetTransform();
    if (node.tag) object->tag = *node.tag;
    if (node.layer) object->layer = *node.layer;
    if (node.position) t.SetLocalPosition(*node.position);
    if (node.rotation) t.SetLocalEulerAngles(*node.rotation);
    if (node.scale) t.SetLocalScale(*node.scale);
    if (node.active) object->SetActive(*node.active);

    for (const ComponentEntry& entry : node.components) {
        auto component = ComponentRegistry::Instance().Create(entry.type);
        const std::string where = path + ": " + entry.type + " on \"" + node.name + "\"";
        // Fields are filled in before the component joins the object, so it arrives with its
        // values in place.
        ReadComponentFields(*component, *entry.fields, where, false, nullptr);
        Component& added = object->AddComponent(std::move(component));
        // Only a Behaviour can be switched off; for other components "enabled" has no effect.
        if (auto* b = dynamic_cast<Behaviour*>(&added)) b->SetEnabled(entry.enabled);
        refs.items.push_back({&added, entry.fields.get(), where});
    }
    for (const Node& c : node.children)
        Build(scene, c, &t, refs);
    return *object;
}

// Builds the tree, places its root and then resolves references. Nested templates come through
// here again from Build, so pairs of BeginBuild and EndBuild lie within each other, and both ways
// out must call EndBuild.
GameObject& Template::Instantiate(Scene& scene, Transform* parent, const glm::vec3* position,
                                  const glm::quat* rotation) const {
    scene.BeginBuild();
    GameObject* root = nullptr;
    try {
        PendingRefs refs;
        root = &Build(scene, this->root, parent, refs);
        // Applied after Build, so a given position or rotation replaces the one in the template;
        // null keeps it.
        if (position) root->GetTransform().SetPosition(*position);
        if (rotation) root->GetTransform().SetRotation(*rotation);
        // Waits until the whole tree stands: a component on the first child can then refer to the
        // second child, or to an object inside a nested template.
        for (const auto& item : refs.items)
            ReadComponentFields(*item.component, *item.fields, item.where, true, root);
    } catch (...) {
        // A half-built object must not stay in the scene.
        if (root) scene.Destroy(*root);
        scene.EndBuild();
        throw;
    }
    scene.EndBuild();
    return *root;
}
