#pragma once
// Random enemy names from the lines of the text "Util/EnemyNames", each drawn from a different
// line and given a random casing ("Big Tony" comes out as BigTony, bigtony, BIGTONY or BiGToNy).
// One generator serves the whole run; it reads the names when it is first used.
#include <string>
#include <vector>

class Random;

class NameGenerator {
public:
    static constexpr const char* NAMES_PATH = "Util/EnemyNames";

    // The lines of the names text, empty ones included; the list never changes.
    std::vector<std::string> names;

    static NameGenerator& Instance();

    NameGenerator(const NameGenerator&) = delete;
    NameGenerator& operator=(const NameGenerator&) = delete;

    // `count` names from `count` different lines, cased at random and without spaces, drawn from
    // the game's random source. More names than there are different lines, or a negative count,
    // is ArgumentOutOfRangeError.
    std::vector<std::string> GetRandomEnemyNames(int count);
    // How many different lines there are to draw from.
    int DistinctNameCount() const;

private:
    // Casing draws: 0 alternating, 1 upper case, 2 … 5 unchanged, 6 … 9 lower case.
    static constexpr int CASING_DRAWS = 10;
    static constexpr int ALTERNATING_CASE = 0;
    static constexpr int UPPER_CASE = 1;
    static constexpr int LAST_UNCHANGED = 5;

    NameGenerator();
    static std::string FormatEnemyName(const std::string& name, Random& random);
};
