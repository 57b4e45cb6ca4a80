#pragma once
// Draws its object and everything below it after the rest of its canvas, over later siblings
// and their children: the coin counter stays bright over an end screen's dark backdrop, which
// is created later under the same canvas. Only the drawing order changes; layout, alpha of
// the groups above and the pointer's order stay those of the hierarchy.
#include "platform/scene/Behaviour.h"

class OverlayOnTop : public Behaviour {};
