#pragma once
#include "CAudioCurve.h"
#include "CChannelCalculator.h"
#include "CDisplayLink.h"
#include "CHoverPoint.h"
#include "CXoverCalculator.h"
#include "CurveTables.h"
#include "GraphGrid.h"
#include "PendingEdits.h"
#include "ui_widgetgraphxover.h"

#include <QWidget>
#include <array>

class QTimer;

// The crossover graph of the crossover page: the two channels of the shown
// pair, each as one filled curve of its high-pass and low-pass shapes at
// its band-pass gain, with a high-pass and a low-pass marker per channel.
// Dragging a marker sideways moves that filter's frequency in the model at
// once; the move is sent within about half a second, to the channel the
// marker belongs to. A display of the model.
class widgetGraphXover : public QWidget, public Ui::widgetGraphXover {
    Q_OBJECT
    Q_DISABLE_COPY(widgetGraphXover)
public:
    explicit widgetGraphXover(QWidget* parent = nullptr);
    ~widgetGraphXover() override;

    const CAudioCurve& curve(int ch) const { return channels[boundChannel(ch)].curve; }
    const CChannelCalculator& channelCalculator(int ch) const { return channels[boundChannel(ch)].calculator; }
    // H1, L1, H2, L2: the first channel's high-pass and low-pass, then the
    // second's.
    const CHoverPoint& marker(int i) const { return *markerList[std::size_t(i & 3)]; }
    const CCoordinateCurve& grid() const { return ground.curve(); }
    // A drag of a filter of `ch` that is not sent yet.
    bool movePending(int ch, bool highPass) const { return (highPass ? hpMoves : lpMoves).pending(ch); }

signals:
    // A move of a filter's marker, before it writes the filter's frequency
    // into the model.
    void filterDragged(int channel, bool highPass);

public slots:
    void onRefresh(int code, int a, int b);
    void onTimeOut();

private slots:
    void hoverPointActived(CHoverPoint* point);
    void hoverPointMoved(CHoverPoint* point);
    void hoverWheelUp(CHoverPoint* point);
    void hoverWheelDown(CHoverPoint* point);
    void timera_run();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Channel {
        CAudioCurve curve;
        CChannelCalculator calculator;
        CXoverCalculator highPass;
        CXoverCalculator lowPass;
    };

    static int firstChannel();
    static bool bridged();
    void buildChannel(int ch);
    void showCurves(int ch);
    void showMarkers();
    void fullUpdate(int ch);
    void passUpdate(int ch, bool highPass);
    void setFilter(int ch, bool highPass, CHoverPoint& point);
    bool isHighPass(const CHoverPoint* point) const { return point == &h1 || point == &h2; }
    int channelOf(const CHoverPoint* point) const;
    void sendMoves(PendingEdits& moves, bool highPass);

    GraphGrid ground;
    std::array<Channel, kChannelCount> channels;
    std::array<double, kChannelCount> upperLines;
    CHoverPoint h1;
    CHoverPoint l1;
    CHoverPoint h2;
    CHoverPoint l2;
    std::array<CHoverPoint*, 4> markerList{&h1, &l1, &h2, &l2};
    PendingEdits hpMoves{4, kChannelCount - 1};
    PendingEdits lpMoves{4, kChannelCount - 1};
    QTimer* stepTimer = nullptr;
    CDisplayLink link{this};
};
