#pragma once
#include <QString>

class CNetSweep;

// Why a network sweep could not start, in words the user can act on.
class SweepFailure {
public:
    enum class Reason { NoAdapter, NoPermission };

    // No adapter qualified, or one did but could not be opened for capture
    // because this process lacks the capture capability.
    static Reason of(const CNetSweep& sweep);
    static QString title(bool chinese);
    static QString text(Reason reason, bool chinese);

private:
    static bool mayCapture();
};
