/*
 * Forms the contract between the windows, the reply handling and the object that holds the
 * amplifier's parameters. State moves through the set and get pairs, news reaches attached
 * displays as refresh codes, and requests leave through the command calls at the end. A command
 * returns nothing, so its result shows up later through the getters, a broadcast or a wait flag.
 * Program blocks take two steps: setProgBlockByte fills the stored block, then applyProgBlock
 * carries it into the running parameters.
 */
#pragma once
#include "BandRecord.h"
#include "LevelRecord.h"
#include <cstdint>

// Pointers to these two are all that crosses the interface, so forward declarations suffice;
// BandRecord and LevelRecord travel by value, so callers need their definitions.
class IDISPWIDGET;
class ICommStatus;

// The device model every window works through. Channels 0-3 are the input
// channels, 4-7 the amplifier channels; the getters return what the matching
// setter stored. Out-of-range channel, band, index or point arguments are
// ignored by setters and read as 0 by getters.
// The command operations (sendSearch .. readNetConfig) queue one transaction
// each on the remote device and do nothing on the parameter store.
class IDEVICE {
public:
    // display list and its broadcasts
    virtual void attachWidget(IDISPWIDGET* w) = 0;
    // IDISPWIDGET's destructor is protected, so a display cannot be deleted through this pointer.
    // Its owner detaches it before destroying it, or a later broadcast would call a dead object.
    virtual void detachWidget(IDISPWIDGET* w) = 0;
    // The three values are those of IDISPWIDGET::refresh, with code from RefreshCode. A read of
    // block 3 raises 224 + 3 = 227, cmd_read_block3.
    virtual void broadcastRefresh(int code, int a, int b) = 0;
    virtual void broadcastTimeOut() = 0;
    virtual void reset() = 0;

    virtual void setCurChannel(uint8_t ch) = 0;
    virtual uint8_t getCurChannel() = 0;
    virtual void setRequestPending(uint8_t v) = 0;
    virtual uint8_t getDevAddr() = 0;
    virtual void setDevAddr(uint8_t addr) = 0;
    virtual bool isChinese() = 0;
    virtual void setLanguage(uint8_t code) = 0;   // 0 "en", 1 "chs"
    virtual uint8_t isOnline() = 0;
    virtual void setOnline(uint8_t online) = 0;
    // Like setRequestPending, this has no getter here, so code that holds just an IDEVICE cannot
    // read it back.
    virtual void setConnectPending(uint32_t v) = 0;
    virtual void reserved(int, int) = 0;
    virtual void setPanelLock(int, uint8_t state) = 0;
    virtual uint8_t getPanelLock(int) = 0;
    virtual void setDeviceFlag(int n, uint8_t value) = 0;
    // Compare the result with 1 rather than testing it as a truth value, since -1 also counts as
    // true.
    virtual int getDeviceFlag(int n) = 0;         // 1/0, -1 for n outside 0-31
    virtual void setCurProgram(int, uint8_t number) = 0;
    virtual uint8_t getCurProgram() = 0;
    virtual void setInfoProgram(uint8_t program) = 0;
    virtual uint8_t getInfoProgram() = 0;
    virtual void setProgUsed(int i, uint8_t flag) = 0;
    virtual uint8_t getProgUsed(int i) = 0;
    // name: up to 20 bytes, read no further than its first zero byte
    virtual void setProgName(int i, const char* name) = 0;
    // the stored 20 bytes, not terminated (AmpText::decode(name, 20) turns
    // them into text); null for i outside 0-30. The reply handler rewrites
    // them, so read them after the reply's wait or its refresh.
    virtual const char* getProgName(int i) = 0;
    virtual void setProgBlockByte(int chcode, int block, int index, uint8_t value) = 0;
    virtual uint8_t getProgBlockByte(int ch, int block, int index) = 0;
    // Store the block's bytes before this call, since whatever the stored block holds then is what
    // gets applied. FullRead::runKept and FullRead::apply rely on the two steps being separate.
    virtual void applyProgBlock(int chcode, int block) = 0;
    // The sink is called on the protocol thread and cannot be deleted through this pointer, so its
    // owner keeps it alive for as long as replies may still report to it.
    virtual void setCommStatus(ICommStatus* sink) = 0;
    // Passed by value, so the eight bytes travel as one snapshot. Outputs follow the inputs:
    // output(2) reads value[6].
    virtual void setLevels(LevelRecord levels) = 0;
    virtual LevelRecord getLevels() = 0;
    // The index here and in the next three methods is a channel pair, not a channel number.
    virtual void setOutputMode(int pair, uint8_t mode) = 0;
    virtual uint8_t getOutputMode(int pair) = 0;
    virtual void setInputMode(int pair, uint8_t mode) = 0;
    virtual uint8_t getInputMode(int pair) = 0;
    virtual void setInputSource(int ch, uint8_t v) = 0;
    virtual uint8_t getInputSource(int ch) = 0;
    virtual void setAnalogSens(int ch, uint8_t v) = 0;
    virtual uint8_t getAnalogSens(int ch) = 0;
    // A program block has room for 22 bits of delay (ProgBlock::delaySamples), so 4194303 samples
    // is the most that it can carry.
    virtual void setDelay(int ch, uint32_t samples) = 0;
    virtual uint32_t getDelay(int ch) = 0;
    virtual void setDelayEnable(int ch, uint8_t v) = 0;
    virtual uint8_t getDelayEnable(int ch) = 0;
    virtual void setLimiter(int ch, uint8_t v) = 0;
    virtual uint8_t getLimiter(int ch) = 0;
    virtual void setLineVoltage(int ch, uint16_t v) = 0;
    virtual uint16_t getLineVoltage(int ch) = 0;
    virtual void setVoltHighLimit(int ch, uint16_t v) = 0;
    virtual uint16_t getVoltHighLimit(int ch) = 0;
    virtual void setVoltLowLimit(int ch, uint16_t v) = 0;
    virtual uint16_t getVoltLowLimit(int ch) = 0;
    virtual void setAmpFlag0(int ch, uint8_t v) = 0;
    virtual uint8_t getAmpFlag0(int ch) = 0;
    virtual void setAmpFlag7(int ch, uint8_t v) = 0;
    virtual uint8_t getAmpFlag7(int ch) = 0;
    virtual void setThermalErrorLevel(int ch, uint8_t v) = 0;
    virtual uint8_t getThermalErrorLevel(int ch) = 0;
    virtual void setThermalActual(int ch, uint8_t v) = 0;
    virtual uint8_t getThermalActual(int ch) = 0;
    virtual void setThermalEnable(int ch, uint8_t v) = 0;
    virtual uint8_t getThermalEnable(int ch) = 0;
    virtual void setLoadTestEnable(int ch, uint8_t v) = 0;
    virtual uint8_t getLoadTestEnable(int ch) = 0;
    virtual void setLoadHighLimit(int ch, uint8_t v) = 0;
    virtual uint8_t getLoadHighLimit(int ch) = 0;
    virtual void setLoadLowLimit(int ch, uint8_t v) = 0;
    virtual uint8_t getLoadLowLimit(int ch) = 0;
    virtual void setLoadNominal(int ch, uint8_t v) = 0;
    virtual uint8_t getLoadNominal(int ch) = 0;
    virtual void setLoadStatus(int ch, uint8_t v) = 0;
    virtual uint8_t getLoadStatus(int ch) = 0;
    // The two parts are whole units and one decimal digit: a = 4 and b = 7 give (40 + 7) * 2 = 94,
    // which is twenty times 4.7. Divide by 20 to show it.
    virtual void setLoadAverage(int ch, int a, int b) = 0;   // (a * 10 + b) * 2
    virtual uint16_t getLoadAverage(int ch) = 0;
    // Scaled like the load average but without a channel. Two byte arguments give at most (2550 +
    // 255) * 2 = 5610.
    virtual void setImpedance(uint8_t a, uint8_t b) = 0;     // (a * 10 + b) * 2
    virtual uint32_t getImpedance() = 0;
    virtual void setWhiteNoiseGain(int ch, uint8_t v) = 0;
    virtual uint8_t getWhiteNoiseGain(int ch) = 0;
    virtual void setWhiteNoiseEnable(int ch, uint8_t v) = 0;
    virtual uint8_t getWhiteNoiseEnable(int ch) = 0;
    virtual void setPinkNoiseGain(int ch, uint8_t v) = 0;
    virtual uint8_t getPinkNoiseGain(int ch) = 0;
    virtual void setPinkNoiseEnable(int ch, uint8_t v) = 0;
    virtual uint8_t getPinkNoiseEnable(int ch) = 0;
    virtual void setSineGain(int ch, uint16_t v) = 0;
    virtual uint16_t getSineGain(int ch) = 0;
    virtual void setSineSpeed(int ch, uint16_t v) = 0;
    virtual uint16_t getSineSpeed(int ch) = 0;
    virtual void setSineEnable(int ch, uint16_t v) = 0;
    virtual uint16_t getSineEnable(int ch) = 0;
    virtual void setBandEnable(int ch, int band, uint8_t v) = 0;
    virtual uint8_t getBandEnable(int ch, int band) = 0;
    virtual uint8_t getCurBand() = 0;
    // That code is 230, which a read of block 6 also raises (224 + 6), so a display's handler has
    // to cope with both causes.
    virtual void setCurBand(uint8_t band) = 0;            // then cmd_band_select
    virtual uint8_t getBandType(int ch, int band) = 0;
    virtual void setBandType(int ch, int band, uint8_t type) = 0;
    virtual uint8_t getBandQ(int ch, int band) = 0;
    // Covers frequency, gain and Q; the type and the enable state have setters of their own.
    virtual void setBand(int ch, int band, uint16_t frequency, uint16_t gain, uint8_t q) = 0;
    virtual uint16_t getBandGain(int ch, int band) = 0;
    // stores min(gain, 60); the remote device also sends the band
    virtual void setBandGain(int ch, int band, int gain, int unused) = 0;
    // The record has the form sendEqBand takes. Its typeFlags byte joins two settings that have
    // separate getters: by ProgBlock::decodeBand, 0x83 means type 3, enabled.
    virtual BandRecord getBandRecord(uint8_t ch, uint8_t band) = 0;
    virtual uint8_t getEqBypass(int ch) = 0;
    virtual void setEqBypass(int ch, uint8_t v) = 0;
    virtual uint16_t getBandFreq(int ch, int band) = 0;
    virtual void setBandFreq(int ch, int band, uint16_t frequency) = 0;
    virtual uint8_t getCrossEnable(int ch) = 0;
    virtual void setCrossEnable(int ch, uint8_t v) = 0;
    virtual uint16_t getCrossFreq(int ch) = 0;
    virtual void setCrossFreq(int ch, uint16_t frequency) = 0;
    virtual uint16_t getBandPassGain(int ch) = 0;
    virtual void setBandPassGain(int ch, uint16_t gain) = 0;
    virtual uint8_t getPolarity(int ch) = 0;
    virtual void setPolarity(int ch, uint8_t v) = 0;
    virtual void setBandQ(int ch, int band, uint8_t q) = 0;   // then cmd_band_select
    virtual uint8_t getBandBypass(int ch, int band) = 0;
    virtual void resetEq(int ch) = 0;                         // then cmd_reload, a = ch
    virtual void setLoadRecord(uint8_t v) = 0;
    virtual uint8_t getLoadRecord() = 0;
    virtual void setSweepRunning(uint8_t v) = 0;
    virtual uint8_t getSweepRunning() = 0;
    virtual void setHpFreq(int ch, uint16_t frequency) = 0;
    virtual void setHpType(int ch, uint8_t type) = 0;
    virtual void setLpType(int ch, uint8_t type) = 0;
    virtual void setLpFreq(int ch, uint16_t frequency) = 0;
    virtual uint16_t getHpFreq(int ch) = 0;
    virtual uint8_t getHpType(int ch) = 0;
    virtual uint16_t getLpFreq(int ch) = 0;
    virtual uint8_t getLpType(int ch) = 0;
    virtual void setLpEnable(int ch, uint8_t v) = 0;
    virtual void setHpEnable(int ch, uint8_t v) = 0;
    virtual uint8_t getLpEnable(int ch) = 0;
    virtual uint8_t getHpEnable(int ch) = 0;
    // Because the field is shared, a write here also changes what getBandPassGain returns, and the
    // later of two writes wins.
    virtual void setInputGain(int ch, uint16_t gain) = 0;    // same field as BandPassGain
    virtual uint16_t getInputGain(int ch) = 0;
    virtual void setMute(int ch, uint8_t v) = 0;
    virtual uint8_t getMute(int ch) = 0;
    virtual void setReportEnable1(uint8_t v) = 0;
    virtual uint8_t getReportEnable1() = 0;
    virtual void setReportEnable2(uint8_t v) = 0;
    virtual uint8_t getReportEnable2() = 0;
    virtual void setTemperature(int k, uint32_t v) = 0;
    virtual uint32_t getTemperature(int k) = 0;
    virtual uint16_t getWaveValue(int k, int point) = 0;
    virtual void setWaveValue(int k, int point, uint16_t v) = 0;
    // In the network setters the value comes before the index, the reverse of the other indexed
    // setters. Both are integers, so swapped arguments still compile.
    virtual void setNetAddr(uint32_t value, int i) = 0;
    virtual uint32_t getNetAddr(int i) = 0;
    virtual void setNetMode(uint32_t value, int i) = 0;
    virtual uint32_t getNetMode(int i) = 0;
    virtual void setNetId(uint32_t value, int i) = 0;
    virtual uint32_t getNetId(int i) = 0;
    virtual uint8_t getMachineType() = 0;
    virtual void setElectricCurrent(int ch, uint16_t v) = 0;
    virtual uint16_t getElectricCurrent(int ch) = 0;

    // commands
    virtual void sendSearch() = 0;
    virtual void sendConnect() = 0;
    virtual void sendDisconnect() = 0;
    virtual void sendPanelLock(const uint8_t* record) = 0;   // 10 bytes
    virtual void sendEqBand(uint8_t ch, uint8_t band, BandRecord rec) = 0;
    virtual void sendEqBypass(uint8_t ch, uint8_t on) = 0;
    // which: 0 high-pass, 1 low-pass, 2 crosspoint; type is XoverFilterType
    virtual void sendCrossover(uint8_t ch, uint8_t which, uint8_t type, uint16_t frequency,
                               uint8_t enable) = 0;
    // No length is passed for this array, so the caller must supply all five bytes. The same holds
    // for the fixed-size records of sendPanelLock and writeNetConfig.
    virtual void sendLimiter(uint8_t ch, const uint8_t* values) = 0;   // 5 bytes
    virtual void sendParam(uint8_t ch, uint8_t id, const uint8_t* bytes, uint8_t n) = 0;
    // Mute comes before gain and both are bytes, so a swap compiles unnoticed. The stored gain is
    // 16 bits wide; a value above 255 would lose its upper byte here.
    virtual void sendGainMute(uint8_t ch, uint8_t mute, uint8_t gain) = 0;
    virtual void sendDelay(uint8_t ch, uint32_t samples, uint8_t enable) = 0;
    virtual void sendPolarity(uint8_t ch, uint8_t value) = 0;
    virtual void sendInputMode(uint8_t pair, uint8_t mode) = 0;
    virtual void sendOutputMode(uint8_t pair, uint8_t mode) = 0;
    virtual void readLevels() = 0;
    virtual void readAmpStatus() = 0;
    virtual void readLoadStatus() = 0;
    virtual void readImpedance(uint16_t step) = 0;
    // The length precedes the payload, whereas sendParam takes its count last. As a byte it limits
    // the payload to 255 bytes.
    virtual void sendRaw(uint8_t command, uint8_t length, const uint8_t* payload) = 0;
    virtual void writeProgBlock(uint8_t block, uint8_t program, uint8_t ch, const uint8_t* bytes) = 0;
    // To await the reply, begin the wait before this call. The request claims the wait open at the
    // moment it is queued; one begun afterwards would be left for a later request. Block comes
    // first, then program, then channel, all bytes, so a wrong order compiles.
    virtual void readProgBlock(uint8_t block, uint8_t program, uint8_t ch) = 0;
    virtual void storeProg(uint8_t program, const char* name) = 0;
    virtual void recallProg(uint8_t program) = 0;
    virtual void sendCmd65() = 0;
    virtual void deleteProg(uint8_t program) = 0;
    virtual void writeProgName(uint8_t program, uint8_t used, const char* name) = 0;
    virtual void readProgInfo(uint8_t program) = 0;
    virtual void writeNetConfig(const uint8_t* record) = 0;   // 20 bytes
    virtual void readNetConfig() = 0;

    // Public and virtual, unlike the destructors of IDISPWIDGET and ICommStatus, so a device may
    // be deleted through this interface.
    virtual ~IDEVICE() = default;
};
