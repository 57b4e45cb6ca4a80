#include "world/names/NameGenerator.h"

#include "core/ResourceLoader.h"
#include "platform/core/GameError.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include <algorithm>
#include <set>

namespace {
char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Bytes that continue a UTF-8 character do not start a new position of the name.
bool ContinuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    lines.push_back(text.substr(begin));
    return lines;
}
} // namespace

NameGenerator& NameGenerator::Instance() {
    static NameGenerator generator;
    return generator;
}

NameGenerator::NameGenerator() {
    names = SplitLines(ResourceLoader::LoadAsset<TextAsset>(NAMES_PATH)->text);
    // The names are copied out: the text itself is not needed again.
    Resources::Instance().Release<TextAsset>(NAMES_PATH);
}

int NameGenerator::DistinctNameCount() const {
    return static_cast<int>(std::set<std::string>(names.begin(), names.end()).size());
}

std::vector<std::string> NameGenerator::GetRandomEnemyNames(int count) {
    // Drawing until an untaken line turns up would never end once every line is taken.
    if (count < 0 || count > DistinctNameCount())
        throw ArgumentOutOfRangeError("cannot draw " + std::to_string(count) + " enemy names from " +
                                      std::to_string(DistinctNameCount()) + " different names");
    Random& random = Scene::Active().GetRandom();

    // 1. The lines, each drawn until one not yet taken comes up.
    std::set<std::string> taken;
    std::vector<std::string> chosen;
    chosen.reserve(static_cast<size_t>(count));
    while (static_cast<int>(chosen.size()) < count) {
        const std::string& line = names[static_cast<size_t>(random.Range(0, static_cast<int>(names.size())))];
        if (taken.insert(line).second) chosen.push_back(line);
    }

    // 2. Their casing, then the spaces taken out.
    for (std::string& name : chosen) {
        name = FormatEnemyName(name, random);
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    }
    return chosen;
}

std::string NameGenerator::FormatEnemyName(const std::string& name, Random& random) {
    const int draw = random.Range(0, CASING_DRAWS);
    std::string out = name;
    if (draw == ALTERNATING_CASE) {
        // Spaces count as positions: "Big Tony" alternates to BiG ToNy.
        int position = -1;
        for (char& c : out) {
            if (!ContinuesCharacter(c)) ++position;
            c = position % 2 == 0 ? ToUpper(c) : ToLower(c);
        }
    } else if (draw == UPPER_CASE) {
        std::transform(out.begin(), out.end(), out.begin(), ToUpper);
    } else if (draw > LAST_UNCHANGED) {
        std::transform(out.begin(), out.end(), out.begin(), ToLower);
    }
    return out;
}
