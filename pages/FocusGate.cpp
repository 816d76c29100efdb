#include "FocusGate.h"

namespace {
// Nested writes (a reload whose broadcast reloads the other windows) keep
// the gate shut until the outermost one ends.
int writesRunning = 0;
}

namespace FocusGate {

ProgramWrite::ProgramWrite()
{
    ++writesRunning;
}

ProgramWrite::~ProgramWrite()
{
    --writesRunning;
}

bool ProgramWrite::running()
{
    return writesRunning > 0;
}

} // namespace FocusGate
