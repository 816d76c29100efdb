#include "CRemoteDevice.h"
#include "AmpText.h"
#include "CHubFlags.h"
#include "Edition.h"
#include "ICommStatus.h"
#include "ModelLog.h"
#include "ProgBlock.h"
#include "RefreshCode.h"
#include "ReplyMatch.h"
#include "chcode.h"
#include "packet_t.h"
#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Entries are taken by the reply handler or dropped when the protocol
// refuses the record; only records freed without a listener (the protocol's
// destructor) could leave any behind. This bounds the table should they.
constexpr size_t pendingLimit = 1024;

static_assert(EditLedger::maxPayload == CRemoteDevice::maxPayload, "an edit carries any payload");

constexpr int progNumbers = 31;   // 0 current, 1-30 presets
constexpr int progInfoBytes = 22;
// data bytes each reply handler reads
constexpr int deviceInfoBytes = 10;
constexpr int netConfigBytes = 14;
constexpr int levelBytes = 8;
constexpr int ampStatusBytes = 12;
constexpr int loadStatusBytes = 12;
constexpr int impedanceBytes = 2;

// A whole reply to this request's command with at least the `need` data
// bytes its handler reads; a shorter one would be read as zeros.
bool complete(const packet_t& p, int need = 0)
{
    return p.state == 14 && p.rcmd == p.cmd && p.rlen >= need;
}
bool answered(const packet_t& p, int need = 0) { return complete(p, need) && p.error == 0; }

// The commands whose successful reply ends a window's wait on waitReply,
// and those that end it on progWriting.
bool settlesWaitReply(uint8_t cmd)
{
    switch (cmd) {
    case 0x02: case 0x62: case 0x63: case 0x66: case 0x71: case 0x72: case 0xA2: case 0xA3:
        return true;
    default:
        return cmd >= 0xE0 && cmd <= 0xE7;
    }
}
bool settlesProgWriting(uint8_t cmd) { return cmd >= 0xD0 && cmd <= 0xD7; }

// The crossover commands' `which`.
constexpr uint8_t kHighPass = 0, kLowPass = 1, kCrosspoint = 2;

// The identification, device-information and disconnect requests go out in
// any state; every other request needs the link.
bool sentInAnyState(uint8_t cmd) { return cmd == 0x01 || cmd == 0x02 || cmd == 0x03; }

// A reply to a program read answers only the program (and channel) that
// its request named.
bool echoesRequest(const packet_t& p) { return ReplyMatch::of(p).echoedBy(p.rdata, p.rlen); }
}

CRemoteDevice::CRemoteDevice()
    : local(new CLocalDevice)
{
}

CRemoteDevice::~CRemoteDevice()
{
    delete local;
}

void CRemoteDevice::setBandGain(int ch, int band, int gain, int unused)
{
    local->setBandGain(ch, band, gain, unused);
    if (ch < 0 || ch > 255 || band < 0 || band > 255)
        return;
    sendEqBand(uint8_t(ch), uint8_t(band), local->getBandRecord(uint8_t(ch), uint8_t(band)));
}

// ---- queuing

bool CRemoteDevice::queue(const Command& c, const uint8_t* payload, int len)
{
    return queue(c, payload, len, local->getDevAddr());
}

bool CRemoteDevice::queue(const Command& c, const uint8_t* payload, int len, uint8_t addr)
{
    return queue(c, payload, len, addr, Edit{});
}

bool CRemoteDevice::queue(const Command& c, const uint8_t* payload, int len, uint8_t addr, const Edit& edit)
{
    const WaitTokens t = tokensFor(c.code);
    // A request that never goes out ends the wait it belongs to at once.
    if ((!c.anyState && !local->isOnline()) || !protocol || len < 0 || len > maxPayload
        || (len > 0 && !payload)) {
        failWaits(c.code, t);
        return false;
    }
    packet_t* pkt = new packet_t();
    pkt->cmd = c.code;
    pkt->addr = addr;
    pkt->len = uint8_t(len);
    if (len)
        std::memcpy(pkt->data, payload, size_t(len));
    pkt->rlen = c.replyLen;
    pkt->delay = c.waitMs;
    pkt->retry = c.tries;
    pkt->flag = c.flag;
    pkt->skip = 0;
    const auto own = std::chrono::milliseconds(int64_t(c.tries) * protocol->attemptMs(*pkt));
    const uint64_t edits = ledger.mark();
    {
        // noted before send: the protocol thread may answer and free it at once
        std::lock_guard<std::mutex> l(pendingLock);
        if (pending.size() >= pendingLimit)
            pending.clear();
        // The requests ahead go out first, each within its own attempts: only
        // once theirs and its own could all be over does its bound pass.
        Clock::time_point start = Clock::now();
        for (const auto& ahead : pending)
            start = std::max(start, ahead.second.due);
        const bool batch = flags && flags->batchMode.load(std::memory_order_acquire);
        pending[pkt] = Pending{t, c.code, start + own, edit, edits, batch};
    }
    const bool taken = protocol->send(pkt);
    if (!taken) {
        // freed unsent; its address is only a key here, and only this
        // (GUI) thread queues
        {
            std::lock_guard<std::mutex> l(pendingLock);
            pending.erase(pkt);
        }
        unsent(c.code, t);
    }
    local->setRequestPending(100);
    return taken;
}

// ---- the edits the amplifier owes an answer to

void CRemoteDevice::queueEdit(const Command& c, const uint8_t* payload, int len, int targetBytes)
{
    if (!local->isOnline() || !protocol || len < targetBytes || len > EditLedger::maxPayload || !payload) {
        queue(c, payload, len);   // sends nothing, ends the waits
        return;
    }
    EditLedger::Write w;
    w.cmd = c.code;
    w.replyLen = c.replyLen;
    w.waitMs = c.waitMs;
    w.tries = c.tries;
    w.len = uint8_t(len);
    std::memcpy(w.data, payload, size_t(len));
    sendEdit(ledger.edited(EditLedger::keyOf(c.code, payload, targetBytes), w));
}

void CRemoteDevice::sendEdit(const EditLedger::Send& s)
{
    if (s.amend && amendWaiting(s))
        return;
    ledger.queuing(s);
    const EditLedger::Write& w = s.write;
    if (!queue({w.cmd, w.replyLen, w.waitMs, w.tries}, w.data, w.len, local->getDevAddr(), Edit{true, s.key, s.seq}))
        ledger.refused(s);
}

// The record of the key that carries the value the ledger last queued, if
// it still waits, takes the newer value in its place. The ledger hears of
// it while the record cannot yet be taken, so its outcome comes after.
bool CRemoteDevice::amendWaiting(const EditLedger::Send& s)
{
    auto mine = [this, &s](const packet_t& p) {
        std::lock_guard<std::mutex> l(pendingLock);
        auto it = pending.find(&p);
        return it != pending.end() && it->second.edit.tracked && it->second.edit.key == s.key
               && it->second.edit.seq == s.target;
    };
    auto carry = [this, &s](packet_t& p) {
        std::memcpy(p.data, s.write.data, s.write.len);
        p.len = s.write.len;
        {
            std::lock_guard<std::mutex> l(pendingLock);
            auto it = pending.find(&p);
            if (it != pending.end())
                it->second.edit.seq = s.seq;
        }
        ledger.amended(s);
    };
    return protocol->amend(mine, carry) > 0;
}

// An owed edit of a link that has gone is the reconnect's full read's to
// settle. While a recall waits, or its outcome is not yet known, what is
// owed waits too: sent behind it, it would undo the preset; the recall's
// answer makes it moot, its failure leaves it owed.
void CRemoteDevice::resendOwed()
{
    if (local->isOnline() < 1) {
        ledger.forget();
        return;
    }
    if (awaiting(0x62) || owedHolds.load(std::memory_order_acquire) > 0)
        return;
    const std::vector<EditLedger::Send> list = ledger.owed();
    for (const EditLedger::Send& s : list) {
        sendEdit(s);
        resendFiltersAfter(s, list);
    }
}

void CRemoteDevice::resendFiltersAfter(const EditLedger::Send& s, const std::vector<EditLedger::Send>& owedToo)
{
    const EditLedger::Write& w = s.write;
    const int amp = w.cmd == 0x23 && w.len >= 2 && w.data[1] == kCrosspoint ? ampIndexOfCode(w.data[0]) : -1;
    if (amp < 0)
        return;
    const int a = 4 + amp;
    auto editedAfter = [this, &s, &owedToo](int ch, uint8_t which) {
        const uint8_t target[] = {chcode(ch), which};
        const EditLedger::Key key = EditLedger::keyOf(0x23, target, 2);
        // one owed itself goes out later in the same pass
        const bool owed = std::any_of(owedToo.begin(), owedToo.end(),
                                      [key](const EditLedger::Send& o) { return o.key == key; });
        return !owed && ledger.editedSince(key, s.seq);
    };
    if (editedAfter(a, kLowPass))
        sendCrossover(uint8_t(a), kLowPass, local->getLpType(a), local->getLpFreq(a), local->getLpEnable(a));
    if (amp < 3 && editedAfter(a + 1, kHighPass))
        sendCrossover(uint8_t(a + 1), kHighPass, local->getHpType(a + 1), local->getHpFreq(a + 1),
                      local->getHpEnable(a + 1));
}

// A pair's crosspoint is its first channel's low-pass and the second
// channel's high-pass, both switched with it. A crosspoint restates what
// those filters still owe with its frequency and switch; an edit of either
// filter leaves an owed crosspoint to go out again only with that filter
// after it (resendFiltersAfter). Neither takes a newer value into a record
// queued ahead of the other.
void CRemoteDevice::overlapCrossover(uint8_t ch, uint8_t which, const uint8_t* payload)
{
    const int amp = ampIndexOfCode(chcode(ch));
    if (amp < 0)
        return;
    auto key = [](int c, uint8_t w) {
        const uint8_t target[] = {chcode(c), w};
        return EditLedger::keyOf(0x23, target, 2);
    };
    if (which == kCrosspoint) {
        ledger.restate(key(ch, kLowPass), 3, payload + 3, 3);
        if (amp < 3)
            ledger.restate(key(ch + 1, kHighPass), 3, payload + 3, 3);
    } else if (which == kLowPass) {
        ledger.seal(key(ch, kCrosspoint));
    } else if (which == kHighPass && amp > 0) {
        ledger.seal(key(ch - 1, kCrosspoint));
    }
}

void CRemoteDevice::holdOwed()
{
    owedHolds.fetch_add(1, std::memory_order_acq_rel);
}

void CRemoteDevice::releaseOwed(bool moot)
{
    if (moot)
        ledger.forget();
    owedHolds.fetch_sub(1, std::memory_order_acq_rel);
}

void CRemoteDevice::broadcastTimeOut()
{
    local->broadcastTimeOut();
    resendOwed();
}

bool CRemoteDevice::owesBand(uint8_t ch, uint8_t band) const
{
    const uint8_t target[] = {chcode(ch), band};
    return ledger.owes(EditLedger::keyOf(0x20, target, 2));
}

// Only while the level reads fail as well: a link that ignores one command
// but answers the polls is alive.
void CRemoteDevice::countFailedWrite()
{
    if (!flags || local->isOnline() < 1)
        return;
    uint8_t n = flags->levelErrors.load(std::memory_order_relaxed);
    while (n >= 1 && n < 255 && !flags->levelErrors.compare_exchange_weak(n, uint8_t(n + 1))) {
    }
}

void CRemoteDevice::unsent(uint8_t cmd, const WaitTokens& t)
{
    failWaits(cmd, t);
    // the lock's outcome is told by its refresh alone, as for a failed
    // exchange
    if (cmd == 0x10)
        local->broadcastRefresh(cmd_panel_lock, 0, 0);
}

// The dropped requests are told after the protocol has let go of its
// queue: telling them reaches the displays, which may queue again.
void CRemoteDevice::takeBack(const IPROTOCOL::RecordFilter& which, bool queuedOnly)
{
    std::vector<Pending> gone;
    const IPROTOCOL::RecordSink dropped = [this, &gone](const packet_t& p) {
        std::lock_guard<std::mutex> l(pendingLock);
        auto it = pending.find(&p);
        if (it == pending.end())
            return;
        gone.push_back(it->second);
        pending.erase(it);
    };
    if (queuedOnly)
        protocol->withdrawQueued(which, dropped);
    else
        protocol->withdraw(which, dropped);
    for (const Pending& g : gone) {
        if (g.edit.tracked)
            ledger.ended(g.edit.key, g.edit.seq, false);
        unsent(g.cmd, g.tokens);
    }
}

void CRemoteDevice::withdraw(const std::function<bool(uint8_t cmd)>& which)
{
    if (protocol)
        takeBack([&which](const packet_t& p) { return which(p.cmd); }, false);
}

void CRemoteDevice::withdrawRequests(const IPROTOCOL::RecordFilter& which)
{
    if (protocol)
        takeBack(which, false);
}

uint32_t CRemoteDevice::tokenOn(const WaitFlag& flag, const WaitTokens& t) const
{
    if (&flag == &flags->waitReply)
        return t.waitReply;
    return &flag == &flags->progWriting ? t.progWriting : 0;
}

bool CRemoteDevice::ends(const WaitFlag& flag, uint8_t cmd, const WaitTokens& t) const
{
    if (&flag == &flags->waitReply)
        return settlesWaitReply(cmd) && flag.pending(t.waitReply);
    return &flag == &flags->progWriting && settlesProgWriting(cmd) && flag.pending(t.progWriting);
}

// A request held back behind a queue that does not move would keep its
// window waiting however long the link stays busy.
void CRemoteDevice::expireWait(const WaitFlag& flag)
{
    if (!protocol || !flags || !flag.anyPending())
        return;
    const Clock::time_point now = Clock::now();
    takeBack(
        [this, &flag, now](const packet_t& p) {
            std::lock_guard<std::mutex> l(pendingLock);
            const auto it = pending.find(&p);
            return it != pending.end() && it->second.due <= now && ends(flag, it->second.cmd, it->second.tokens);
        },
        true);
}

// A wait reads as failed also when it found no place in its flag; its
// request is then still on its way, and must not reach the amplifier after
// the window has told the failure.
void CRemoteDevice::withdrawWait(const WaitFlag& flag, uint32_t token)
{
    if (!protocol || !flags || token == 0)
        return;
    takeBack(
        [this, &flag, token](const packet_t& p) {
            std::lock_guard<std::mutex> l(pendingLock);
            const auto it = pending.find(&p);
            return it != pending.end() && tokenOn(flag, it->second.tokens) == token;
        },
        false);
}

// Requests queued while the link was up would only fail one by one after
// it, each waiting out its attempts, and a late poll among them would count
// another link loss.
void CRemoteDevice::withdrawLinkRequests()
{
    withdraw([](uint8_t cmd) { return !sentInAnyState(cmd); });
}

// The reconnect's full read is the truth: nothing is owed to a link that
// has gone.
void CRemoteDevice::setOnline(uint8_t online)
{
    local->setOnline(online);
    if (online < 1) {
        ledger.forget();
        withdrawLinkRequests();
    }
}

bool CRemoteDevice::awaiting(uint8_t cmd)
{
    std::lock_guard<std::mutex> l(pendingLock);
    for (const auto& entry : pending)
        if (entry.second.cmd == cmd)
            return true;
    return false;
}

// On a slow link a poll's reply can take longer than the poll interval: one
// request of each kind at a time keeps the queue from filling with them.
void CRemoteDevice::poll(uint8_t cmd, uint8_t replyLen, uint8_t tries)
{
    if (awaiting(cmd))
        return;
    queue({cmd, replyLen, 1, tries}, nullptr, 0);
}

// A wait is its own request's: the first one queued after it was begun
// that can end it. Others queued meanwhile, by whatever routine, cannot.
CRemoteDevice::WaitTokens CRemoteDevice::tokensFor(uint8_t cmd) const
{
    WaitTokens t;
    if (flags) {
        if (settlesWaitReply(cmd))
            t.waitReply = flags->waitReply.claim();
        if (settlesProgWriting(cmd))
            t.progWriting = flags->progWriting.claim();
    }
    return t;
}

void CRemoteDevice::failWaits(uint8_t cmd, const WaitTokens& t, bool wentOut)
{
    if (!flags)
        return;
    if (settlesWaitReply(cmd))
        flags->waitReply.failFor(t.waitReply, wentOut);
    if (settlesProgWriting(cmd))
        flags->progWriting.failFor(t.progWriting, wentOut);
}

CRemoteDevice::Pending CRemoteDevice::takePending(const packet_t* pkt)
{
    std::lock_guard<std::mutex> l(pendingLock);
    auto it = pending.find(pkt);
    if (it == pending.end())
        return Pending{};
    Pending taken = it->second;
    pending.erase(it);
    return taken;
}

// ---- the command set

void CRemoteDevice::sendSearch()
{
    queue({0x01, 21, 120, 1, true}, nullptr, 0, 1);
}

void CRemoteDevice::sendConnect()
{
    queue({0x02, 12, 50, 1, true, 0}, nullptr, 0);
}

void CRemoteDevice::sendDisconnect()
{
    queue({0x03, 0, 20, 2, true, 0}, nullptr, 0);
}

void CRemoteDevice::sendPanelLock(const uint8_t* record)
{
    queue({0x10, 1, 50, 2}, record, 10);
}

void CRemoteDevice::sendEqBand(uint8_t ch, uint8_t band, BandRecord rec)
{
    uint8_t p[9] = {chcode(ch), band};
    ProgBlock::encodeBand(rec, p + 2);
    queueEdit({0x20, 1, 50, 2}, p, 9, 2);
}

void CRemoteDevice::sendEqBypass(uint8_t ch, uint8_t on)
{
    const uint8_t p[] = {chcode(ch), on};
    queueEdit({0x22, 1, 20, 2}, p, 2, 1);
}

void CRemoteDevice::sendCrossover(uint8_t ch, uint8_t which, uint8_t type, uint16_t frequency,
                                  uint8_t enable)
{
    const uint8_t p[] = {chcode(ch), which, uint8_t(type + 1), uint8_t(frequency & 0xFF),
                         uint8_t(frequency >> 8), enable};
    overlapCrossover(ch, which, p);
    queueEdit({0x23, 1, 20, 2}, p, 6, 2);
}

void CRemoteDevice::sendLimiter(uint8_t ch, const uint8_t* values)
{
    if (!values)
        return;
    uint8_t p[6] = {chcode(ch)};
    std::memcpy(p + 1, values, 5);
    queueEdit({0x30, 1, 20, 2}, p, 6, 1);
}

void CRemoteDevice::sendParam(uint8_t ch, uint8_t id, const uint8_t* bytes, uint8_t n)
{
    if ((n && !bytes) || n + 2 > maxPayload)
        return;
    uint8_t p[maxPayload] = {chcode(ch), id};
    if (n)
        std::memcpy(p + 2, bytes, n);
    // the load test and the sine sweep are switched with a single attempt;
    // the load test and the sweep's start are never sent again, and a start
    // ends what an earlier stop still owed
    const uint8_t tries = (id == 6 || id == 20) ? 1 : 2;
    const bool start = id == 20 && n > 0 && bytes[0] != 0;
    if (id == 6 || start) {
        if (start)
            ledger.drop(EditLedger::keyOf(0x43, p, 2));
        queue({0x43, 1, 20, tries}, p, n + 2);
        return;
    }
    queueEdit({0x43, 1, 20, tries}, p, n + 2, 2);
}

void CRemoteDevice::sendGainMute(uint8_t ch, uint8_t mute, uint8_t gain)
{
    const uint8_t p[] = {chcode(ch), mute, gain};
    queueEdit({0x50, 1, 20, 2}, p, 3, 1);
}

void CRemoteDevice::sendDelay(uint8_t ch, uint32_t samples, uint8_t enable)
{
    const uint8_t top = uint8_t(((samples >> 16) & 0x7F) | (enable ? 0x80 : 0));
    const uint8_t p[] = {chcode(ch), uint8_t(samples & 0xFF), uint8_t((samples >> 8) & 0xFF), top};
    queueEdit({0x51, 1, 20, 2}, p, 4, 1);
}

void CRemoteDevice::sendPolarity(uint8_t ch, uint8_t value)
{
    const uint8_t p[] = {chcode(ch), value};
    queueEdit({0x52, 1, 20, 2}, p, 2, 1);
}

void CRemoteDevice::sendInputMode(uint8_t pair, uint8_t mode)
{
    const uint8_t p[] = {chcode(pair), mode};
    queueEdit({0x53, 1, 20, 2}, p, 2, 1);
}

void CRemoteDevice::sendOutputMode(uint8_t pair, uint8_t mode)
{
    const uint8_t p[] = {chcode(pair), mode};
    queueEdit({0x54, 1, 20, 2}, p, 2, 1);
}

void CRemoteDevice::readLevels()
{
    poll(0xA0, 8, 2);
}

void CRemoteDevice::readAmpStatus()
{
    poll(0xA1, 12, 1);
}

void CRemoteDevice::readLoadStatus()
{
    queue({0xA2, 12, 1, 2}, nullptr, 0);
}

void CRemoteDevice::readImpedance(uint16_t step)
{
    const uint8_t p[] = {uint8_t(step & 0xFF), uint8_t(step >> 8)};
    queue({0xA3, 2, 1, 2}, p, 2);
}

void CRemoteDevice::sendRaw(uint8_t command, uint8_t length, const uint8_t* payload)
{
    queue({command, 0, 20, 2}, payload, length);
}

void CRemoteDevice::writeProgBlock(uint8_t block, uint8_t program, uint8_t ch, const uint8_t* bytes)
{
    if (!ProgBlock::isValid(block) || !bytes)
        return;
    uint8_t p[maxPayload] = {program, chcode(ch)};
    std::memcpy(p + 2, bytes, size_t(ProgBlock::dataBytes(block)));
    queue({uint8_t(0xD0 + block), 1, 200, 2}, p, ProgBlock::payloadBytes(block));
}

void CRemoteDevice::readProgBlock(uint8_t block, uint8_t program, uint8_t ch)
{
    qCDebug(lcModel) << "error test2:" << ch;
    if (!ProgBlock::isValid(block))
        return;
    const uint8_t p[] = {program, chcode(ch)};
    queue({uint8_t(0xE0 + block), uint8_t(ProgBlock::payloadBytes(block)), 10, 2}, p, 2);
}

// The preset takes the running setup: what the amplifier still owes goes
// out ahead of the store, and the store ends its wait only once that was
// answered (onPacket).
void CRemoteDevice::storeProg(uint8_t program, const char* name)
{
    resendOwed();
    uint8_t p[1 + CLocalDevice::nameBytes] = {program};
    AmpText::copyFixed(reinterpret_cast<char*>(p + 1), name, CLocalDevice::nameBytes);
    queue({0x63, 1, 200, 2}, p, sizeof p);
}

// The preset replaces whatever edits the amplifier still owed an answer to,
// once it answers the recall (onPacket; resendOwed holds them meanwhile).
void CRemoteDevice::recallProg(uint8_t program)
{
    queue({0x62, 1, 2000, 1}, &program, 1);
}

void CRemoteDevice::sendCmd65()
{
    queue({0x65, 1, 200, 2}, nullptr, 0);
}

void CRemoteDevice::deleteProg(uint8_t program)
{
    queue({0x66, 1, 210, 2}, &program, 1);
}

void CRemoteDevice::writeProgName(uint8_t program, uint8_t used, const char* name)
{
    uint8_t p[2 + CLocalDevice::nameBytes] = {program, used};
    AmpText::copyFixed(reinterpret_cast<char*>(p + 2), name, CLocalDevice::nameBytes);
    queue({0xD0, 1, 200, 2}, p, sizeof p);
}

void CRemoteDevice::readProgInfo(uint8_t program)
{
    queue({0xE0, progInfoBytes, 50, 2}, &program, 1);
}

void CRemoteDevice::writeNetConfig(const uint8_t* record)
{
    queue({0x71, 1, 50, 2}, record, 20);
}

void CRemoteDevice::readNetConfig()
{
    queue({0x72, 20, 100, 2}, nullptr, 0);
}

// ---- replies

void CRemoteDevice::status(bool zh, const char* english, const char* chinese)
{
    if (ICommStatus* sink = statusSink.load(std::memory_order_acquire))
        sink->setStatusText(zh ? QString::fromUtf8(chinese) : QString::fromLatin1(english));
}

void CRemoteDevice::clearWait(uint32_t token)
{
    if (flags)
        flags->waitReply.clearFor(token);
}

void CRemoteDevice::onPacket(packet_t* pkt)
{
    if (!pkt)
        return;
    // forgotten while the recall still holds back what was owed, so that
    // nothing of it can follow the preset
    if (pkt->cmd == 0x62 && answered(*pkt))
        ledger.forget();
    const Pending owner = takePending(pkt);
    const WaitTokens& t = owner.tokens;
    const packet_t& p = *pkt;
    if (owner.edit.tracked && ledger.ended(owner.edit.key, owner.edit.seq, answered(p)) && !answered(p))
        countFailedWrite();
    const bool zh = local->isChinese();
    local->setRequestPending(0);
    switch (p.cmd) {
    case 0x01:
        if (answered(p))
            local->broadcastRefresh(cmd_search, 0, 0);
        break;
    case 0x02: onDeviceInfo(p, zh, t); break;
    case 0x03:
        status(zh, "Disconnect", "离线");
        local->broadcastRefresh(cmd_disconnect, 0, 0);
        break;
    case 0x10:
        // the state this request asked for, whatever was asked since
        local->broadcastRefresh(cmd_panel_lock, (answered(p, 1) && p.rdata[0] == 1) ? 1 : 0, p.data[0]);
        break;
    case 0x62:
    case 0x66:
    case 0x71:
        if (answered(p))
            clearWait(t.waitReply);
        break;
    case 0x63:
        // a preset stored without an edit the amplifier still owed is not
        // the setup the windows show
        if (answered(p) && !ledger.owesUpTo(owner.edits))
            clearWait(t.waitReply);
        break;
    case 0x72: onNetConfig(p, t); break;
    case 0xA0: onLevels(p); break;
    case 0xA1: onAmpStatus(p); break;
    case 0xA2: onLoadStatus(p, t); break;
    case 0xA3: onImpedance(p, t); break;
    case 0xE0: onProgInfo(p, zh, owner); break;
    default:
        if (p.cmd >= 0xD0 && p.cmd <= 0xD7)
            onProgWritten(p, t);
        else if (p.cmd >= 0xE1 && p.cmd <= 0xE7)
            onProgBlock(p, zh, owner);
        break;   // every other reply changes nothing more
    }
    // The handler cleared the wait of a reply it took; any other outcome is
    // this request's last word, and the window need not wait on. One that
    // went out may have been carried out all the same.
    failWaits(p.cmd, t, p.sent > 0);
}

void CRemoteDevice::onProgWritten(const packet_t& p, const WaitTokens& t)
{
    if (!answered(p)) {
        qCDebug(lcModel) << "progname write error";
        return;
    }
    if (flags)
        flags->progWriting.clearFor(t.progWriting);
}

void CRemoteDevice::onDeviceInfo(const packet_t& p, bool zh, const WaitTokens& t)
{
    // a request that was never answered tells nothing about the device
    if (!answered(p, deviceInfoBytes))
        return;
    const uint8_t* r = p.rdata;
    status(zh, "Connected", "连机成功");
    if (r[0] == Edition::deviceType) {
        status(zh, "Read Prog Parameters", "读取程式信息");
        local->setPanelLock(0, r[1]);
        qCDebug(lcModel) << "FuncLock=" << r[1];
        local->setCurProgram(0, r[5]);
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 4; ++j)
                local->setDeviceFlag(8 * j + i, (r[6 + j] >> i) & 1);
        }
        local->setOnline(1);
    } else {
        status(zh, "Machine type Unmatched", "机型不匹配");
        setOnline(0);
    }
    local->broadcastRefresh(cmd_connect, 0, 0);
    clearWait(t.waitReply);
}

void CRemoteDevice::onNetConfig(const packet_t& p, const WaitTokens& t)
{
    if (!answered(p, netConfigBytes))
        return;
    const uint8_t* r = p.rdata;
    auto be32 = [r](int i) {
        return (uint32_t(r[i]) << 24) | (uint32_t(r[i + 1]) << 16) | (uint32_t(r[i + 2]) << 8) | r[i + 3];
    };
    local->setNetAddr(be32(0), 0);
    local->setNetAddr(be32(4), 1);
    local->setNetAddr(be32(10), 2);
    local->setNetMode(r[8], 0);
    local->setNetId(r[9], 0);
    clearWait(t.waitReply);
}

void CRemoteDevice::onLevels(const packet_t& p)
{
    LevelRecord rec;
    static_assert(sizeof rec.value == levelBytes, "one byte per meter");
    if (answered(p, levelBytes)) {
        std::memcpy(rec.value, p.rdata, sizeof rec.value);
        local->setLevels(rec);
        if (flags)
            flags->levelErrors.store(0, std::memory_order_release);
    } else {
        local->setLevels(rec);
        qCDebug(lcModel) << (complete(p, levelBytes) ? "Read Level error Finished" : "Read Level error");
        // a poll that fails once the link is down says nothing more of it
        if (flags && local->isOnline() >= 1) {
            // saturate: a count that wrapped to 0 would hide a lost link
            uint8_t n = flags->levelErrors.load(std::memory_order_relaxed);
            while (n < 255 && !flags->levelErrors.compare_exchange_weak(n, uint8_t(n + 1))) {
            }
        }
    }
    local->broadcastRefresh(cmd_read_level, 0, 0);
}

void CRemoteDevice::onAmpStatus(const packet_t& p)
{
    if (!complete(p, ampStatusBytes))
        return;
    if (p.error) {
        qCDebug(lcModel) << "Finished read Gain Error";
        return;
    }
    const uint8_t* r = p.rdata;
    for (int k = 0; k < 4; ++k) {
        local->setLineVoltage(4 + k, ProgBlock::word(r, 2 * k));
        local->setThermalActual(4 + k, r[8 + k]);
    }
    // the current rides in a thirteenth byte when the amplifier sends one
    if (p.rlen > ampStatusBytes)
        local->setElectricCurrent(4, r[ampStatusBytes]);
}

void CRemoteDevice::onLoadStatus(const packet_t& p, const WaitTokens& t)
{
    if (!complete(p, loadStatusBytes))
        return;
    if (p.error) {
        qCDebug(lcModel) << "Finished read Load Error";
        return;
    }
    const uint8_t* r = p.rdata;
    for (int k = 0; k < 4; ++k) {
        local->setLoadStatus(4 + k, r[k]);
        local->setLoadAverage(4 + k, r[4 + 2 * k], r[5 + 2 * k]);
    }
    clearWait(t.waitReply);
}

void CRemoteDevice::onImpedance(const packet_t& p, const WaitTokens& t)
{
    if (!complete(p, impedanceBytes))
        return;
    if (p.error) {
        local->setImpedance(0, 0);
        return;
    }
    local->setImpedance(p.rdata[0], p.rdata[1]);
    clearWait(t.waitReply);
}

void CRemoteDevice::readFailed(bool zh)
{
    status(zh, "Read Information Error", "读信息错误");
    setOnline(0);
}

void CRemoteDevice::onProgInfo(const packet_t& p, bool zh, const Pending& owner)
{
    if (!answered(p)) {
        qCDebug(lcModel) << (complete(p) ? "norefsh" : "nofinished");
        readFailed(zh);
        return;
    }
    const uint8_t* r = p.rdata;
    if (p.rlen < progInfoBytes || r[0] >= progNumbers || !echoesRequest(p)) {
        qCDebug(lcModel) << "program information unusable: length" << p.rlen << "program" << r[0];
        readFailed(zh);
        return;
    }
    local->setInfoProgram(r[0]);
    local->setProgUsed(r[0], r[1]);
    local->setProgName(r[0], reinterpret_cast<const char*>(r + 2));
    // a reply to another routine's request, answered while a save reads,
    // updates the windows as always
    if (!owner.batch) {
        if (r[0] != 0)
            local->broadcastRefresh(cmd_read_progname, r[0], 0);
        else
            local->broadcastRefresh(cmd_read_proginfo, 0, 0);
    }
    clearWait(owner.tokens.waitReply);
}

void CRemoteDevice::onProgBlock(const packet_t& p, bool zh, const Pending& owner)
{
    const int block = p.cmd - 0xE0;
    const int n = ProgBlock::dataBytes(block);
    if (!answered(p, ProgBlock::headerBytes + n)) {
        readFailed(zh);
        return;
    }
    const uint8_t code = p.rdata[1];
    if (!echoesRequest(p)) {
        qCDebug(lcModel) << "program block" << block << "of program" << p.rdata[0] << "channel code" << code
                         << "does not answer its request";
        readFailed(zh);
        return;
    }
    if (ampIndexOfCode(code) < 0) {
        qCDebug(lcModel) << "program block" << block << "for unknown channel code" << code << "dropped";
        return;
    }
    for (int i = 0; i < n; ++i)
        local->setProgBlockByte(code, block, i, p.rdata[ProgBlock::headerBytes + i]);
    if (!owner.batch) {
        local->applyProgBlock(code, block);
        local->broadcastRefresh(cmd_read_proginfo + block, 0, 0);
        local->broadcastRefresh(cmd_reload, 0, 0);
    }
    clearWait(owner.tokens.waitReply);
}
