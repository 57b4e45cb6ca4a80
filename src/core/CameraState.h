#pragma once
// Which of the session's three virtual cameras leads: play, win or lose.
enum class CameraState { Default = 0, Win = 1, Lose = 2 };
