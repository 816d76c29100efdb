#pragma once
#include "IGraphArea.h"

// The graph size the hub holds (graphWidth, graphHeight), which the graph
// pages set; read afresh at every call. Without a hub, the starting size.
class CHubGraphArea : public IGraphArea {
public:
    unsigned graphWidth() const override;
    unsigned graphHeight() const override;

    // The EQ and crossover pages draw their graphs at 800 by 210.
    static void usePageSize();
};
