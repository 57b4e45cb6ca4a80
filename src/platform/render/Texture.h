#pragma once
// An RGBA image on the CPU side (rows from the bottom, as GL reads them). The renderer
// uploads it on first use and again when its version changes (the font atlas grows).
#include "platform/render/UniqueId.h"
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class Texture {
public:
    enum class Filter { Point, Bilinear };
    enum class Wrap { Clamp, Repeat };

    std::string name;
    int width = 0;
    int height = 0;
    int channels = 4;            // 4 = RGBA8; 1 = a single channel (the font's distance field)
    std::vector<uint8_t> pixels; // width × height × channels bytes
    Filter filter = Filter::Bilinear;
    Wrap wrap = Wrap::Clamp;
    bool mipmaps = true;

    Texture() = default;
    Texture(int width, int height, int channels = 4);

    // Reads a PNG (or any image stb_image reads); throws FileNotFoundError or InvalidDataError.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& file);
    // A 1 × 1 white texture, the stand-in for "no texture".
    static std::shared_ptr<Texture> White();

    // The next smaller level of a mip chain of `width` × `height` pixels (each side halved,
    // at least 1): every pixel the rounded mean of the 2 × 2 it covers. The renderer builds its
    // chains with this rather than through the GL driver, which on a software renderer compiles
    // a shader for it first.
    static void HalveInto(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out);

    glm::vec4 GetPixel(int x, int y) const; // channels 0 … 1; y from the bottom
    void SetPixel(int x, int y, const glm::vec4& rgba);

    void MarkChanged() { ++version; }
    uint64_t Version() const { return version; }
    uint64_t Id() const { return id.Value(); }

private:
    uint64_t version = 1;
    UniqueId id;
};
