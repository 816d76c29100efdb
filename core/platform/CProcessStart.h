#pragma once

// What the process sets up before anything else runs, first thing in main.
class CProcessStart {
public:
    // A write past the file-size limit an administrator sets (RLIMIT_FSIZE)
    // fails with "File too large", which the program tells, instead of
    // ending the process by its signal.
    static void prepare();
};
