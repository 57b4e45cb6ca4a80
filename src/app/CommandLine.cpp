/*
 * Turns the option words of a run into the fields of CommandLine, or into one error message. Parse
 * walks the words once, left to right; an option that needs a value takes the next word, and the
 * text helpers check numbers, sizes and rectangles before a field is set from them. The first bad
 * word ends the walk, and fields set by earlier words keep their new values. Rules that tie two
 * options together are checked after the walk, so the order of options does not matter to them.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {
// Accepts a decimal number only when it fills the whole text and is at least `min`: "12x" stops at
// the x and fails. On failure `out` is left as it was.
bool ParseInteger(const std::string& text, long long min, long long& out) {
    // strtoll would read an empty text as 0 with `end` on the terminator, which looks like
    // success.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale error would reject a good
    // number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min) return false;
    out = v;
    return true;
}

// Splits at the first x: "720x1280" gives 720 and 1280, while "720x1280x2" fails because "1280x2"
// is not a number. Each side must lie in 16 to 16384, and `w` and `h` are written only once both
// have passed.
bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    long long a, b;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), 16, a) || !ParseInteger(text.substr(x + 1), 16, b))
        return false;
    if (a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

bool ParseRect(const std::string& text, std::vector<int>& out) {
    out.clear();
    size_t at = 0;
    // The `<=` lets a trailing comma yield one last empty field, so "1,2,3," fails in ParseInteger
    // instead of passing as three numbers.
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        long long v;
        // At the last field `comma` is npos, and substr cuts the huge count down to the rest of
        // the text.
        if (!ParseInteger(text.substr(at, comma - at), 0, v) || v > 16384) return false;
        out.push_back(static_cast<int>(v));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // The origin may be 0, but width and height must be positive: "0,0,720,1280" passes and
    // "0,0,0,1280" does not.
    return out.size() == 4 && out[2] > 0 && out[3] > 0;
}
} // namespace

const char* CommandLine::Usage() {
    // The defaults for --size and --fps repeat the initialisers in CommandLine.h, so change both
    // together.
    return "usage: pickpocket [options]\n"
           "  --headless            run with no window and no sound device\n"
           "  --seed N              seed of the game's random source (default: the clock)\n"
           "  --frames N            stop after N frames\n"
           "  --levels N            stop after N finished levels\n"
           "  --max-frames N        safety stop for --levels (exit status 3 when reached;\n"
           "                        default 20000 frames a level)\n"
           "  --autopilot           a built-in player plays through pointer events\n"
           "  --input FILE          scripted pointer input: lines of 'FRAME down|move|up X Y'\n"
           "  --save PATH           the settings store (default: $XDG_DATA_HOME/pickpocket/)\n"
           "  --trace FILE          write the trace (JSON lines)\n"
           "  --screenshot FILE     with --frames N: save the last frame as PNG and exit\n"
           "  --size WxH            window or virtual screen size (default 720x1280)\n"
           "  --fps N               game frames per second of a headless run (default 60)\n"
           "  --audio-wave FILE     render what the game plays into a WAV file\n"
           "  --safe-area X,Y,W,H   simulate a phone's safe area, in pixels from the bottom-left\n"
           "  --analytics           print the stored analytics events as JSON lines and exit\n"
           "  --scene PATH          load this scene instead of the main one (\"Scenes/ViewDemo\")\n"
           "  --quality low|high    render quality (default: low on a software renderer, else high)\n"
           "  --stats FILE          write frame-time percentiles, draws and allocations per frame\n"
           "  --uncapped            a window draws as fast as it can (no 60 fps cap), for --stats\n"
           "  --assets DIR          look for the game's files in DIR first\n"
           "  --help                show this text\n";
}

// `args` must come without the program's name, since index 0 is already read as an option. A
// repeated option overwrites its earlier value.
bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the value, so the loop does not read it as an option; `a` still refers
        // to the option's own word for the messages. Any next word is taken, even one that starts
        // with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto integer = [&](long long min, std::optional<long long>& out) {
            std::string v;
            long long n;
            if (!value(v)) return false;
            if (!ParseInteger(v, min, n)) {
                error = "bad value for " + a + ": " + v;
                return false;
            }
            out = n;
            return true;
        };
        std::string v;
        if (a == "--headless")
            headless = true;
        else if (a == "--autopilot")
            autopilot = true;
        else if (a == "--analytics")
            printAnalytics = true;
        else if (a == "--uncapped")
            uncapped = true;
        else if (a == "--help" || a == "-h")
            help = true;
        else if (a == "--seed") {
            // Read as signed, so the largest seed is that of a long long, and 0 is allowed.
            std::optional<long long> s;
            if (!integer(0, s)) return false;
            seed = static_cast<unsigned long long>(*s);
        } else if (a == "--frames") {
            if (!integer(1, frames)) return false;
        } else if (a == "--levels") {
            if (!integer(1, levels)) return false;
        } else if (a == "--max-frames") {
            if (!integer(1, maxFrames)) return false;
        } else if (a == "--fps") {
            std::optional<long long> f;
            if (!integer(1, f)) return false;
            // Checked as an integer, before the narrowing to float.
            if (*f > 1000) {
                error = "bad value for --fps: " + std::to_string(*f);
                return false;
            }
            fps = static_cast<float>(*f);
        } else if (a == "--input") {
            if (!value(inputFile)) return false;
        } else if (a == "--save") {
            if (!value(savePath)) return false;
        } else if (a == "--trace") {
            if (!value(traceFile)) return false;
        } else if (a == "--screenshot") {
            if (!value(screenshotFile)) return false;
        } else if (a == "--scene") {
            if (!value(scene)) return false;
        } else if (a == "--quality") {
            if (!value(v)) return false;
            if (v == "low")
                quality = RenderQuality::Low;
            else if (v == "high")
                quality = RenderQuality::High;
            else {
                error = "bad value for --quality (low or high expected): " + v;
                return false;
            }
        } else if (a == "--stats") {
            if (!value(statsFile)) return false;
        } else if (a == "--assets") {
            if (!value(assetsFolder)) return false;
            std::error_code ec;
            // The overload with an error code reports a missing path as false instead of throwing.
            if (!std::filesystem::is_directory(assetsFolder, ec)) {
                error = "--assets needs a folder: " + assetsFolder;
                return false;
            }
        } else if (a == "--audio-wave") {
            if (!value(audioWaveFile)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!ParseSize(v, width, height)) {
                error = "bad value for --size (WxH expected): " + v;
                return false;
            }
        } else if (a == "--safe-area") {
            if (!value(v)) return false;
            std::vector<int> rect;
            if (!ParseRect(v, rect)) {
                error = "bad value for --safe-area (X,Y,W,H expected): " + v;
                return false;
            }
            safeArea = rect;
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    // `frames` is at least 1 when given, so testing the optional asks only whether --frames was
    // there.
    if (!screenshotFile.empty() && !frames) {
        error = "--screenshot needs --frames N";
        return false;
    }
    if (!screenshotFile.empty() && headless) {
        error = "--screenshot draws the frames and cannot run with --headless";
        return false;
    }
    return true;
}
