/*
 * Gives the shared code its 4-channel values, with frames typed 0xC4.
 */
#include "Edition.h"

namespace Edition {
const uint8_t deviceType = 0xC4;
const char* const programExt = ".sgd";
const char* const otherExt = ".agd";
const char* const modelName = "4chLumora";
}
