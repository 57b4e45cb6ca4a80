#pragma once
// A number no other object of the run has: given at construction and again to a copy (a copied
// mesh is new to the GPU). The renderer keys its caches on it, never on addresses.
#include <cstdint>

class UniqueId {
public:
    UniqueId() : value(Next()) {}
    UniqueId(const UniqueId&) : value(Next()) {}
    UniqueId& operator=(const UniqueId&) {
        value = Next();
        return *this;
    }
    uint64_t Value() const { return value; }

private:
    static uint64_t Next();
    uint64_t value;
};
