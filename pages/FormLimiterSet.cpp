/*
 * Keeps two groups of radio buttons in step with the limiter levels of a channel pair. Click
 * handlers pass the position in the pair (0 or 1) and the level to levelClicked, which queues an
 * edit under the real channel number. sendPass stores and sends it, and loadValues shows owed
 * edits ahead of the model.
 */
#include "FormLimiterSet.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"

FormLimiterSet::FormLimiterSet()
{
    setupUi(this);
    attach();
}

std::array<QRadioButton*, FormLimiterSet::kLevels> FormLimiterSet::group(int second) const
{
    // The position in the array is the level, so showLevel and levelClicked can index it directly;
    // the order must not change.
    if (second)
        return {btn_off2, btb_db3_2, btb_db6_2, btb_db12_2};
    return {btn_off1, btb_db3_1, btb_db6_1, btb_db12_1};
}

void FormLimiterSet::on_btn_off1_clicked() { levelClicked(0, 0); }
void FormLimiterSet::on_btb_db3_1_clicked() { levelClicked(0, 1); }
void FormLimiterSet::on_btb_db6_1_clicked() { levelClicked(0, 2); }
void FormLimiterSet::on_btb_db12_1_clicked() { levelClicked(0, 3); }
void FormLimiterSet::on_btn_off2_clicked() { levelClicked(1, 0); }
void FormLimiterSet::on_btb_db3_2_clicked() { levelClicked(1, 1); }
void FormLimiterSet::on_btb_db6_2_clicked() { levelClicked(1, 2); }
void FormLimiterSet::on_btb_db12_2_clicked() { levelClicked(1, 3); }

// A click on the level already checked sends it again.
void FormLimiterSet::levelClicked(int second, int value)
{
    QRadioButton* button = group(second)[std::size_t(value)];
    if (!byUser(button))
        return;
    // For the pair that starts at 6, the second group edits channel 7.
    const int ch = pairFirst() + second;
    // If the click left the button unchecked, the level in force is queued again in place of the
    // clicked one.
    level.edit(ch, button->isChecked() ? value : level.shown(ch, g_top->device->getLimiter(ch)));
}

// A stored level outside the four (from a program block) checks nothing, so
// no button claims a level the amplifier does not have.
void FormLimiterSet::showLevel(int second, int value)
{
    const auto buttons = group(second);
    if (value >= 0 && value < kLevels) {
        buttons[std::size_t(value)]->setChecked(true);
        return;
    }
    // Qt won't uncheck the checked button of an exclusive group through setChecked(false), so
    // exclusivity is lifted for the moment.
    for (QRadioButton* b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void FormLimiterSet::loadValues()
{
    IDEVICE* dev = g_top->device;
    ch_label1->setText(channelCaption(0));
    ch_label2->setText(channelCaption(1));
    // A bridged pair shows only its first channel; the loop below still loads the hidden group.
    widget_ch2->setVisible(!pairBridged());
    for (int second = 0; second < 2; ++second) {
        const int ch = pairFirst() + second;
        showLevel(second, level.shown(ch, dev->getLimiter(ch)));
    }
}

void FormLimiterSet::sendPass()
{
    IDEVICE* dev = g_top->device;
    level.sendEach([dev](int ch, int, int v) {
        dev->setLimiter(ch, uint8_t(v));
        // The level travels in the second byte; the other four are sent as zero.
        const uint8_t record[5] = {0, uint8_t(v), 0, 0, 0};
        dev->sendLimiter(uint8_t(ch), record);
    });
}

void FormLimiterSet::applyLanguage()
{
    static const Caption rows[] = {
        {"FormLimiterSet", "Limiter Settings", "压限设置"},
        {"label_5", "Limiter Settings", "压限设置"},
        {"label_3", "Limiter Level", "压限等级"},
        {"label_7", "Limiter Level", "压限等级"},
        {"btn_off1", "off", "关"},
        {"btn_off2", "off", "关"},
    };
    Captions::apply(this, rows, chinese());
}
