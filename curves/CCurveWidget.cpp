#include "CCurveWidget.h"

#include "IAUDIOCURVE.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

CCurveWidget::CCurveWidget(QWidget* parent)
    : QWidget(parent)
{
}

CCurveWidget::~CCurveWidget() = default;

void CCurveWidget::appendCurve(IAUDIOCURVE* curve)
{
    if (curve)
        curveList.append(curve);
}

void CCurveWidget::appendHoverPoint(CHoverPoint* point)
{
    if (point)
        pointList.append(point);
}

void CCurveWidget::setGraphArea(const IGraphArea* graphArea)
{
    area = graphArea ? graphArea : &hubArea;
}

void CCurveWidget::bringCurveToFront(IAUDIOCURVE* curve)
{
    if (!curve || (!curveList.isEmpty() && curveList.last() == curve))
        return;
    if (!curveList.isEmpty()) {
        IAUDIOCURVE* last = curveList.last();
        last->setPenAlpha(0.15);
        last->render();
        curveList.removeAll(curve);
    }
    curveList.append(curve);
    curve->setPenAlpha(1.0);
    curve->render();
}

void CCurveWidget::selectHoverPoint(CHoverPoint* point)
{
    if (!point)
        return;
    // The first marker may still be unselected (nothing was selected yet,
    // or a press cleared it): selecting it shows it as selected.
    if (!pointList.isEmpty() && pointList.first() == point) {
        point->selected = 1;
        return;
    }
    if (!pointList.isEmpty())
        pointList.first()->selected = 0;
    pointList.removeAll(point);
    point->selected = 1;
    pointList.prepend(point);
}

void CCurveWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (IAUDIOCURVE* curve : curveList)
        curve->paint(painter);
    for (auto it = pointList.crbegin(); it != pointList.crend(); ++it)
        (*it)->paint(painter, *area);
}

CHoverPoint* CCurveWidget::hit(const QPoint& pos) const
{
    // Hidden markers still answer: they keep their last place.
    for (CHoverPoint* point : pointList)
        if (point->hits(pos))
            return point;
    return nullptr;
}

void CCurveWidget::mousePressEvent(QMouseEvent* event)
{
    // The last marker is the one least likely to be selected, so a press
    // that hits nothing leaves the selection in view.
    if (!pointList.isEmpty())
        pointList.last()->selected = 0;
    pressPos = event->position().toPoint();
    CHoverPoint* point = hit(pressPos);
    if (!point)
        return;
    active = point;
    point->selected = 1;
    emit hoverActived(point);
}

void CCurveWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!active)
        return;
    // A drag beyond the widget holds the marker at the edge it left by.
    const QPoint pos = event->position().toPoint();
    active->x = qBound(0, pos.x(), qMax(0, width() - 1));
    active->y = qBound(0, pos.y(), qMax(0, height() - 1));
    emit hoverMoved(active);
}

void CCurveWidget::mouseReleaseEvent(QMouseEvent*)
{
    active = nullptr;
}

void CCurveWidget::wheelEvent(QWheelEvent* event)
{
    CHoverPoint* point = hit(event->position().toPoint());
    if (!point || !point->selected)
        return;
    if (event->angleDelta().y() > 0)
        emit hoverWheelUp(point);
    else
        emit hoverWheelDown(point);
}
