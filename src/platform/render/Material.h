#pragma once
// What a surface looks like: a shader by name, a colour, a texture, and named float and colour
// properties that the shader reads ("_Arc2", "_TextureImpact" …). Renderers share a material
// by default; a renderer's own instance is a copy made on request.
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

class Texture;

enum class BlendMode { Opaque, Transparent, Additive };
// Which fragments pass against what is drawn already: the nearer ones (as usual), or only those
// behind it (a shape shown where something hides it).
enum class DepthTest { LessEqual, Greater };

class Material {
public:
    std::string name;
    std::string shader = "Lit"; // Lit, Unlit, Sprite, RadialFill, Clothing, Ground, Text, Particle …
    glm::vec4 color{1.0f};
    std::shared_ptr<Texture> texture;
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = 2000; // drawn in this order within a pass; transparent ones back to front
    bool doubleSided = false;
    bool depthWrite = true;
    // Drawn pulled toward the camera, so that a shape lying on another surface (a fan of light on
    // the street) never fights it for depth.
    bool depthOffset = false;
    DepthTest depthTest = DepthTest::LessEqual;

    void SetFloat(const std::string& property, float value) { floats[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const;
    void SetColor(const std::string& property, const glm::vec4& value) { colors[property] = value; }
    glm::vec4 GetColor(const std::string& property, const glm::vec4& fallback = glm::vec4(1.0f)) const;
    bool HasFloat(const std::string& property) const { return floats.count(property) > 0; }
    const std::map<std::string, float>& Floats() const { return floats; }
    const std::map<std::string, glm::vec4>& Colors() const { return colors; }

    // A copy for one renderer alone; the name says so, as players of the editor would expect.
    std::shared_ptr<Material> Instance() const;
    bool IsTransparent() const { return blend != BlendMode::Opaque; }

private:
    std::map<std::string, float> floats;
    std::map<std::string, glm::vec4> colors;
};
