#pragma once
#include "CDisplayLink.h"
#include "LoadSweep.h"
#include "ui_formwave.h"

#include <QImage>
#include <QPen>
#include <QPointF>
#include <QWidget>
#include <cstdint>

class QPainter;

// The impedance plot of the load page: 511 x 311 pixels over a fixed grid of
// ohms and frequencies, with the curve of the last load sweep (green) and
// the stored reference curve (red, dotted) of one amplifier channel. It is
// one of the model's displays: cmd_reload redraws it for the current
// amplifier channel and cmd_start_testload starts a sweep, drawn point by
// point while the answers come in.
class FormWave : public QWidget, public Ui::FormWave {
    Q_OBJECT
    Q_DISABLE_COPY(FormWave)
public:
    explicit FormWave(QWidget* parent = nullptr);
    ~FormWave() override;

    const QImage& image() const { return plot; }
    LoadSweep& sweep() { return *loadSweep; }
    uint8_t shownIndex() const { return shown; }

    // The image row of an impedance value as the model stores it.
    static int rowFor(uint32_t value);

signals:
    void sweepFinished(const LoadSweep::Outcome& outcome);

public slots:
    void onRefresh(int code, int a, int b);
    void onTimeOut() {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startSweep(int channel);
    void redraw();
    void clearImage();
    void drawFrame(QPainter& p) const;
    void drawCurve(QPainter& p, const QPen& pen, int count, uint32_t (*valueAt)(int, int)) const;
    void drawPoint(int point, uint32_t value);
    QPointF at(int point, uint32_t value) const;
    QPen sweepPen() const;

    uint8_t shown = 0;
    QImage plot;
    LoadSweep* loadSweep;
    QPointF previous;
    CDisplayLink link{this};
};
