#pragma once

// Stops the run when `ok` is false: both libFuzzer and the seeded loop
// report the abort with the input that caused it. For what a sanitizer
// cannot see, a result that differs from what it must be.
void fuzzCheck(bool ok, const char* what);

// Silences the program's diagnostic lines, which would otherwise flood the
// run and slow it down.
void fuzzQuiet();
