/*
 * Polls for the socket turn until the lease is granted, then runs the stored callback once.
 */
#include "SocketTurn.h"

#include "DirectSocket.h"

SocketTurn::SocketTurn(net_if* n, QObject* parent) : QObject(parent), net(n)
{
    asking.setInterval(askMs);
    connect(&asking, &QTimer::timeout, this, &SocketTurn::tryNow);
}

void SocketTurn::ask(std::function<void()> granted)
{
    release();
    then = std::move(granted);
    tryNow();
    if (!holding)
        asking.start();
}

void SocketTurn::release()
{
    asking.stop();
    then = nullptr;
    lease.release();
    holding = false;
}

void SocketTurn::tryNow()
{
    if (!DirectSocket::tryTurn(net, lease))
        return;
    asking.stop();
    holding = true;
    // Moved to a local first, since release() clears `then` and would destroy the function while
    // it runs.
    const std::function<void()> granted = std::move(then);
    then = nullptr;
    if (granted)
        granted();
}
