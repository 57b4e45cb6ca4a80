#pragma once
// Designer fields of the UI that are enumerations, read and written by name ("Sliced",
// "UpperLeft") so templates stay readable.
#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include <cstddef>
#include <string>

template <class E, size_t N>
void EnumField(FieldVisitor& v, const char* name, E& value, const char* const (&names)[N]) {
    const size_t current = static_cast<size_t>(value);
    std::string text = current < N ? names[current] : names[0];
    v(name, text);
    for (size_t i = 0; i < N; ++i)
        if (text == names[i]) {
            value = static_cast<E>(i);
            return;
        }
    std::string allowed;
    for (size_t i = 0; i < N; ++i)
        allowed += (i ? ", " : "") + std::string(names[i]);
    throw InvalidDataError(std::string("field \"") + name + "\": unknown value \"" + text + "\" (one of " + allowed +
                           ")");
}
