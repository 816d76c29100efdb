/*
 * Draws a marker around its centre and works out the rectangles for hits, label and value box. The
 * label is drawn after the image, so that it stays readable on top.
 */
#include "CHoverPoint.h"

#include "IGraphArea.h"

#include <QPainter>

namespace {
const QColor kInfoColor(15, 143, 235);
}

void CHoverPoint::setActiveImage(const QString& path)
{
    active = QImage(path);
}

void CHoverPoint::setInactiveImage(const QString& path)
{
    inactive = QImage(path);
}

QRect CHoverPoint::hitRect() const
{
    return QRect(x - height / 2, y - height / 2, width, height);
}

QRect CHoverPoint::labelRect() const
{
    return QRect(QPoint(x - 10, y - 10), QPoint(x + 9, y + 9));
}

QRect CHoverPoint::infoRect(const IGraphArea& area) const
{
    QRect box(QPoint(x, y + 5), QPoint(x + 79, y + 84));
    // Only the top edge moves and the bottom stays at y + 84. At y 150 in a graph 210 high the box
    // runs from 30 to 234, so its centred text lies near 132, above the marker.
    if (y >= int(area.graphHeight() / 2))
        box.setTop(y - 120);
    if (x >= int(area.graphWidth() / 2))
        box.setLeft(x - 150);
    return box;
}

void CHoverPoint::paint(QPainter& painter, const IGraphArea& area) const
{
    if (!visible)
        return;
    if (selected) {
        if (!active.isNull()) {
            painter.drawImage(QPoint(x - 12, y - 12), active);
            painter.setPen(kInfoColor);
            painter.drawText(infoRect(area), Qt::AlignCenter, info);
        }
    } else if (!inactive.isNull()) {
        painter.drawImage(QPoint(x - 13, y - 12), inactive);
    }
    painter.setPen(textColor);
    painter.drawText(labelRect(), Qt::AlignCenter, label);
}
