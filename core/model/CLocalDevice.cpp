/*
 * Keeps the program's copy of the amplifier's state: values per channel, device-wide values,
 * program names and raw program blocks. Block bytes arrive one at a time through setProgBlockByte
 * and reach the channel fields only when applyProgBlock decodes them. Channels k and 4 + k are two
 * entries of the same amplifier, and block 3 fills both. m_lock guards the values and
 * m_displayLock the display list; neither is recursive, and broadcasts run with both released,
 * because a display may read the model back at once.
 */
#include "CLocalDevice.h"
#include "Edition.h"
#include "ICommStatus.h"
#include "IDISPWIDGET.h"
#include "AmpText.h"
#include "ProgBlock.h"
#include "RefreshCode.h"
#include "chcode.h"
#include <algorithm>
#include <cstring>

using Lock = std::lock_guard<std::mutex>;

// Bands a reset rewrites per channel. Channels 0-3 stop at 6, so the two zeros that end their rows
// in defaultBandIndex are never used.
const int CLocalDevice::BandCounts[channelCount] = {6, 6, 6, 6, 8, 8, 8, 8};

namespace {
// The frequency index each band's reset gives: the largest FreqTable entry
// at or below the band's default frequency. Channels 0-3 start at 19.7, 25,
// 50, 76, 101 and 152 Hz; channel 4 at 22.1, 25, 50, 76, 101, 152, 202 and
// 120 Hz; channels 5-7 at 25, 50, 101, 202, 405, 809, 1620 and 3240 Hz.
const uint16_t defaultBandIndex[CLocalDevice::channelCount][8] = {
    {35, 47, 83, 105, 119, 140, 0, 0},
    {35, 47, 83, 105, 119, 140, 0, 0},
    {35, 47, 83, 105, 119, 140, 0, 0},
    {35, 47, 83, 105, 119, 140, 0, 0},
    {41, 47, 83, 105, 119, 140, 155, 128},
    {47, 83, 119, 155, 191, 227, 263, 299},
    {47, 83, 119, 155, 191, 227, 263, 299},
    {47, 83, 119, 155, 191, 227, 263, 299},
};
constexpr uint16_t defaultFreq = 238;   // 1000 Hz
constexpr uint16_t defaultGain = 30;    // 0 dB
constexpr uint8_t defaultQ = 32;
constexpr uint16_t maxGainCode = 60;

bool inRange(int v, int n) { return v >= 0 && v < n; }
// Amplifier index of a channel code, index 0 for any other code.
int ampOfCode(int code) { return std::max(0, ampIndexOfCode(code)); }
}

CLocalDevice::CLocalDevice()
{
    // resetEq broadcasts during this, but no display has joined yet, so nobody is called on a
    // half-built object.
    initDefaults();
}

CLocalDevice::~CLocalDevice() = default;

// ---- display list

void CLocalDevice::attachWidget(IDISPWIDGET* w)
{
    if (!w)
        return;
    Lock l(m_displayLock);
    // The pointer is borrowed. Nothing filters duplicates: a display added twice is refreshed
    // twice and needs two detaches, which CDisplayLink's attached flag avoids.
    displays.push_back(w);
}

void CLocalDevice::detachWidget(IDISPWIDGET* w)
{
    Lock l(m_displayLock);
    auto it = std::find(displays.begin(), displays.end(), w);
    if (it != displays.end())
        displays.erase(it);
}

void CLocalDevice::broadcastRefresh(int code, int a, int b)
{
    std::vector<IDISPWIDGET*> list;
    {
        Lock l(m_displayLock);
        // The calls are made from a copy with the lock released, so a display can attach or detach
        // from inside its refresh without deadlocking.
        list = displays;
    }
    for (IDISPWIDGET* w : list)
        w->refresh(code, a, b);
}

void CLocalDevice::broadcastTimeOut()
{
    std::vector<IDISPWIDGET*> list;
    {
        Lock l(m_displayLock);
        list = displays;
    }
    for (IDISPWIDGET* w : list)
        w->timeOut();
}

void CLocalDevice::reset()
{
    initDefaults();
}

// ---- defaults

void CLocalDevice::setChannelDefaults(ChannelParams& c)
{
    // Starting from a fresh record gives the fields not named below their initial values, so
    // nothing of the old channel remains.
    c = ChannelParams{};
    c.gain = defaultGain;
    c.hpFreq = 35;     // 19.7 Hz
    c.hpType = 8;
    c.lpFreq = 394;    // 20200 Hz
    c.lpType = 7;
    for (int b = 0; b < maxBands; ++b) {
        // Every band first gets 1000 Hz; resetEq then overwrites the first 6 or 8, so bands 6 and
        // 7 of channels 0-3 keep it.
        c.bandQ[b] = defaultQ;
        c.bandFreq[b] = defaultFreq;
        c.bandGain[b] = defaultGain;
    }
}

void CLocalDevice::initDefaults()
{
    {
        // This block must end before the loop, because resetEq takes m_lock itself and a
        // std::mutex must not be locked twice by one thread.
        Lock l(m_lock);
        // Language, network settings, curve points, stored block bytes and the two report switches
        // are not part of this, so they outlast a reset.
        curChannel = 0;
        online = 0;
        devAddr = 1;
        curBand = 0;
        machineType = Edition::deviceType;
        infoProgram = 0;
        panelLock = 0;
        std::fill(std::begin(temperatures), std::end(temperatures), 0u);
        levels = LevelRecord{};
        impedance = 0;
        curProgram = 0;
        std::fill(std::begin(deviceFlags), std::end(deviceFlags), uint8_t(0));
        for (ProgramRecord& p : programs)
            p = ProgramRecord{};
    }
    for (int ch = 0; ch < channelCount; ++ch) {
        {
            Lock l(m_lock);
            setChannelDefaults(channels[ch]);
        }
        // Runs after setChannelDefaults, whose flat 1000 Hz would otherwise replace the per-band
        // frequencies. Each pass also broadcasts cmd_reload, so a reset reaches the displays once
        // per channel.
        resetEq(ch);
    }
}

// The caller holds m_lock and has checked ch, as nothing here does. bandEnable is left alone, so a
// band that was on stays on, at 0 dB and its default frequency: band 3 of channel 5 returns to
// index 155, 202 Hz.
void CLocalDevice::resetBands(int ch)
{
    ChannelParams& c = channels[ch];
    for (int b = 0; b < BandCounts[ch]; ++b) {
        c.bandGain[b] = defaultGain;
        c.bandBypass[b] = 0;
        c.bandFreq[b] = defaultBandIndex[ch][b];
        c.bandQ[b] = defaultQ;
        c.bandType[b] = 0;
    }
}

void CLocalDevice::resetEq(int ch)
{
    if (!inRange(ch, channelCount))
        return;
    {
        Lock l(m_lock);
        resetBands(ch);
    }
    broadcastRefresh(cmd_reload, ch, 0);
}

// ---- field helpers

CLocalDevice::ChannelParams* CLocalDevice::chan(int ch)
{
    // Takes no lock: the caller must hold m_lock for as long as it uses the pointer.
    return inRange(ch, channelCount) ? &channels[ch] : nullptr;
}

// The member pointer picks the field, so one locked and checked routine serves the plain getters
// below. A channel out of range reads as 0, which looks the same as a stored 0; setField drops
// such a write silently.
template <typename T> T CLocalDevice::getField(int ch, T ChannelParams::*field)
{
    Lock l(m_lock);
    const ChannelParams* c = chan(ch);
    return c ? c->*field : T(0);
}

template <typename T> void CLocalDevice::setField(int ch, T ChannelParams::*field, T v)
{
    Lock l(m_lock);
    if (ChannelParams* c = chan(ch))
        c->*field = v;
}

template <typename T>
T CLocalDevice::getBandField(int ch, int band, T (ChannelParams::*field)[maxBands])
{
    Lock l(m_lock);
    const ChannelParams* c = chan(ch);
    // The band is checked against maxBands, not BandCounts, so band 7 of channel 0 can be read and
    // written although resetEq passes it over.
    return (c && inRange(band, maxBands)) ? (c->*field)[band] : T(0);
}

template <typename T>
void CLocalDevice::setBandField(int ch, int band, T (ChannelParams::*field)[maxBands], T v)
{
    Lock l(m_lock);
    ChannelParams* c = chan(ch);
    if (c && inRange(band, maxBands))
        (c->*field)[band] = v;
}

// The argument named pair is used as a plain channel index. Block 3 puts the output mode in
// entries 0-3 but the input mode in 4-7, so amplifier k is found at k for the one and at 4 + k for
// the other.
void CLocalDevice::setOutputMode(int pair, uint8_t v) { setField(pair, &ChannelParams::outputMode, v); }
uint8_t CLocalDevice::getOutputMode(int pair) { return getField(pair, &ChannelParams::outputMode); }
void CLocalDevice::setInputMode(int pair, uint8_t v) { setField(pair, &ChannelParams::inputMode, v); }
uint8_t CLocalDevice::getInputMode(int pair) { return getField(pair, &ChannelParams::inputMode); }
void CLocalDevice::setInputSource(int ch, uint8_t v) { setField(ch, &ChannelParams::inputSource, v); }
uint8_t CLocalDevice::getInputSource(int ch) { return getField(ch, &ChannelParams::inputSource); }
void CLocalDevice::setAnalogSens(int ch, uint8_t v) { setField(ch, &ChannelParams::analogSens, v); }
uint8_t CLocalDevice::getAnalogSens(int ch) { return getField(ch, &ChannelParams::analogSens); }
void CLocalDevice::setDelay(int ch, uint32_t v) { setField(ch, &ChannelParams::delay, v); }
uint32_t CLocalDevice::getDelay(int ch) { return getField(ch, &ChannelParams::delay); }
void CLocalDevice::setDelayEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::delayEnable, v); }
uint8_t CLocalDevice::getDelayEnable(int ch) { return getField(ch, &ChannelParams::delayEnable); }
void CLocalDevice::setLimiter(int ch, uint8_t v) { setField(ch, &ChannelParams::limiter, v); }
uint8_t CLocalDevice::getLimiter(int ch) { return getField(ch, &ChannelParams::limiter); }
void CLocalDevice::setLineVoltage(int ch, uint16_t v) { setField(ch, &ChannelParams::lineVoltage, v); }
uint16_t CLocalDevice::getLineVoltage(int ch) { return getField(ch, &ChannelParams::lineVoltage); }
void CLocalDevice::setVoltHighLimit(int ch, uint16_t v) { setField(ch, &ChannelParams::voltHighLimit, v); }
uint16_t CLocalDevice::getVoltHighLimit(int ch) { return getField(ch, &ChannelParams::voltHighLimit); }
void CLocalDevice::setVoltLowLimit(int ch, uint16_t v) { setField(ch, &ChannelParams::voltLowLimit, v); }
uint16_t CLocalDevice::getVoltLowLimit(int ch) { return getField(ch, &ChannelParams::voltLowLimit); }
void CLocalDevice::setAmpFlag0(int ch, uint8_t v) { setField(ch, &ChannelParams::ampFlag0, v); }
uint8_t CLocalDevice::getAmpFlag0(int ch) { return getField(ch, &ChannelParams::ampFlag0); }
void CLocalDevice::setAmpFlag7(int ch, uint8_t v) { setField(ch, &ChannelParams::ampFlag7, v); }
uint8_t CLocalDevice::getAmpFlag7(int ch) { return getField(ch, &ChannelParams::ampFlag7); }
void CLocalDevice::setThermalErrorLevel(int ch, uint8_t v) { setField(ch, &ChannelParams::thermalErrorLevel, v); }
uint8_t CLocalDevice::getThermalErrorLevel(int ch) { return getField(ch, &ChannelParams::thermalErrorLevel); }
// Not part of block 3, unlike the error level and the enable beside it, so applying a block leaves
// it as it was.
void CLocalDevice::setThermalActual(int ch, uint8_t v) { setField(ch, &ChannelParams::thermalActual, v); }
uint8_t CLocalDevice::getThermalActual(int ch) { return getField(ch, &ChannelParams::thermalActual); }
void CLocalDevice::setThermalEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::thermalEnable, v); }
uint8_t CLocalDevice::getThermalEnable(int ch) { return getField(ch, &ChannelParams::thermalEnable); }
// The whole byte is stored as loadTestMode, so values other than 0 and 1 survive.
void CLocalDevice::setLoadTestEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::loadTestMode, v); }
uint8_t CLocalDevice::getLoadTestEnable(int ch) { return getField(ch, &ChannelParams::loadTestMode); }
void CLocalDevice::setLoadHighLimit(int ch, uint8_t v) { setField(ch, &ChannelParams::loadHighLimit, v); }
uint8_t CLocalDevice::getLoadHighLimit(int ch) { return getField(ch, &ChannelParams::loadHighLimit); }
void CLocalDevice::setLoadLowLimit(int ch, uint8_t v) { setField(ch, &ChannelParams::loadLowLimit, v); }
uint8_t CLocalDevice::getLoadLowLimit(int ch) { return getField(ch, &ChannelParams::loadLowLimit); }
void CLocalDevice::setLoadNominal(int ch, uint8_t v) { setField(ch, &ChannelParams::loadNominal, v); }
uint8_t CLocalDevice::getLoadNominal(int ch) { return getField(ch, &ChannelParams::loadNominal); }
void CLocalDevice::setLoadStatus(int ch, uint8_t v) { setField(ch, &ChannelParams::loadStatus, v); }
uint8_t CLocalDevice::getLoadStatus(int ch) { return getField(ch, &ChannelParams::loadStatus); }
// The noise and sine settings come from block 3 in entries 4-7.
void CLocalDevice::setWhiteNoiseGain(int ch, uint8_t v) { setField(ch, &ChannelParams::whiteGain, v); }
uint8_t CLocalDevice::getWhiteNoiseGain(int ch) { return getField(ch, &ChannelParams::whiteGain); }
void CLocalDevice::setWhiteNoiseEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::whiteEnable, v); }
uint8_t CLocalDevice::getWhiteNoiseEnable(int ch) { return getField(ch, &ChannelParams::whiteEnable); }
void CLocalDevice::setPinkNoiseGain(int ch, uint8_t v) { setField(ch, &ChannelParams::pinkGain, v); }
uint8_t CLocalDevice::getPinkNoiseGain(int ch) { return getField(ch, &ChannelParams::pinkGain); }
void CLocalDevice::setPinkNoiseEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::pinkEnable, v); }
uint8_t CLocalDevice::getPinkNoiseEnable(int ch) { return getField(ch, &ChannelParams::pinkEnable); }
void CLocalDevice::setSineGain(int ch, uint16_t v) { setField(ch, &ChannelParams::sineGain, v); }
uint16_t CLocalDevice::getSineGain(int ch) { return getField(ch, &ChannelParams::sineGain); }
void CLocalDevice::setSineSpeed(int ch, uint16_t v) { setField(ch, &ChannelParams::sineSpeed, v); }
uint16_t CLocalDevice::getSineSpeed(int ch) { return getField(ch, &ChannelParams::sineSpeed); }
void CLocalDevice::setSineEnable(int ch, uint16_t v) { setField(ch, &ChannelParams::sineEnable, v); }
uint16_t CLocalDevice::getSineEnable(int ch) { return getField(ch, &ChannelParams::sineEnable); }
// Block 3 fills eqBypass in entries 0-3 and the two cross fields below it in 4-7.
void CLocalDevice::setEqBypass(int ch, uint8_t v) { setField(ch, &ChannelParams::eqBypass, v); }
uint8_t CLocalDevice::getEqBypass(int ch) { return getField(ch, &ChannelParams::eqBypass); }
void CLocalDevice::setCrossEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::crossEnable, v); }
uint8_t CLocalDevice::getCrossEnable(int ch) { return getField(ch, &ChannelParams::crossEnable); }
void CLocalDevice::setCrossFreq(int ch, uint16_t v) { setField(ch, &ChannelParams::crossFreq, v); }
uint16_t CLocalDevice::getCrossFreq(int ch) { return getField(ch, &ChannelParams::crossFreq); }
// Same field as setInputGain: which gain it is depends on the index. Block 3 writes its input gain
// to entry k and its other gain to 4 + k, so calling both setters with one index keeps only the
// later value.
void CLocalDevice::setBandPassGain(int ch, uint16_t v) { setField(ch, &ChannelParams::gain, v); }
uint16_t CLocalDevice::getBandPassGain(int ch) { return getField(ch, &ChannelParams::gain); }
void CLocalDevice::setPolarity(int ch, uint8_t v) { setField(ch, &ChannelParams::polarity, v); }
uint8_t CLocalDevice::getPolarity(int ch) { return getField(ch, &ChannelParams::polarity); }
void CLocalDevice::setHpFreq(int ch, uint16_t v) { setField(ch, &ChannelParams::hpFreq, v); }
uint16_t CLocalDevice::getHpFreq(int ch) { return getField(ch, &ChannelParams::hpFreq); }
void CLocalDevice::setHpType(int ch, uint8_t v) { setField(ch, &ChannelParams::hpType, v); }
uint8_t CLocalDevice::getHpType(int ch) { return getField(ch, &ChannelParams::hpType); }
void CLocalDevice::setLpFreq(int ch, uint16_t v) { setField(ch, &ChannelParams::lpFreq, v); }
uint16_t CLocalDevice::getLpFreq(int ch) { return getField(ch, &ChannelParams::lpFreq); }
void CLocalDevice::setLpType(int ch, uint8_t v) { setField(ch, &ChannelParams::lpType, v); }
uint8_t CLocalDevice::getLpType(int ch) { return getField(ch, &ChannelParams::lpType); }
void CLocalDevice::setLpEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::lpEnable, v); }
uint8_t CLocalDevice::getLpEnable(int ch) { return getField(ch, &ChannelParams::lpEnable); }
void CLocalDevice::setHpEnable(int ch, uint8_t v) { setField(ch, &ChannelParams::hpEnable, v); }
uint8_t CLocalDevice::getHpEnable(int ch) { return getField(ch, &ChannelParams::hpEnable); }
void CLocalDevice::setInputGain(int ch, uint16_t v) { setField(ch, &ChannelParams::gain, v); }
uint16_t CLocalDevice::getInputGain(int ch) { return getField(ch, &ChannelParams::gain); }
void CLocalDevice::setMute(int ch, uint8_t v) { setField(ch, &ChannelParams::mute, v); }
uint8_t CLocalDevice::getMute(int ch) { return getField(ch, &ChannelParams::mute); }
void CLocalDevice::setElectricCurrent(int ch, uint16_t v) { setField(ch, &ChannelParams::current, v); }
uint16_t CLocalDevice::getElectricCurrent(int ch) { return getField(ch, &ChannelParams::current); }
void CLocalDevice::setBandEnable(int ch, int band, uint8_t v) { setBandField(ch, band, &ChannelParams::bandEnable, v); }
uint8_t CLocalDevice::getBandEnable(int ch, int band) { return getBandField(ch, band, &ChannelParams::bandEnable); }
void CLocalDevice::setBandType(int ch, int band, uint8_t v) { setBandField(ch, band, &ChannelParams::bandType, v); }
uint8_t CLocalDevice::getBandType(int ch, int band) { return getBandField(ch, band, &ChannelParams::bandType); }
void CLocalDevice::setBandFreq(int ch, int band, uint16_t v) { setBandField(ch, band, &ChannelParams::bandFreq, v); }
uint16_t CLocalDevice::getBandFreq(int ch, int band) { return getBandField(ch, band, &ChannelParams::bandFreq); }
uint8_t CLocalDevice::getBandQ(int ch, int band) { return getBandField(ch, band, &ChannelParams::bandQ); }
uint16_t CLocalDevice::getBandGain(int ch, int band) { return getBandField(ch, band, &ChannelParams::bandGain); }
uint8_t CLocalDevice::getBandBypass(int ch, int band) { return getBandField(ch, band, &ChannelParams::bandBypass); }

// ---- device-wide values

void CLocalDevice::setCurChannel(uint8_t ch) { Lock l(m_lock); curChannel = ch; }
uint8_t CLocalDevice::getCurChannel() { Lock l(m_lock); return curChannel; }
void CLocalDevice::setRequestPending(uint8_t v) { Lock l(m_lock); requestPending = v; }
uint8_t CLocalDevice::getDevAddr() { Lock l(m_lock); return devAddr; }
void CLocalDevice::setDevAddr(uint8_t addr) { Lock l(m_lock); devAddr = addr; }
uint8_t CLocalDevice::isOnline() { Lock l(m_lock); return online; }
void CLocalDevice::setOnline(uint8_t v) { Lock l(m_lock); online = v; }
void CLocalDevice::setConnectPending(uint32_t v) { Lock l(m_lock); connectPending = v; }
void CLocalDevice::reserved(int, int) {}
// One state serves the whole device, so the first argument is ignored; setCurProgram does the
// same.
void CLocalDevice::setPanelLock(int, uint8_t state) { Lock l(m_lock); panelLock = state; }
uint8_t CLocalDevice::getPanelLock(int) { Lock l(m_lock); return panelLock; }
void CLocalDevice::setCurProgram(int, uint8_t number) { Lock l(m_lock); curProgram = number; }
uint8_t CLocalDevice::getCurProgram() { Lock l(m_lock); return curProgram; }
void CLocalDevice::setInfoProgram(uint8_t p) { Lock l(m_lock); infoProgram = p; }
uint8_t CLocalDevice::getInfoProgram() { Lock l(m_lock); return infoProgram; }
void CLocalDevice::setCommStatus(ICommStatus*) {}
// The record is stored and returned whole under the lock, so a reader never gets a mix of two sets
// of levels.
void CLocalDevice::setLevels(LevelRecord v) { Lock l(m_lock); levels = v; }
LevelRecord CLocalDevice::getLevels() { Lock l(m_lock); return levels; }
uint8_t CLocalDevice::getCurBand() { Lock l(m_lock); return curBand; }
void CLocalDevice::setLoadRecord(uint8_t v) { Lock l(m_lock); loadRecord = v; }
uint8_t CLocalDevice::getLoadRecord() { Lock l(m_lock); return loadRecord; }
void CLocalDevice::setSweepRunning(uint8_t v) { Lock l(m_lock); sweepRunning = v; }
uint8_t CLocalDevice::getSweepRunning() { Lock l(m_lock); return sweepRunning; }
void CLocalDevice::setReportEnable1(uint8_t v) { Lock l(m_lock); reportEnable1 = v; }
uint8_t CLocalDevice::getReportEnable1() { Lock l(m_lock); return reportEnable1; }
void CLocalDevice::setReportEnable2(uint8_t v) { Lock l(m_lock); reportEnable2 = v; }
uint8_t CLocalDevice::getReportEnable2() { Lock l(m_lock); return reportEnable2; }
uint8_t CLocalDevice::getMachineType() { Lock l(m_lock); return machineType; }

bool CLocalDevice::isChinese()
{
    Lock l(m_lock);
    return language == QLatin1String("chs");
}

void CLocalDevice::setLanguage(uint8_t code)
{
    Lock l(m_lock);
    // Codes other than 0 and 1 leave the language as it is.
    if (code == 0)
        language = QStringLiteral("en");
    else if (code == 1)
        language = QStringLiteral("chs");
}

void CLocalDevice::setDeviceFlag(int n, uint8_t value)
{
    if (!inRange(n, 32))
        return;
    Lock l(m_lock);
    // Four bytes hold the 32 flags: number 13 is bit 5 of byte 1, mask 0x20.
    const uint8_t bit = uint8_t(1u << (n % 8));
    if (value)
        deviceFlags[n / 8] |= bit;
    else
        deviceFlags[n / 8] &= uint8_t(~bit);
}

// Returns -1 for a number outside 0-31, which counts as true in a plain condition, so compare the
// result with 1.
int CLocalDevice::getDeviceFlag(int n)
{
    if (!inRange(n, 32))
        return -1;
    Lock l(m_lock);
    return (deviceFlags[n / 8] >> (n % 8)) & 1;
}

void CLocalDevice::setProgUsed(int i, uint8_t flag)
{
    Lock l(m_lock);
    if (inRange(i, programCount))
        programs[i].used = flag;
}

uint8_t CLocalDevice::getProgUsed(int i)
{
    Lock l(m_lock);
    return inRange(i, programCount) ? programs[i].used : 0;
}

void CLocalDevice::setProgName(int i, const char* name)
{
    Lock l(m_lock);
    // copyFixed zero-fills the rest, so no tail of a longer old name remains, and a null name
    // clears the field.
    if (inRange(i, programCount))
        AmpText::copyFixed(programs[i].name, name, nameBytes);
}

const char* CLocalDevice::getProgName(int i)
{
    Lock l(m_lock);
    // Points into the record, not to a copy: the text changes with the next setProgName or reset.
    // An index out of range gives null.
    return inRange(i, programCount) ? programs[i].name : nullptr;
}

void CLocalDevice::setLoadAverage(int ch, int a, int b)
{
    // a weighs ten times b and the sum is doubled: 3 and 5 give 70. The result is cut to 16 bits,
    // so anything above 65535 wraps.
    setField(ch, &ChannelParams::loadAverage, uint16_t((a * 10 + b) * 2));
}

uint16_t CLocalDevice::getLoadAverage(int ch)
{
    return getField(ch, &ChannelParams::loadAverage);
}

void CLocalDevice::setImpedance(uint8_t a, uint8_t b)
{
    Lock l(m_lock);
    impedance = uint32_t((a * 10 + b) * 2);
}

uint32_t CLocalDevice::getImpedance() { Lock l(m_lock); return impedance; }

void CLocalDevice::setTemperature(int k, uint32_t v)
{
    Lock l(m_lock);
    // k is the amplifier index, not a channel: for channel 6 it is 2.
    if (inRange(k, ampCount))
        temperatures[k] = v;
}

uint32_t CLocalDevice::getTemperature(int k)
{
    Lock l(m_lock);
    return inRange(k, ampCount) ? temperatures[k] : 0;
}

uint16_t CLocalDevice::getWaveValue(int k, int point)
{
    Lock l(m_lock);
    // point counts along the whole curve, which applyCurve joins from its blocks, and not within
    // one block.
    return (inRange(k, ampCount) && inRange(point, ProgBlock::curvePoints)) ? waveTable[k][point] : 0;
}

void CLocalDevice::setWaveValue(int k, int point, uint16_t v)
{
    Lock l(m_lock);
    if (inRange(k, ampCount) && inRange(point, ProgBlock::curvePoints))
        waveTable[k][point] = v;
}

// The value comes first and the entry index second, both integers, so swapped arguments compile.
// Only entries 0-2 are accepted.
void CLocalDevice::setNetAddr(uint32_t value, int i) { Lock l(m_lock); if (inRange(i, 3)) netConfig[i].address = value; }
uint32_t CLocalDevice::getNetAddr(int i) { Lock l(m_lock); return inRange(i, 3) ? netConfig[i].address : 0; }
void CLocalDevice::setNetMode(uint32_t value, int i) { Lock l(m_lock); if (inRange(i, 3)) netConfig[i].mode = value; }
uint32_t CLocalDevice::getNetMode(int i) { Lock l(m_lock); return inRange(i, 3) ? netConfig[i].mode : 0; }
void CLocalDevice::setNetId(uint32_t value, int i) { Lock l(m_lock); if (inRange(i, 3)) netConfig[i].id = value; }
uint32_t CLocalDevice::getNetId(int i) { Lock l(m_lock); return inRange(i, 3) ? netConfig[i].id : 0; }

// ---- EQ bands

void CLocalDevice::setCurBand(uint8_t band)
{
    {
        // The lock ends before the broadcast, so a display can call getCurBand from its refresh;
        // it has to, as the two zeros sent do not name the band.
        Lock l(m_lock);
        curBand = band;
    }
    broadcastRefresh(cmd_band_select, 0, 0);
}

void CLocalDevice::setBandQ(int ch, int band, uint8_t q)
{
    setBandField(ch, band, &ChannelParams::bandQ, q);
    // setBandField has released the lock by now. The broadcast goes out even when the index was
    // refused, and reuses the band-selection code with no channel or band in it.
    broadcastRefresh(cmd_band_select, 0, 0);
}

void CLocalDevice::setBand(int ch, int band, uint16_t frequency, uint16_t gain, uint8_t q)
{
    // One lock covers the three writes, so getBandRecord cannot return a new frequency with an old
    // gain. Type and enable stay as they were, and no display is told.
    Lock l(m_lock);
    ChannelParams* c = chan(ch);
    if (!c || !inRange(band, maxBands))
        return;
    c->bandFreq[band] = frequency;
    c->bandGain[band] = gain;
    c->bandQ[band] = q;
}

void CLocalDevice::setBandGain(int ch, int band, int gain, int)
{
    // a negative code would wrap to a huge gain word on the wire
    const uint16_t v = uint16_t(std::clamp(gain, 0, int(maxGainCode)));
    // A gain of -3 is stored as 0 and 72 as 60. The unnamed last argument has no effect.
    setBandField(ch, band, &ChannelParams::bandGain, v);
}

BandRecord CLocalDevice::getBandRecord(uint8_t ch, uint8_t band)
{
    Lock l(m_lock);
    BandRecord r;
    const ChannelParams* c = chan(ch);
    if (!c || !inRange(band, maxBands))
        return r;
    r.frequency = c->bandFreq[band];
    r.gain = c->bandGain[band];
    r.q = c->bandQ[band];
    // Type 5 on an enabled band packs to 0x85. The mask keeps a stray bit 7 in the type from
    // reading as enabled.
    r.typeFlags = uint8_t((c->bandType[band] & 0x7F) | (c->bandEnable[band] ? BandRecord::enabledBit : 0));
    return r;
}

// ---- program blocks

void CLocalDevice::setProgBlockByte(int code, int block, int index, uint8_t value)
{
    if (!ProgBlock::isValid(block) || !inRange(index, ProgBlock::storeBytes))
        return;
    Lock l(m_lock);
    // Bytes only collect here; the channel fields keep their old values until applyProgBlock runs,
    // so a partly received block does not show.
    AmpBlocks& a = progBlocks[ampOfCode(code)];
    // Blocks 1-3 are stored from index 0, and curve blocks count from 4. Curve values are doubled
    // on arrival and need 16 bits: 200 becomes 400.
    if (ProgBlock::isCurve(block))
        a.curve[block - 4][index] = uint16_t(value * 2);
    else
        a.bytes[block - 1][index] = value;
}

uint8_t CLocalDevice::getProgBlockByte(int ch, int block, int index)
{
    // Curve blocks are refused, as they are held doubled in their own array.
    if (block < 1 || block > 3 || !inRange(index, ProgBlock::storeBytes))
        return 0;
    // This takes a channel while the setter takes a code: channel 6 means amplifier 2, and any
    // channel outside 4-7 means amplifier 0.
    const int k = (ch >= 4 && ch <= 7) ? ch - 4 : 0;
    Lock l(m_lock);
    return progBlocks[k].bytes[block - 1][index];
}

void CLocalDevice::applyProgBlock(int code, int block)
{
    const int k = ampOfCode(code);
    // Call this once the block's bytes are all stored, since it decodes whatever is there. Other
    // block numbers do nothing.
    if (block == 1 || block == 2) {
        applyBands(k, block);
    } else if (block == 3) {
        // Each half locks for itself, leaving the broadcast between them unlocked. Displays that
        // read the model during it see the new input values and output mode but still the old
        // limiter, voltage limits and load settings.
        applyBlock3Input(k);
        broadcastRefresh(cmd_output_mode, 0, 0);
        applyBlock3Rest(k);
    } else if (ProgBlock::isCurve(block)) {
        applyCurve(k, block);
    }
}

void CLocalDevice::applyBands(int k, int block)
{
    Lock l(m_lock);
    // Block 1 belongs to the 6-band channel and block 2 to the 8-band one: amplifier 2 fills
    // channels 2 and 6.
    ChannelParams& c = channels[block == 1 ? k : 4 + k];
    const uint8_t* bytes = progBlocks[k].bytes[block - 1];
    for (int b = 0; b < ProgBlock::bandCount(block); ++b) {
        const ProgBlock::Band d = ProgBlock::decodeBand(bytes + b * ProgBlock::bandBytes);
        // bandBypass is not taken from the block and keeps its value, as do bands past bandCount.
        c.bandType[b] = d.type;
        c.bandEnable[b] = d.enabled;
        c.bandFreq[b] = d.frequency;
        c.bandGain[b] = d.gain;
        c.bandQ[b] = d.q;
    }
}

// Block 3 up to the output mode (byte 34), which the displays hear of
// before the rest is decoded.
void CLocalDevice::applyBlock3Input(int k)
{
    using P = ProgBlock;
    Lock l(m_lock);
    const uint8_t* s = progBlocks[k].bytes[2];
    // Both belong to amplifier k: for k = 1, own is channel 5 and idx is channel 1.
    ChannelParams& own = channels[4 + k];
    ChannelParams& idx = channels[k];
    own.inputMode = s[P::b3InputMode];
    idx.gain = s[P::b3InputGain];
    own.pinkGain = s[P::b3PinkGain];
    own.pinkEnable = s[P::b3PinkEnable];
    own.whiteGain = s[P::b3WhiteGain];
    own.whiteEnable = s[P::b3WhiteEnable];
    own.sineGain = s[P::b3SineGain];
    own.sineEnable = s[P::b3SineEnable];
    own.sineSpeed = P::word(s, P::b3SineSpeed);
    own.inputSource = s[P::b3InputSource];
    own.analogSens = s[P::b3AnalogSens];
    // One byte carries the filter type and, in bit 7, its enable; the low-pass byte is split the
    // same way.
    own.hpType = P::xoverType(s[P::b3HighPass]);
    own.hpEnable = P::bit7(s[P::b3HighPass]);
    own.hpFreq = P::word(s, P::b3HpFreq);
    own.lpType = P::xoverType(s[P::b3LowPass]);
    own.lpEnable = P::bit7(s[P::b3LowPass]);
    own.lpFreq = P::word(s, P::b3LpFreq);
    own.gain = s[P::b3Gain];
    own.mute = s[P::b3Mute];
    own.polarity = s[P::b3Polarity];
    own.delay = P::delaySamples(s);
    // The delay's enable has no byte of its own; it is bit 7 of the one at b3DelayTop.
    own.delayEnable = P::bit7(s[P::b3DelayTop]);
    idx.outputMode = s[P::b3OutputMode];
}

void CLocalDevice::applyBlock3Rest(int k)
{
    using P = ProgBlock;
    // The lock was dropped for the broadcast, so the block and both channels are looked up again
    // under a new one.
    Lock l(m_lock);
    const uint8_t* s = progBlocks[k].bytes[2];
    ChannelParams& own = channels[4 + k];
    ChannelParams& idx = channels[k];
    own.limiter = s[P::b3Limiter];
    own.crossFreq = P::word(s, P::b3CrossFreq);
    own.crossEnable = s[P::b3CrossEnable];
    idx.eqBypass = s[P::b3EqBypass];
    idx.ampFlag7 = P::bit7(s[P::b3AmpFlags]);
    // Two flags share a byte: 0x80 sets ampFlag7 and leaves ampFlag0 at 0. The six bits between
    // are passed over.
    idx.ampFlag0 = s[P::b3AmpFlags] & 1;
    idx.voltHighLimit = P::word(s, P::b3VoltHigh);
    idx.voltLowLimit = P::word(s, P::b3VoltLow);
    idx.thermalEnable = s[P::b3ThermalEnable];
    idx.thermalErrorLevel = s[P::b3ThermalLevel];
    idx.loadTestMode = s[P::b3LoadTestMode];
    idx.loadHighLimit = s[P::b3LoadHigh];
    idx.loadLowLimit = s[P::b3LoadLow];
    idx.loadNominal = s[P::b3LoadNominal];
    // the two switches are device-wide and kept in the first channel's block
    reportEnable1 = progBlocks[0].bytes[2][P::b3Report1];
    // Applying block 3 of amplifier 2 thus re-reads the bytes stored for amplifier 0, whatever its
    // own block holds.
    reportEnable2 = progBlocks[0].bytes[2][P::b3Report2];
}

void CLocalDevice::applyCurve(int k, int block)
{
    Lock l(m_lock);
    // Each curve block holds one run of the curve: n points go to waveTable from base on, and the
    // others keep their values until their own block is applied.
    const int base = ProgBlock::curveBase(block);
    const int n = ProgBlock::dataBytes(block);
    // The values were doubled in setProgBlockByte and are copied as they are. std::copy checks no
    // bounds, so base + n must stay within curvePoints.
    std::copy(progBlocks[k].curve[block - 4], progBlocks[k].curve[block - 4] + n, &waveTable[k][base]);
}
