#pragma once
// The style of the in-game level progress section. The game runs None: the section shows no
// progress and the in-game state is reached at once.
enum class GameType { Normal = 0, Race = 1, None = 2 };

// The style of the main menu's controls hint. The game runs DragFourWays: a finger tracing a
// figure of eight.
enum class ControllerType { DragSideWays = 0, DragFourWays = 1, TapToStart = 2, HoldToPlay = 3 };
