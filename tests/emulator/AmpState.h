#pragma once
#include "AmpBehaviour.h"
#include <QByteArray>
#include <QMap>
#include <cstdint>
#include <mutex>

// A whole amplifier behind AmpBehaviour: device information, the current
// program and presets 1-30 (used flag, 20-byte name, the seven blocks of
// each amplifier channel), meters, measurements and network configuration.
// Writes change the state by the block layout, as the amplifier does, so a
// test can edit, read back and compare. The block layout is encoded here
// independently of the program's code.
//
//   AmpEmulator emu; AmpState amp; emu.setBehaviour(&amp);
//   AmpUdpLink udp(emu, 7000);
//   amp.fillPattern(7);                    // every block of every program
//   amp.block(0, 2, 3)                     // program 0, amp index 2, block 3
//
// Thread-safe: the emulator's transport threads call answer().
class AmpState : public AmpBehaviour {
public:
    static constexpr int programs = 31;    // 0 current, 1-30 presets
    static constexpr int amps = 4;
    static constexpr int blockCount = 7;
    static constexpr int nameLen = 20;
    static int blockSize(int block);       // data bytes of block 1-7

    AmpState();
    Answer answer(uint8_t cmd, const QByteArray& payload) override;

    // device information
    void setDeviceType(uint8_t t);
    void setLockState(uint8_t s);
    uint8_t lockState() const;
    void setLockCode(const QByteArray& eightBytes);
    void setCurrentPreset(uint8_t p);
    uint8_t currentPreset() const;
    void setDeviceFlags(const QByteArray& fourBytes);

    // programs
    QByteArray block(int program, int amp, int block) const;
    void setBlock(int program, int amp, int block, const QByteArray& data);
    bool used(int program) const;
    QByteArray name(int program) const;           // 20 bytes
    void setProgram(int program, bool used, const QByteArray& name);
    // Deterministic non-trivial contents for every block of every program.
    void fillPattern(uint32_t seed);

    // meters and measurements
    void setLevels(const QByteArray& eight);
    void setAmpStatus(const QByteArray& twelve);
    void setLoadStatus(const QByteArray& twelve);
    void setImpedance(uint16_t step, uint8_t whole, uint8_t tenths);
    void setNetConfig(const QByteArray& twenty);
    QByteArray netConfig() const;
    // the value bytes of the last generic parameter write (0x43)
    QByteArray param(uint8_t code, uint8_t id) const;
    int answered(uint8_t cmd) const;

private:
    struct Program {
        bool used = false;
        QByteArray name;
        QByteArray blocks[amps][blockCount];
    };
    static int ampOf(uint8_t code);
    static void copyBlocks(const Program& from, Program& to);      // 0x10-0x13 -> 0-3, else -1
    static bool validProgram(int p) { return p >= 0 && p < programs; }
    QByteArray& b3(int amp) { return prog[0].blocks[amp][2]; }

    Answer handle(uint8_t cmd, const QByteArray& p);
    Answer deviceInfo() const;
    Answer panelLock(const QByteArray& p);
    Answer eqBand(const QByteArray& p);
    Answer eqBypass(const QByteArray& p);
    Answer crossover(const QByteArray& p);
    Answer gainMute(const QByteArray& p);
    Answer delay(const QByteArray& p);
    Answer channelByte(const QByteArray& p, int offset, bool pairCode);
    Answer limiter(const QByteArray& p);
    Answer presets(uint8_t cmd, const QByteArray& p);
    Answer writeHeader(const QByteArray& p);
    Answer writeBlock(uint8_t cmd, const QByteArray& p);
    Answer readInfo(const QByteArray& p) const;
    Answer readBlock(uint8_t cmd, const QByteArray& p) const;
    Answer impedance(const QByteArray& p) const;

    // guards every field below
    mutable std::mutex lock;
    uint8_t type;
    uint8_t lockSt = 0;
    QByteArray code = QByteArray(8, '!');
    uint8_t preset = 0;
    QByteArray flags = QByteArray(4, '\0');
    Program prog[programs];
    QByteArray levels = QByteArray(8, '\0');
    QByteArray ampStatus = QByteArray(12, '\0');
    QByteArray loadStatus = QByteArray(12, '\0');
    QMap<uint16_t, QByteArray> impedances;
    QByteArray net = QByteArray(20, '\0');
    QMap<uint16_t, QByteArray> params;
    QMap<uint8_t, int> counts;
};
