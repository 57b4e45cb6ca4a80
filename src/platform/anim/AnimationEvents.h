#pragma once
// Animation events call a named method with an integer on every behaviour of the animated object
// that offers a method of that name. A behaviour type offers one by registering it once:
//
//   AnimationEvents::Register<AnimationEventController>("FeetTouch",
//       [](AnimationEventController& c, int foot) { c.FeetTouch(foot); });
//
// Each call runs as its own guarded callback, so a failing handler abandons only itself.
#include <map>
#include <string>
#include <typeindex>
#include <vector>

class Component;
class GameObject;

class AnimationEvents {
public:
    using Handler = void (*)(Component& receiver, int intParameter);

    template <class T> static void Register(const std::string& function, void (*handler)(T&, int)) {
        // The handler pointer is stored type-erased and cast back when called.
        Add(typeid(T), function, reinterpret_cast<void (*)()>(handler), &Invoke<T>);
    }
    // Calls `function` on every behaviour of `target` that offers it, in component order;
    // returns how many were called.
    static int Dispatch(GameObject& target, const std::string& function, int intParameter);
    static bool IsOffered(const std::string& function);

private:
    using Erased = void (*)();
    using Trampoline = void (*)(Erased handler, Component& receiver, int intParameter);
    struct Entry {
        std::type_index type;
        Erased handler;
        Trampoline call;
    };
    template <class T> static void Invoke(Erased handler, Component& receiver, int value) {
        reinterpret_cast<void (*)(T&, int)>(handler)(static_cast<T&>(receiver), value);
    }
    static void Add(std::type_index type, const std::string& function, Erased handler, Trampoline call);
    static std::map<std::string, std::vector<Entry>, std::less<>>& Table();
};
