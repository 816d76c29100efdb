#pragma once
#include <cstdint>

// Amplifier channels 4-7 travel as 0x10-0x13 in every payload that names a
// channel; everything else (input channels, codes a caller already made)
// travels unchanged.
inline uint8_t chcode(int x)
{
    return (x >= 4 && x <= 7) ? uint8_t(0x10 + (x - 4)) : uint8_t(x);
}

// Amplifier index 0-3 of a channel code 0x10-0x13, or -1 for any other code.
inline int ampIndexOfCode(int code)
{
    return (code >= 0x10 && code <= 0x13) ? code - 0x10 : -1;
}
