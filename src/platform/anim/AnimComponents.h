#pragma once
// Registers the Animator component and the animation asset kinds (clips, controllers, avatars).
void RegisterAnimComponents();
