/*
 * Turns a failed check into a message and an abort, and switches off Qt's category logging.
 */
#include "FuzzCheck.h"
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

void fuzzCheck(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void fuzzQuiet()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
}
