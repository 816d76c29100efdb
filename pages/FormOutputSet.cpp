#include "FormOutputSet.h"

#include "CTOPRZM7.h"
#include "Captions.h"
#include "IDEVICE.h"
#include "MessageBoxes.h"
#include "RefreshCode.h"

namespace {
constexpr uint8_t kTwoChannelType = 0xC2;

bool isPairCode(int channel)
{
    return channel == 0 || channel == 2;
}
}

FormOutputSet::FormOutputSet()
{
    setupUi(this);
    // The 2-channel amplifier cannot bridge: the page only shows the mode.
    const bool twoChannel = g_top->device->getMachineType() == kTwoChannelType;
    for (QWidget* w : std::initializer_list<QWidget*>{check_bridge, btnModeEnter, label})
        w->setVisible(!twoChannel);
    const int current = g_top->device->getCurChannel();
    pair = isPairCode(current) ? current : 0;
    showMode();
    attach();
}

// Another page's button (a model channel 4-7, or an input EQ of input 2 or
// 4) leaves the pair this page shows alone.
void FormOutputSet::loadValues()
{
    const int current = g_top->device->getCurChannel();
    if (!isPairCode(current))
        return;
    pair = current;
    showMode();
}

void FormOutputSet::showMode()
{
    const bool bridged = g_top->device->getOutputMode(pair) != 0;
    check_bridge->setChecked(bridged);
    check_dual->setChecked(!bridged);
}

void FormOutputSet::on_check_dual_clicked()
{
    check_bridge->setChecked(false);
}

void FormOutputSet::on_check_bridge_clicked()
{
    check_dual->setChecked(false);
}

// Applies to the pair the page shows, so the model and the amplifier get
// the same pair whatever the current channel has become since. Offline
// nothing can reach the amplifier, and a mode kept in the model alone would
// re-lay the main window and the pair pages for a mode the amplifier does
// not have.
void FormOutputSet::on_btnModeEnter_clicked()
{
    if (g_top->device->isOnline() < 1) {
        MessageBoxes::notConnected(this, chinese());
        return;
    }
    if (check_dual->isChecked())
        applyMode(0);
    if (check_bridge->isChecked())
        applyMode(1);
}

void FormOutputSet::applyMode(uint8_t mode)
{
    IDEVICE* dev = g_top->device;
    dev->setOutputMode(pair, mode);
    dev->sendOutputMode(pair == 0 ? 0x10 : 0x12, mode);
    dev->broadcastRefresh(cmd_output_mode, 0, 0);
}

void FormOutputSet::applyLanguage()
{
    static const Caption rows[] = {
        {"FormOutputSet", "Output Mode Settings", "输出模式设置"},
        {"label_5", "Output Mode Settings", "    输出模式设置"},
        {"label_2", "Bridge/Mono Settings", "桥接/单声道设置"},
        {"check_dual", "Dual", "双声道"},
        {"check_bridge", "Bridge-Mono", "桥接-单声道"},
        {"btnModeEnter", "Apply", "应用"},
        {"label", " The changes made on this\n panel are implemented as\n soon as the apply button is\n pressed",
         "在按下应用键后，当前页面所\n做的改变会立即生效"},
    };
    Captions::apply(this, rows, chinese());
}
