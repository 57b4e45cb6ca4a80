/*
 * Hooks text into the two registries when called; the font loader needs only the file path and
 * ignores its second argument.
 */
#include "platform/text/TextComponents.h"

#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/text/Font.h"
#include "platform/text/TextMesh.h"

void RegisterTextComponents() {
    ComponentRegistry::Instance().Register<TextMesh>("TextMesh");
    Resources::Instance().RegisterKind<Font>(
        "font", {".ttf"}, [](const std::filesystem::path& file, const std::string&) { return Font::Load(file); });
}
