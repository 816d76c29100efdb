#include "DeviceRename.h"

#include "ConnectLog.h"
#include "DirectFrame.h"
#include "net_if.h"

DeviceRename::DeviceRename(net_if* n, QObject* parent)
    : QObject(parent), net(n), turn(n)
{
    wait.setTimerType(Qt::PreciseTimer);
    wait.setSingleShot(true);
    connect(&wait, &QTimer::timeout, this, &DeviceRename::waitOver);
}

bool DeviceRename::start(const QByteArray& name, const QHostAddress& address, uint8_t deviceAddress)
{
    if (active)
        return false;
    active = true;
    frame = DirectFrame::request(deviceAddress, DirectFrame::renameCommand, name.left(nameBytes));
    to = address;
    turn.ask([this] { send(); });
    return true;
}

// Whatever waits in the socket came before the rename went out, so it
// cannot be the rename's answer: a late reply to a poll, say.
void DeviceRename::send()
{
    net->drain();
    if (net->sendTo(frame, to, DirectFrame::amplifierPort) != frame.size()) {
        end(false);
        return;
    }
    wait.start(answerWaitMs);
}

void DeviceRename::waitOver()
{
    const bool ok = readAnswer();
    qCDebug(lcConnect) << (ok ? "Write OK" : "Read Test1 ERROR");
    end(ok);
}

bool DeviceRename::readAnswer()
{
    QByteArray d;
    QHostAddress from;
    uint16_t port = 0;
    while (net->receive(&d, &from, &port) >= 0) {
        qCDebug(lcConnect) << "Read name";
        // a datagram from any other address is dropped; the amplifier may
        // answer from another port
        if (from.toIPv4Address() == to.toIPv4Address() && DirectFrame::isRenameAnswer(d))
            return true;
    }
    return false;
}

// The turn goes back before the outcome is told: telling it may show a
// message, whose loop must not hold the socket.
void DeviceRename::end(bool ok)
{
    turn.release();
    active = false;
    emit finished(ok);
}
