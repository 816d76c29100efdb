/*
 * Reads the graph size from g_top, falling back on the starting size while that is null, and
 * stores the pages' size there.
 */
#include "CHubGraphArea.h"

#include "CTOPRZM7.h"
#include "ValueCodes.h"

unsigned CHubGraphArea::graphWidth() const
{
    return g_top ? unsigned(g_top->graphWidth) : ValueCodes::kStartGraphWidth;
}

unsigned CHubGraphArea::graphHeight() const
{
    return g_top ? unsigned(g_top->graphHeight) : ValueCodes::kStartGraphHeight;
}

void CHubGraphArea::usePageSize()
{
    g_top->graphWidth = 800;
    g_top->graphHeight = 210;
}
