#pragma once

// The forms name Windows fonts ("Ebrima", "Arial Narrow", ...); this maps
// each to an installed Debian font that also covers the Chinese captions.
class FontMapping {
public:
    static void install();
};
