/*
 * Models the amplifier's memory: a set of programs, each holding seven fixed-size blocks per
 * amplifier channel, plus lock, status and network data. answer takes the mutex, counts the
 * command and hands it to handle, which picks a private handler by command byte. Live edits go to
 * program 0, the current setup, and the preset commands copy between it and the stored programs.
 * The public accessors at the end let a test prepare or inspect the same data, each under the same
 * mutex.
 */
#include "AmpState.h"
#include "Edition.h"

namespace {
// Indexed by block number minus one. Each stored block must keep exactly this length, because
// handlers write at fixed offsets.
const int sizes[AmpState::blockCount] = {42, 56, 63, 100, 100, 100, 65};
const char okByte = 1;
AmpBehaviour::Answer reply(const QByteArray& d)
{
    AmpBehaviour::Answer a;
    a.data = d;
    return a;
}
AmpBehaviour::Answer ok() { return reply(QByteArray(1, okByte)); }
AmpBehaviour::Answer refuse() { return reply(QByteArray(1, '\0')); }
// Bytes past the end read as 0, so a short payload is treated as if padded with zeros unless a
// handler checks its size.
uint8_t at(const QByteArray& p, int i) { return i < p.size() ? uint8_t(p[i]) : 0; }
}

// Blocks count from 1; a result of 0 marks a number outside the range, and block() and setBlock()
// rely on that.
int AmpState::blockSize(int block)
{
    return (block >= 1 && block <= blockCount) ? sizes[block - 1] : 0;
}

// All blocks get their full length at once, so offsets are valid before anything is written.
AmpState::AmpState()
    : type(Edition::deviceType)
{
    for (Program& p : prog) {
        p.name = QByteArray(nameLen, '\0');
        for (auto& amp : p.blocks)
            for (int b = 0; b < blockCount; ++b)
                amp[b] = QByteArray(sizes[b], '\0');
    }
}

// Copies neither the name nor the used flag; callers handle those themselves.
void AmpState::copyBlocks(const Program& from, Program& to)
{
    for (int a = 0; a < amps; ++a)
        for (int b = 0; b < blockCount; ++b)
            to.blocks[a][b] = from.blocks[a][b];
}

int AmpState::ampOf(uint8_t code)
{
    return (code >= 0x10 && code <= 0x13) ? code - 0x10 : -1;
}

// The handlers below expect the mutex to be held already, so they must not call the public
// accessors, which would lock it again. The count includes requests that end up refused.
AmpBehaviour::Answer AmpState::answer(uint8_t cmd, const QByteArray& payload)
{
    std::lock_guard<std::mutex> l(lock);
    counts[cmd] += 1;
    return handle(cmd, payload);
}

AmpBehaviour::Answer AmpState::handle(uint8_t cmd, const QByteArray& p)
{
    switch (cmd) {
    case 0x01: return reply(QByteArray(21, '\0'));
    case 0x02: return deviceInfo();
    // An empty reply is still a reply: silent stays false, so a frame without data goes out.
    case 0x03: return reply(QByteArray());
    case 0x10: return panelLock(p);
    case 0x20: return eqBand(p);
    case 0x22: return eqBypass(p);
    case 0x23: return crossover(p);
    case 0x30: return limiter(p);
    // The first two bytes form the key, high byte first, and the rest is the value: 0x01 0x02
    // gives key 0x0102. param() builds the same key.
    case 0x43: params[uint16_t(at(p, 0) << 8 | at(p, 1))] = p.mid(2); return ok();
    case 0x50: return gainMute(p);
    case 0x51: return delay(p);
    case 0x52: return channelByte(p, 30, false);
    case 0x53: return channelByte(p, 0, true);
    case 0x54: return channelByte(p, 34, true);
    case 0xA0: return reply(levels);
    case 0xA1: return reply(ampStatus);
    case 0xA2: return reply(loadStatus);
    case 0xA3: return impedance(p);
    case 0x62: case 0x63: case 0x66: return presets(cmd, p);
    case 0x65: return ok();
    case 0x71: net = p.left(20).leftJustified(20, '\0'); return ok();
    case 0x72: return reply(net);
    case 0xD0: return writeHeader(p);
    case 0xE0: return readInfo(p);
    default: break;
    }
    // The low digit is the block number, so 0xD3 writes block 3 and 0xE3 reads it.
    if (cmd >= 0xD1 && cmd <= 0xD7)
        return writeBlock(cmd, p);
    if (cmd >= 0xE1 && cmd <= 0xE7)
        return readBlock(cmd, p);
    // Commands not handled above are acknowledged without any effect.
    return ok();
}

// Bytes 0 and 1 are type and lock state, 5 is the preset and 6-9 the flags; the rest stay zero.
// The loop needs four flag bytes, which setDeviceFlags ensures by padding.
AmpBehaviour::Answer AmpState::deviceInfo() const
{
    QByteArray d(12, '\0');
    d[0] = char(type);
    d[1] = char(lockSt);
    d[5] = char(preset);
    for (int i = 0; i < 4; ++i)
        d[6 + i] = flags[i];
    return reply(d);
}

// [state, 8 code bytes, state]: locking sets the code, unlocking needs it.
AmpBehaviour::Answer AmpState::panelLock(const QByteArray& p)
{
    // Any value other than 1 counts as an unlock request. The comparison includes length, so a
    // payload cut short does not match an eight-byte code.
    const uint8_t want = at(p, 0);
    const QByteArray typed = p.mid(1, 8);
    if (want == 1) {
        code = typed;
        lockSt = 1;
        return ok();
    }
    if (typed != code)
        return refuse();
    lockSt = 0;
    return ok();
}

// [code, band, 7 band bytes]: input channels 0-3 edit block 1 of amplifier
// index k, amplifier channels 0x10-0x13 block 2.
AmpBehaviour::Answer AmpState::eqBand(const QByteArray& p)
{
    const uint8_t c = at(p, 0);
    const int band = at(p, 1);
    const bool input = c <= 3;
    const int amp = input ? c : ampOf(c);
    const int maxBand = input ? 6 : 8;
    // Nine bytes are required so that mid(2, 7) is a full band; a shorter piece would shrink the
    // block and shift the bands behind it.
    if (amp < 0 || band >= maxBand || p.size() < 9)
        return refuse();
    QByteArray& b = prog[0].blocks[amp][input ? 0 : 1];
    // Bands lie back to back, so band 3 covers bytes 21-27. The limits of 6 and 8 bands match the
    // block sizes of 42 and 56.
    b.replace(band * 7, 7, p.mid(2, 7));
    return ok();
}

AmpBehaviour::Answer AmpState::eqBypass(const QByteArray& p)
{
    // Only input codes store the bypass byte; other codes are acknowledged and change nothing.
    const uint8_t c = at(p, 0);
    if (c <= 3)
        b3(c)[43] = char(at(p, 1));
    return ok();
}

// [code, which, type + 1, freq lo, freq hi, enable]. The crosspoint (which
// 2) of a pair's first channel is that channel's low-pass and the next
// channel's high-pass: it moves both, switched with it, and keeps their types.
AmpBehaviour::Answer AmpState::crossover(const QByteArray& p)
{
    const int amp = ampOf(at(p, 0));
    if (amp < 0)
        return refuse();
    QByteArray& b = b3(amp);
    const uint8_t which = at(p, 1);
    const char lo = char(at(p, 3)), hi = char(at(p, 4));
    const uint8_t en = at(p, 5) ? 0x80 : 0;
    // Keeps the low six bits, the filter type, and sets bit 7 from the enable byte: a stored 0x05
    // becomes 0x85 when enabled.
    auto moveFilter = [lo, hi, en](QByteArray& block, int at0) {
        block[at0] = char((uint8_t(block[at0]) & 0x3F) | en);
        block[at0 + 1] = lo;
        block[at0 + 2] = hi;
    };
    if (which == 2) {
        b[40] = lo;
        b[41] = hi;
        b[42] = char(at(p, 5));
        moveFilter(b, 24);
        // The last channel has no neighbour, so only its own low-pass moves.
        if (amp + 1 < amps)
            moveFilter(b3(amp + 1), 21);
        return ok();
    }
    // The high-pass occupies bytes 21-23 and the low-pass 24-26. Here the type comes from the
    // request, unlike in the crosspoint case.
    const int at0 = which == 0 ? 21 : 24;
    b[at0] = char((at(p, 2) & 0x3F) | en);
    b[at0 + 1] = lo;
    b[at0 + 2] = hi;
    return ok();
}

// [code, mute, gain]: an input channel's gain lives in byte 1 of its
// amplifier index's block 3.
AmpBehaviour::Answer AmpState::gainMute(const QByteArray& p)
{
    const uint8_t c = at(p, 0);
    if (c <= 3) {
        b3(c)[1] = char(at(p, 2));
        return ok();
    }
    const int amp = ampOf(c);
    if (amp < 0)
        return refuse();
    // The request carries mute before gain, but they are stored the other way round.
    b3(amp)[27] = char(at(p, 2));
    b3(amp)[28] = char(at(p, 1));
    return ok();
}

AmpBehaviour::Answer AmpState::delay(const QByteArray& p)
{
    const int amp = ampOf(at(p, 0));
    if (amp < 0)
        return refuse();
    // The three delay bytes keep their order in bytes 31-33; those absent from the payload become
    // 0.
    for (int i = 0; i < 3; ++i)
        b3(amp)[31 + i] = char(at(p, 1 + i));
    return ok();
}

// [code, value] into one block-3 byte; pair codes 0x10/0x12 name the pair's
// first channel.
AmpBehaviour::Answer AmpState::channelByte(const QByteArray& p, int offset, bool pairCode)
{
    // With pairCode set, 0x11 and 0x13 are refused although ampOf accepts them.
    const uint8_t c = at(p, 0);
    const int amp = ampOf(c);
    if (amp < 0 || (pairCode && c != 0x10 && c != 0x12))
        return refuse();
    b3(amp)[offset] = char(at(p, 1));
    return ok();
}

// [code, 0, level, 0, 0, 0]
AmpBehaviour::Answer AmpState::limiter(const QByteArray& p)
{
    const int amp = ampOf(at(p, 0));
    if (amp < 0)
        return refuse();
    b3(amp)[36] = char(at(p, 2));
    return ok();
}

AmpBehaviour::Answer AmpState::presets(uint8_t cmd, const QByteArray& p)
{
    // Program 0 is the current setup, so it cannot be recalled, stored to or deleted.
    const int n = at(p, 0);
    if (n < 1 || n >= programs)
        return refuse();
    if (cmd == 0x62) {               // recall: the preset becomes current
        copyBlocks(prog[n], prog[0]);
        prog[0].used = prog[n].used;
        prog[0].name = prog[n].name;
        preset = uint8_t(n);
    } else if (cmd == 0x63) {        // store: the current setup under a name
        copyBlocks(prog[0], prog[n]);
        prog[n].used = true;
        // mid cuts a long name and leftJustified pads a short one, so the name always has nameLen
        // bytes. Padding alone would not shorten it.
        prog[n].name = p.mid(1, nameLen).leftJustified(nameLen, '\0');
    } else {                         // delete
        // Deleting clears the flag and the name but leaves the blocks as they were.
        prog[n].used = false;
        prog[n].name = QByteArray(nameLen, '\0');
    }
    return ok();
}

AmpBehaviour::Answer AmpState::writeHeader(const QByteArray& p)
{
    // Unlike the preset commands, header and block writes may be aimed at the current setup.
    const int n = at(p, 0);
    if (!validProgram(n) || p.size() < 2 + nameLen)
        return refuse();
    prog[n].used = at(p, 1) != 0;
    prog[n].name = p.mid(2, nameLen);
    return ok();
}

AmpBehaviour::Answer AmpState::writeBlock(uint8_t cmd, const QByteArray& p)
{
    // 0xD3 gives block 3 with 63 bytes, so at least 65 are needed with the two leading codes.
    // Surplus bytes are dropped to keep the block's length.
    const int block = cmd - 0xD0;
    const int n = at(p, 0);
    const int amp = ampOf(at(p, 1));
    if (!validProgram(n) || amp < 0 || p.size() < 2 + sizes[block - 1])
        return refuse();
    prog[n].blocks[amp][block - 1] = p.mid(2, sizes[block - 1]);
    return ok();
}

AmpBehaviour::Answer AmpState::readInfo(const QByteArray& p) const
{
    const int n = at(p, 0);
    // An invalid program is answered with zeros, not with the one-byte refusal that writes use.
    if (!validProgram(n))
        return reply(QByteArray(22, '\0'));
    QByteArray d;
    d.append(char(n)).append(char(prog[n].used ? 1 : 0)).append(prog[n].name);
    return reply(d);
}

AmpBehaviour::Answer AmpState::readBlock(uint8_t cmd, const QByteArray& p) const
{
    const int block = cmd - 0xE0;
    const int n = at(p, 0);
    const int amp = ampOf(at(p, 1));
    // A bad address returns zeros in the same length as a real block reply. For a good one,
    // left(2) echoes both codes in full, since a valid amplifier code can only come from a second
    // byte that is present.
    if (!validProgram(n) || amp < 0)
        return reply(QByteArray(2 + sizes[block - 1], '\0'));
    return reply(p.left(2) + prog[n].blocks[amp][block - 1]);
}

AmpBehaviour::Answer AmpState::impedance(const QByteArray& p) const
{
    // The step arrives low byte first, the reverse of the parameter key: 0x10 0x01 means 0x0110. A
    // step that was never set reads as two zero bytes.
    const uint16_t step = uint16_t(at(p, 0) | at(p, 1) << 8);
    return reply(impedances.value(step, QByteArray(2, '\0')));
}

// ---- test access

void AmpState::setDeviceType(uint8_t t) { std::lock_guard<std::mutex> l(lock); type = t; }
void AmpState::setLockState(uint8_t s) { std::lock_guard<std::mutex> l(lock); lockSt = s; }
uint8_t AmpState::lockState() const { std::lock_guard<std::mutex> l(lock); return lockSt; }
// Shorter codes are filled up with '!' to eight bytes, and an unlock request must send that filler
// too.
void AmpState::setLockCode(const QByteArray& c) { std::lock_guard<std::mutex> l(lock); code = c.left(8).leftJustified(8, '!'); }
void AmpState::setCurrentPreset(uint8_t p) { std::lock_guard<std::mutex> l(lock); preset = p; }
uint8_t AmpState::currentPreset() const { std::lock_guard<std::mutex> l(lock); return preset; }
void AmpState::setDeviceFlags(const QByteArray& f) { std::lock_guard<std::mutex> l(lock); flags = f.left(4).leftJustified(4, '\0'); }
void AmpState::setLevels(const QByteArray& v) { std::lock_guard<std::mutex> l(lock); levels = v; }
void AmpState::setAmpStatus(const QByteArray& v) { std::lock_guard<std::mutex> l(lock); ampStatus = v; }
void AmpState::setLoadStatus(const QByteArray& v) { std::lock_guard<std::mutex> l(lock); loadStatus = v; }
void AmpState::setNetConfig(const QByteArray& v) { std::lock_guard<std::mutex> l(lock); net = v.left(20).leftJustified(20, '\0'); }
QByteArray AmpState::netConfig() const { std::lock_guard<std::mutex> l(lock); return net; }
int AmpState::answered(uint8_t cmd) const { std::lock_guard<std::mutex> l(lock); return counts.value(cmd); }

void AmpState::setImpedance(uint16_t step, uint8_t whole, uint8_t tenths)
{
    std::lock_guard<std::mutex> l(lock);
    impedances[step] = QByteArray(1, char(whole)) + char(tenths);
}

// Empty if the parameter was never written.
QByteArray AmpState::param(uint8_t c, uint8_t id) const
{
    std::lock_guard<std::mutex> l(lock);
    return params.value(uint16_t(c << 8 | id));
}

QByteArray AmpState::block(int program, int amp, int b) const
{
    std::lock_guard<std::mutex> l(lock);
    if (!validProgram(program) || amp < 0 || amp >= amps || blockSize(b) == 0)
        return QByteArray();
    return prog[program].blocks[amp][b - 1];
}

// Cuts or pads the data to the block's size, so tests may pass any length; a bad index is ignored.
void AmpState::setBlock(int program, int amp, int b, const QByteArray& data)
{
    std::lock_guard<std::mutex> l(lock);
    if (!validProgram(program) || amp < 0 || amp >= amps || blockSize(b) == 0)
        return;
    prog[program].blocks[amp][b - 1] = data.left(sizes[b - 1]).leftJustified(sizes[b - 1], '\0');
}

bool AmpState::used(int program) const
{
    std::lock_guard<std::mutex> l(lock);
    return validProgram(program) && prog[program].used;
}

QByteArray AmpState::name(int program) const
{
    std::lock_guard<std::mutex> l(lock);
    return validProgram(program) ? prog[program].name : QByteArray();
}

void AmpState::setProgram(int program, bool u, const QByteArray& n)
{
    std::lock_guard<std::mutex> l(lock);
    if (!validProgram(program))
        return;
    prog[program].used = u;
    prog[program].name = n.left(nameLen).leftJustified(nameLen, '\0');
}

// Fills the blocks of all programs, the current one included, with bytes that depend only on the
// seed; names and used flags stay. A zero state would stay zero under xorshift, so seed 0 is
// replaced and gives the same pattern as seed 1.
void AmpState::fillPattern(uint32_t seed)
{
    std::lock_guard<std::mutex> l(lock);
    uint32_t x = seed ? seed : 1;
    for (Program& p : prog) {
        for (auto& amp : p.blocks) {
            for (QByteArray& b : amp) {
                for (char& c : b) {
                    x ^= x << 13;   // xorshift32
                    x ^= x >> 17;
                    x ^= x << 5;
                    // With seed 1 the first state is 0x42021, so the first byte is 0x21.
                    c = char(x & 0xFF);
                }
            }
        }
    }
}
