/*
 * Builds the list of song styles, each a set of plain values that the composer turns into notes. A
 * style starts from the defaults, sets what makes it different and is copied into the returned
 * list, so the songs keep the order in which they are added. The composer reads the one-bar
 * patterns by index without checking their length, so each needs 16 characters.
 */
#pragma once
// The built-in songs: every one composed here, in code.
#include "tools/content/SongStyle.h"

#include <vector>

namespace content {

inline std::vector<SongStyle> SongBook() {
    std::vector<SongStyle> book;

    SongStyle sunrise;
    sunrise.id = "sunrise_run";
    sunrise.name = "Sunrise Run";
    sunrise.description = "A bright piano tune to warm up on";
    sunrise.bpm = 112;
    sunrise.tonic = 60;  // C major
    // The chords loop from the first intro bar, so a section opens on the third entry, here degree
    // 5. The melody phrase is made once against the first section's chords and reused; it fits
    // later sections because the loop length divides eight.
    sunrise.progression = {0, 4, 5, 3};
    sunrise.leadProgram = 0;   // piano
    sunrise.bassProgram = 33;  // finger bass
    sunrise.padProgram = 48;   // strings
    sunrise.kick = "x.......x.x.....";
    sunrise.snare = "....x.......x...";
    sunrise.hat = "x.x.x.x.x.x.x.x.";
    // Over degree 4 the root is key 55, the fifth 62 and the octave 67. The first R holds for six
    // steps.
    sunrise.bass = "R-----R-F---O-R-";
    // One cell is drawn at random for each newly made bar and every onset draws again for its
    // pitch, so editing a cell can change the notes after it as well.
    sunrise.rhythmsA = {"x---x---x-x-x---", "x-x-x---x---x---", "x---x-x-x-------"};
    sunrise.rhythmsB = {"x-x-x-x-x---x---", "x---x-x-x-x-x---", "x-x-x---x-x-x-x-"};
    // Four sections give 2 + 32 + 1 = 35 bars, or 75 s at 112 bpm.
    sunrise.sections = 4;
    sunrise.seed = 11;
    sunrise.mixGain = 0.9;
    book.push_back(sunrise);

    SongStyle neon;
    neon.id = "neon_drift";
    neon.name = "Neon Drift";
    neon.description = "Night drive synths in A minor";
    neon.bpm = 128;
    neon.tonic = 57;  // A minor
    neon.minor = true;
    // Degrees count in the natural minor scale: the bass root for 6 is key 55, a whole tone below
    // the tonic at 57.
    neon.progression = {0, 5, 2, 6};
    neon.leadProgram = 84;  // charang lead
    neon.bassProgram = 38;  // synth bass
    neon.padProgram = 89;   // warm pad
    neon.drumKit = 24;      // electronic kit
    neon.kick = "x...x...x...x.x.";
    neon.snare = "....x.......x...";
    // No hit falls on a beat, so all of these hats get the softer velocity of 54.
    neon.hat = "..x...x...x...x.";
    neon.bass = "R-R-R-R-R-R-O-R-";
    // A '.' after a hold ends the note early: "x--." sounds for three steps and rests for one.
    neon.rhythmsA = {"x--.x--.x---x-x-", "x---x---x-x-x---", "x-x-x---x--.x---"};
    neon.rhythmsB = {"x-x-x-x-x-x-x---", "x---x-x-x-x-x-x-", "x-x-x---x-x-x---"};
    neon.sections = 5;
    neon.seed = 23;
    neon.mixGain = 0.33;
    book.push_back(neon);

    SongStyle lanterns;
    lanterns.id = "paper_lanterns";
    lanterns.name = "Paper Lanterns";
    lanterns.description = "Gentle marimba under evening lights";
    lanterns.bpm = 96;
    lanterns.tonic = 62;  // D major
    // Eight entries span a whole section, so the chords do not repeat within it.
    lanterns.progression = {0, 3, 4, 0, 5, 3, 1, 4};
    lanterns.leadProgram = 12;  // marimba
    lanterns.bassProgram = 32;  // acoustic bass
    lanterns.padProgram = 49;   // slow strings
    lanterns.drumKit = 40;      // brush kit
    lanterns.kick = "x.........x.....";
    lanterns.snare = "....x.......x...";
    lanterns.hat = "x...x...x...x.x.";
    lanterns.bass = "R-------F---R---";
    lanterns.rhythmsA = {"x---x---x-------", "x-------x---x---", "x---x-x-x-------"};
    lanterns.rhythmsB = {"x---x-x-x---x---", "x-x-x---x---x---", "x---x---x-x-x---"};
    lanterns.sections = 3;
    lanterns.seed = 37;
    lanterns.mixGain = 0.65;
    book.push_back(lanterns);

    SongStyle tidal;
    tidal.id = "tidal_steps";
    tidal.name = "Tidal Steps";
    tidal.description = "Fast square waves rolling in E minor";
    tidal.bpm = 140;
    tidal.tonic = 52;  // E minor
    tidal.minor = true;
    tidal.progression = {0, 0, 5, 6};
    // With no pad program set, the default of -1 leaves this song without a chord voice.
    tidal.leadProgram = 80;  // square lead
    tidal.bassProgram = 33;  // finger bass
    tidal.drumKit = 8;       // room kit
    tidal.kick = "x.....x...x.....";
    tidal.snare = "....x.......x...";
    tidal.hat = "x.x.x.x.x.x.x.x.";
    tidal.bass = "R-R-O-R-R-F-R-O-";
    tidal.rhythmsA = {"x---x-x-x---x---", "x-x-x---x-x-x---", "x---x---x-x-x-x-"};
    tidal.rhythmsB = {"x-x-x-x-x---x-x-", "x-x-x-x-x-x-x---", "x---x-x-x-x-x-x-"};
    tidal.sections = 5;
    tidal.seed = 41;
    tidal.mixGain = 0.37;
    book.push_back(tidal);

    SongStyle clockwork;
    clockwork.id = "clockwork_garden";
    clockwork.name = "Clockwork Garden";
    clockwork.description = "Vibraphone and clavinet ticking along";
    clockwork.bpm = 104;
    clockwork.tonic = 53;  // F major
    clockwork.progression = {0, 5, 1, 4};
    clockwork.leadProgram = 11;  // vibraphone
    clockwork.bassProgram = 33;
    clockwork.padProgram = 7;  // clavinet
    clockwork.drumKit = 32;    // jazz kit
    clockwork.kick = "x.......x.....x.";
    clockwork.snare = "....x.......x...";
    clockwork.hat = "x..xx..xx..xx..x";
    clockwork.bass = "R---F---O---F---";
    // Onsets on odd steps, such as the one at step 3 here, are heard but get no road cue and no
    // accent, since cues keep to the eighth-note grid.
    clockwork.rhythmsA = {"x--x--x-x---x---", "x---x--x--x-x---", "x-x-x---x--x----"};
    clockwork.rhythmsB = {"x-x-x-x-x--x--x-", "x---x-x-x-x-x---", "x-x-x--x--x-x---"};
    clockwork.sections = 4;
    clockwork.seed = 53;
    clockwork.mixGain = 0.75;
    book.push_back(clockwork);

    SongStyle arcade;
    arcade.id = "starlight_arcade";
    arcade.name = "Starlight Arcade";
    arcade.description = "A racing chiptune in G minor";
    // A step lasts 0.1 s, so the first even step past the 3.05 s lead-in is 32, the very start of
    // the first section.
    arcade.bpm = 150;
    arcade.tonic = 55;  // G minor
    arcade.minor = true;
    // The doubled 4 holds one chord through the fifth and sixth bars of each section.
    arcade.progression = {0, 5, 2, 6, 0, 3, 4, 4};
    arcade.leadProgram = 80;
    arcade.bassProgram = 39;  // synth bass 2
    arcade.drumKit = 25;      // drum machine
    arcade.kick = "x.......x.x.....";
    arcade.snare = "....x.......x...";
    arcade.hat = "x.x.x.x.x.x.x.x.";
    arcade.bass = "R-O-R-O-R-O-F-O-";
    arcade.rhythmsA = {"x-x-x---x-x-x---", "x---x-x-x---x-x-", "x-x-x-x-x-------"};
    arcade.rhythmsB = {"x-x-x-x-x-x-x-x-", "x-x-x---x-x-x-x-", "x---x-x-x-x-x-x-"};
    arcade.sections = 6;
    arcade.seed = 67;
    arcade.mixGain = 0.27;
    book.push_back(arcade);

    return book;
}

}  // namespace content
