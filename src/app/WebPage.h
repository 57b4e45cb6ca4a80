#pragma once
// The game's side of the browser page (web/shell.html). After every frame it publishes what a
// player or a test script can read from the page, `window.pickpocket`: the frame and game time, the game and
// UI states, the saved coins and launches, the level's coins and template, where the thief is and how
// many errors were reported. Off the browser it does nothing.
class Scene;

class WebPage {
public:
    WebPage() = delete;

    static void PublishStatus(Scene& scene);
    // True once after the page came back from being hidden: the first frame after it must not
    // count the time the game was paused.
    static bool TakeResumed();
    // Hands the saved store's files to the browser's storage when they changed.
    static void KeepSaves();
};
