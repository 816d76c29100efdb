#pragma once
#include "CHoverPoint.h"
#include "CHubGraphArea.h"

#include <QList>
#include <QWidget>

class IAUDIOCURVE;

// The drawing surface of the response graphs: paints its curves in list
// order (the last on top) and its markers over them (the first, selected
// one on top), and reports what the mouse does to a marker. It knows
// nothing of bands or channels; the graph that owns it does. Curves and
// markers belong to that graph.
class CCurveWidget : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(CCurveWidget)
public:
    explicit CCurveWidget(QWidget* parent = nullptr);
    ~CCurveWidget() override;

    void appendCurve(IAUDIOCURVE* curve);
    void appendHoverPoint(CHoverPoint* point);
    // The last curve is painted on top at full strength; the one it
    // replaces there fades.
    void bringCurveToFront(IAUDIOCURVE* curve);
    // The selected marker is first in the list: it is hit first and drawn
    // on top.
    void selectHoverPoint(CHoverPoint* point);

    const QList<IAUDIOCURVE*>& curves() const { return curveList; }
    const QList<CHoverPoint*>& hoverPoints() const { return pointList; }
    CHoverPoint* activePoint() const { return active; }
    // Where the last press was, on a marker or not.
    QPoint pressPosition() const { return pressPos; }
    // The area the markers lay out their value boxes in; the hub's graph
    // size unless a graph gives another.
    void setGraphArea(const IGraphArea* area);

signals:
    void hoverActived(CHoverPoint* point);
    void hoverMoved(CHoverPoint* point);
    void hoverWheelUp(CHoverPoint* point);
    void hoverWheelDown(CHoverPoint* point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CHoverPoint* hit(const QPoint& pos) const;

    QList<IAUDIOCURVE*> curveList;
    QList<CHoverPoint*> pointList;
    CHoverPoint* active = nullptr;
    QPoint pressPos;
    CHubGraphArea hubArea;
    const IGraphArea* area = &hubArea;
};
