#pragma once
// The trace of a run: JSON lines, one event a line, each with the frame, the game time
// and the event's name first. Tools and tests read it, so events keep their names and fields.
// Only the forward declaration of the JSON type is here, since every scene user sees this
// header: code that builds or reads fields includes <nlohmann/json.hpp> itself.
#include <cstdio>
#include <nlohmann/json_fwd.hpp>
#include <string>

struct GameClock;

class Trace {
public:
    using Fields = nlohmann::ordered_json;

    explicit Trace(const GameClock& clock) : clock(clock) {}
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Starts writing to a file; an empty path writes nothing. Throws when it cannot be opened.
    void Open(const std::string& path);
    void Close();
    bool Enabled() const { return fd >= 0 || listener != nullptr; }
    // Writes out the lines held since the last flush; the runner calls it at the end of every
    // frame, and a crash of the process writes them too (see Trace.cpp).
    void Flush();

    // Writes one event; `fields` must be a JSON object (or null for none).
    void Event(const char* ev);
    void Event(const char* ev, const Fields& fields);

    // Tests listen to events without a file.
    using Listener = void (*)(void* context, const Fields& line);
    void SetListener(Listener fn, void* context) {
        listener = fn;
        listenerContext = context;
    }

    static Fields Vec3(float x, float y, float z);

private:
    const GameClock& clock;
    int fd = -1;
    std::string pending; // lines not yet written
    Listener listener = nullptr;
    void* listenerContext = nullptr;
};
