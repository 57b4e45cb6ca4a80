/*
 * Records the fields a component visits into a flat list and plays that list back into another
 * component, matching entries by walking order alone, since field names are ignored. Playback
 * takes two passes, plain values and assets first and object references second, and both consume
 * the same entries so that the position in the list stays in step. Copy creates the component
 * through the registry, fills in its values and attaches it, leaving ApplyReferences to the
 * caller.
 */
#include "platform/slicing/ComponentCopier.h"

#include "platform/scene/Behaviour.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldVisitor.h"

namespace {

class FieldRecorder final : public FieldVisitor {
public:
    explicit FieldRecorder(std::vector<FieldSnapshot::Value>& out) : out(out) {}

    void Field(const char*, bool& v) override { out.emplace_back(v); }
    void Field(const char*, int& v) override { out.emplace_back(v); }
    void Field(const char*, float& v) override { out.emplace_back(v); }
    void Field(const char*, std::string& v) override { out.emplace_back(v); }
    void Field(const char*, glm::vec2& v) override { out.emplace_back(v); }
    void Field(const char*, glm::vec3& v) override { out.emplace_back(v); }
    void Field(const char*, glm::vec4& v) override { out.emplace_back(v); }
    void Field(const char*, glm::quat& v) override { out.emplace_back(v); }
    void ObjectRef(const char*, ObjectRefField& ref) override { out.emplace_back(Ref<GameObject>(ref.Current())); }
    void Asset(const char*, AssetField& asset) override {
        out.emplace_back(FieldSnapshot::AssetPath{asset.CurrentPath()});
    }
    // The size goes in ahead of the elements, so an array of two ints is recorded as ArraySize 2,
    // int, int. A struct adds no entry of its own.
    void Array(const char*, ArrayField& array) override {
        out.emplace_back(FieldSnapshot::ArraySize{array.Size()});
        for (size_t i = 0; i < array.Size(); ++i)
            array.VisitElement(*this, i);
    }
    void Struct(const char*, StructField& s) override { s.Visit(*this); }

private:
    std::vector<FieldSnapshot::Value>& out;
};

// Walks the target's fields in the same order and takes the recorded value of each. A field
// whose recorded value is of another kind (a VisitFields that walks differently) is left alone.
class FieldPlayer final : public FieldVisitor {
public:
    FieldPlayer(const std::vector<FieldSnapshot::Value>& in, bool references, const GameObject* from, GameObject* to)
        : in(in), references(references), from(from), to(to) {}

    void Field(const char*, bool& v) override { Take(v); }
    void Field(const char*, int& v) override { Take(v); }
    void Field(const char*, float& v) override { Take(v); }
    void Field(const char*, std::string& v) override { Take(v); }
    void Field(const char*, glm::vec2& v) override { Take(v); }
    void Field(const char*, glm::vec3& v) override { Take(v); }
    void Field(const char*, glm::vec4& v) override { Take(v); }
    void Field(const char*, glm::quat& v) override { Take(v); }
    void ObjectRef(const char*, ObjectRefField& ref) override {
        // The entry is taken before the pass is checked: skipping it in the value pass would shift
        // what later fields receive.
        const auto* r = Next<Ref<GameObject>>();
        if (!r || !references) return;
        GameObject* target = r->TryGet();
        // A component that pointed at its own original object thus points at the new one; other
        // targets are shared with the source.
        ref.Assign(target && target == from ? to : target);
    }
    void Asset(const char*, AssetField& asset) override {
        const auto* a = Next<FieldSnapshot::AssetPath>();
        if (a && !references) asset.Load(a->path);
    }
    void Array(const char*, ArrayField& array) override {
        const auto* n = Next<FieldSnapshot::ArraySize>();
        if (!n) return;
        // The reference pass does not resize, so ApplyValues has to run first, or references in
        // elements the target does not have yet are not set.
        if (!references) array.Resize(n->size);
        for (size_t i = 0; i < n->size && i < array.Size(); ++i)
            array.VisitElement(*this, i);
    }
    void Struct(const char*, StructField& s) override { s.Visit(*this); }

private:
    template <class T> const T* Next() {
        if (at >= in.size()) return nullptr;
        // The position moves on even when the kind does not match, so one odd field costs one
        // entry. Past the end of the list the caller gets null and leaves its field alone.
        return std::get_if<T>(&in[at++]);
    }
    template <class T> void Take(T& v) {
        const T* value = Next<T>();
        if (value && !references) v = *value;
    }

    const std::vector<FieldSnapshot::Value>& in;
    size_t at = 0;
    bool references;
    const GameObject* from;
    GameObject* to;
};

} // namespace

FieldSnapshot::FieldSnapshot(Component& source) {
    FieldRecorder recorder(values);
    source.VisitFields(recorder);
}

void FieldSnapshot::ApplyValues(Component& target) const {
    FieldPlayer player(values, false, nullptr, nullptr);
    target.VisitFields(player);
}

void FieldSnapshot::ApplyReferences(Component& target, const GameObject* from, GameObject* to) const {
    FieldPlayer player(values, true, from, to);
    target.VisitFields(player);
}

bool ComponentCopier::CanCopy(const Component& source) {
    return !source.TypeName().empty() && ComponentRegistry::Instance().Has(source.TypeName());
}

Component* ComponentCopier::Copy(const Component& source, GameObject& target, const FieldSnapshot& fields) {
    if (!CanCopy(source)) return nullptr;
    auto copy = ComponentRegistry::Instance().Create(source.TypeName());
    // Values go in before AddComponent, so the component already carries them when the object
    // receives it.
    fields.ApplyValues(*copy);
    Component& added = target.AddComponent(std::move(copy));
    if (const auto* b = dynamic_cast<const Behaviour*>(&source))
        static_cast<Behaviour&>(added).SetEnabled(b->IsEnabled());
    return &added;
}

std::unique_ptr<Component> ComponentCopier::Make(const std::string& typeName,
                                                 std::unique_ptr<Component> (*fallback)()) {
    auto& registry = ComponentRegistry::Instance();
    // Add casts the result to T without a check, so typeName must be registered for T or a class
    // derived from it. The fallback builds a plain T when the name is unknown.
    return registry.Has(typeName) ? registry.Create(typeName) : fallback();
}
