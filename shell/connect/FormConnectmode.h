#pragma once
#include "CDisplayLink.h"
#include "DeviceRename.h"
#include "IdentitySearch.h"
#include "SweepProgress.h"
#include "WaitFlag.h"
#include "net_info_t.h"
#include "ui_formconnectmode.h"

#include <QHostAddress>
#include <QWidget>
#include <cstdint>

class net_if;

// The "Connect Settings" window. In network mode it sweeps the local
// network, asks every host found for its identity, lists the amplifiers of
// this edition, hands the chosen one's address to the protocol object
// (Select) and renames it (Change). In USB mode it reads and writes the
// amplifier's own network configuration over the current link. Connecting
// stays with the main window's connect button.
class FormConnectmode : public QWidget, public Ui::FormConnectmode {
    Q_OBJECT
    Q_DISABLE_COPY(FormConnectmode)
public:
    static constexpr uint16_t localPort = 6000;
    static constexpr uint16_t amplifierPort = IdentitySearch::amplifierPort;
    static constexpr int maxRows = 255;
    static constexpr int configPollMs = 10;

    FormConnectmode();
    ~FormConnectmode() override;

    net_if* transport() const { return netIf; }
    bool searching() const;

    // Starts the rename (DeviceRename) of the amplifier at `address` with
    // these 20 name bytes; its end shows in the row of `row`, or as "Change
    // Failed". False while a rename runs.
    bool writeDeviceName(const QByteArray& name, const QHostAddress& address, uint8_t deviceAddress, int row);

public slots:
    void onRefresh(int code, int a, int b);
    void onTimeOut();
    // The sweep's hosts: asks each for its identity (the list is taken).
    void slo_GetAcitveHost(host_list_t* hosts);

private slots:
    void on_btn_Sweep_clicked();
    void on_rabtnusb_clicked();
    void on_rabtnnet_clicked();
    void on_tabIP_cellClicked(int row, int column);
    void on_btn_connect_clicked();
    void on_btn_Set_clicked();
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void applyLanguage();
    void showNetworkSet(bool network);
    void switchMode(uint8_t mode);
    void endConnection();
    bool isSelected(const QHostAddress& address, uint8_t id) const;
    void addAnswer(const QHostAddress& from, int id, const QString& name);
    void searchEnded();
    void renameEnded(bool ok);
    void followRow(int row);
    void updateButtons();
    QString cell(int row, int column) const;
    QString text(const char* english, const char* chinese) const;

    void runConfig(void (FormConnectmode::*request)());
    void configBusy(bool busy);
    bool waitForReply(const WaitFlag::Wait& reply, const char* what);
    QString invalidText(int field) const;
    void writeConfig();
    void readConfig();
    void showConfig();

    CDisplayLink link{this};
    net_if* netIf = nullptr;
    QHostAddress hostAddresses[maxRows];
    int rows = 0;
    bool sweeping = false;    // a sweep started and its hosts not yet delivered
    bool rowPicked = false;   // the list's current row has an address
    bool handedOver = false;  // netIf is the protocol object's network transport
    int renamedRow = -1;
    QByteArray renamedTo;
    IdentitySearch* search = nullptr;
    DeviceRename* rename = nullptr;
    SweepProgress sweepProgress;
};
