#pragma once

#include "ImageEntry.h"

#include <vector>

// The images of the input page: its background and body panel and the
// pictures of the input modes.
class InputPageImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
