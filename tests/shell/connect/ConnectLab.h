#pragma once
#include "NetLab.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AmpEmulator;
class AmpUdpLink;

// The local network the connection dialog sweeps, built inside the test's
// own namespace: the PC is this namespace (eth0 10.77.0.1/24, default route
// through it), a bridge namespace links it to one namespace per host, and
// an emulated amplifier can answer on a host's UDP port. Everything goes
// with the lab.
class ConnectLab {
public:
    static constexpr const char* pcAddress = "10.77.0.1";

    ConnectLab();
    ~ConnectLab();
    ConnectLab(const ConnectLab&) = delete;
    ConnectLab& operator=(const ConnectLab&) = delete;

    // Empty when this process may build networks here, else the reason.
    static QString whyNot();

    bool build();
    // A host with its hardware address and addresses ("10.77.0.20/24").
    bool addHost(const QString& name, const QString& mac, const QStringList& addresses);
    bool addAddresses(const QString& host, const QStringList& addresses);
    bool removeAddresses(const QString& host, const QStringList& addresses);
    // The emulator answers on `port` of that host's addresses.
    bool listen(const QString& host, AmpEmulator& emu, uint16_t port);
    // One datagram from the host, sent from `fromPort`, to the PC's `toPort`.
    bool sendToPc(const QString& host, uint16_t fromPort, uint16_t toPort, const QByteArray& bytes);
    bool ip(const QStringList& args);
    QString error() const { return lab.lastError; }

private:
    bool inHost(const QString& host, const std::function<bool()>& work);

    NetLab lab;
    QString bridgeNs;
    QMap<QString, QString> hosts;   // host name -> namespace
    std::vector<std::unique_ptr<AmpUdpLink>> links;
};
