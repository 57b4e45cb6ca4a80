#pragma once
// The offers' context lives with the offers; the UI reads it from there.
#include "economy/RewardedContext.h"
