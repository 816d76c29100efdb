/*
 * Copies the device's parameters, getter by getter, into one flat byte buffer with a table of
 * entries that say which bytes belong to which field. take() always walks the getters in the same
 * order, which is what lets changed() compare two snapshots entry by entry with memcmp. fill() is
 * the writing side: it derives values from a seed and sends them through the setters. The two
 * accessor tables serve reading, filling and channelFields() alike, so a plain per-channel field
 * needs just one new row.
 */
#include "StoreSnapshot.h"
#include "IDEVICE.h"
#include "LevelRecord.h"
#include <cstring>

namespace {
constexpr int channels = 8;
constexpr int bands = 15;
constexpr int amps = 4;
constexpr int curvePoints = 365;
constexpr int programs = 31;
constexpr int nameBytes = 20;
constexpr int storedBlocks = 3;      // blocks 1-3 are kept as received
constexpr int blockBytes = 128;

// The per-channel fields with a plain getter and setter, by width.
struct Field8 {
    // Stored by pointer in the snapshot entries, so it has to be a string that outlives them, such
    // as a literal.
    const char* name;
    uint8_t (IDEVICE::*get)(int);
    void (IDEVICE::*set)(int, uint8_t);
};
struct Field16 {
    const char* name;
    uint16_t (IDEVICE::*get)(int);
    void (IDEVICE::*set)(int, uint16_t);
};

// The row order fixes both the place of a value in the snapshot and the number fill() gives it.
// Inserting a row shifts the filled values of the rows after it, in this table and in fields16.
const Field8 fields8[] = {
    {"outputMode", &IDEVICE::getOutputMode, &IDEVICE::setOutputMode},
    {"inputMode", &IDEVICE::getInputMode, &IDEVICE::setInputMode},
    {"inputSource", &IDEVICE::getInputSource, &IDEVICE::setInputSource},
    {"analogSens", &IDEVICE::getAnalogSens, &IDEVICE::setAnalogSens},
    {"delayEnable", &IDEVICE::getDelayEnable, &IDEVICE::setDelayEnable},
    {"limiter", &IDEVICE::getLimiter, &IDEVICE::setLimiter},
    {"ampFlag0", &IDEVICE::getAmpFlag0, &IDEVICE::setAmpFlag0},
    {"ampFlag7", &IDEVICE::getAmpFlag7, &IDEVICE::setAmpFlag7},
    {"thermalErrorLevel", &IDEVICE::getThermalErrorLevel, &IDEVICE::setThermalErrorLevel},
    {"thermalActual", &IDEVICE::getThermalActual, &IDEVICE::setThermalActual},
    {"thermalEnable", &IDEVICE::getThermalEnable, &IDEVICE::setThermalEnable},
    {"loadTestEnable", &IDEVICE::getLoadTestEnable, &IDEVICE::setLoadTestEnable},
    {"loadHighLimit", &IDEVICE::getLoadHighLimit, &IDEVICE::setLoadHighLimit},
    {"loadLowLimit", &IDEVICE::getLoadLowLimit, &IDEVICE::setLoadLowLimit},
    {"loadNominal", &IDEVICE::getLoadNominal, &IDEVICE::setLoadNominal},
    {"loadStatus", &IDEVICE::getLoadStatus, &IDEVICE::setLoadStatus},
    {"whiteNoiseGain", &IDEVICE::getWhiteNoiseGain, &IDEVICE::setWhiteNoiseGain},
    {"whiteNoiseEnable", &IDEVICE::getWhiteNoiseEnable, &IDEVICE::setWhiteNoiseEnable},
    {"pinkNoiseGain", &IDEVICE::getPinkNoiseGain, &IDEVICE::setPinkNoiseGain},
    {"pinkNoiseEnable", &IDEVICE::getPinkNoiseEnable, &IDEVICE::setPinkNoiseEnable},
    {"eqBypass", &IDEVICE::getEqBypass, &IDEVICE::setEqBypass},
    {"crossEnable", &IDEVICE::getCrossEnable, &IDEVICE::setCrossEnable},
    {"polarity", &IDEVICE::getPolarity, &IDEVICE::setPolarity},
    {"hpType", &IDEVICE::getHpType, &IDEVICE::setHpType},
    {"lpType", &IDEVICE::getLpType, &IDEVICE::setLpType},
    {"hpEnable", &IDEVICE::getHpEnable, &IDEVICE::setHpEnable},
    {"lpEnable", &IDEVICE::getLpEnable, &IDEVICE::setLpEnable},
    {"mute", &IDEVICE::getMute, &IDEVICE::setMute},
};

const Field16 fields16[] = {
    {"lineVoltage", &IDEVICE::getLineVoltage, &IDEVICE::setLineVoltage},
    {"voltHighLimit", &IDEVICE::getVoltHighLimit, &IDEVICE::setVoltHighLimit},
    {"voltLowLimit", &IDEVICE::getVoltLowLimit, &IDEVICE::setVoltLowLimit},
    {"sineGain", &IDEVICE::getSineGain, &IDEVICE::setSineGain},
    {"sineSpeed", &IDEVICE::getSineSpeed, &IDEVICE::setSineSpeed},
    {"sineEnable", &IDEVICE::getSineEnable, &IDEVICE::setSineEnable},
    {"crossFreq", &IDEVICE::getCrossFreq, &IDEVICE::setCrossFreq},
    {"inputGain", &IDEVICE::getInputGain, &IDEVICE::setInputGain},
    {"hpFreq", &IDEVICE::getHpFreq, &IDEVICE::setHpFreq},
    {"lpFreq", &IDEVICE::getLpFreq, &IDEVICE::setLpFreq},
    {"electricCurrent", &IDEVICE::getElectricCurrent, &IDEVICE::setElectricCurrent},
};

void fillChannels(IDEVICE& d, uint8_t seed)
{
    for (int ch = 0; ch < channels; ++ch) {
        // Steps of 37, cut to a byte, give the eight channels eight different bases. With seed 90,
        // channel 0 gets 90, channel 4 gets 238, and channel 5 gets 275 - 256 = 19.
        const uint8_t base = uint8_t(seed + 37 * ch);
        uint8_t n = 0;
        for (const Field8& f : fields8)
            (d.*f.set)(ch, uint8_t(base + ++n));
        // n runs on from the 8-bit table instead of starting again. With base 90, mute is the 28th
        // row and is given 90 + 28 = 118; lineVoltage follows with 90 * 3 + 29 = 299, which needs
        // more than one byte.
        for (const Field16& f : fields16)
            (d.*f.set)(ch, uint16_t(base * 3 + ++n));
        // The factor takes the value beyond 16 bits for larger bases: 90 gives 90090, so a delay
        // cut to 16 bits would show.
        d.setDelay(ch, uint32_t(base) * 1001);
        d.setLoadAverage(ch, base % 100, 3);
        for (int b = 0; b < bands; ++b) {
            // The steps 1, 2 and 3 set the three values apart from band 1 on: base 90 and band 5
            // give 95, 100 and 105. The type below keeps six bits, here 95 & 0x3F = 31.
            d.setBand(ch, b, uint16_t(base + b), uint16_t(base + 2 * b), uint8_t(base + 3 * b));
            d.setBandType(ch, b, uint8_t((base + b) & 0x3F));
            d.setBandEnable(ch, b, uint8_t(b & 1));
        }
    }
}

void fillDevice(IDEVICE& d, uint8_t seed)
{
    d.setPanelLock(0, uint8_t(seed + 1));
    d.setCurProgram(0, uint8_t(seed + 2));
    // Repeats the eight bits of the seed over the 32 flags. Seed 0x5A has bits 1, 3, 4 and 6 set,
    // so flags 1, 3, 4, 6, then 9, 11, 12, 14 and so on are set to 1.
    for (int n = 0; n < 32; ++n)
        d.setDeviceFlag(n, uint8_t((seed >> (n % 8)) & 1));
    LevelRecord levels;
    for (int i = 0; i < 8; ++i)
        levels.value[i] = uint8_t(seed + 11 * i + 1);
    d.setLevels(levels);
    // The first argument stays within 1 to 50 and so is never zero; seed 90 gives 41.
    d.setImpedance(uint8_t(seed % 50 + 1), 7);
    for (int i = 0; i < 3; ++i) {
        d.setNetAddr(0x0A000001u + seed + uint32_t(i), i);
        d.setNetMode(uint32_t(seed + i) & 1, i);
        d.setNetId(uint32_t(seed + i + 3), i);
    }
    // The two switches get opposite values, so one taken for the other is noticed: an even seed
    // gives 0 and 1, an odd one 1 and 0.
    d.setReportEnable1(uint8_t(seed & 1));
    d.setReportEnable2(uint8_t(~seed & 1));
    for (int k = 0; k < amps; ++k) {
        d.setTemperature(k, uint32_t(seed + 40 + k));
        for (int p = 0; p < curvePoints; ++p)
            d.setWaveValue(k, p, uint16_t(seed * 7 + p));
    }
}

void fillPrograms(IDEVICE& d, uint8_t seed)
{
    d.setInfoProgram(uint8_t(seed % programs));
    char name[nameBytes];
    for (int i = 0; i < programs; ++i) {
        d.setProgUsed(i, uint8_t((seed + i) & 1));
        // Fills all 20 bytes with one letter and leaves no terminating zero, so the name has to be
        // handled by its length. Seed 90 gives program 0 the letter 'm' (90 % 26 = 12), and
        // program 26 gets the same letter again.
        std::memset(name, 'a' + (seed + i) % 26, sizeof name);
        d.setProgName(i, name);
    }
    for (int k = 0; k < amps; ++k)
        for (int block = 1; block <= storedBlocks; ++block)
            for (int i = 0; i < blockBytes; ++i)
                d.setProgBlockByte(0x10 + k, block, i, uint8_t(seed + k + block + i));
}
}

void StoreSnapshot::take(IDEVICE& dev)
{
    // clear() keeps the capacity of both vectors, so taking a snapshot again need not allocate.
    entries.clear();
    values.clear();
    takeChannels(dev);
    takeDevice(dev);
    takePrograms(dev);
}

void StoreSnapshot::fill(IDEVICE& dev, uint8_t seed)
{
    fillChannels(dev, seed);
    fillDevice(dev, seed);
    fillPrograms(dev, seed);
}

void StoreSnapshot::put(const char* name, int index, int sub, const void* value, int size)
{
    // The offset is the buffer's size before the append, and it is an offset because a growing
    // vector moves its bytes. In channel 0 the 28 one-byte fields stand at 0 to 27, so
    // lineVoltage.0 starts at 28 with size 2 and voltHighLimit.0 at 30.
    entries.push_back({name, index, sub, int(values.size()), size});
    const char* bytes = static_cast<const char*>(value);
    values.insert(values.end(), bytes, bytes + size);
}

void StoreSnapshot::takeChannels(IDEVICE& d)
{
    for (int ch = 0; ch < channels; ++ch) {
        for (const Field8& f : fields8)
            put(f.name, ch, (d.*f.get)(ch));
        for (const Field16& f : fields16)
            put(f.name, ch, (d.*f.get)(ch));
        put("bandPassGain", ch, d.getBandPassGain(ch));
        put("delay", ch, d.getDelay(ch));
        put("loadAverage", ch, d.getLoadAverage(ch));
        for (int b = 0; b < bands; ++b) {
            const BandRecord r = d.getBandRecord(uint8_t(ch), uint8_t(b));
            // The record's members are copied into a plain array instead of storing the struct, so
            // no padding bytes reach the memcmp. Both the record and the single getters are read,
            // which makes the entry ten 16-bit values, or 20 bytes; a difference in one of them
            // reports the band as a whole, such as band.5.2.
            const uint16_t v[] = {r.frequency, r.gain, r.q, r.typeFlags, d.getBandEnable(ch, b),
                                  d.getBandType(ch, b), d.getBandQ(ch, b), d.getBandGain(ch, b),
                                  d.getBandFreq(ch, b), d.getBandBypass(ch, b)};
            put("band", ch, b, v, sizeof v);
        }
    }
}

void StoreSnapshot::takeDevice(IDEVICE& d)
{
    put("online", d.isOnline());
    put("panelLock", d.getPanelLock(0));
    put("curProgram", d.getCurProgram());
    int8_t flags[32];
    for (int n = 0; n < 32; ++n)
        flags[n] = int8_t(d.getDeviceFlag(n));
    // One entry for all 32 flags: however many of them differ, changed() lists deviceFlags once.
    // The same goes for a curve and its 365 points.
    put("deviceFlags", -1, -1, flags, sizeof flags);
    put("levels", d.getLevels());
    put("impedance", d.getImpedance());
    for (int i = 0; i < 3; ++i) {
        put("netAddr", i, d.getNetAddr(i));
        put("netMode", i, d.getNetMode(i));
        put("netId", i, d.getNetId(i));
    }
    put("reportEnable1", d.getReportEnable1());
    put("reportEnable2", d.getReportEnable2());
    const uint8_t selection[] = {d.getCurChannel(), d.getCurBand()};
    put("selection", -1, -1, selection, sizeof selection);
    put("machineType", d.getMachineType());
    put("devAddr", d.getDevAddr());
    const uint8_t sweep[] = {d.getLoadRecord(), d.getSweepRunning()};
    put("sweep", -1, -1, sweep, sizeof sweep);
    for (int k = 0; k < amps; ++k) {
        put("temperature", k, d.getTemperature(k));
        uint16_t curve[curvePoints];
        for (int p = 0; p < curvePoints; ++p)
            curve[p] = d.getWaveValue(k, p);
        put("curve", k, -1, curve, sizeof curve);
    }
}

void StoreSnapshot::takePrograms(IDEVICE& d)
{
    put("infoProgram", d.getInfoProgram());
    for (int i = 0; i < programs; ++i) {
        put("progUsed", i, d.getProgUsed(i));
        // Copies 20 bytes whatever they hold, so the pointer must lead to that many readable
        // bytes; bytes after a zero count as well.
        put("progName", i, -1, d.getProgName(i), nameBytes);
    }
    for (int k = 0; k < amps; ++k) {
        for (int block = 1; block <= storedBlocks; ++block) {
            uint8_t bytes[blockBytes];
            for (int i = 0; i < blockBytes; ++i)
                bytes[i] = d.getProgBlockByte(4 + k, block, i);
            put("block", 4 + k, block, bytes, sizeof bytes);
        }
    }
}

const QStringList& StoreSnapshot::channelFields()
{
    static const QStringList names = [] {
        // These three are read outside the tables in takeChannels() and have to be named here by
        // hand. The bands are left out because their entries carry a second index.
        QStringList n{"bandPassGain", "delay", "loadAverage"};
        for (const Field8& f : fields8)
            n << f.name;
        for (const Field16& f : fields16)
            n << f.name;
        return n;
    }();
    return names;
}

QStringList StoreSnapshot::changed(const StoreSnapshot& other) const
{
    QStringList out;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Relies on both snapshots having been taken: at() throws if the other one has fewer
        // entries, while an empty snapshot on this side yields an empty list. The size of this
        // side's entry serves for both.
        const Entry& o = other.entries.at(i);
        if (std::memcmp(values.data() + e.offset, other.values.data() + o.offset, size_t(e.size)) == 0)
            continue;
        QString name = QString::fromLatin1(e.name);
        if (e.index >= 0)
            name += '.' + QString::number(e.index);
        if (e.sub >= 0)
            name += '.' + QString::number(e.sub);
        out << name;
    }
    // Plain string order, so band.0.10 comes before band.0.2; an expected list has to be written
    // in that order.
    out.sort();
    return out;
}
