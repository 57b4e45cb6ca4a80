#pragma once
// What the scene builds objects from (Scene::Instantiate): a description of a tree of objects,
// such as a template read from the resource folder. The scene knows no more of it than this,
// so that the scene stays below the modules that load and describe objects.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class GameObject;
class Scene;
class Transform;

class Instantiable {
public:
    // A new tree of objects in `scene` under `parent`, its root at `position` and `rotation`
    // when given (else where the description puts it).
    virtual GameObject& Instantiate(Scene& scene, Transform* parent = nullptr, const glm::vec3* position = nullptr,
                                    const glm::quat* rotation = nullptr) const = 0;

protected:
    ~Instantiable() = default;
};
