#pragma once
#include "CPage.h"
#include "CTOPRZM7.h"
#include "PendingEdits.h"

#include <vector>

class CWidgetGraph;
class IDEVICE;
class QAbstractButton;
class QAbstractSlider;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// What the two EQ pages share: their band columns (enable, frequency, gain
// slider and dB box, Q), the embedded graph's size and axis labels, the
// 500 ms step and the band sends. Every edit selects its band first, then
// waits as a pending edit of the channel and band it was made on: clicks go
// out on the next tick, drags and typing once per step, each to where it
// was made, whatever channel or band is current when it goes.
class EqPage : public CPage {
    Q_OBJECT
    Q_DISABLE_COPY(EqPage)
public:
    // How a typed dB value becomes a gain code (30 is 0 dB, 0.5 dB a step).
    enum class Rounding {
        TowardZeroDb,     // 30 - trunc(-2x): -1.3 dB gives 28
        TowardZeroCode,   // trunc(2x + 30): -1.3 dB gives 27
    };
    static int gainCode(double dB, Rounding rounding);

    PendingEdits enable;
    PendingEdits freq;
    PendingEdits gain;
    PendingEdits q;

protected:
    // The band's controls; a column without a slider or a dB box has null.
    struct Column {
        int band;
        QAbstractButton* enableButton;
        QSpinBox* freqBox;
        QAbstractSlider* slider;
        QDoubleSpinBox* gainBox;
        QSpinBox* qBox;
        QLabel* gainCaption = nullptr;
        QLabel* bwCaption = nullptr;
        QLabel* freqCaption = nullptr;
        Rounding rounding = Rounding::TowardZeroDb;
    };

    // Edits on channels firstChannel..lastChannel, BandCounts of the first.
    EqPage(int firstChannel, int lastChannel);

    // A column the user edits.
    void addColumn(const Column& column);
    // A column that only shows the model (out of the user's reach).
    void addShownColumn(const Column& column);
    // The hub's drawing size for the graph pages, and the graph's axis
    // labels placed for the graph's height.
    static void placeGraph(CWidgetGraph* graph);
    // A drag of a band's marker writes the band's frequency and gain into
    // the model: what the page still owes for them is taken over by it
    // (dragTookOver), so an older typed or slid value never undoes it.
    void followDrags(CWidgetGraph* graph);
    virtual void dragTookOver(int channel, int band);
    // The pair's two channel buttons: which channel each one shows, and
    // the model's channel moved by a click.
    void setChannelButtons(QAbstractButton* first, QAbstractButton* second);
    void showChannelButtons(const QString& first, const QString& second, bool firstChecked, bool shown);
    void switchChannel(int second);
    virtual int firstOfPair() const = 0;
    // The language pass's look of the channel buttons.
    void restyleChannelButtons();

    // The focus gate of an edit of `band`; the band becomes the current one
    // before the edit is kept, so the graph shows what is being edited.
    bool beginEdit(const QWidget* widget, int band);
    static int curChannel();

    void handleRefresh(int code, int a, int b) override;
    // The channel buttons (and what goes with them) by the channel shown.
    virtual void showChannelStrip() = 0;
    // The type the reload shows for a band, which decides the Q box.
    virtual int shownType(int channel, int band) const;
    void loadColumns();
    void captionColumns(const char* freqEnglish);
    static QString fitted(const QLabel* label, const QString& caption, const QString& shortCaption);

    void timera_run() override;
    void sendEnables();
    void sendFreqs();
    void sendGain(int channel, int band, int code);
    void sendQs();
    // A send of one band field: the model's setter and the band record,
    // unless the model already holds the value and the amplifier has it.
    template <class Get, class Set> auto bandSender(Get get, Set set)
    {
        return [this, get, set](int ch, int b, int v) {
            IDEVICE* d = dev();
            if (v == int((d->*get)(ch, b)) && !g_top->owesBand(ch, b))
                return;
            (d->*set)(ch, b, v);
            sendBand(ch, b);
        };
    }
    // The band record as the model holds it; the graphs and pages redraw
    // once at the end of the pass (flushRedraw).
    void sendBand(int channel, int band);
    void flushRedraw();

    // The model's current channel, as of the last refresh.
    int channel = 0;

private:
    struct Entry {
        Column column;
        bool editable;
    };
    void gainFromSlider(const Column& c, int code);
    void gainFromBox(const Column& c, double dB);
    void loadColumn(const Column& c);

    std::vector<Entry> columns;
    QAbstractButton* channelButtons[2] = {};
    int redrawChannel = -1;
};
