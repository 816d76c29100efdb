#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

class IGraphArea;
class QPainter;

// A band marker on a response graph: a 20 by 20 hit square around its
// centre, a label, and while selected its value box. It only draws and
// answers hit tests; the curve widget moves it and the graph gives it its
// meaning.
class CHoverPoint {
public:
    void setActiveImage(const QString& path);
    void setInactiveImage(const QString& path);
    void paint(QPainter& painter, const IGraphArea& area) const;

    // Edges included: for a 20 by 20 marker, x - 10 to x + 9.
    QRect hitRect() const;
    bool hits(const QPoint& pos) const { return hitRect().contains(pos); }
    QRect labelRect() const;
    // Below and right of the marker; above or left of it in the lower or
    // right half of the graph, growing away from the corner.
    QRect infoRect(const IGraphArea& area) const;
    bool hasActiveImage() const { return !active.isNull(); }
    bool hasInactiveImage() const { return !inactive.isNull(); }

    int x = 0;
    int y = 0;
    int width = 20;
    int height = 20;
    uint8_t visible = 1;
    uint8_t selected = 0;
    QString label;
    QString info;
    QColor textColor = Qt::black;

private:
    QImage active;
    QImage inactive;
};
