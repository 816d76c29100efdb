#pragma once
#include "CLocalDevice.h"
#include "EditLedger.h"
#include "IDEVICE.h"
#include "IPROTOCOL.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

struct CHubFlags;
struct packet_t;
class WaitFlag;
class QString;

// The device model the windows use: passes every parameter operation to its
// own store, turns each command operation into one queued transaction and,
// as the protocol's listener, copies each reply into the store.
class CRemoteDevice : public IDEVICE, public IProtocolEvent {
public:
    // The longest payload a request frame can carry.
    static constexpr int maxPayload = 117;

    CRemoteDevice();
    ~CRemoteDevice() override;
    CRemoteDevice(const CRemoteDevice&) = delete;
    CRemoteDevice& operator=(const CRemoteDevice&) = delete;

    // Set by the hub before any window exists; not owned.
    void setProtocol(IPROTOCOL* p) { protocol = p; }
    // The busy flags the reply handler clears and reads (the hub's).
    void setHubFlags(CHubFlags* f) { flags = f; }
    CLocalDevice* store() { return local; }

    void onPacket(packet_t* pkt) override;

    // Takes back the requests of the commands `which` picks: those still
    // queued are never sent and their waits fail at once; the one on the
    // wire has its attempt cut short and reaches the handler failed.
    void withdraw(const std::function<bool(uint8_t cmd)>& which);
    // The same for the requests `which` picks by their whole record; it
    // runs under the protocol's queue lock (IPROTOCOL::withdraw).
    void withdrawRequests(const IPROTOCOL::RecordFilter& which);
    // True while a request of `cmd` waits in the queue or on the wire.
    bool awaiting(uint8_t cmd);
    // A request whose outcome a wait on `flag` (the hub's waitReply or
    // progWriting) still waits for, still queued once its own attempts and
    // those of every request queued ahead of it could all be over, is taken
    // back: the queue has stopped moving; it never goes out, and the wait
    // fails. One on the wire is left to its attempts.
    void expireWait(const WaitFlag& flag);
    // Takes back the request that wait `token` on `flag` belongs to, still
    // queued or on the wire, so that a wait that has ended failed leaves
    // nothing to go out after it.
    void withdrawWait(const WaitFlag& flag, uint32_t token);
    // While a hold lasts (a recall runs, and then reads back what the
    // amplifier runs when its answer did not come), the edits owed are not
    // sent again. Holds nest. `moot`: the amplifier runs the recalled
    // preset, which replaced them.
    void holdOwed();
    void releaseOwed(bool moot);
    // A write of the band failed or was refused, and the amplifier has not
    // answered the band's newest record since: the model's value is not
    // yet the amplifier's.
    bool owesBand(uint8_t ch, uint8_t band) const;

    void reset() override {}
    void setCommStatus(ICommStatus* sink) override { statusSink.store(sink, std::memory_order_release); }
    void setBandGain(int ch, int band, int gain, int unused) override;

    // parameters: the store's
    void attachWidget(IDISPWIDGET* w) override { local->attachWidget(w); }
    void detachWidget(IDISPWIDGET* w) override { local->detachWidget(w); }
    void broadcastRefresh(int code, int a, int b) override { local->broadcastRefresh(code, a, b); }
    // After the displays' sends, the owed edits go out again.
    void broadcastTimeOut() override;
    void setCurChannel(uint8_t ch) override { local->setCurChannel(ch); }
    uint8_t getCurChannel() override { return local->getCurChannel(); }
    void setRequestPending(uint8_t v) override { local->setRequestPending(v); }
    uint8_t getDevAddr() override { return local->getDevAddr(); }
    void setDevAddr(uint8_t addr) override { local->setDevAddr(addr); }
    bool isChinese() override { return local->isChinese(); }
    void setLanguage(uint8_t code) override { local->setLanguage(code); }
    uint8_t isOnline() override { return local->isOnline(); }
    // Going offline takes back every request still queued that needs the link.
    void setOnline(uint8_t online) override;
    void setConnectPending(uint32_t v) override { local->setConnectPending(v); }
    void reserved(int a0, int a1) override { local->reserved(a0, a1); }
    void setPanelLock(int a0, uint8_t state) override { local->setPanelLock(a0, state); }
    uint8_t getPanelLock(int a0) override { return local->getPanelLock(a0); }
    void setDeviceFlag(int n, uint8_t value) override { local->setDeviceFlag(n, value); }
    int getDeviceFlag(int n) override { return local->getDeviceFlag(n); }
    void setCurProgram(int a0, uint8_t number) override { local->setCurProgram(a0, number); }
    uint8_t getCurProgram() override { return local->getCurProgram(); }
    void setInfoProgram(uint8_t program) override { local->setInfoProgram(program); }
    uint8_t getInfoProgram() override { return local->getInfoProgram(); }
    void setProgUsed(int i, uint8_t flag) override { local->setProgUsed(i, flag); }
    uint8_t getProgUsed(int i) override { return local->getProgUsed(i); }
    void setProgName(int i, const char* name) override { local->setProgName(i, name); }
    const char* getProgName(int i) override { return local->getProgName(i); }
    void setProgBlockByte(int chcode, int block, int index, uint8_t value) override { local->setProgBlockByte(chcode, block, index, value); }
    uint8_t getProgBlockByte(int ch, int block, int index) override { return local->getProgBlockByte(ch, block, index); }
    void applyProgBlock(int chcode, int block) override { local->applyProgBlock(chcode, block); }
    void setLevels(LevelRecord levels) override { local->setLevels(levels); }
    LevelRecord getLevels() override { return local->getLevels(); }
    void setOutputMode(int pair, uint8_t mode) override { local->setOutputMode(pair, mode); }
    uint8_t getOutputMode(int pair) override { return local->getOutputMode(pair); }
    void setInputMode(int pair, uint8_t mode) override { local->setInputMode(pair, mode); }
    uint8_t getInputMode(int pair) override { return local->getInputMode(pair); }
    void setInputSource(int ch, uint8_t v) override { local->setInputSource(ch, v); }
    uint8_t getInputSource(int ch) override { return local->getInputSource(ch); }
    void setAnalogSens(int ch, uint8_t v) override { local->setAnalogSens(ch, v); }
    uint8_t getAnalogSens(int ch) override { return local->getAnalogSens(ch); }
    void setDelay(int ch, uint32_t samples) override { local->setDelay(ch, samples); }
    uint32_t getDelay(int ch) override { return local->getDelay(ch); }
    void setDelayEnable(int ch, uint8_t v) override { local->setDelayEnable(ch, v); }
    uint8_t getDelayEnable(int ch) override { return local->getDelayEnable(ch); }
    void setLimiter(int ch, uint8_t v) override { local->setLimiter(ch, v); }
    uint8_t getLimiter(int ch) override { return local->getLimiter(ch); }
    void setLineVoltage(int ch, uint16_t v) override { local->setLineVoltage(ch, v); }
    uint16_t getLineVoltage(int ch) override { return local->getLineVoltage(ch); }
    void setVoltHighLimit(int ch, uint16_t v) override { local->setVoltHighLimit(ch, v); }
    uint16_t getVoltHighLimit(int ch) override { return local->getVoltHighLimit(ch); }
    void setVoltLowLimit(int ch, uint16_t v) override { local->setVoltLowLimit(ch, v); }
    uint16_t getVoltLowLimit(int ch) override { return local->getVoltLowLimit(ch); }
    void setAmpFlag0(int ch, uint8_t v) override { local->setAmpFlag0(ch, v); }
    uint8_t getAmpFlag0(int ch) override { return local->getAmpFlag0(ch); }
    void setAmpFlag7(int ch, uint8_t v) override { local->setAmpFlag7(ch, v); }
    uint8_t getAmpFlag7(int ch) override { return local->getAmpFlag7(ch); }
    void setThermalErrorLevel(int ch, uint8_t v) override { local->setThermalErrorLevel(ch, v); }
    uint8_t getThermalErrorLevel(int ch) override { return local->getThermalErrorLevel(ch); }
    void setThermalActual(int ch, uint8_t v) override { local->setThermalActual(ch, v); }
    uint8_t getThermalActual(int ch) override { return local->getThermalActual(ch); }
    void setThermalEnable(int ch, uint8_t v) override { local->setThermalEnable(ch, v); }
    uint8_t getThermalEnable(int ch) override { return local->getThermalEnable(ch); }
    void setLoadTestEnable(int ch, uint8_t v) override { local->setLoadTestEnable(ch, v); }
    uint8_t getLoadTestEnable(int ch) override { return local->getLoadTestEnable(ch); }
    void setLoadHighLimit(int ch, uint8_t v) override { local->setLoadHighLimit(ch, v); }
    uint8_t getLoadHighLimit(int ch) override { return local->getLoadHighLimit(ch); }
    void setLoadLowLimit(int ch, uint8_t v) override { local->setLoadLowLimit(ch, v); }
    uint8_t getLoadLowLimit(int ch) override { return local->getLoadLowLimit(ch); }
    void setLoadNominal(int ch, uint8_t v) override { local->setLoadNominal(ch, v); }
    uint8_t getLoadNominal(int ch) override { return local->getLoadNominal(ch); }
    void setLoadStatus(int ch, uint8_t v) override { local->setLoadStatus(ch, v); }
    uint8_t getLoadStatus(int ch) override { return local->getLoadStatus(ch); }
    void setLoadAverage(int ch, int a, int b) override { local->setLoadAverage(ch, a, b); }
    uint16_t getLoadAverage(int ch) override { return local->getLoadAverage(ch); }
    void setImpedance(uint8_t a, uint8_t b) override { local->setImpedance(a, b); }
    uint32_t getImpedance() override { return local->getImpedance(); }
    void setWhiteNoiseGain(int ch, uint8_t v) override { local->setWhiteNoiseGain(ch, v); }
    uint8_t getWhiteNoiseGain(int ch) override { return local->getWhiteNoiseGain(ch); }
    void setWhiteNoiseEnable(int ch, uint8_t v) override { local->setWhiteNoiseEnable(ch, v); }
    uint8_t getWhiteNoiseEnable(int ch) override { return local->getWhiteNoiseEnable(ch); }
    void setPinkNoiseGain(int ch, uint8_t v) override { local->setPinkNoiseGain(ch, v); }
    uint8_t getPinkNoiseGain(int ch) override { return local->getPinkNoiseGain(ch); }
    void setPinkNoiseEnable(int ch, uint8_t v) override { local->setPinkNoiseEnable(ch, v); }
    uint8_t getPinkNoiseEnable(int ch) override { return local->getPinkNoiseEnable(ch); }
    void setSineGain(int ch, uint16_t v) override { local->setSineGain(ch, v); }
    uint16_t getSineGain(int ch) override { return local->getSineGain(ch); }
    void setSineSpeed(int ch, uint16_t v) override { local->setSineSpeed(ch, v); }
    uint16_t getSineSpeed(int ch) override { return local->getSineSpeed(ch); }
    void setSineEnable(int ch, uint16_t v) override { local->setSineEnable(ch, v); }
    uint16_t getSineEnable(int ch) override { return local->getSineEnable(ch); }
    void setBandEnable(int ch, int band, uint8_t v) override { local->setBandEnable(ch, band, v); }
    uint8_t getBandEnable(int ch, int band) override { return local->getBandEnable(ch, band); }
    uint8_t getCurBand() override { return local->getCurBand(); }
    void setCurBand(uint8_t band) override { local->setCurBand(band); }
    uint8_t getBandType(int ch, int band) override { return local->getBandType(ch, band); }
    void setBandType(int ch, int band, uint8_t type) override { local->setBandType(ch, band, type); }
    uint8_t getBandQ(int ch, int band) override { return local->getBandQ(ch, band); }
    void setBand(int ch, int band, uint16_t frequency, uint16_t gain, uint8_t q) override { local->setBand(ch, band, frequency, gain, q); }
    uint16_t getBandGain(int ch, int band) override { return local->getBandGain(ch, band); }
    BandRecord getBandRecord(uint8_t ch, uint8_t band) override { return local->getBandRecord(ch, band); }
    uint8_t getEqBypass(int ch) override { return local->getEqBypass(ch); }
    void setEqBypass(int ch, uint8_t v) override { local->setEqBypass(ch, v); }
    uint16_t getBandFreq(int ch, int band) override { return local->getBandFreq(ch, band); }
    void setBandFreq(int ch, int band, uint16_t frequency) override { local->setBandFreq(ch, band, frequency); }
    uint8_t getCrossEnable(int ch) override { return local->getCrossEnable(ch); }
    void setCrossEnable(int ch, uint8_t v) override { local->setCrossEnable(ch, v); }
    uint16_t getCrossFreq(int ch) override { return local->getCrossFreq(ch); }
    void setCrossFreq(int ch, uint16_t frequency) override { local->setCrossFreq(ch, frequency); }
    uint16_t getBandPassGain(int ch) override { return local->getBandPassGain(ch); }
    void setBandPassGain(int ch, uint16_t gain) override { local->setBandPassGain(ch, gain); }
    uint8_t getPolarity(int ch) override { return local->getPolarity(ch); }
    void setPolarity(int ch, uint8_t v) override { local->setPolarity(ch, v); }
    void setBandQ(int ch, int band, uint8_t q) override { local->setBandQ(ch, band, q); }
    uint8_t getBandBypass(int ch, int band) override { return local->getBandBypass(ch, band); }
    void resetEq(int ch) override { local->resetEq(ch); }
    void setLoadRecord(uint8_t v) override { local->setLoadRecord(v); }
    uint8_t getLoadRecord() override { return local->getLoadRecord(); }
    void setSweepRunning(uint8_t v) override { local->setSweepRunning(v); }
    uint8_t getSweepRunning() override { return local->getSweepRunning(); }
    void setHpFreq(int ch, uint16_t frequency) override { local->setHpFreq(ch, frequency); }
    void setHpType(int ch, uint8_t type) override { local->setHpType(ch, type); }
    void setLpType(int ch, uint8_t type) override { local->setLpType(ch, type); }
    void setLpFreq(int ch, uint16_t frequency) override { local->setLpFreq(ch, frequency); }
    uint16_t getHpFreq(int ch) override { return local->getHpFreq(ch); }
    uint8_t getHpType(int ch) override { return local->getHpType(ch); }
    uint16_t getLpFreq(int ch) override { return local->getLpFreq(ch); }
    uint8_t getLpType(int ch) override { return local->getLpType(ch); }
    void setLpEnable(int ch, uint8_t v) override { local->setLpEnable(ch, v); }
    void setHpEnable(int ch, uint8_t v) override { local->setHpEnable(ch, v); }
    uint8_t getLpEnable(int ch) override { return local->getLpEnable(ch); }
    uint8_t getHpEnable(int ch) override { return local->getHpEnable(ch); }
    void setInputGain(int ch, uint16_t gain) override { local->setInputGain(ch, gain); }
    uint16_t getInputGain(int ch) override { return local->getInputGain(ch); }
    void setMute(int ch, uint8_t v) override { local->setMute(ch, v); }
    uint8_t getMute(int ch) override { return local->getMute(ch); }
    void setReportEnable1(uint8_t v) override { local->setReportEnable1(v); }
    uint8_t getReportEnable1() override { return local->getReportEnable1(); }
    void setReportEnable2(uint8_t v) override { local->setReportEnable2(v); }
    uint8_t getReportEnable2() override { return local->getReportEnable2(); }
    void setTemperature(int k, uint32_t v) override { local->setTemperature(k, v); }
    uint32_t getTemperature(int k) override { return local->getTemperature(k); }
    uint16_t getWaveValue(int k, int point) override { return local->getWaveValue(k, point); }
    void setWaveValue(int k, int point, uint16_t v) override { local->setWaveValue(k, point, v); }
    void setNetAddr(uint32_t value, int i) override { local->setNetAddr(value, i); }
    uint32_t getNetAddr(int i) override { return local->getNetAddr(i); }
    void setNetMode(uint32_t value, int i) override { local->setNetMode(value, i); }
    uint32_t getNetMode(int i) override { return local->getNetMode(i); }
    void setNetId(uint32_t value, int i) override { local->setNetId(value, i); }
    uint32_t getNetId(int i) override { return local->getNetId(i); }
    uint8_t getMachineType() override { return local->getMachineType(); }
    void setElectricCurrent(int ch, uint16_t v) override { local->setElectricCurrent(ch, v); }
    uint16_t getElectricCurrent(int ch) override { return local->getElectricCurrent(ch); }

    void sendSearch() override;
    void sendConnect() override;
    void sendDisconnect() override;
    void sendPanelLock(const uint8_t* record) override;
    void sendEqBand(uint8_t ch, uint8_t band, BandRecord rec) override;
    void sendEqBypass(uint8_t ch, uint8_t on) override;
    void sendCrossover(uint8_t ch, uint8_t which, uint8_t type, uint16_t frequency,
                       uint8_t enable) override;
    void sendLimiter(uint8_t ch, const uint8_t* values) override;
    void sendParam(uint8_t ch, uint8_t id, const uint8_t* bytes, uint8_t n) override;
    void sendGainMute(uint8_t ch, uint8_t mute, uint8_t gain) override;
    void sendDelay(uint8_t ch, uint32_t samples, uint8_t enable) override;
    void sendPolarity(uint8_t ch, uint8_t value) override;
    void sendInputMode(uint8_t pair, uint8_t mode) override;
    void sendOutputMode(uint8_t pair, uint8_t mode) override;
    void readLevels() override;
    void readAmpStatus() override;
    void readLoadStatus() override;
    void readImpedance(uint16_t step) override;
    void sendRaw(uint8_t command, uint8_t length, const uint8_t* payload) override;
    void writeProgBlock(uint8_t block, uint8_t program, uint8_t ch, const uint8_t* bytes) override;
    void readProgBlock(uint8_t block, uint8_t program, uint8_t ch) override;
    void storeProg(uint8_t program, const char* name) override;
    void recallProg(uint8_t program) override;
    void sendCmd65() override;
    void deleteProg(uint8_t program) override;
    void writeProgName(uint8_t program, uint8_t used, const char* name) override;
    void readProgInfo(uint8_t program) override;
    void writeNetConfig(const uint8_t* record) override;
    void readNetConfig() override;

private:
    // One row of the command set.
    struct Command {
        uint8_t code;
        uint8_t replyLen;
        uint32_t waitMs;
        uint8_t tries;
        bool anyState = false;   // sent while offline too
        uint8_t flag = 1;
    };
    // The waits begun for a request; its reply may end only those.
    struct WaitTokens {
        uint32_t waitReply = 0;
        uint32_t progWriting = 0;
    };
    using Clock = std::chrono::steady_clock;
    // An edit write's place in the ledger.
    struct Edit {
        bool tracked = false;
        EditLedger::Key key = 0;
        uint64_t seq = 0;
    };
    // A request queued and not yet handled.
    struct Pending {
        WaitTokens tokens;
        uint8_t cmd = 0;
        // its attempts are over by then, when those of every request ahead
        // of it were over by their own
        Clock::time_point due;
        Edit edit;
        uint64_t edits = 0;      // the ledger's mark when it was queued
        // queued in batch mode: a program read whose reply is kept from the
        // running setup and the windows, whenever it comes
        bool batch = false;
    };

    // False when the record was not queued (offline, refused, unsafe).
    bool queue(const Command& c, const uint8_t* payload, int len, uint8_t addr, const Edit& edit);
    bool queue(const Command& c, const uint8_t* payload, int len, uint8_t addr);
    bool queue(const Command& c, const uint8_t* payload, int len);
    // An edit write: its first `targetBytes` payload bytes name its target.
    void queueEdit(const Command& c, const uint8_t* payload, int len, int targetBytes);
    void sendEdit(const EditLedger::Send& s);
    bool amendWaiting(const EditLedger::Send& s);
    void resendOwed();
    // The filters a crosspoint moves that were edited after its value `s`
    // carries, sent again after it as the model holds them.
    void resendFiltersAfter(const EditLedger::Send& s, const std::vector<EditLedger::Send>& owedToo);
    // The crosspoint and the two filters it moves write over each other.
    void overlapCrossover(uint8_t ch, uint8_t which, const uint8_t* payload);
    // An edit write that failed while the level reads fail too counts
    // towards the lost link as they do.
    void countFailedWrite();
    Pending takePending(const packet_t* pkt);
    WaitTokens tokensFor(uint8_t cmd) const;
    // Marks the waits `cmd` would have ended as failed (a no-op for a wait
    // that was cleared or replaced meanwhile).
    void failWaits(uint8_t cmd, const WaitTokens& t, bool wentOut = false);
    // A request that will never be answered: its waits fail, and the lock
    // dialog hears of a lock request's failure as of an exchange's.
    void unsent(uint8_t cmd, const WaitTokens& t);
    void withdrawLinkRequests();
    // Takes back the records `which` picks (of the queued ones only, when
    // `queuedOnly`) and then tells their waits.
    void takeBack(const IPROTOCOL::RecordFilter& which, bool queuedOnly);
    // A request of `cmd` queued with `t` ends a wait still pending on `flag`.
    bool ends(const WaitFlag& flag, uint8_t cmd, const WaitTokens& t) const;
    // The token of the wait on `flag` that a request queued with `t` ends.
    uint32_t tokenOn(const WaitFlag& flag, const WaitTokens& t) const;
    // A poll goes out only when the previous one of its command is done.
    void poll(uint8_t cmd, uint8_t replyLen, uint8_t tries);
    void status(bool zh, const char* english, const char* chinese);
    void clearWait(uint32_t token);

    void onDeviceInfo(const packet_t& p, bool zh, const WaitTokens& t);
    void onLevels(const packet_t& p);
    void onAmpStatus(const packet_t& p);
    void onLoadStatus(const packet_t& p, const WaitTokens& t);
    void onImpedance(const packet_t& p, const WaitTokens& t);
    void onNetConfig(const packet_t& p, const WaitTokens& t);
    void onProgWritten(const packet_t& p, const WaitTokens& t);
    void onProgInfo(const packet_t& p, bool zh, const Pending& owner);
    void onProgBlock(const packet_t& p, bool zh, const Pending& owner);
    void readFailed(bool zh);

    std::atomic<ICommStatus*> statusSink{nullptr};
    CLocalDevice* local;
    IPROTOCOL* protocol = nullptr;
    CHubFlags* flags = nullptr;
    // guards pending: queued on the GUI thread, answered on the protocol
    // thread; taken after the protocol's queue lock when records are
    // withdrawn or amended
    std::mutex pendingLock;
    std::unordered_map<const packet_t*, Pending> pending;
    // the edits owed an answer; its own lock comes after every other
    EditLedger ledger;
    std::atomic<int> owedHolds{0};   // see holdOwed
};
