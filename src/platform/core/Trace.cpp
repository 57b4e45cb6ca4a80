#include "platform/core/Trace.h"

#include "platform/core/GameClock.h"
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unistd.h>

namespace {
// Lines are held in memory and written once a frame; past this they are written at once.
constexpr size_t FLUSH_AT_BYTES = 64 * 1024;

// The trace open last: a fatal signal writes what it still holds before the process dies.
// Only write(2) runs in the handler, which is safe there; the text may end mid-line.
Trace* crashTrace = nullptr;
const char* volatile crashData = nullptr;
volatile size_t crashSize = 0;
volatile int crashFd = -1;

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void OnFatalSignal(int signal) {
    if (crashFd >= 0 && crashData) WriteAll(crashFd, crashData, crashSize);
    crashFd = -1;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void WatchFatalSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action {};
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        // A handler someone else installed (a sanitizer's) stays.
        if (previous.sa_handler != SIG_DFL) continue;
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
}
} // namespace

Trace::~Trace() {
    Close();
}

void Trace::Open(const std::string& path) {
    Close();
    if (path.empty()) return;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write the trace file " + path + ": " + std::strerror(errno));
    pending.reserve(FLUSH_AT_BYTES * 2);
    crashTrace = this;
    crashFd = fd;
    WatchFatalSignals();
}

void Trace::Close() {
    if (fd < 0) return;
    Flush();
    if (crashTrace == this) {
        crashTrace = nullptr;
        crashFd = -1;
        crashData = nullptr;
        crashSize = 0;
    }
    ::close(fd);
    fd = -1;
}

void Trace::Flush() {
    if (fd < 0 || pending.empty()) return;
    // The crash handler must not see the text while it is written and cleared.
    if (crashTrace == this) crashData = nullptr;
    WriteAll(fd, pending.data(), pending.size());
    pending.clear();
    if (crashTrace == this) {
        crashData = pending.data();
        crashSize = 0;
    }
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
    if (fd >= 0) {
        const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        if (crashTrace == this) crashData = nullptr;
        pending += text;
        pending += '\n';
        if (crashTrace == this) {
            crashData = pending.data();
            crashSize = pending.size();
        }
        if (pending.size() >= FLUSH_AT_BYTES) Flush();
    }
}
