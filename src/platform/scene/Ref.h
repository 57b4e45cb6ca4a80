#pragma once
// A reference to a scene object or component that knows when its target is gone.
// Using an absent Ref raises the engine's null-reference error instead of crashing.
#include "platform/core/GameError.h"
#include "platform/scene/Object.h"
#include <type_traits>

[[noreturn]] void ThrowNullReference(const char* what);

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target) {
        if (target) life = target->Life();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : life(other.LifeBlock()), ptr(other.TryGet()) {}

    bool IsAlive() const { return ptr && life && life->target; }
    explicit operator bool() const { return IsAlive(); }

    // The target, or the null-reference error when it is absent.
    T* Get() const {
        if (!IsAlive()) ThrowNullReference(typeid(T).name());
        return ptr;
    }
    // The target, or nullptr when it is absent.
    T* TryGet() const { return IsAlive() ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    void Reset() {
        life.reset();
        ptr = nullptr;
    }
    const std::shared_ptr<ObjectLife>& LifeBlock() const { return life; }

    // Absent targets compare equal to each other and to nullptr, as a destroyed object reads as none.
    template <class U> bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(TryGet()) == static_cast<const void*>(other.TryGet());
    }
    bool operator==(std::nullptr_t) const { return !IsAlive(); }
    bool operator==(const T* other) const { return TryGet() == other; }

private:
    std::shared_ptr<ObjectLife> life;
    T* ptr = nullptr;
};
