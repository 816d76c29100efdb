#include "BlockFields.h"
#include "CHubFlags.h"
#include "CRemoteDevice.h"
#include "Edition.h"
#include "FakeProtocol.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "StoreSnapshot.h"
#include "chcode.h"
#include <algorithm>

// The reply handler fed a reply to every command byte, of any length,
// whole or cut short, failed or not, to the request or to another command.
// It changes only the fields of its own command and ends only the waits
// its command may end; a reply that is short of the bytes its handler
// reads, or answers another command, takes the failed path; a taken reply
// lands where it belongs.
// Input: command, flags (bit 0 error, bit 1 cut short with the state in
// bits 4-7, bit 2 a reply to another command, bit 3 batch mode), the data.
namespace {
struct Reply {
    uint8_t cmd;
    QByteArray data;
    uint32_t state;
    uint8_t error;
    uint8_t rcmd;
    bool batch;
};

// Data bytes the handler of `cmd` reads, 0 for those that read none.
int needed(uint8_t cmd)
{
    switch (cmd) {
    case 0x02: return 10;
    case 0x72: return 14;
    case 0xA0: return 8;
    case 0xA1:
    case 0xA2: return 12;
    case 0xA3: return 2;
    default: return 0;
    }
}

bool taken(const Reply& r)
{
    return r.state == 14 && r.rcmd == r.cmd && r.data.size() >= needed(r.cmd);
}

bool inList(const QString& f, const QStringList& names) { return names.contains(f); }

bool mayChange(const QString& f, const Reply& r)
{
    const QString i = f.section('.', 1, 1);
    const QString name = f.section('.', 0, 0);
    switch (r.cmd) {
    case 0x02: return inList(f, {"online", "panelLock", "curProgram", "deviceFlags"});
    case 0x72: return name == "netAddr" || f == "netMode.0" || f == "netId.0";
    case 0xA0: return f == "levels";
    case 0xA1: return (inList(name, {"lineVoltage", "thermalActual"}) && i.toInt() >= 4) || f == "electricCurrent.4";
    case 0xA2: return inList(name, {"loadStatus", "loadAverage"}) && i.toInt() >= 4;
    case 0xA3: return f == "impedance";
    case 0xE0: return inList(name, {"online", "infoProgram", "progUsed", "progName"});
    default: break;
    }
    if (r.cmd < 0xE1 || r.cmd > 0xE7)
        return false;
    const int amp = ampIndexOfCode(r.data.size() > 1 ? uint8_t(r.data[1]) : 0);
    return f == "online" || (amp >= 0 && blockMayChange(f, r.cmd - 0xE0, amp, !r.batch));
}

bool mayEndWait(uint8_t cmd)
{
    const uint8_t ending[] = {0x02, 0x62, 0x63, 0x66, 0x71, 0x72, 0xA2, 0xA3, 0xE0};
    return std::find(std::begin(ending), std::end(ending), cmd) != std::end(ending) || (cmd >= 0xE1 && cmd <= 0xE7);
}

uint32_t be32(const QByteArray& d) { return (uint32_t(uint8_t(d[0])) << 24) | (uint8_t(d[1]) << 16) | (uint8_t(d[2]) << 8) | uint8_t(d[3]); }

// What a taken, error-free reply of the commands with a fixed layout stores.
void checkStored(CRemoteDevice& dev, const CHubFlags& flags, const Reply& r)
{
    const QByteArray& d = r.data;
    if (r.cmd == 0xA0) {
        fuzzCheck(QByteArray(reinterpret_cast<const char*>(dev.getLevels().value), 8) == d.left(8), "levels stored");
        fuzzCheck(flags.levelErrors == 0, "a good level read keeps the error count");
    } else if (r.cmd == 0x72) {
        fuzzCheck(dev.getNetAddr(0) == be32(d) && dev.getNetId(0) == uint8_t(d[9]), "network configuration stored");
    } else if (r.cmd == 0xA3) {
        fuzzCheck(dev.getImpedance() == (uint32_t(uint8_t(d[0])) * 10 + uint8_t(d[1])) * 2, "impedance stored");
    } else if (r.cmd == 0x02) {
        fuzzCheck(dev.isOnline() == (uint8_t(d[0]) == Edition::deviceType ? 1 : 0), "online state from the type");
    }
}

void checkFailed(const QStringList& changed, const CHubFlags& flags, const Reply& r)
{
    const bool levels = r.cmd == 0xA0;
    fuzzCheck(changed == (levels ? QStringList{"levels"} : QStringList{}) || (levels && changed.isEmpty()),
              "a failed or short reply changed the store");
    fuzzCheck(flags.levelErrors == (levels ? 3 : 2), "level errors counted wrongly");
    fuzzCheck(flags.waitReply, "a failed or short reply ended the wait");
}

Reply readReply(FuzzInput& in)
{
    Reply r;
    r.cmd = in.byte();
    const uint8_t f = in.byte();
    r.error = f & 1;
    r.state = (f & 2) ? (f >> 4) % 14 : 14;
    r.rcmd = (f & 4) ? uint8_t(r.cmd ^ (1 + (f >> 4))) : r.cmd;
    r.batch = f & 8;
    r.data = in.take(255);
    return r;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const Reply r = readReply(in);
    CRemoteDevice dev;
    FakeProtocol proto;
    CHubFlags flags;
    dev.setProtocol(&proto);
    dev.setHubFlags(&flags);
    proto.addListener(&dev);
    StoreSnapshot::fill(dev, 0x5A);
    dev.setOnline(1);
    flags.batchMode = r.batch ? 1 : 0;
    flags.levelErrors = 2;
    flags.waitReply = 1;
    flags.progWriting = 1;
    dev.sendRaw(r.cmd, 0, nullptr);
    static StoreSnapshot before, after;
    before.take(dev);
    proto.answerLast(r.data, r.state, r.error, r.rcmd);
    after.take(dev);
    const QStringList changed = before.changed(after);

    for (const QString& f : changed)
        fuzzCheck(mayChange(f, r), qPrintable(QString("reply to %1 changed %2").arg(r.cmd, 0, 16).arg(f)));
    fuzzCheck(flags.waitReply || mayEndWait(r.cmd), "a reply ended a wait its command does not end");
    fuzzCheck(flags.progWriting || (r.cmd >= 0xD0 && r.cmd <= 0xD7), "a reply ended a program write");
    fuzzCheck(flags.levelErrors == 2 || r.cmd == 0xA0, "a reply other than the levels counted level errors");
    if (needed(r.cmd) == 0)
        return 0;
    if (!taken(r))
        checkFailed(changed, flags, r);
    else if (!r.error)
        checkStored(dev, flags, r);
    return 0;
}
