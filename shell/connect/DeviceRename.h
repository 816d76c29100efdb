#pragma once
#include "SocketTurn.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <cstdint>

class net_if;

// Renames one amplifier over the dialog's own socket, a step at a time
// from timers so the windows keep running: the socket's turn (SocketTurn),
// the datagrams already waiting read and dropped, the rename frame to port
// 5000, 200 ms for the answer, the answer read, and the turn given back
// before the outcome is told. Only the rename's own answer (DirectFrame)
// from the amplifier's address, from whichever port, counts.
class DeviceRename : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(DeviceRename)
public:
    static constexpr int answerWaitMs = 200;
    static constexpr int nameBytes = 20;

    explicit DeviceRename(net_if* net, QObject* parent = nullptr);

    // Starts renaming the amplifier at `address` with device address
    // `deviceAddress` to the first 20 of these name bytes; false while a
    // rename runs.
    bool start(const QByteArray& name, const QHostAddress& address, uint8_t deviceAddress);
    bool running() const { return active; }

signals:
    void finished(bool ok);

private:
    void send();
    void waitOver();
    bool readAnswer();
    void end(bool ok);

    net_if* const net;
    SocketTurn turn;
    QTimer wait;
    QByteArray frame;
    QHostAddress to;
    bool active = false;
};
