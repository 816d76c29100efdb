#pragma once
#include "CAudioCurve.h"
#include "CChannelCalculator.h"
#include "CDisplayLink.h"
#include "CHoverPoint.h"
#include "CPEQCalculator.h"
#include "CurveTables.h"
#include "GraphGrid.h"
#include "PendingEdits.h"
#include "ui_widgetgraph.h"

#include <QWidget>
#include <array>

class QTimer;

// The EQ graph of the EQ pages: the current channel's summed response over
// the grid, every band's shape, and a marker per band with its frequency,
// gain and bandwidth. A marker dragged changes its band in the model at
// once; the graph redraws while the drag is pending and sends each dragged
// band about every 500 ms, to the channel and band it was dragged on.
// A display of the model: the page that holds it places it and its axis
// labels, and hears of its drags (bandDragged).
class CWidgetGraph : public QWidget, public Ui::WidgetGraph {
    Q_OBJECT
    Q_DISABLE_COPY(CWidgetGraph)
public:
    static constexpr int kMarkers = 8;

    explicit CWidgetGraph(QWidget* parent = nullptr);
    ~CWidgetGraph() override;

    const CAudioCurve& curve(int ch) const { return channels[boundChannel(ch)].curve; }
    const CChannelCalculator& channelCalculator(int ch) const { return channels[boundChannel(ch)].calculator; }
    const CHoverPoint& marker(int band) const { return markers[std::size_t(band < 0 ? 0 : (band >= kMarkers ? kMarkers - 1 : band))]; }
    const CCoordinateCurve& grid() const { return ground.curve(); }
    bool dragPending(int ch, int band) const { return drags.pending(ch, band); }

signals:
    // A move of a band's marker, before it writes the band's frequency and
    // gain into the model.
    void bandDragged(int channel, int band);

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
    // What a band was last computed from; the same inputs give the same
    // tables, so an unchanged band is not computed again.
    struct BandInputs {
        double freq = 0;
        double gain = 0;
        double q = 0;
        int type = -1;
        int enabled = -1;
        uint8_t bypass = 0xFF;
        bool operator==(const BandInputs& o) const;
    };
    struct Channel {
        CAudioCurve curve;
        CChannelCalculator calculator;
        std::array<CPEQCalculator, CPEQCalculator::kBandSlots> bands;
        std::array<BandInputs, CPEQCalculator::kBandSlots> computed;
    };

    static int bandCount(int ch);
    void buildChannel(int ch);
    void showBandMarkers(int ch);
    void loadMarkers(int ch);
    void fullUpdate(int ch);
    void updateBand(int ch, int band);
    void placeMarker(int band, double freq, double gain, int type, double bw);
    void selectBand(int ch);
    int bandOf(const CHoverPoint* point, int ch) const;
    int draggedGain(const CHoverPoint* point, int ch, int band) const;
    void sendDrags();

    GraphGrid ground;
    std::array<Channel, kChannelCount> channels;
    std::array<CHoverPoint, kMarkers> markers;
    std::array<double, kChannelCount> upperLines;
    // Where each marker was put on its stored gain: a drag that keeps
    // that height keeps the gain.
    std::array<int, kMarkers> placedY{};
    struct Press {
        const CHoverPoint* point = nullptr;
        int y = 0;
        int gain = 0;
    } press;
    PendingEdits drags{0, kChannelCount - 1, CPEQCalculator::kBandSlots};
    unsigned tickCount = 0;
    bool moveToShow = false;
    QTimer* dragTimer = nullptr;
    CDisplayLink link{this};
};
