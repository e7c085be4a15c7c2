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
    // a sixteenth of a second): the heard position of a sound card thread
    // that runs a little early or late is smoothed, and a gap it leaves is
    // closed before it can be heard.
    static constexpr double rate = 16.0;
    // The most a correction speeds up or slows down the clock, as a share
    // of the frame time.
    static constexpr double maxPace = 0.5;

    // The clock after a frame of frameTime seconds, given the song position
    // heard at its end.
    static double Next(double clock, double frameTime, double heard);
};
