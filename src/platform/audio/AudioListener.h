#pragma once
// The one listener of the game, and its volume: 0 silences everything, 1 is full volume.
// The sound switch of the main menu sets it; the audio system applies it every frame.
class AudioListener {
public:
    AudioListener() = delete;
    static void SetVolume(float volume);
    static float GetVolume();
};
