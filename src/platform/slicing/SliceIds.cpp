#include "platform/slicing/SliceIds.h"

namespace {
int lastId = 0;
} // namespace

// Everything runs on the game thread, so a plain counter is enough.
int SliceIds::Next() {
    return ++lastId;
}
