#include "IdentitySearch.h"

#include "CNetSweep.h"
#include "DirectSocket.h"
#include "ReplyMatch.h"
#include "SearchReply.h"
#include "net_if.h"

#include <QLoggingCategory>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcSearch, "dovan.search", QtWarningMsg)

IdentitySearch::IdentitySearch(net_if* n, QObject* parent)
    : QObject(parent), net(n), turn(n)
{
    // a coarse timer may fire early; the waits are the minimum a host gets
    wait.setTimerType(Qt::PreciseTimer);
    wait.setSingleShot(true);
    connect(&wait, &QTimer::timeout, this, &IdentitySearch::waitOver);
}

IdentitySearch::~IdentitySearch()
{
    CNetSweep::freeHostList(hosts);
}

bool IdentitySearch::start(host_list_t* list)
{
    if (running() || !list) {
        CNetSweep::freeHostList(list);
        return false;
    }
    hosts = list;
    current = hosts->cbegin();
    askedSoFar.clear();
    gathered.clear();
    net->passedOver().listen(ReplyMatch::command(SearchReply::command));
    askHost();
    return true;
}

void IdentitySearch::end()
{
    net->passedOver().stop();
    CNetSweep::freeHostList(hosts);
    hosts = nullptr;
    emit finished();
}

void IdentitySearch::askHost()
{
    if (current == hosts->cend()) {
        end();
        return;
    }
    // the host's address is in wire order
    asked = QHostAddress(qFromBigEndian((*current)->ip));
    askedSoFar.insert(asked.toIPv4Address());
    resendsLeft = resends;
    turn.ask([this] { hostTurn(); });
}

void IdentitySearch::hostTurn()
{
    readPassedOver();
    sendRequest();
    wait.start(answerWaitMs);
}

void IdentitySearch::sendRequest()
{
    if (net->sendTo(SearchReply::request(), asked, amplifierPort) < 0)
        qCDebug(lcSearch) << "identity request to" << asked.toString() << "not sent";
}

void IdentitySearch::waitOver()
{
    if (net->waitReadable(0)) {
        readAnswers();
        nextHost();
        return;
    }
    if (resendsLeft-- <= 0) {
        nextHost();
        return;
    }
    DirectSocket::rebind(net);
    sendRequest();
    wait.start(resendWaitMs);
}

// The turn goes back from the timer's slot, before the next host asks.
void IdentitySearch::nextHost()
{
    turn.release();
    ++current;
    askHost();
}

// What the link read before comes before what still waits in the socket.
void IdentitySearch::readAnswers()
{
    readPassedOver();
    QByteArray d;
    QHostAddress from;
    uint16_t port = 0;
    while (net->receive(&d, &from, &port, datagramMax) >= 0)
        sift(d, from, port);
}

void IdentitySearch::readPassedOver()
{
    QByteArray d;
    QHostAddress from;
    uint16_t port = 0;
    while (net->passedOver().take(&d, &from, &port))
        sift(d.left(datagramMax), from, port);
}

// Only the address: a stranger's answer must not be listed, while a host
// asked may answer from any port.
void IdentitySearch::sift(const QByteArray& d, const QHostAddress& from, uint16_t port)
{
    const quint32 sender = from.toIPv4Address();
    if (!askedSoFar.contains(sender)) {
        qCDebug(lcSearch) << "dropped a datagram from" << from.toString() << port;
        return;
    }
    gather(sender, d);
}

void IdentitySearch::gather(quint32 from, const QByteArray& datagram)
{
    QByteArray& bytes = gathered[from];
    if (bytes.size() + datagram.size() > gatherSize) {
        bytes.clear();
        return;
    }
    bytes += datagram;
    SearchReply reply;
    if (SearchReply::find(bytes, &reply) < 0)
        return;
    bytes.clear();
    emit answered(QHostAddress(from), reply.id, reply.name);
}
