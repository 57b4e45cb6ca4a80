/*
 * Keeps an image in memory as tightly packed bytes, with the bottom row first. Load decodes a file
 * to four channels and turns its rows into that order, and HalveInto averages pixels down to the
 * next smaller size. GetPixel and SetPixel convert between the bytes and floats from 0 to 1.
 */
#include "platform/render/Texture.h"

#include "platform/core/GameError.h"
#include <algorithm>
#include <cstring>
#include <stb/stb_image.h>

// The cast comes first so that the whole product is computed in size_t; in int a very large image
// could overflow.
Texture::Texture(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<size_t>(w) * h * c, 0) {}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file has; `n` receives the file's own
    // count and is not used.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        // The file is checked only after decoding has failed, to tell a missing file from an
        // unreadable one. With `ec` passed in, the check reports trouble there instead of throwing
        // its own error.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) throw FileNotFoundError(file.string() + ": no such image");
        throw InvalidDataError(file.string() + ": not a readable image (" + stbi_failure_reason() + ")");
    }
    auto texture = std::make_shared<Texture>(w, h, 4);
    texture->name = file.stem().string();
    // Rows from the bottom, as GL reads them.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(&texture->pixels[(h - 1 - y) * row], data + y * row, row);
    stbi_image_free(data);
    return texture;
}

std::shared_ptr<Texture> Texture::White() {
    static const std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(1, 1, 4);
        t->name = "White";
        std::fill(t->pixels.begin(), t->pixels.end(), 255);
        t->mipmaps = false;
        return t;
    }();
    return white;
}

void Texture::HalveInto(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    out.resize(static_cast<size_t>(w) * h * channels);
    // A side of one pixel stays one: its two samples are the same pixel.
    auto at = [&](int x, int y, int c) {
        return pixels[(static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * channels + c];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 rounds to the nearest value: a sum of 7 gives 2, where plain division
                // would give 1.
                out[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) throw ArgumentOutOfRangeError("pixel outside the texture");
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
    glm::vec4 c(0, 0, 0, 1);
    for (int i = 0; i < channels && i < 4; ++i)
        c[i] = p[i] / 255.0f;
    // A single channel reads as opaque grey.
    if (channels == 1) c = glm::vec4(c.r, c.r, c.r, 1);
    return c;
}

void Texture::SetPixel(int x, int y, const glm::vec4& rgba) {
    if (x < 0 || y < 0 || x >= width || y >= height) throw ArgumentOutOfRangeError("pixel outside the texture");
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
    // Clamping keeps the result within a byte, and adding 0.5 rounds to nearest: 0.5 becomes 127.5
    // + 0.5 = 128. Components beyond the texture's channels are dropped.
    for (int i = 0; i < channels && i < 4; ++i)
        p[i] = static_cast<uint8_t>(std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}
