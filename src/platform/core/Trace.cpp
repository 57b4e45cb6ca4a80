#include "platform/core/Trace.h"

#include "platform/core/GameClock.h"
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

Trace::~Trace() {
    Close();
}

void Trace::Open(const std::string& path) {
    Close();
    if (path.empty()) return;
    file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write the trace file " + path);
}

void Trace::Close() {
    if (file) std::fclose(file);
    file = nullptr;
}

Trace::Fields Trace::Vec3(float x, float y, float z) {
    return Fields::array({x, y, z});
}

void Trace::Event(const char* ev) {
    Event(ev, Fields());
}

void Trace::Event(const char* ev, const Fields& fields) {
    if (!Enabled()) return;
    Fields line;
    line["frame"] = clock.frameCount;
    // Rounded to microseconds so the text is the same on every machine.
    line["t"] = std::round(clock.time * 1e6) / 1e6;
    line["ev"] = ev;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    if (listener) listener(listenerContext, line);
    if (file) {
        const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        std::fputs(text.c_str(), file);
        std::fputc('\n', file);
    }
}
