/*
 * Reads the whole program from the device one block and channel at a time, then separately hands
 * the blocks to the model and refreshes the windows. Each request is waited for before the next
 * goes out, and the first failure ends the read. The returned count tells the caller how far it
 * got; apply does not check it.
 */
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
bool readBlock(IDEVICE& dev, CHubFlags& flags, uint8_t block, uint8_t ch, FullRead::Pacing pacing, bool kept)
{
    // Taken before the request is issued, so the wait covers its outcome.
    const WaitFlag::Wait reply(flags.waitReply);
    if (kept)
        flags.inBatch([&] { dev.readProgBlock(block, 0, ch); });
    else
        dev.readProgBlock(block, 0, ch);
    const int polls = waitForOutcome(reply, pacing.pollMs, [&dev] { return dev.isOnline() >= 1; });
    qCDebug(lcModel) << "block" << block << "channel" << ch << "polls" << polls;
    // The wait also ends when the device goes offline, so only an answer counts as success.
    return reply.answered();
}
}

int FullRead::run(IDEVICE& device, CHubFlags& flags, Pacing pacing)
{
    return read(device, flags, pacing, false);
}

int FullRead::runKept(IDEVICE& device, CHubFlags& flags)
{
    return read(device, flags, Pacing(), true);
}

// A read that failed leaves the rest to whatever comes next: the link is
// gone, or a reconnect made inside its wait has read the program itself.
int FullRead::read(IDEVICE& device, CHubFlags& flags, Pacing pacing, bool kept)
{
    int answered = 0;
    bool going = true;
    flags.readingAll = 1;
    for (uint8_t block = 1; going && block <= kBlocks; ++block) {
        for (uint8_t ch = kFirstChannel; going && ch <= kLastChannel; ++ch) {
            // The online test comes first, so nothing is requested on a dead link. A failure at
            // block 2, channel 5 returns 5: four from block 1 and one from block 2. A full read
            // returns 28.
            going = device.isOnline() >= 1 && readBlock(device, flags, block, ch, pacing, kept);
            answered += going ? 1 : 0;
        }
    }
    // Failures leave through the loop conditions, so the flag is cleared on that path too.
    flags.readingAll = 0;
    return answered;
}

void FullRead::apply(IDEVICE& device)
{
    for (uint8_t block = 1; block <= kBlocks; ++block) {
        for (uint8_t ch = kFirstChannel; ch <= kLastChannel; ++ch) {
            device.applyProgBlock(chcode(ch), block);
            // Sent after the block is applied, so listeners refresh from the new values.
            device.broadcastRefresh(cmd_read_proginfo + block, 0, 0);
            device.broadcastRefresh(cmd_reload, 0, 0);
        }
    }
}
