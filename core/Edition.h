#pragma once
#include <cstdint>

// The three settings that tell the 4-channel and the 2-channel edition
// apart. Each program links one of Edition4.cpp / Edition2.cpp, so the rest
// of the code is compiled once for both.
namespace Edition {
extern const uint8_t deviceType;       // type byte of every frame, both ways
extern const char* const programExt;   // accepted program files, ".sgd"
extern const char* const otherExt;     // second file-dialog filter, ".agd"
extern const char* const modelName;    // shown in the About box
}
