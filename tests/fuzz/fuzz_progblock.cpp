/*
 * Stores fuzzed bytes as one program block in a patterned device, applies the block and checks the
 * outcome twice. First, snapshots from before and after are compared, and blockMayChange has to
 * allow every field that differs. Then the getters are held against the raw bytes: bands for
 * blocks 1 and 2, settings for block 3, curve points for blocks 4 to 7. Block 0 gets the first
 * check alone.
 */
#include "BlockFields.h"
#include "CLocalDevice.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "StoreSnapshot.h"
#include "chcode.h"

// Program-block decoding: block bytes stored for a channel code and applied
// change only what that block carries for that amplifier channel, and the
// values read back are the bytes at their places in the layout (read here
// from the layout, not through the program's decoder).
// Input: block number (by 8; 0 is none), channel code, block bytes.
namespace {
// Low byte first: 34 12 (hex) reads as 0x1234, or 4660.
int word(const QByteArray& b, int at) { return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8); }

QByteArray stored(CLocalDevice& d, int amp, int block)
{
    QByteArray out;
    for (int i = 0; i < 128; ++i)
        out += char(d.getProgBlockByte(4 + amp, block, i));
    return out;
}

void checkBands(CLocalDevice& d, int amp, int block)
{
    const QByteArray s = stored(d, amp, block);
    // Block 1 holds six bands for channel amp, block 2 eight bands for channel 4 + amp, at seven
    // bytes a band.
    const int ch = block == 1 ? amp : 4 + amp;
    for (int b = 0; b < (block == 1 ? 6 : 8); ++b) {
        const int at = 7 * b;
        fuzzCheck(d.getBandType(ch, b) == (uint8_t(s[at]) & 0x3F), "band type");
        fuzzCheck(d.getBandEnable(ch, b) == (uint8_t(s[at]) >> 7), "band enable");
        fuzzCheck(d.getBandFreq(ch, b) == word(s, at + 1), "band frequency");
        fuzzCheck(d.getBandGain(ch, b) == word(s, at + 3), "band gain");
        fuzzCheck(d.getBandQ(ch, b) == uint8_t(s[at + 5]), "band Q");
    }
}

void checkSettings(CLocalDevice& d, int amp)
{
    const QByteArray s = stored(d, amp, 3);
    const int own = 4 + amp;
    // A 22-bit delay, lowest byte first, shares its top byte with the enable bit: 10 27 81 (hex)
    // gives 0x012710, or 75536, with the delay enabled.
    const uint32_t delay = (uint32_t(uint8_t(s[33]) & 0x3F) << 16) | (uint32_t(uint8_t(s[32])) << 8) | uint8_t(s[31]);
    fuzzCheck(d.getMute(own) == uint8_t(s[28]), "mute");
    fuzzCheck(d.getPolarity(own) == uint8_t(s[30]), "polarity");
    fuzzCheck(d.getDelay(own) == delay && d.getDelayEnable(own) == (uint8_t(s[33]) >> 7), "delay");
    fuzzCheck(d.getLimiter(own) == uint8_t(s[36]), "limiter");
    fuzzCheck(d.getCrossFreq(own) == word(s, 40), "crossover frequency");
    fuzzCheck(d.getOutputMode(amp) == uint8_t(s[34]), "output mode");
    fuzzCheck(d.getVoltHighLimit(amp) == word(s, 45), "line-voltage limit");
    fuzzCheck(d.getLoadNominal(amp) == uint8_t(s[58]), "nominal load");
    // Taken from amplifier 0's block whichever amplifier was written.
    fuzzCheck(d.getReportEnable1() == uint8_t(stored(d, 0, 3)[60]), "report switch");
}

void checkCurve(CLocalDevice& d, int amp, int block, const QByteArray& bytes)
{
    const int points = block == 7 ? 65 : 100;
    for (int i = 0; i < points; ++i) {
        // Doubling can pass 255, as 0x80 gives 256, hence 16 bits. Points beyond the supplied
        // bytes must read 0.
        const uint16_t want = i < bytes.size() ? uint16_t(uint8_t(bytes[i]) * 2) : 0;
        // Blocks 4 to 7 continue one curve: point 3 of block 5 is index 103, and block 7 ends at
        // 364.
        fuzzCheck(d.getWaveValue(amp, (block - 4) * 100 + i) == want, "curve point");
    }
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
    const int block = in.byte() % 8;
    const uint8_t code = in.byte();
    const QByteArray bytes = in.rest();
    // A code without an amplifier gives a negative index; the checks then look at amplifier 0.
    const int amp = std::max(0, ampIndexOfCode(code));
    CLocalDevice d;
    StoreSnapshot::fill(d, 0x5A);
    static StoreSnapshot before, after;
    before.take(d);
    for (int i = 0; i < bytes.size(); ++i)
        d.setProgBlockByte(code, block, i, uint8_t(bytes[i]));
    d.applyProgBlock(code, block);
    after.take(d);
    for (const QString& f : before.changed(after))
        fuzzCheck(blockMayChange(f, block, amp, true), qPrintable("block changed " + f));
    if (block == 1 || block == 2)
        checkBands(d, amp, block);
    else if (block == 3)
        checkSettings(d, amp);
    else if (block >= 4)
        checkCurve(d, amp, block, bytes);
    return 0;
}
