#pragma once
#include "IGraphArea.h"
#include "ValueCodes.h"

// A graph area of a size held here; without a hub it stands in for the hub's
// starting size.
class CFixedGraphArea : public IGraphArea {
public:
    CFixedGraphArea() = default;
    CFixedGraphArea(unsigned width, unsigned height) : m_width(width), m_height(height) {}

    unsigned graphWidth() const override { return m_width; }
    unsigned graphHeight() const override { return m_height; }
    void setSize(unsigned width, unsigned height)
    {
        m_width = width;
        m_height = height;
    }

private:
    unsigned m_width = ValueCodes::kStartGraphWidth;
    unsigned m_height = ValueCodes::kStartGraphHeight;
};
