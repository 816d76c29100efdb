#pragma once

// The size of the area the response graphs draw on. The calculators read it
// afresh at every pixel mapping, so a graph page that resizes the area is
// followed at the next redraw. The graph widgets implement it over the hub.
class IGraphArea {
public:
    virtual ~IGraphArea() = default;
    virtual unsigned graphWidth() const = 0;
    virtual unsigned graphHeight() const = 0;
};
