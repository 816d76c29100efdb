#pragma once
#include "ExchangeLease.h"

#include <QObject>
#include <QTimer>
#include <functional>

class net_if;

// The turn on a transport's socket (DirectSocket), asked for every askMs
// from a timer until it is granted, so the window never runs a loop of
// its own waiting for it; asking keeps its place before the link's next
// attempt. Held from the grant until release(), which the holder calls
// from a timer or a callback of its own.
class SocketTurn : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(SocketTurn)
public:
    static constexpr int askMs = 2;

    explicit SocketTurn(net_if* net, QObject* parent = nullptr);

    // Calls `granted` once the turn is the holder's: at once when it is
    // free now, else from the timer.
    void ask(std::function<void()> granted);
    // Gives the turn back, or stops asking for it.
    void release();

private:
    void tryNow();

    net_if* const net;
    QTimer asking;
    ExchangeLease lease;
    bool holding = false;
    std::function<void()> then;
};
