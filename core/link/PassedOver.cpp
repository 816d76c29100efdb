#include "PassedOver.h"

namespace {
const QByteArray replyHead = QByteArrayLiteral("\xF4\xF5\xF6");
constexpr int commandOffset = 5;
}

void PassedOver::listen(const ReplyMatch& wanted)
{
    std::lock_guard<std::mutex> hold(lock);
    listening = true;
    match = wanted;
    kept.clear();
}

void PassedOver::stop()
{
    std::lock_guard<std::mutex> hold(lock);
    listening = false;
    kept.clear();
}

// A head too short to carry the command may still begin the reply.
bool PassedOver::wants(const QByteArray& d) const
{
    if (!d.startsWith(replyHead) || d.size() <= commandOffset)
        return true;
    return match.commandIs(uint8_t(d[commandOffset]));
}

// Past `most` the oldest goes: a listener that no longer takes them must not
// make the link's reads grow a list.
void PassedOver::offer(const QByteArray& d, const QHostAddress& from, uint16_t port)
{
    std::lock_guard<std::mutex> hold(lock);
    if (!listening || !wants(d))
        return;
    if (int(kept.size()) >= most)
        kept.pop_front();
    kept.push_back(Kept{d, from.toIPv4Address(), port});
}

bool PassedOver::take(QByteArray* d, QHostAddress* from, uint16_t* port)
{
    std::lock_guard<std::mutex> hold(lock);
    if (kept.empty())
        return false;
    const Kept k = kept.front();
    kept.pop_front();
    *d = k.bytes;
    if (from)
        *from = QHostAddress(k.from);
    if (port)
        *port = k.port;
    return true;
}
