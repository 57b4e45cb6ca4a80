#include "platform/input/InputQueue.h"

#include "platform/core/GameError.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
bool ParseInt(const std::string& word, long long& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool ParseFloat(const std::string& word, float& out) {
    if (word.empty()) return false;
    // Numbers in scripts use '.', whatever the machine's locale says.
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    double v;
    in >> v;
    if (in.fail() || !in.eof() || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}
} // namespace

void InputQueue::Push(int64_t frame, PointerEventType type, float x, float y) {
    Push(PointerEvent{frame, type, {x, y}});
}

void InputQueue::Push(const PointerEvent& event) {
    // After every event of the same or an earlier frame: order within a frame is push order.
    auto at = std::upper_bound(events.begin() + static_cast<std::ptrdiff_t>(head), events.end(), event.frame,
                               [](int64_t f, const PointerEvent& e) { return f < e.frame; });
    events.insert(at, event);
}

void InputQueue::LoadScript(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileNotFoundError(file + ": the input script cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    ParseScript(text.str(), file);
}

void InputQueue::ParseScript(std::string_view text, const std::string& name) {
    std::vector<PointerEvent> parsed;
    std::string faults;
    int lineNumber = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#') continue;

        auto fault = [&](const std::string& what) {
            faults += "\n" + name + ":" + std::to_string(lineNumber) + ": " + what + " (\"" + line + "\")";
        };
        long long frame;
        PointerEvent e;
        if (w.size() != 4) {
            fault("expected FRAME down|move|up X Y");
            continue;
        }
        if (!ParseInt(w[0], frame) || frame < 0) {
            fault("the frame is not a whole number from 0");
            continue;
        }
        if (w[1] == "down")
            e.type = PointerEventType::Down;
        else if (w[1] == "move")
            e.type = PointerEventType::Move;
        else if (w[1] == "up")
            e.type = PointerEventType::Up;
        else {
            fault("unknown event \"" + w[1] + "\"");
            continue;
        }
        if (!ParseFloat(w[2], e.position.x) || !ParseFloat(w[3], e.position.y)) {
            fault("the position is not two numbers");
            continue;
        }
        e.frame = frame;
        parsed.push_back(e);
    }
    if (!faults.empty()) throw InvalidDataError("bad lines in the input script:" + faults);
    for (const PointerEvent& e : parsed)
        Push(e);
}

void InputQueue::TakeDue(int64_t frame, std::vector<PointerEvent>& out) {
    out.clear();
    while (head < events.size() && events[head].frame <= frame)
        out.push_back(events[head++]);
    // Drop the taken part now and then, so the queue does not grow without end.
    if (head == events.size()) {
        events.clear();
        head = 0;
    } else if (head > 1024 && head * 2 > events.size()) {
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

void InputQueue::Clear() {
    events.clear();
    head = 0;
}
