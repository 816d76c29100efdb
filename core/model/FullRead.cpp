#include "FullRead.h"

#include "CHubFlags.h"
#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "ModelLog.h"
#include "RefreshCode.h"
#include "chcode.h"

namespace {
constexpr uint8_t kFirstChannel = 4;
constexpr uint8_t kLastChannel = 7;
constexpr uint8_t kBlocks = 7;

// One block request; true when its reply came.
bool readBlock(IDEVICE& dev, CHubFlags& flags, uint8_t block, uint8_t ch, FullRead::Pacing pacing)
{
    const WaitFlag::Wait reply(flags.waitReply);
    dev.readProgBlock(block, 0, ch);
    const int polls = waitForOutcome(reply, pacing.pollMs, [&dev] { return dev.isOnline() >= 1; });
    qCDebug(lcModel) << "block" << block << "channel" << ch << "polls" << polls;
    return reply.answered();
}
}

int FullRead::run(IDEVICE& device, CHubFlags& flags, Pacing pacing)
{
    int answered = 0;
    flags.readingAll = 1;
    for (uint8_t block = 1; block <= kBlocks; ++block) {
        for (uint8_t ch = kFirstChannel; ch <= kLastChannel; ++ch) {
            if (device.isOnline() < 1)
                break;
            answered += readBlock(device, flags, block, ch, pacing) ? 1 : 0;
        }
    }
    flags.readingAll = 0;
    return answered;
}

void FullRead::apply(IDEVICE& device)
{
    for (uint8_t block = 1; block <= kBlocks; ++block) {
        for (uint8_t ch = kFirstChannel; ch <= kLastChannel; ++ch) {
            device.applyProgBlock(chcode(ch), block);
            device.broadcastRefresh(cmd_read_proginfo + block, 0, 0);
            device.broadcastRefresh(cmd_reload, 0, 0);
        }
    }
}
