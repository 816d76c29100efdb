/*
 * Holds the block sizes and converts an EQ band to and from its seven bytes, low byte first.
 */
#include "ProgBlock.h"

int ProgBlock::dataBytes(int block)
{
    // Blocks 1 and 2 are 6 * 7 and 8 * 7 band bytes; blocks 4 to 7 sum to 365 points.
    static const int sizes[] = {42, 56, 63, 100, 100, 100, 65};
    return isValid(block) ? sizes[block - 1] : 0;
}

void ProgBlock::encodeBand(const BandRecord& band, uint8_t* out)
{
    out[0] = band.typeFlags;
    out[1] = uint8_t(band.frequency & 0xFF);
    out[2] = uint8_t(band.frequency >> 8);
    out[3] = uint8_t(band.gain & 0xFF);
    out[4] = uint8_t(band.gain >> 8);
    out[5] = band.q;
    out[6] = 0;
}

ProgBlock::Band ProgBlock::decodeBand(const uint8_t* in)
{
    Band b;
    b.type = in[0] & 0x3F;
    b.enabled = bit7(in[0]);
    b.frequency = word(in, 1);
    b.gain = word(in, 3);
    b.q = in[5];
    return b;
}
