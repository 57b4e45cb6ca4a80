/*
 * Clears the shared life block, so surviving Refs read as absent.
 */
#include "platform/scene/Object.h"

Object::~Object() {
    life->target = nullptr;
}
