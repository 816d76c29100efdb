/*
 * Gives the shared code its 2-channel values, with frames typed 0xC2.
 */
#include "Edition.h"

namespace Edition {
const uint8_t deviceType = 0xC2;
const char* const programExt = ".sgd2";
const char* const otherExt = ".agd2";
const char* const modelName = "2chLumora";
}
