#pragma once
#include "CCoordinateCalculator.h"

#include <vector>

// The summed response of one channel: its EQ bands or its two crossover
// filters. The members belong to the graph.
class CChannelCalculator : public CCoordinateCalculator {
public:
    using CCoordinateCalculator::CCoordinateCalculator;

    double response(double hz) const override;
    double bandResponse(double hz, int band) const override;
    double responseAt(int index) const override;
    double bandResponseAt(int index, int band) const override;
    virtual void addCalculator(CCoordinateCalculator* calculator);

private:
    std::vector<CCoordinateCalculator*> m_members;
};
