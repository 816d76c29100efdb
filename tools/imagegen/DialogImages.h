#pragma once

#include "ImageEntry.h"

#include <vector>

// The images of the connection dialog, the lock dialog and the About box.
class DialogImages
{
public:
    static void append(std::vector<ImageEntry> &out);
};
