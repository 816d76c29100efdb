// Renders the EQ graph (an amplifier channel and an input channel) and the
// crossover graph (dual and bridged) with a few bands set, under a real X
// server, to PNGs beside the main window's pictures, for anyone to look at:
// OUTDIR/WidgetGraph_output.png, OUTDIR/widgetGraphXover_bridged.png, ...
#include "CHubGraphArea.h"
#include "CTOPRZM7.h"
#include "CWidgetGraph.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "widgetGraphXover.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdio>

namespace {

struct Band {
    int band;
    int freq;
    int gain;
    int q;
    int type;
};

void setBands(IDEVICE* dev, int ch, std::initializer_list<Band> bands)
{
    for (int b = 0; b < 8; ++b) {
        dev->setBand(ch, b, uint16_t(150 + b * 30), 30, 32);
        dev->setBandType(ch, b, 0);
        dev->setBandEnable(ch, b, 1);
    }
    for (const Band& s : bands) {
        dev->setBand(ch, s.band, uint16_t(s.freq), uint16_t(s.gain), uint8_t(s.q));
        dev->setBandType(ch, s.band, uint8_t(s.type));
    }
}

void setCrossover(IDEVICE* dev, int ch, int hp, int hpType, int lp, int lpType, int gain)
{
    dev->setHpFreq(ch, uint16_t(hp));
    dev->setHpType(ch, uint8_t(hpType));
    dev->setHpEnable(ch, 1);
    dev->setLpFreq(ch, uint16_t(lp));
    dev->setLpType(ch, uint8_t(lpType));
    dev->setLpEnable(ch, 1);
    dev->setBandPassGain(ch, uint16_t(gain));
}

void show(int ch, int band)
{
    g_top->device->setCurChannel(uint8_t(ch));
    g_top->device->broadcastRefresh(cmd_reload, 0, 0);
    if (band >= 0)
        g_top->device->setCurBand(uint8_t(band));
    QTest::qWait(200);
}

bool save(QWidget* w, const QString& dir, const char* name)
{
    const QString file = dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!w->grab().save(file))
        return false;
    std::printf("wrote %s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    if (!QFile::exists(QStringLiteral(":/graph/Image/HoverPoint_active.png")))
        std::printf("note: the marker images are not in the resource tree; markers show their labels only\n");
    g_top = new CTOPRZM7;
    CHubGraphArea::usePageSize();
    IDEVICE* dev = g_top->device;
    setBands(dev, 4, {{0, 60, 42, 28, 0}, {1, 150, 21, 32, 0}, {2, 238, 48, 20, 0}, {3, 300, 18, 34, 0},
                      {5, 360, 36, 38, 0}});
    setBands(dev, 0, {{0, 100, 42, 32, 5}, {1, 340, 22, 32, 6}, {2, 180, 20, 24, 0}, {3, 260, 40, 30, 0}});
    setCrossover(dev, 4, 80, 6, 260, 7, 30);
    setCrossover(dev, 5, 260, 7, 394, 1, 24);
    dev->setOutputMode(0, 0);

    CWidgetGraph eq;
    eq.show();
    if (!QTest::qWaitForWindowExposed(&eq))
        return 1;
    show(4, 2);
    bool ok = save(&eq, dir, "WidgetGraph_output");
    show(0, 3);
    ok = save(&eq, dir, "WidgetGraph_input") && ok;
    eq.hide();

    widgetGraphXover xover;
    xover.show();
    if (!QTest::qWaitForWindowExposed(&xover))
        return 1;
    g_top->channelPair = 0;
    show(4, -1);
    ok = save(&xover, dir, "widgetGraphXover") && ok;
    dev->setOutputMode(0, 1);
    show(4, -1);
    ok = save(&xover, dir, "widgetGraphXover_bridged") && ok;
    return ok ? 0 : 1;
}
