#pragma once
#include "DirectFrame.h"
#include "SocketTurn.h"
#include "net_info_t.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <cstdint>

class net_if;

// Asks every host a sweep found for its identity, one host at a time over
// the dialog's own socket, driven by a timer so the window keeps running:
// the request to port 5000, 300 ms for the answer, then up to four
// re-sends 20 ms apart (each after the search's own socket has been
// rebound) while nothing has come. Only datagrams from the address of a
// host asked so far in this search count, from whichever port; an answer
// that comes after its host's turn is listed under that host all the same.
// Their bytes are gathered per sender (an answer may come in two
// datagrams) until an answer of this edition is found.
// While a host is asked the socket is the search's alone (SocketTurn);
// between two turns the protocol thread's polls may read answers off it,
// and hand them over (PassedOver): they are taken first in the next turn.
class IdentitySearch : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(IdentitySearch)
public:
    static constexpr uint16_t amplifierPort = DirectFrame::amplifierPort;
    static constexpr int answerWaitMs = 300;
    static constexpr int resendWaitMs = 20;
    static constexpr int resends = 4;
    static constexpr int gatherSize = 256;
    static constexpr int datagramMax = 128;

    explicit IdentitySearch(net_if* net, QObject* parent = nullptr);
    ~IdentitySearch() override;

    // Takes the list (freed when the search ends); false, with the list
    // freed, while a search runs.
    bool start(host_list_t* hosts);
    bool running() const { return hosts != nullptr; }

signals:
    void answered(const QHostAddress& from, int id, const QString& name);
    void finished();

private:
    void askHost();
    void hostTurn();
    void waitOver();
    void nextHost();
    void sendRequest();
    void readAnswers();
    void readPassedOver();
    void sift(const QByteArray& datagram, const QHostAddress& from, uint16_t port);
    void gather(quint32 from, const QByteArray& datagram);
    void end();

    net_if* const net;
    host_list_t* hosts = nullptr;
    host_list_t::const_iterator current;
    QHostAddress asked;
    QSet<quint32> askedSoFar;              // IPv4 addresses of this search
    int resendsLeft = 0;
    QHash<quint32, QByteArray> gathered;   // per sender, at most gatherSize bytes
    QTimer wait;
    SocketTurn turn;                       // held while one host is asked
};
