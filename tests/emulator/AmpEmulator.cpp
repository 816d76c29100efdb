/*
 * Turns each incoming request frame into a plan of timed sends for a transport to carry out.
 * respond records and parses the frame, asks the current behaviour for the data, puts decoys first
 * and then the real reply, bent by the active faults. One mutex covers all state, so settings can
 * be changed from another thread between requests.
 */
#include "AmpEmulator.h"
#include <algorithm>
#include "DefaultBehaviour.h"
#include "Edition.h"
#include <chrono>

// behaviour takes its pointer from fallback, so fallback must stay declared before it in the
// class.
AmpEmulator::AmpEmulator()
    : typeByte(Edition::deviceType),
      fallback(std::make_unique<DefaultBehaviour>(Edition::deviceType)),
      behaviour(fallback.get())
{
}

// Defined here because unique_ptr needs the complete DefaultBehaviour, which the header only
// forward-declares.
AmpEmulator::~AmpEmulator() = default;

qint64 AmpEmulator::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Only the fallback is told of the new type; a behaviour set from outside is not.
void AmpEmulator::setDeviceType(uint8_t t)
{
    std::lock_guard<std::mutex> h(lock);
    typeByte = t;
    fallback->setDeviceType(t);
}

uint8_t AmpEmulator::deviceType() const { std::lock_guard<std::mutex> h(lock); return typeByte; }
void AmpEmulator::setBehaviour(AmpBehaviour* b) { std::lock_guard<std::mutex> h(lock); behaviour = b ? b : fallback.get(); }
void AmpEmulator::setFault(Fault f, bool on) { std::lock_guard<std::mutex> h(lock); faults.set(f, on); }
void AmpEmulator::setFaultCount(int n) { std::lock_guard<std::mutex> h(lock); faults.setCount(n); }
void AmpEmulator::clearFaults() { std::lock_guard<std::mutex> h(lock); faults.clear(); }
FaultSettings AmpEmulator::faultSettings() const { std::lock_guard<std::mutex> h(lock); return faults.settings; }
void AmpEmulator::setFaultSettings(const FaultSettings& s) { std::lock_guard<std::mutex> h(lock); faults.settings = s; }
QList<AmpEmulator::ReceivedFrame> AmpEmulator::received() const { std::lock_guard<std::mutex> h(lock); return record; }
int AmpEmulator::receivedCount() const { std::lock_guard<std::mutex> h(lock); return int(record.size()); }
void AmpEmulator::clearReceived() { std::lock_guard<std::mutex> h(lock); record.clear(); }

QByteArray AmpEmulator::realReply(const EmuCodec::Request& rq, const AmpBehaviour::Answer& a) const
{
    const QByteArray& data = a.data;
    // The XOR flips two bits, so the type always differs from the real one: 0xC2 becomes 0xC4.
    const uint8_t type = faults.has(Fault::WrongType) ? uint8_t(typeByte ^ 0x06) : typeByte;
    const uint8_t own = a.addr >= 0 ? uint8_t(a.addr) : rq.addr;
    const uint8_t addr = faults.has(Fault::WrongAddress) ? uint8_t(own + 1) : own;
    const uint8_t cmd = faults.has(Fault::WrongCommand) ? uint8_t(rq.cmd + 1) : rq.cmd;
    QByteArray f = EmuCodec::reply(type, addr, cmd, data, faults.has(Fault::WrongChecksum) ? 1 : 0);
    // The cut comes before the junk is added, so with both faults the frame itself loses its last
    // byte, not the junk.
    if (faults.has(Fault::CutTail))
        f.chop(1);
    if (faults.has(Fault::BytesBeforeHead))
        f.prepend(faults.settings.junk);
    if (faults.has(Fault::BytesAfterTail))
        f.append(faults.settings.junk);
    return f;
}

// Decoys are as long as the real answer and due at 0 ms. They are planned even when the real reply
// is withheld.
void AmpEmulator::addDecoys(Plan& plan, const EmuCodec::Request& rq, int len) const
{
    const QByteArray fill(len, char(faults.settings.decoyFill));
    if (faults.has(Fault::StaleReply))
        plan.sends.append({EmuCodec::reply(typeByte, rq.addr, uint8_t(rq.cmd + 1), fill), 0, false});
    if (faults.has(Fault::ForeignSender))
        plan.sends.append({EmuCodec::reply(typeByte, rq.addr, rq.cmd, fill), 0, true});
}

// The behaviour runs with the mutex held, so it must not call this object's locking methods:
// std::mutex is not recursive. An unparsable frame is recorded but returns before consume().
AmpEmulator::Plan AmpEmulator::respond(const QByteArray& frame, Via via)
{
    std::lock_guard<std::mutex> h(lock);
    const EmuCodec::Request rq = EmuCodec::parseRequest(frame);
    record.append({nowMs(), frame, via, rq});
    Plan plan;
    if (!rq.valid)
        return plan;
    const AmpBehaviour::Answer a = behaviour->answer(rq.cmd, rq.payload);
    addDecoys(plan, rq, int(a.data.size()));
    if (!a.silent && !faults.has(Fault::Silence)) {
        int at = faults.has(Fault::Delay) ? faults.settings.delayMs : 0;
        if (faults.has(Fault::LateReply))
            at = faults.settings.lateMs;
        // LateReply replaces the Delay value, while the behaviour's own lateness is a minimum: 20
        // ms here and 50 ms there give 50.
        at = std::max(at, a.lateMs);
        plan.sends.append({realReply(rq, a), at, false});
        if (faults.has(Fault::SplitReply)) {
            plan.splitAt = faults.settings.splitAt;
            plan.gapMs = faults.settings.gapMs;
        }
    }
    faults.consume();
    return plan;
}
