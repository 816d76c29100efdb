/*
 * Drives the connect window around one socket object, netIf, which the sweep, the identity search
 * and the rename share. A sweep delivers its hosts to slo_GetAcitveHost, the search asks them one
 * by one, and each answer becomes a table row that Select or Change can act on. Select fills netIf
 * with the row's address and hands it to the protocol object. Reading and writing the amplifier's
 * configuration goes the other way, through g_top->device and a wait for the reply. updateButtons
 * works out from the mode, the picked row and the running jobs what may be clicked, so it is
 * called after each change of these.
 */
#include "FormConnectmode.h"

#include "AmpText.h"
#include "CTOPRZM7.h"
#include "Captions.h"
#include "ConnectLog.h"
#include "HighlightedRow.h"
#include "IDEVICE.h"
#include "IPROTOCOL.h"
#include "IdentitySearch.h"
#include "MessageBoxes.h"
#include "NetworkConfigRecord.h"
#include "RefreshCode.h"
#include "SweepFailure.h"
#include "WaitHold.h"
#include "net_if.h"

#include <QHeaderView>
#include <QRegularExpressionValidator>

namespace {
constexpr uint8_t kUsb = 1;
constexpr uint8_t kNetwork = 0;
constexpr int kColumnWidths[] = {60, 165, 145, 52};
// The order is shared with kColumnWidths, the header labels and the cells built in addAnswer; a
// new column has to be added to all of them and to the loops that count to 4.
enum Column { ColNumber, ColName, ColAddress, ColId };

const Caption kCaptions[] = {
    {"FormConnectmode", "Connect Settings", "连接设置"},
    {"label_3", "Device List", "设备列表"},
    {"label_2", "Name", "设备"},
    {"label_4", "Name", "设备名"},
    {"btn_connect", "Select", "选择"},
    {"btn_Sweep", "Sweep", "扫 描"},
    {"btn_Set", "Change", "修改"},
    {"groupBox_2", "Connect Mode", "连接模式"},
    {"pushButton", "WRITE", "写入"},
    {"pushButton_2", "READ", "读取"},
    {"label_6", "Device IP", "设备IP"},
    {"label_7", "Subnet Mask", "子网掩码"},
    {"label_8", "Remote IP", "联机IP"},
    {"label_9", "IP Configure", "IP配置"},
    {"label_10", "Device ID", "设备ID"},
    {"label_5", "Description: WRITE or READ configuration \nof tcp/ip mode", "说明:写入或者读取tcp/ip模式的配置信息"},
};
}

FormConnectmode::FormConnectmode()
{
    // Comes first because the code below uses the widgets it creates. It also connects the
    // on_..._clicked slots by object name, so renaming a widget or such a slot breaks the
    // connection without a compile error.
    setupUi(this);
    netIf = new net_if(this);
    connect(netIf, &CNetSweep::sig_detectActiveHost_Done, this, &FormConnectmode::slo_GetAcitveHost);
    sweepProgress.attach(netIf);
    search = new IdentitySearch(netIf, this);
    connect(search, &IdentitySearch::answered, this, &FormConnectmode::addAnswer);
    connect(search, &IdentitySearch::finished, this, &FormConnectmode::searchEnded);
    rename = new DeviceRename(netIf, this);
    connect(rename, &DeviceRename::finished, this, &FormConnectmode::renameEnded);
    for (int c = 0; c < 4; ++c)
        tabIP->setColumnWidth(c, kColumnWidths[c]);
    tabIP->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabIP->horizontalHeader()->setHighlightSections(false);
    tabIP->verticalHeader()->hide();
    // Select and Change act on the highlighted row; none once the list is
    // emptied
    HighlightedRow::follow(tabIP, this, [this](int row) { followRow(row); });
    for (QWidget* w : QList<QWidget*>{btn_Sweep, btn_connect, btn_Set, lineEdit_DeviceName, lineEdit_DeviceName_2})
        w->setEnabled(false);
    // The port is set before the reopen, so that the socket is bound to it.
    netIf->setLocalPort(localPort);
    netIf->reopen();
    // Only filters typing; the range 1 to 255 is checked by NetworkConfigRecord::fromTexts when
    // WRITE is pressed.
    lineEdit_4->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]{1}[0-9]{2,3}")), this));
    showNetworkSet(false);
    link.attach();
}

FormConnectmode::~FormConnectmode() = default;

void FormConnectmode::onRefresh(int, int, int)
{
}

void FormConnectmode::onTimeOut()
{
    if (link.languageChanged())
        applyLanguage();
}

QString FormConnectmode::text(const char* english, const char* chinese) const
{
    return Captions::pick(english, chinese, link.chinese());
}

void FormConnectmode::applyLanguage()
{
    const bool zh = link.chinese();
    Captions::apply(this, kCaptions, zh);
    // In English the first and the last column are both headed ID: the first holds the running row
    // number, the last the device address.
    tabIP->setHorizontalHeaderLabels(zh ? QStringList{QStringLiteral("序号"), QStringLiteral("设备名"),
                                                      QStringLiteral("IP"), QStringLiteral("ID")}
                                        : QStringList{QStringLiteral("ID"), QStringLiteral("Name"),
                                                      QStringLiteral("IP"), QStringLiteral("ID")});
}

QString FormConnectmode::cell(int row, int column) const
{
    // A negative row (nothing current) or a cell never filled gives an empty text, which the
    // callers take as no amplifier picked.
    const QTableWidgetItem* item = row >= 0 ? tabIP->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

bool FormConnectmode::searching() const
{
    // The two phases follow each other: sweeping covers the time until the hosts arrive,
    // search->running() the time in which they are asked.
    return sweeping || search->running();
}

// ---- mode

void FormConnectmode::showNetworkSet(bool network)
{
    // One set is shown while the other is hidden; a widget in neither list, such as the two mode
    // buttons, is not touched by a mode change.
    const QList<QWidget*> networkSet{tabIP, btn_Sweep, label_3, label, lineEdit_IP, label_2, lineEdit_DeviceName,
                                     btn_connect, label_4, lineEdit_DeviceName_2, btn_Set};
    const QList<QWidget*> configSet{lineEdit, pushButton, pushButton_2, label_5, label_6, label_7, label_8,
                                    label_9, label_10, lineEdit_4, lineEdit_2, lineEdit_3, btn_static, btn_dhcp};
    for (QWidget* w : networkSet)
        w->setVisible(network);
    for (QWidget* w : configSet)
        w->setVisible(!network);
}

// Sweep only in network mode while nothing uses the socket; Change also
// needs a picked row. A rename and an identity search never share the
// socket, or each would drop the other's answers.
void FormConnectmode::updateButtons()
{
    const bool network = g_top->protocol->getMode() == kNetwork;
    const bool idle = !searching() && !rename->running();
    btn_Sweep->setEnabled(network && idle);
    // Select needs only a picked row and does not wait for a search or a rename to end.
    btn_connect->setEnabled(rowPicked);
    lineEdit_DeviceName_2->setEnabled(rowPicked);
    btn_Set->setEnabled(network && rowPicked && idle);
    if (!network)
        lineEdit_DeviceName->setEnabled(false);
}

// Before the link changes under it, the connection ends as the user's own
// disconnect would: the amplifier is told, and so is the main window. The
// request goes out on the link it is queued on, whatever follows here.
void FormConnectmode::endConnection()
{
    IDEVICE* dev = g_top->device;
    if (dev->isOnline() < 1)
        return;
    dev->sendDisconnect();
    // The disconnect is only queued by the call above; the pause gives it time to go out before
    // the device counts as offline.
    waitMs(50);
    dev->setOnline(0);
    dev->broadcastRefresh(cmd_disconnect, 0, 0);
}

void FormConnectmode::switchMode(uint8_t mode)
{
    // The connection is ended before the mode changes, so the disconnect is queued on the old
    // link. Clicking the mode already set keeps the connection and only refreshes the window.
    if (g_top->protocol->getMode() != mode) {
        endConnection();
        g_top->protocol->setMode(mode);
    }
    rabtnusb->setChecked(mode == kUsb);
    rabtnnet->setChecked(mode == kNetwork);
    showNetworkSet(mode == kNetwork);
    updateButtons();
}

void FormConnectmode::on_rabtnusb_clicked()
{
    switchMode(kUsb);
}

void FormConnectmode::on_rabtnnet_clicked()
{
    switchMode(kNetwork);
}

// ---- sweep and device list

void FormConnectmode::on_btn_Sweep_clicked()
{
    if (searching() || rename->running())
        return;
    lineEdit_DeviceName->clear();
    lineEdit_DeviceName->setEnabled(false);
    // rowPicked and rows are reset along with the table: addAnswer writes at index rows, and a
    // stale rowPicked would leave Select enabled on an empty list.
    rowPicked = false;
    tabIP->setRowCount(0);
    rows = 0;
    // 0 means the sweep has started; its hosts come later through slo_GetAcitveHost, which clears
    // the flag. Any other result ends here with a warning.
    sweeping = netIf->DetectActiveHost() == 0;
    updateButtons();
    if (sweeping)
        return;
    // Without this the button would stay dead with nothing said.
    const bool zh = link.chinese();
    MessageBoxes::warning(this, SweepFailure::title(zh), SweepFailure::text(SweepFailure::of(*netIf), zh));
}

void FormConnectmode::slo_GetAcitveHost(host_list_t* hosts)
{
    sweeping = false;
    tabIP->setRowCount(0);
    rows = 0;
    // The search owns the list from here and frees it even when it refuses it, so hosts must not
    // be used afterwards. An empty list ends the search inside this call.
    search->start(hosts);
    // Needed even though searchEnded does the same: a null list makes start return false without
    // the finished signal, and Sweep would stay disabled.
    updateButtons();
}

void FormConnectmode::addAnswer(const QHostAddress& from, int id, const QString& name)
{
    // hostAddresses has maxRows entries, so answers beyond the 255th row are dropped.
    if (rows >= maxRows)
        return;
    // A host may answer more than once, since requests are re-sent and late answers still count.
    // The first answer keeps the row.
    for (int i = 0; i < rows; ++i)
        if (hostAddresses[i] == from)
            return;
    tabIP->setRowCount(rows + 1);
    // The shown number is one above the index: the row at index 0 shows 1.
    const QString cells[] = {QString::number(rows + 1), name, from.toString(), QString::number(id)};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the item, so nothing is deleted here.
        tabIP->setItem(rows, c, item);
    }
    hostAddresses[rows] = from;
    ++rows;
}

void FormConnectmode::searchEnded()
{
    // The search has cleared its list before it emits finished, so running() is already false and
    // Sweep can be enabled again.
    updateButtons();
}

void FormConnectmode::on_tabIP_cellClicked(int row, int)
{
    // A click on the row that is already current puts its listed name back into the edit field.
    followRow(row);
}

void FormConnectmode::followRow(int row)
{
    // Without a row the name typed so far stays in the field; only the buttons change.
    if (row >= 0)
        lineEdit_DeviceName_2->setText(cell(row, ColName));
    rowPicked = !cell(row, ColAddress).isEmpty();
    updateButtons();
}

// The amplifier the protocol object's network transport points at.
bool FormConnectmode::isSelected(const QHostAddress& address, uint8_t id) const
{
    // Until the first Select the address in netIf says nothing about the protocol object, hence
    // the test of handedOver. Address and device address must both match.
    return handedOver && netIf->getAddress() == address && netIf->getDeviceAddress() == id;
}

// Edits meant for the amplifier connected must never reach another one
// whose setup was never read: selecting another ends the connection first.
// Records already queued keep their destination, so its disconnect reaches
// the amplifier it ends.
void FormConnectmode::on_btn_connect_clicked()
{
    const int row = tabIP->currentRow();
    QHostAddress address;
    // Also fails on the empty text that cell() gives when no row is current, so nothing is changed
    // in that case.
    if (!address.setAddress(cell(row, ColAddress)))
        return;
    const uint8_t id = uint8_t(cell(row, ColId).toInt() & 0xFF);
    lineEdit_IP->setText(cell(row, ColAddress));
    lineEdit_DeviceName->setText(cell(row, ColName));
    const bool onNetwork = g_top->device->isOnline() >= 1 && g_top->protocol->getMode() == kNetwork;
    // Selecting the amplifier already connected must not cut its connection; only the two text
    // fields are refreshed.
    if (onNetwork && isSelected(address, id))
        return;
    // A connection over USB is left up, as the new network address does not redirect it.
    if (onNetwork)
        endConnection();
    // Follows endConnection, because netIf may already be the protocol object's transport. All its
    // settings are in place before setNet hands it over.
    netIf->setAddress(address);
    netIf->setLocalPort(localPort);
    netIf->setRemotePort(amplifierPort);
    netIf->setDeviceAddress(id);
    g_top->protocol->setNet(netIf);
    // Never cleared again. From now on the search and the rename share this socket with the
    // protocol thread and have to take turns with it (DirectSocket).
    handedOver = true;
}

// ---- rename

void FormConnectmode::on_btn_Set_clicked()
{
    const int row = tabIP->currentRow();
    QHostAddress address;
    if (rename->running() || searching() || !address.setAddress(cell(row, ColAddress)))
        return;
    const uint8_t id = uint8_t(cell(row, ColId).toInt() & 0xFF);
    // cut after the last whole character that fits, so the cell can show
    // exactly what the amplifier keeps
    writeDeviceName(AmpText::toFixed(lineEdit_DeviceName_2->text(), DeviceRename::nameBytes), address, id, row);
}

bool FormConnectmode::writeDeviceName(const QByteArray& name, const QHostAddress& address, uint8_t deviceAddress,
                                      int row)
{
    if (rename->running())
        return false;
    // Both values are stored before the start because renameEnded reads them and can run inside
    // it. The name is cut to the same 20 bytes that the rename sends.
    renamedRow = row;
    renamedTo = name.left(DeviceRename::nameBytes);
    // a send that fails at once has ended the rename within its start
    rename->start(name, address, deviceAddress);
    updateButtons();
    return true;
}

void FormConnectmode::renameEnded(bool ok)
{
    updateButtons();
    QTableWidgetItem* item = tabIP->item(renamedRow, ColName);
    if (ok && item) {
        // Taken from the stored bytes and not from the edit field, which the user may have changed
        // while the answer was awaited.
        item->setText(AmpText::decode(renamedTo.constData(), renamedTo.size()));
        return;
    }
    MessageBoxes::warning(this, text("Failed", "失败"), text("Change Failed", "修改失败"));
}

// ---- network configuration

void FormConnectmode::configBusy(bool busy)
{
    // Enables all four again without looking at their earlier state, so it must be called in
    // pairs, as runConfig does.
    for (QWidget* w : QList<QWidget*>{rabtnnet, rabtnusb, pushButton, pushButton_2})
        w->setEnabled(!busy);
}

// Waits for the request's own outcome: answered, or failed after its last
// attempt, however long the link needs for its attempts.
bool FormConnectmode::waitForReply(const WaitFlag::Wait& reply, const char* what)
{
    // The count is only logged; at 10 ms a poll, 25 polls are roughly 250 ms. The result comes
    // from the reply itself.
    const int polls = waitForOutcome(reply, configPollMs);
    qCDebug(lcConnect) << what << polls;
    return reply.answered();
}

QString FormConnectmode::invalidText(int field) const
{
    // The field travels as an int because the class header does not know NetworkConfigRecord. The
    // default stands for DeviceId, so None must not be passed in.
    switch (NetworkConfigRecord::Field(field)) {
    case NetworkConfigRecord::Field::DeviceIp: return text("Invalid Device IP", "无效的设备IP");
    case NetworkConfigRecord::Field::Mask: return text("Invalid Subnet Mask", "无效的子网掩码");
    case NetworkConfigRecord::Field::RemoteIp: return text("Invalid Remote IP", "无效的联机IP");
    default: return text("Invalid Device ID", "无效的设备ID");
    }
}

// WRITE and READ: nothing goes out while offline, and while one waits for
// its answer neither the link mode nor a second request can start, nor does
// the window close.
void FormConnectmode::runConfig(void (FormConnectmode::*request)())
{
    if (g_top->device->isOnline() < 1) {
        MessageBoxes::notConnected(this, link.chinese());
        return;
    }
    // Lives until the function returns, so it also covers the message boxes the request shows.
    const WaitHold hold(this);
    configBusy(true);
    (this->*request)();
    configBusy(false);
}

void FormConnectmode::on_pushButton_clicked()
{
    runConfig(&FormConnectmode::writeConfig);
}

void FormConnectmode::writeConfig()
{
    NetworkConfigRecord record;
    const NetworkConfigRecord::Field bad = NetworkConfigRecord::fromTexts(
        lineEdit->text(), lineEdit_2->text(), lineEdit_3->text(), lineEdit_4->text(), btn_dhcp->isChecked(), &record);
    // Only the first bad field is reported, and nothing is sent.
    if (bad != NetworkConfigRecord::Field::None) {
        MessageBoxes::warning(this, text("Failed", "失败"), invalidText(int(bad)));
        return;
    }
    const QByteArray payload = record.payload();
    // Created before the request goes out, so that an answer that comes at once is not missed;
    // readConfig keeps the same order.
    const WaitFlag::Wait reply(g_top->waitReply);
    g_top->device->writeNetConfig(reinterpret_cast<const uint8_t*>(payload.constData()));
    const bool answered = waitForReply(reply, "write tt=");
    const QString t = answered ? text("Write Succeed", "写入成功") : text("Write Failed", "写入失败");
    MessageBoxes::information(this, t, t);
}

void FormConnectmode::on_pushButton_2_clicked()
{
    runConfig(&FormConnectmode::readConfig);
}

void FormConnectmode::readConfig()
{
    const WaitFlag::Wait reply(g_top->waitReply);
    g_top->device->readNetConfig();
    // After a failed read the fields keep their texts.
    if (!waitForReply(reply, "read tt=")) {
        const QString t = text("Read Failed", "读取失败");
        MessageBoxes::information(this, t, t);
        return;
    }
    const QString t = text("Read Succeed", "读取成功");
    MessageBoxes::information(this, t, t);
    showConfig();
}

void FormConnectmode::showConfig()
{
    IDEVICE* dev = g_top->device;
    // Index 0 is the device's address, 1 the mask and 2 the remote address, in the same fields
    // that writeConfig reads.
    lineEdit->setText(NetworkConfigRecord::dotted(dev->getNetAddr(0)));
    lineEdit_2->setText(NetworkConfigRecord::dotted(dev->getNetAddr(1)));
    lineEdit_3->setText(NetworkConfigRecord::dotted(dev->getNetAddr(2)));
    lineEdit_4->setText(QString::number(dev->getNetId(0)));
    // Any mode other than 0 counts as DHCP.
    const bool dhcp = dev->getNetMode(0) != 0;
    btn_dhcp->setChecked(dhcp);
    btn_static->setChecked(!dhcp);
}
