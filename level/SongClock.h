#pragma once

// Holds the song clock to the music the player hears. The clock advances by
// frame time; each frame it is compared with the heard song position and a
// drift is taken out over a few frames, never by a visible jump. A hitch
// (the music ran away from the clock, or stood while the frames went on) is
// followed at once. The clock never runs backwards.
struct SongClock {
    // A drift this small is taken out in one frame: it moves the ball by
    // far less than a pixel.
    static constexpr double settle = 0.001;
    // A drift this large is a hitch: the clock follows the music at once.
    static constexpr double hitch = 0.1;
    // Share of the drift taken out per second of play (a time constant of
    // an eighth of a second), so jitter of the heard position is smoothed.
    static constexpr double rate = 8.0;
    // The most a correction speeds up or slows down the clock, as a share
    // of the frame time.
    static constexpr double maxPace = 0.25;

    // The clock after a frame of frameTime seconds, given the song position
    // heard at its end.
    static double Next(double clock, double frameTime, double heard);
};
