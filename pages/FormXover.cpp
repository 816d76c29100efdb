#include "FormXover.h"

#include "CHubGraphArea.h"
#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"
#include "RefreshCode.h"
#include "ValueCodes.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <iterator>

namespace {


// the `which` of a crossover command
constexpr uint8_t kHighPass = 0;
constexpr uint8_t kLowPass = 1;
constexpr uint8_t kCrosspoint = 2;

// The slopes of the type lists, by list index (the crossover type).
struct Slope {
    const char* english;
    const char* chinese;
    int dbPerOctave;
};
const Slope kSlopes[] = {
    {"Bessel", "贝塞尔", 12},  {"Butwrth", "巴特沃斯", 12}, {"Lnk/Ril", "林奎瑞利", 12},
    {"Bessel", "贝塞尔", 18},  {"Butwrth", "巴特沃斯", 18}, {"Bessel", "贝塞尔", 24},
    {"Butwrth", "巴特沃斯", 24}, {"Lnk/Ril", "林奎瑞利", 24}, {"Bessel", "贝塞尔", 30},
    {"Butwrth", "巴特沃斯", 30}, {"Bessel", "贝塞尔", 36},  {"Butwrth", "巴特沃斯", 36},
    {"Lnk/Ril", "林奎瑞利", 36}, {"Bessel", "贝塞尔", 48},  {"Butwrth", "巴特沃斯", 48},
    {"Lnk/Ril", "林奎瑞利", 48},
};

QString typeText(const Slope& s, bool highPass, bool chinese)
{
    if (chinese)
        return QStringLiteral("%1dB%2%3")
            .arg(s.dbPerOctave)
            .arg(highPass ? QStringLiteral("高通") : QStringLiteral("低通"), QString::fromUtf8(s.chinese));
    return QStringLiteral("%1 %2 %3dB/oct")
        .arg(highPass ? QStringLiteral("HP") : QStringLiteral("LP"), QLatin1String(s.english))
        .arg(s.dbPerOctave);
}

const Caption kCaptions[] = {
    {"FormXover", "Crossover Setting", "分频网络设置"},
    {"label", "Crossover Setting", "分频网络设置"},
    {"btn_crossenable", "Bypass", "直通"},
    {"btn_HP_enable1", "Bypass", "直通"},
    {"btn_LP_enable1", "Bypass", "直通"},
    {"btn_HP_enable2", "Bypass", "直通"},
    {"btn_LP_enable2", "Bypass", "直通"},
    {"tab", "Crossover", "频响"},
    {"tab_2", "Indepedent", "独立通道"},
    {"label_channel2_2", "BandPassGain", "带通增益"},
    {"label_channel2_3", "BandPassGain", "带通增益"},
};

// At its place, and at least as wide as its text: the fonts here run wider
// than the rectangles were drawn for.
void placeLabel(QLabel* label, QRect place)
{
    place.setWidth(std::max(place.width(), label->sizeHint().width()));
    label->setGeometry(place);
}

} // namespace

FormXover::FormXover()
{
    setupUi(this);
    // the graph was built with the hub's starting size
    CHubGraphArea::usePageSize();
    placeAxisLabels();
    for (QSpinBox* box : {spinBox_crosspointFreq, spinBox_HP_Freq1, spinBox_LP_Freq1, spinBox_HP_Freq2,
                          spinBox_LP_Freq2})
        revertUntakenTyping(box);
    for (QComboBox* box : {cb_HP_Type1, cb_LP_Type1, cb_HP_Type2, cb_LP_Type2})
        box->setPlaceholderText(offText());
    connect(widgetCurve, &widgetGraphXover::filterDragged, this, &FormXover::filterDragged);
    attach();
    loadValues();
    startStep();
}

FormXover::Editors FormXover::editors(int second) const
{
    if (second)
        return {cb_HP_Type2, cb_LP_Type2, spinBox_HP_Freq2, spinBox_LP_Freq2, btn_HP_enable2, btn_LP_enable2,
                sld_HLP_gain2, spb_HLP_gain2, sld_HLP_gain_Polarity2, label_channel2};
    return {cb_HP_Type1, cb_LP_Type1, spinBox_HP_Freq1, spinBox_LP_Freq1, btn_HP_enable1, btn_LP_enable1,
            sld_HLP_gain1, spb_HLP_gain1, sld_HLP_gain_Polarity1, label_channel1};
}

// The graph's labels, beside and under its drawing. The graph's own form
// fixes its height, and the rows follow from it.
void FormXover::placeAxisLabels()
{
    widgetGraphXover* g = widgetCurve;
    const int c = g->height() / 13;
    const struct {
        QLabel* label;
        int left, top, right, bottom;
    } levels[] = {
        {g->label_23, 0, 5, 20, 20},                   // +15
        {g->label_9, 0, c + 6, 20, c + 21},            // +12
        {g->label_12, 3, 2 * c + 13, 23, 2 * c + 28},  // +6
        {g->label_10, 0, 4 * c + 5, 20, 4 * c + 20},   // 0dB
        {g->label_13, 3, 5 * c + 10, 23, 5 * c + 25},  // -6
        {g->label_14, 0, 6 * c + 16, 20, 6 * c + 31},  // -12
        {g->label_15, 0, 7 * c + 13, 20, 7 * c + 28},  // -15
    };
    for (const auto& l : levels)
        placeLabel(l.label, QRect(QPoint(l.left, l.top), QPoint(l.right, l.bottom)));
    const std::pair<QLabel*, double> frequencies[] = {
        {g->label_16, 20},   {g->label_24, 50},   {g->label_20, 100},   {g->label_17, 200},
        {g->label_25, 500},  {g->label_21, 1000}, {g->label_18, 2000},  {g->label_26, 5000},
        {g->label_22, 10000}, {g->label_19, 20000},
    };
    const int top = 8 * c + 17;
    for (const auto& [label, hz] : frequencies) {
        const double tableHz = ValueCodes::indexToFreq(ValueCodes::freqToIndex(hz));
        const int x = freqToLabelX(tableHz, unsigned(g_top->graphWidth));
        placeLabel(label, QRect(QPoint(x, top), QPoint(x + 34, top + 15)));
    }
}

QString FormXover::offText() const
{
    return text("off", "关");
}

// ---- edits ----

void FormXover::on_spinBox_crosspointFreq_valueChanged(int v) { valueEdited(spinBox_crosspointFreq, crosspoint, 0, v); }
void FormXover::on_cb_HP_Type1_currentIndexChanged(int i) { typeChosen(cb_HP_Type1, hpType, 0, i); }
void FormXover::on_spinBox_HP_Freq1_valueChanged(int v) { valueEdited(spinBox_HP_Freq1, hpFreq, 0, v); }
void FormXover::on_btn_HP_enable1_clicked() { buttonClicked(btn_HP_enable1, hpEnable, 0); }
void FormXover::on_cb_LP_Type1_currentIndexChanged(int i) { typeChosen(cb_LP_Type1, lpType, 0, i); }
void FormXover::on_spinBox_LP_Freq1_valueChanged(int v) { valueEdited(spinBox_LP_Freq1, lpFreq, 0, v); }
void FormXover::on_btn_LP_enable1_clicked() { buttonClicked(btn_LP_enable1, lpEnable, 0); }
void FormXover::on_cb_HP_Type2_currentIndexChanged(int i) { typeChosen(cb_HP_Type2, hpType, 1, i); }
void FormXover::on_spinBox_HP_Freq2_valueChanged(int v) { valueEdited(spinBox_HP_Freq2, hpFreq, 1, v); }
void FormXover::on_btn_HP_enable2_clicked() { buttonClicked(btn_HP_enable2, hpEnable, 1); }
void FormXover::on_cb_LP_Type2_currentIndexChanged(int i) { typeChosen(cb_LP_Type2, lpType, 1, i); }
void FormXover::on_spinBox_LP_Freq2_valueChanged(int v) { valueEdited(spinBox_LP_Freq2, lpFreq, 1, v); }
void FormXover::on_btn_LP_enable2_clicked() { buttonClicked(btn_LP_enable2, lpEnable, 1); }
void FormXover::on_sld_HLP_gain1_valueChanged(int v) { gainMoved(0, v); }
void FormXover::on_sld_HLP_gain2_valueChanged(int v) { gainMoved(1, v); }
void FormXover::on_btn_crossenable_clicked() { buttonClicked(btn_crossenable, crossEnable, 0); }
void FormXover::on_sld_HLP_gain_Polarity1_clicked() { polarityClicked(0); }
void FormXover::on_sld_HLP_gain_Polarity2_clicked() { polarityClicked(1); }

void FormXover::valueEdited(QWidget* source, PendingEdits& edits, int second, int value)
{
    if (byUser(source))
        edits.change(pairFirst() + second, value);
}

// A list showing "off" reports -1 when a reload puts it there; that is no
// type to send, even while the list has the focus.
void FormXover::typeChosen(QComboBox* box, PendingEdits& edits, int second, int index)
{
    if (index >= 0)
        valueEdited(box, edits, second, index);
}

void FormXover::buttonClicked(QPushButton* button, PendingEdits& edits, int second)
{
    if (byUser(button))
        edits.edit(pairFirst() + second, button->isChecked() ? 1 : 0);
}

void FormXover::gainMoved(int second, int code)
{
    const Editors e = editors(second);
    if (!byUser(e.gain))
        return;
    passGain.change(pairFirst() + second, code);
    e.gainDb->setValue(ValueCodes::gainCodeToDb(code));
}

void FormXover::polarityClicked(int second)
{
    QPushButton* button = editors(second).polarity;
    if (!byUser(button))
        return;
    polarity.edit(pairFirst() + second, button->isChecked() ? 1 : 0);
    showPolarity(button, button->isChecked());
}

// A drag of a filter's marker writes the filter's frequency into the model:
// what the page still owes for that frequency would go out after the drag
// and undo it. The crosspoint is A's low-pass and B's high-pass, so a drag
// of either takes it over as well.
void FormXover::filterDragged(int ch, bool highPass)
{
    (highPass ? hpFreq : lpFreq).drop(ch);
    const int a = ch - ch % 2;
    if (ch == (highPass ? a + 1 : a))
        crosspoint.drop(a);
}

void FormXover::timera_run()
{
    for (PendingEdits* edits : {&crosspoint, &hpType, &lpType, &hpFreq, &lpFreq, &passGain})
        edits->step();
}

// ---- reload ----

void FormXover::handleRefresh(int code, int, int)
{
    if (code == cmd_reload || code == cmd_hp_freq || code == cmd_lp_freq || code == cmd_curve_update)
        loadValues();
}

// Every field shows the user's value while its edit is still owed, so the
// reloads that follow the page's own sends never undo an edit.
void FormXover::loadValues()
{
    const int a = pairFirst();
    const bool bridged = pairBridged();
    tabWidget->setTabEnabled(0, !bridged);
    widget_ch2->setVisible(!bridged);
    btn_crossenable->setChecked(crossEnable.shown(a, dev()->getCrossEnable(a)) != 0);
    spinBox_crosspointFreq->setValue(crosspoint.shown(a, dev()->getCrossFreq(a)));
    loadChannel(0);
    loadChannel(1);
}

void FormXover::loadChannel(int second)
{
    const int ch = pairFirst() + second;
    const Editors e = editors(second);
    e.caption->setText(channelCaption(second));
    showType(e.hpType, hpType.shown(ch, dev()->getHpType(ch)));
    showType(e.lpType, lpType.shown(ch, dev()->getLpType(ch)));
    e.hpEnable->setChecked(hpEnable.shown(ch, dev()->getHpEnable(ch)) != 0);
    e.lpEnable->setChecked(lpEnable.shown(ch, dev()->getLpEnable(ch)) != 0);
    e.hpFreq->setValue(hpFreq.shown(ch, dev()->getHpFreq(ch)));
    e.lpFreq->setValue(lpFreq.shown(ch, dev()->getLpFreq(ch)));
    showGain(second, passGain.shown(ch, dev()->getBandPassGain(ch)));
    showPolarity(e.polarity, polarity.shown(ch, dev()->getPolarity(ch)) != 0);
}

// A type no list holds shows the placeholder ("off"); nothing is stored,
// so the amplifier's own value goes back with the filter's next send.
void FormXover::showType(QComboBox* box, int type)
{
    box->setCurrentIndex(type >= 0 && type < box->count() ? type : -1);
}

void FormXover::showGain(int second, int code)
{
    const Editors e = editors(second);
    e.gain->setValue(code);
    e.gainDb->setValue(ValueCodes::gainCodeToDb(code));
}

void FormXover::showPolarity(QPushButton* button, bool minus)
{
    button->setChecked(minus);
    button->setText(minus ? text("Polarity(-)", "极性(-)") : text("Polarity(+)", "极性(+)"));
}

// ---- language ----

void FormXover::applyLanguage()
{
    Captions::apply(this, kCaptions, chinese());
    translateTypes(cb_HP_Type1, true);
    translateTypes(cb_HP_Type2, true);
    translateTypes(cb_LP_Type1, false);
    translateTypes(cb_LP_Type2, false);
    for (int second = 0; second < 2; ++second) {
        const Editors e = editors(second);
        e.caption->setText(channelCaption(second));
        showPolarity(e.polarity, e.polarity->isChecked());
    }
}

void FormXover::translateTypes(QComboBox* box, bool highPass)
{
    const int n = std::min(box->count(), int(std::size(kSlopes)));
    for (int i = 0; i < n; ++i)
        box->setItemText(i, typeText(kSlopes[i], highPass, chinese()));
    box->setPlaceholderText(offText());
}

// ---- the tick ----

// One value of a filter owed a send: stored, the channel's whole filter
// sent, the graph told which filter to redraw.
template <class T> auto FormXover::filterSend(void (IDEVICE::*set)(int, T), bool highPass, int code)
{
    return [this, set, highPass, code](int ch, int, int v) {
        (dev()->*set)(ch, T(v));
        if (highPass)
            sendHighPass(ch);
        else
            sendLowPass(ch);
        announce(ch, code, ch);
    };
}

void FormXover::sendPass()
{
    crosspoint.sendEachOnce([this](int a, int, int f) { sendCrosspoint(a, f); });
    hpType.sendEachOnce(filterSend(&IDEVICE::setHpType, true, cmd_hp_type));
    lpType.sendEachOnce(filterSend(&IDEVICE::setLpType, false, cmd_lp_type));
    lpFreq.sendEachOnce(filterSend(&IDEVICE::setLpFreq, false, cmd_lp_freq));
    hpFreq.sendEachOnce(filterSend(&IDEVICE::setHpFreq, true, cmd_hp_freq));
    hpEnable.sendEach(filterSend(&IDEVICE::setHpEnable, true, cmd_hp_freq));
    lpEnable.sendEach(filterSend(&IDEVICE::setLpEnable, false, cmd_lp_freq));
    crossEnable.sendEach([this](int a, int, int e) { sendCrossEnable(a, e); });
    passGain.sendEachOnce([this](int ch, int, int v) {
        dev()->setBandPassGain(ch, uint16_t(v));
        dev()->sendGainMute(uint8_t(ch), dev()->getMute(ch), uint8_t(dev()->getBandPassGain(ch)));
        announce(ch, cmd_crossover, 0);
    });
    polarity.sendEach([](int ch, int, int v) {
        dev()->setPolarity(ch, uint8_t(v));
        dev()->sendPolarity(uint8_t(ch), uint8_t(v));
    });
}

// The crosspoint is A's low-pass and B's high-pass, both switched with the
// crossover; one command tells the amplifier.
void FormXover::sendCrosspoint(int a, int frequency)
{
    const int b = a + 1;
    const uint8_t on = crossEnable.shown(a, dev()->getCrossEnable(a)) ? 1 : 0;
    dev()->setHpEnable(b, on);
    dev()->setLpEnable(a, on);
    dev()->setCrossFreq(a, uint16_t(frequency));
    dev()->sendCrossover(uint8_t(a), kCrosspoint, dev()->getHpType(a), uint16_t(frequency), on);
    dev()->setLpFreq(a, uint16_t(frequency));
    dev()->setHpFreq(b, uint16_t(frequency));
    loadValues();
    dev()->broadcastRefresh(cmd_crossover, 0, 0);
}

// Switching the crossover switches all four filters of the pair, A's
// low-pass and B's high-pass moved to the crosspoint, then the crosspoint.
void FormXover::sendCrossEnable(int a, int enable)
{
    const int b = a + 1;
    const uint8_t on = enable ? 1 : 0;
    const uint16_t f = dev()->getCrossFreq(a);
    dev()->setHpEnable(a, on);
    sendHighPass(a);
    dev()->setHpEnable(b, on);
    dev()->setHpFreq(b, f);
    sendHighPass(b);
    dev()->setLpEnable(a, on);
    dev()->setLpFreq(a, f);
    sendLowPass(a);
    dev()->setLpEnable(b, on);
    sendLowPass(b);
    dev()->setCrossEnable(a, on);
    dev()->sendCrossover(uint8_t(a), kCrosspoint, dev()->getHpType(a), f, dev()->getHpEnable(a));
    dev()->broadcastRefresh(cmd_crossover, 0, 0);
    loadValues();
}

// A send carries the model's whole filter, read back after it was stored.
void FormXover::sendHighPass(int ch)
{
    dev()->sendCrossover(uint8_t(ch), kHighPass, dev()->getHpType(ch), dev()->getHpFreq(ch), dev()->getHpEnable(ch));
}

void FormXover::sendLowPass(int ch)
{
    dev()->sendCrossover(uint8_t(ch), kLowPass, dev()->getLpType(ch), dev()->getLpFreq(ch), dev()->getLpEnable(ch));
}

// The graph redraws the current channel's filter on these codes, so the
// channel sent is current while they go out. Afterwards the channel the
// user set is back, except that a send for B, from the page the user works
// on, leaves B current as the graph's markers expect. A hidden page, or a
// pair no longer shown, leaves the current channel alone: another page may
// be working on it.
void FormXover::announce(int ch, int code, int a)
{
    const int first = pairFirst();
    const bool onPage = isVisible() && (ch == first || ch == first + 1);
    const uint8_t users = dev()->getCurChannel();
    if (onPage)
        dev()->setCurChannel(uint8_t(ch));
    dev()->broadcastRefresh(code, a, 0);
    if (onPage && ch == first)
        dev()->setCurChannel(users);
}
