/*
 * Keeps one amplifier's settings, meter readings and stored programs in memory and tells attached
 * displays about changes. CRemoteDevice owns one instance, writes decoded replies into it, and
 * reads it back for the device address, link state and values it sends again. A reply is stored
 * first and broadcast afterwards, so a display that reads the store from its slot finds the new
 * value. Program blocks take two steps: raw bytes are collected per amplifier, then applied to the
 * channel parameters. Displays and stored values have separate locks, which lets a broadcast run
 * while the values stay readable.
 */
#pragma once
#include "IDEVICE.h"
#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

// The parameter store: the program's whole picture of one amplifier. Its
// command operations do nothing. The GUI thread and the reply handler on the
// protocol thread use it at once, so every operation takes `m_lock`;
// broadcasts run without it, because a display called on the GUI thread may
// read the store from its slot at once.
class CLocalDevice : public IDEVICE {
public:
    // The amplifiers' own channels are the upper four: a status reply for amplifier k (0-3) is
    // stored under channel 4 + k, so amplifier 2 is channel 6. Arrays sized by ampCount are
    // indexed by k, not by channel.
    static constexpr int channelCount = 8;
    static constexpr int maxBands = 15;
    static constexpr int ampCount = 4;
    // CRemoteDevice repeats this bound as progNumbers and refuses a program information reply
    // numbered 31 or above before it stores anything, so the two must change together.
    static constexpr int programCount = 31;   // 0 current, 1-30 presets
    // This is also the width on the wire: a program information reply is 22 bytes, made of the
    // number, the used flag and 20 name bytes. Changing it alters the store and rename requests
    // too.
    static constexpr int nameBytes = 20;
    static const int BandCounts[channelCount];

    CLocalDevice();
    ~CLocalDevice() override;
    CLocalDevice(const CLocalDevice&) = delete;
    CLocalDevice& operator=(const CLocalDevice&) = delete;

    void attachWidget(IDISPWIDGET* w) override;
    // The list holds plain pointers, so a display has to be detached before it is destroyed;
    // otherwise the next broadcast would call through a dangling pointer.
    void detachWidget(IDISPWIDGET* w) override;
    // Store the new values before calling this. The meaning of a and b depends on the code: for a
    // panel lock, a is 1 when the amplifier confirmed and b is the state that was requested.
    // Program block n is announced as cmd_read_proginfo + n, so those codes must stay consecutive.
    void broadcastRefresh(int code, int a, int b) override;
    void broadcastTimeOut() override;
    void reset() override;

    void setCurChannel(uint8_t ch) override;
    uint8_t getCurChannel() override;
    // CRemoteDevice sets 100 after handing a request to the protocol and 0 when a record comes
    // back, answered or not.
    void setRequestPending(uint8_t v) override;
    // Goes into each queued request except the search, which uses address 1.
    uint8_t getDevAddr() override;
    void setDevAddr(uint8_t addr) override;
    bool isChinese() override;
    void setLanguage(uint8_t code) override;
    uint8_t isOnline() override;
    // Changes the stored state only. Taking a link down through CRemoteDevice::setOnline also
    // forgets owed edits and withdraws queued requests that need the link.
    void setOnline(uint8_t online) override;
    void setConnectPending(uint32_t v) override;
    void reserved(int, int) override;
    void setPanelLock(int, uint8_t state) override;
    uint8_t getPanelLock(int) override;
    // Flag n is bit n % 8 of status byte n / 8, giving numbers 0-31. Bit 3 of the second byte is 8
    // * 1 + 3, flag 11.
    void setDeviceFlag(int n, uint8_t value) override;
    int getDeviceFlag(int n) override;
    void setCurProgram(int, uint8_t number) override;
    uint8_t getCurProgram() override;
    void setInfoProgram(uint8_t program) override;
    uint8_t getInfoProgram() override;
    void setProgUsed(int i, uint8_t flag) override;
    uint8_t getProgUsed(int i) override;
    void setProgName(int i, const char* name) override;
    const char* getProgName(int i) override;
    // Takes the channel code from the reply, not a channel number. The index counts data bytes
    // after the block's header, and the caller has already rejected codes that belong to no
    // amplifier.
    void setProgBlockByte(int chcode, int block, int index, uint8_t value) override;
    uint8_t getProgBlockByte(int ch, int block, int index) override;
    // Call it once all bytes of the block are stored. Replies to requests queued in batch mode
    // skip this step, so reading presets for a save leaves the running parameters as they are.
    void applyProgBlock(int chcode, int block) override;
    void setCommStatus(ICommStatus* sink) override;
    // A failed level read stores a default-constructed record, so old meter values do not linger
    // after the amplifier stops answering.
    void setLevels(LevelRecord levels) override;
    LevelRecord getLevels() override;
    // a and b are two neighbouring reply bytes kept as one 16-bit value. Channel 5 (k = 1) takes
    // bytes 4 + 2 * 1 = 6 and 7.
    void setLoadAverage(int ch, int a, int b) override;
    uint16_t getLoadAverage(int ch) override;
    // An error reply stores 0, 0, replacing the previous measurement.
    void setImpedance(uint8_t a, uint8_t b) override;
    uint32_t getImpedance() override;
    uint8_t getCurBand() override;
    void setCurBand(uint8_t band) override;
    void setBand(int ch, int band, uint16_t frequency, uint16_t gain, uint8_t q) override;
    // CRemoteDevice calls this first, then reads the whole band back and sends it, because the
    // band command carries the full record and not the gain alone.
    void setBandGain(int ch, int band, int gain, int unused) override;
    // Returns a copy that can be encoded without holding the lock. The arguments are 8 bits wide,
    // so 256 would wrap to band 0; CRemoteDevice checks for 0-255 before converting.
    BandRecord getBandRecord(uint8_t ch, uint8_t band) override;
    void setBandQ(int ch, int band, uint8_t q) override;
    void resetEq(int ch) override;
    void setLoadRecord(uint8_t v) override;
    uint8_t getLoadRecord() override;
    void setSweepRunning(uint8_t v) override;
    uint8_t getSweepRunning() override;
    void setReportEnable1(uint8_t v) override;
    uint8_t getReportEnable1() override;
    void setReportEnable2(uint8_t v) override;
    uint8_t getReportEnable2() override;
    void setTemperature(int k, uint32_t v) override;
    uint32_t getTemperature(int k) override;
    uint16_t getWaveValue(int k, int point) override;
    void setWaveValue(int k, int point, uint16_t v) override;
    // The address is a big-endian number: bytes 1, 2, 3, 4 become 0x01020304. A configuration
    // reply fills entries 0, 1 and 2 from offsets 0, 4 and 10, but mode and id for entry 0 only.
    void setNetAddr(uint32_t value, int i) override;
    uint32_t getNetAddr(int i) override;
    void setNetMode(uint32_t value, int i) override;
    uint32_t getNetMode(int i) override;
    void setNetId(uint32_t value, int i) override;
    uint32_t getNetId(int i) override;
    uint8_t getMachineType() override;

    // per-channel values
    void setOutputMode(int pair, uint8_t v) override;
    uint8_t getOutputMode(int pair) override;
    void setInputMode(int pair, uint8_t v) override;
    uint8_t getInputMode(int pair) override;
    void setInputSource(int ch, uint8_t v) override;
    uint8_t getInputSource(int ch) override;
    void setAnalogSens(int ch, uint8_t v) override;
    uint8_t getAnalogSens(int ch) override;
    // sendDelay has room for 23 bits, with the enable flag in the top bit of the last byte. 70000
    // (0x011170) with the delay enabled goes out as 0x70, 0x11, 0x81.
    void setDelay(int ch, uint32_t v) override;
    uint32_t getDelay(int ch) override;
    void setDelayEnable(int ch, uint8_t v) override;
    uint8_t getDelayEnable(int ch) override;
    void setLimiter(int ch, uint8_t v) override;
    uint8_t getLimiter(int ch) override;
    void setLineVoltage(int ch, uint16_t v) override;
    uint16_t getLineVoltage(int ch) override;
    void setVoltHighLimit(int ch, uint16_t v) override;
    uint16_t getVoltHighLimit(int ch) override;
    void setVoltLowLimit(int ch, uint16_t v) override;
    uint16_t getVoltLowLimit(int ch) override;
    void setAmpFlag0(int ch, uint8_t v) override;
    uint8_t getAmpFlag0(int ch) override;
    void setAmpFlag7(int ch, uint8_t v) override;
    uint8_t getAmpFlag7(int ch) override;
    void setThermalErrorLevel(int ch, uint8_t v) override;
    uint8_t getThermalErrorLevel(int ch) override;
    void setThermalActual(int ch, uint8_t v) override;
    uint8_t getThermalActual(int ch) override;
    void setThermalEnable(int ch, uint8_t v) override;
    uint8_t getThermalEnable(int ch) override;
    void setLoadTestEnable(int ch, uint8_t v) override;
    uint8_t getLoadTestEnable(int ch) override;
    void setLoadHighLimit(int ch, uint8_t v) override;
    uint8_t getLoadHighLimit(int ch) override;
    void setLoadLowLimit(int ch, uint8_t v) override;
    uint8_t getLoadLowLimit(int ch) override;
    void setLoadNominal(int ch, uint8_t v) override;
    uint8_t getLoadNominal(int ch) override;
    void setLoadStatus(int ch, uint8_t v) override;
    uint8_t getLoadStatus(int ch) override;
    void setWhiteNoiseGain(int ch, uint8_t v) override;
    uint8_t getWhiteNoiseGain(int ch) override;
    void setWhiteNoiseEnable(int ch, uint8_t v) override;
    uint8_t getWhiteNoiseEnable(int ch) override;
    void setPinkNoiseGain(int ch, uint8_t v) override;
    uint8_t getPinkNoiseGain(int ch) override;
    void setPinkNoiseEnable(int ch, uint8_t v) override;
    uint8_t getPinkNoiseEnable(int ch) override;
    void setSineGain(int ch, uint16_t v) override;
    uint16_t getSineGain(int ch) override;
    void setSineSpeed(int ch, uint16_t v) override;
    uint16_t getSineSpeed(int ch) override;
    void setSineEnable(int ch, uint16_t v) override;
    uint16_t getSineEnable(int ch) override;
    void setEqBypass(int ch, uint8_t v) override;
    uint8_t getEqBypass(int ch) override;
    void setCrossEnable(int ch, uint8_t v) override;
    uint8_t getCrossEnable(int ch) override;
    void setCrossFreq(int ch, uint16_t v) override;
    uint16_t getCrossFreq(int ch) override;
    void setBandPassGain(int ch, uint16_t v) override;
    uint16_t getBandPassGain(int ch) override;
    void setPolarity(int ch, uint8_t v) override;
    uint8_t getPolarity(int ch) override;
    void setHpFreq(int ch, uint16_t v) override;
    uint16_t getHpFreq(int ch) override;
    // Types count from 0 here and from 1 on the wire: sendCrossover adds 1, so a stored 0 is sent
    // as 1.
    void setHpType(int ch, uint8_t v) override;
    uint8_t getHpType(int ch) override;
    void setLpFreq(int ch, uint16_t v) override;
    uint16_t getLpFreq(int ch) override;
    void setLpType(int ch, uint8_t v) override;
    uint8_t getLpType(int ch) override;
    // When a resent crosspoint would override a newer filter edit, CRemoteDevice rebuilds that
    // filter from the stored type, frequency and enable. An edit must therefore be stored here as
    // well as sent.
    void setLpEnable(int ch, uint8_t v) override;
    uint8_t getLpEnable(int ch) override;
    void setHpEnable(int ch, uint8_t v) override;
    uint8_t getHpEnable(int ch) override;
    void setInputGain(int ch, uint16_t v) override;
    uint16_t getInputGain(int ch) override;
    void setMute(int ch, uint8_t v) override;
    uint8_t getMute(int ch) override;
    // Status replies set this for channel 4 only, and only when they carry a thirteenth byte.
    void setElectricCurrent(int ch, uint16_t v) override;
    uint16_t getElectricCurrent(int ch) override;
    void setBandEnable(int ch, int band, uint8_t v) override;
    uint8_t getBandEnable(int ch, int band) override;
    void setBandType(int ch, int band, uint8_t v) override;
    uint8_t getBandType(int ch, int band) override;
    void setBandFreq(int ch, int band, uint16_t v) override;
    uint16_t getBandFreq(int ch, int band) override;
    uint8_t getBandQ(int ch, int band) override;
    uint16_t getBandGain(int ch, int band) override;
    uint8_t getBandBypass(int ch, int band) override;

    // commands: nothing on the store
    void sendSearch() override {}
    void sendConnect() override {}
    void sendDisconnect() override {}
    void sendPanelLock(const uint8_t*) override {}
    void sendEqBand(uint8_t, uint8_t, BandRecord) override {}
    void sendEqBypass(uint8_t, uint8_t) override {}
    void sendCrossover(uint8_t, uint8_t, uint8_t, uint16_t, uint8_t) override {}
    void sendLimiter(uint8_t, const uint8_t*) override {}
    void sendParam(uint8_t, uint8_t, const uint8_t*, uint8_t) override {}
    void sendGainMute(uint8_t, uint8_t, uint8_t) override {}
    void sendDelay(uint8_t, uint32_t, uint8_t) override {}
    void sendPolarity(uint8_t, uint8_t) override {}
    void sendInputMode(uint8_t, uint8_t) override {}
    void sendOutputMode(uint8_t, uint8_t) override {}
    void readLevels() override {}
    void readAmpStatus() override {}
    void readLoadStatus() override {}
    void readImpedance(uint16_t) override {}
    void sendRaw(uint8_t, uint8_t, const uint8_t*) override {}
    void writeProgBlock(uint8_t, uint8_t, uint8_t, const uint8_t*) override {}
    void readProgBlock(uint8_t, uint8_t, uint8_t) override {}
    void storeProg(uint8_t, const char*) override {}
    void recallProg(uint8_t) override {}
    void sendCmd65() override {}
    void deleteProg(uint8_t) override {}
    void writeProgName(uint8_t, uint8_t, const char*) override {}
    void readProgInfo(uint8_t) override {}
    void writeNetConfig(const uint8_t*) override {}
    void readNetConfig() override {}

    // If a constructor of this class calls it, this class's version runs even for a derived
    // object.
    virtual void initDefaults();

private:
    struct ChannelParams {
        uint8_t inputMode, inputSource, analogSens;
        uint8_t whiteGain, whiteEnable, pinkGain, pinkEnable;
        uint16_t sineGain, sineSpeed, sineEnable;
        uint8_t mute;
        uint32_t delay;
        uint8_t delayEnable, limiter;
        uint16_t lineVoltage, voltHighLimit, voltLowLimit;
        uint8_t ampFlag7, ampFlag0;
        uint16_t current;
        uint8_t thermalErrorLevel, thermalActual, thermalEnable;
        uint8_t loadHighLimit, loadLowLimit, loadNominal, loadTestMode, loadStatus;
        uint16_t loadAverage;
        uint8_t outputMode, crossEnable;
        uint16_t gain;
        uint8_t polarity;
        uint16_t crossFreq;
        uint8_t hpEnable, lpEnable;
        uint16_t hpFreq;
        uint8_t hpType;
        uint16_t lpFreq;
        uint8_t lpType, eqBypass;
        // Each channel has room for maxBands bands whatever its own count, which gives the arrays
        // the one type the band templates accept.
        uint8_t bandQ[maxBands], bandType[maxBands], bandBypass[maxBands], bandEnable[maxBands];
        uint16_t bandFreq[maxBands], bandGain[maxBands];
    };
    struct ProgramRecord {
        uint8_t used;
        char name[nameBytes];
    };
    // Rows follow the block ranges, so block 6 is curve row 6 - 4 = 2. Doubling a byte gives up to
    // 510, hence the 16-bit curve elements.
    struct AmpBlocks {
        uint8_t bytes[3][128];     // blocks 1-3 as received
        uint16_t curve[4][128];    // blocks 4-7, twice each received byte
    };
    struct NetEntry {
        uint32_t address, mode, id;
    };

    template <typename T> T getField(int ch, T ChannelParams::*field);
    // T is deduced from both the field and the value, so the two types must match exactly: a plain
    // int literal for a uint8_t field does not compile without a cast.
    template <typename T> void setField(int ch, T ChannelParams::*field, T v);
    template <typename T> T getBandField(int ch, int band, T (ChannelParams::*field)[maxBands]);
    template <typename T>
    void setBandField(int ch, int band, T (ChannelParams::*field)[maxBands], T v);
    // The result points into shared state, so use it only while m_lock is held. std::mutex is not
    // recursive: code that holds it must not call a public operation that locks again.
    ChannelParams* chan(int ch);
    void setChannelDefaults(ChannelParams& c);
    void resetBands(int ch);
    void applyBands(int k, int block);
    void applyBlock3Input(int k);
    void applyBlock3Rest(int k);
    void applyCurve(int k, int block);

    // guards displays (changed on the GUI thread, read by every broadcast)
    std::mutex m_displayLock;
    std::vector<IDISPWIDGET*> displays;
    // guards every field below
    std::mutex m_lock;
    QString language;
    uint32_t temperatures[ampCount] = {};
    uint8_t online = 0;
    uint8_t devAddr = 0;
    uint8_t curChannel = 0;
    uint8_t curBand = 0;
    uint8_t machineType = 0;
    uint8_t panelLock = 0;
    uint8_t curProgram = 0;
    uint8_t deviceFlags[4] = {};
    ProgramRecord programs[programCount] = {};
    uint8_t infoProgram = 0;
    uint8_t loadRecord = 0;
    uint8_t sweepRunning = 0;
    LevelRecord levels;
    // All fields are zero until defaults or replies are written.
    ChannelParams channels[channelCount] = {};
    // Kept apart from channels, so a block can be received whole before any running parameter
    // changes.
    AmpBlocks progBlocks[ampCount] = {};
    uint32_t connectPending = 0;
    uint8_t requestPending = 0;
    uint32_t impedance = 0;
    NetEntry netConfig[3] = {};
    uint16_t waveTable[ampCount][365] = {};
    uint8_t reportEnable1 = 0;
    uint8_t reportEnable2 = 0;
};
