#pragma once

class IGraphArea;

// Maps frequencies and levels to graph pixels; the base of every response
// calculator, and on its own the grid's calculator (it answers 0 dB).
class CCoordinateCalculator {
public:
    // Without an area the calculator draws on the hub's starting size.
    explicit CCoordinateCalculator(const IGraphArea* area = nullptr);
    virtual ~CCoordinateCalculator();

    virtual int freqToX(double hz) const;
    virtual int dbToY(double dB) const;
    virtual int indexToX(int index) const;
    virtual double indexToFreq(int index) const;
    virtual double gainCodeToDb(int code) const;
    virtual int freqToIndex(double hz) const;
    virtual double response(double hz) const;
    virtual double bandResponse(double hz, int band) const;
    // Ignored unless min is below max (and both are finite).
    virtual void setYRange(double min, double max);
    // The same answers at a FreqTable index, without looking the frequency
    // up again: the curves draw every index, and a look-up per member and
    // point was most of a redraw.
    virtual double responseAt(int index) const;
    virtual double bandResponseAt(int index, int band) const;

    void setGraphArea(const IGraphArea* area);
    const IGraphArea& graphArea() const { return *m_area; }
    double yMin() const { return m_ymin; }
    double yMax() const { return m_ymax; }

private:
    const IGraphArea* m_area;
    double m_ymin = -18.0;
    double m_ymax = 18.0;
};
