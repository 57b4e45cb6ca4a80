#pragma once
// Walks the designers' fields of a component: one call per field, by name. The template
// loader reads them from JSON with it; tools can write them out the same way.
//
//   void VisitFields(FieldVisitor& v) override { v("moveSpeed", moveSpeed); v("charHpObj", charHpObj); }
//
// Supported: bool, int, float, text, vec2/3/4 (colours are vec4), quaternions (as Euler degrees),
// enums (as integers), Ref<GameObject> and Ref<Component type> (a path inside the template),
// shared_ptr<asset type> (a resource path), vectors of any of these, and nested structs that
// have their own VisitFields.
#include "platform/scene/GameObject.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

class FieldVisitor;

// Assigns an object found by path to a reference field.
struct ObjectRefField {
    virtual ~ObjectRefField() = default;
    virtual void Assign(GameObject* target) = 0;
    virtual GameObject* Current() const = 0;
};

// Loads an asset by resource path into a field.
struct AssetField {
    virtual ~AssetField() = default;
    virtual void Load(const std::string& path) = 0;
    virtual std::string CurrentPath() const = 0;
};

struct ArrayField {
    virtual ~ArrayField() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    virtual void VisitElement(FieldVisitor& v, size_t index) = 0;
};

struct StructField {
    virtual ~StructField() = default;
    virtual void Visit(FieldVisitor& v) = 0;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    // An empty name means "the current element" (inside arrays).
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, glm::vec2& v) = 0;
    virtual void Field(const char* name, glm::vec3& v) = 0;
    virtual void Field(const char* name, glm::vec4& v) = 0;
    virtual void Field(const char* name, glm::quat& v) = 0;
    virtual void ObjectRef(const char* name, ObjectRefField& ref) = 0;
    virtual void Asset(const char* name, AssetField& asset) = 0;
    virtual void Array(const char* name, ArrayField& array) = 0;
    virtual void Struct(const char* name, StructField& s) = 0;

    template <class T> void operator()(const char* name, T& value);
};

// Loading an asset of type T by path; each asset kind registers how (see Resources).
std::shared_ptr<void> LoadAssetErased(std::type_index type, const std::string& path);
std::string AssetPathOf(std::type_index type, const void* asset);

namespace field_detail {

template <class T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) {
    t.VisitFields(v);
};

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type { using Target = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };

template <class T> struct RefAdaptor final : ObjectRefField {
    Ref<T>& ref;
    explicit RefAdaptor(Ref<T>& r) : ref(r) {}
    void Assign(GameObject* target) override {
        if constexpr (std::is_same_v<T, GameObject>) {
            ref = Ref<GameObject>(target);
        } else {
            T* c = target ? target->GetComponent<T>() : nullptr;
            if (target && !c) throw InvalidCastError("\"" + target->name + "\" has no component of the field's type");
            ref = Ref<T>(c);
        }
    }
    GameObject* Current() const override {
        if constexpr (std::is_same_v<T, GameObject>)
            return ref.TryGet();
        else
            return ref ? &ref->GetGameObject() : nullptr;
    }
};

template <class T> struct AssetAdaptor final : AssetField {
    std::shared_ptr<T>& asset;
    explicit AssetAdaptor(std::shared_ptr<T>& a) : asset(a) {}
    void Load(const std::string& path) override {
        asset = path.empty() ? nullptr : std::static_pointer_cast<T>(LoadAssetErased(typeid(T), path));
    }
    std::string CurrentPath() const override { return asset ? AssetPathOf(typeid(T), asset.get()) : ""; }
};

template <class T> struct VectorAdaptor final : ArrayField {
    std::vector<T>& items;
    explicit VectorAdaptor(std::vector<T>& v) : items(v) {}
    size_t Size() const override { return items.size(); }
    void Resize(size_t n) override { items.resize(n); }
    void VisitElement(FieldVisitor& v, size_t index) override {
        if constexpr (std::is_same_v<T, bool>) {
            bool b = items[index];
            v("", b);
            items[index] = b;
        } else {
            v("", items[index]);
        }
    }
};

template <class T> struct StructAdaptor final : StructField {
    T& value;
    explicit StructAdaptor(T& v) : value(v) {}
    void Visit(FieldVisitor& v) override { value.VisitFields(v); }
};

} // namespace field_detail

template <class T> void FieldVisitor::operator()(const char* name, T& value) {
    using namespace field_detail;
    if constexpr (std::is_enum_v<T>) {
        int i = static_cast<int>(value);
        Field(name, i);
        value = static_cast<T>(i);
    } else if constexpr (IsRef<T>::value) {
        RefAdaptor<typename IsRef<T>::Target> a(value);
        ObjectRef(name, a);
    } else if constexpr (IsShared<T>::value) {
        AssetAdaptor<typename IsShared<T>::Target> a(value);
        Asset(name, a);
    } else if constexpr (IsVector<T>::value) {
        VectorAdaptor<typename IsVector<T>::Element> a(value);
        Array(name, a);
    } else if constexpr (HasVisitFields<T>) {
        StructAdaptor<T> a(value);
        Struct(name, a);
    } else {
        Field(name, value);
    }
}
