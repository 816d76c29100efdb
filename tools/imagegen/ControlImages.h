#pragma once

#include "ImageEntry.h"

#include <vector>

// Controls that many pages share: the arrows of the spin boxes and the
// enable keys.
class ControlImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
