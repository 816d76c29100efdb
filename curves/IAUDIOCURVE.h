#pragma once

class QColor;
class QPainter;

// A curve the curve widget paints: a response rendered ahead of time, or
// the grid. The setters only store; nothing is redrawn before the next
// render or paint.
class IAUDIOCURVE {
public:
    virtual void paint(QPainter& painter) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setPenAlpha(double alpha) = 0;
    virtual void render() = 0;
    virtual void setUpperLine(double dB) = 0;
    virtual void setLowerLine(double dB) = 0;
    virtual ~IAUDIOCURVE() = default;
    virtual void setPenColor(const QColor& color) = 0;
    virtual void setPenWidth(int width) = 0;
    virtual void setFillColor(const QColor& color) = 0;
    virtual void setFillUnder(bool fillUnder) = 0;
};
