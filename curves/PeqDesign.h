#pragma once

// The filter sections behind the EQ band types (PeqFilterType). They model
// what the amplifier does at its own sample rates so the drawn curve matches
// what is heard; nothing here filters audio.
namespace PeqDesign {

enum PeqFilterType {
    Peaking = 0,        // also any value outside 1..9
    LowShelf1 = 1,
    HighShelf1 = 2,
    LowPass1 = 3,
    HighPass1 = 4,
    LowShelf2 = 5,
    HighShelf2 = 6,
    LowPass2 = 7,
    HighPass2 = 8,
    LowPass2Fixed = 9,  // 192 kHz, no gain
};

// A normalised section: b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2.
struct Section {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double fs = 48000.0;
    bool halfAngleForm = false; // evaluated through sin^2(w/2), as designed
};

Section design(int type, double f0, double gainDb, double q);
double magnitudeDb(const Section& section, double hz);

} // namespace PeqDesign
