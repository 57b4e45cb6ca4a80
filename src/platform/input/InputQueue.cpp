#include "platform/input/InputQueue.h"

#include "platform/core/GameError.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

// Far beyond any screen, yet small enough that a drag across it stays a finite distance.
constexpr double MAX_COORDINATE = 1e6;
// A script with many bad lines shows the first few and how many there were.
constexpr int MAX_FAULTS_SHOWN = 20;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

bool ParseFloat(const std::string& word, float& out) {
    if (word.empty()) return false;
    // Numbers in scripts use '.', whatever the machine's locale says.
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    double v;
    in >> v;
    if (in.fail() || !in.eof() || !std::isfinite(v) || std::fabs(v) > MAX_COORDINATE) return false;
    out = static_cast<float>(v);
    return true;
}

// A line as a message can show it: control bytes (a NUL would end the text) written as \xNN.
std::string Printable(const std::string& line) {
    std::string out;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            static constexpr char HEX[] = "0123456789abcdef";
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool EarlierFrame(const PointerEvent& a, const PointerEvent& b) {
    return a.frame < b.frame;
}
} // namespace

void InputQueue::Push(int64_t frame, PointerEventType type, float x, float y) {
    Push(PointerEvent{frame, type, {x, y}});
}

void InputQueue::Push(const PointerEvent& event) {
    // Events usually come in frame order: they go to the end.
    if (events.size() == head || events.back().frame <= event.frame) {
        events.push_back(event);
        return;
    }
    // After every event of the same or an earlier frame: order within a frame is push order.
    auto at = std::upper_bound(events.begin() + static_cast<std::ptrdiff_t>(head), events.end(), event.frame,
                               [](int64_t f, const PointerEvent& e) { return f < e.frame; });
    events.insert(at, event);
}

void InputQueue::LoadScript(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) throw FileNotFoundError(file + ": the input script is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileNotFoundError(file + ": the input script cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    ParseScript(text.str(), file);
}

void InputQueue::ParseScript(std::string_view text, const std::string& name) {
    std::vector<PointerEvent> parsed;
    std::string faults;
    int faultCount = 0;
    int lineNumber = 0;
    size_t at = text.substr(0, UTF8_BOM.size()) == UTF8_BOM ? UTF8_BOM.size() : 0;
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
            if (++faultCount <= MAX_FAULTS_SHOWN)
                faults +=
                    "\n" + name + ":" + std::to_string(lineNumber) + ": " + Printable(what + " (\"" + line + "\")");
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
            fault("the position is not two numbers within " + std::to_string(static_cast<long>(MAX_COORDINATE)) +
                  " pixels");
            continue;
        }
        e.frame = frame;
        parsed.push_back(e);
    }
    if (faultCount > MAX_FAULTS_SHOWN)
        faults += "\n" + name + ": " + std::to_string(faultCount) + " bad lines in all, the first " +
                  std::to_string(MAX_FAULTS_SHOWN) + " shown";
    if (faultCount > 0) throw InvalidDataError("bad lines in the input script:" + faults);
    // Sorted once and merged behind what was queued before, which keeps push order within a frame.
    std::stable_sort(parsed.begin(), parsed.end(), EarlierFrame);
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
    const auto queued = static_cast<std::ptrdiff_t>(events.size());
    events.insert(events.end(), parsed.begin(), parsed.end());
    std::inplace_merge(events.begin(), events.begin() + queued, events.end(), EarlierFrame);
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
