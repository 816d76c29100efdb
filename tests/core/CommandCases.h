/*
 * Pairs calls on an IDEVICE with the request each is expected to queue, and turns the pairs into
 * Qt Test data rows. all() builds the table once; addRows() declares the columns and streams every
 * entry into them, decoding the payload from hex. The sample arrays are the arguments of
 * operations that take a pointer, and their bytes appear again as hex in the expected payloads, so
 * an array and its rows have to change together.
 */
#pragma once
#include "BandRecord.h"
#include "IDEVICE.h"
#include <QtTest>
#include <functional>
#include <vector>

// The command set, one row per operation: what the operation is called
// with, and the request it must produce (command, payload, expected reply
// length, wait, attempts, flag, address; `always` for the requests sent
// while offline). Shared by the queue-level and the emulator-level tests.
using Op = std::function<void(IDEVICE&)>;
// Lets Qt Test carry an Op in a data column. It has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(Op)

namespace CommandCases {
// The characters reach the payload as their ASCII codes: '1' is 31 and '!' is 21 in the panel lock
// row.
inline const uint8_t lockRecord[10] = {1, '1', '2', '3', '4', '!', '!', '!', '!', 1};
inline const uint8_t limiterRecord[5] = {0, 3, 0, 0, 0};
inline const uint8_t one[1] = {1};
inline const uint8_t eight[1] = {8};
// Two different values, so the payload 00100102 also shows that the bytes keep their order.
inline const uint8_t pair[2] = {1, 2};
inline const uint8_t raw[3] = {1, 2, 3};

// Returned by value: the net config write row passes a pointer into the temporary, which is valid
// only until that call's full expression ends.
inline QByteArray netRecord()
{
    return QByteArray::fromHex("C0A80AB4FFFFFF000001C0A80A010000000000AA");
}

// One operation of the command set and the request it must produce.
struct Command {
    const char* name;
    Op op;
    int cmd;
    // Hex digits, two per byte; an empty string stands for a request without payload.
    const char* payload;
    int reply;
    int wait;
    int tries;
    // Rows that stop early take these defaults. The initialisers are positional, so a row that
    // sets `always` must spell out flag and addr too.
    int flag = 1;
    int addr = 5;
    bool always = false;
};

inline const std::vector<Command>& all()
{
    // Channels 4 to 7 go out as 0x10 to 0x13 and lower ones unchanged, while sendOutputMode takes
    // the code itself. Wide numbers are sent low byte first: band value 394 is 0x018A, sent as
    // 8A01. A delay has 23 bits, with the on flag in the top bit of its third byte: 48000 is
    // 0x00BB80, sent as 80BB80 when on and 80BB00 when off, and 0xFFFFFF when off becomes FFFF7F.
    // The crossover's third argument is sent plus one, 8 as 09.
    static const std::vector<Command> list = {
        {"search", [](IDEVICE& d) { d.sendSearch(); }, 0x01, "", 21, 120, 1, 1, 1, true},
        {"connect", [](IDEVICE& d) { d.sendConnect(); }, 0x02, "", 12, 50, 1, 0, 5, true},
        {"disconnect", [](IDEVICE& d) { d.sendDisconnect(); }, 0x03, "", 0, 20, 2, 0, 5, true},
        {"panel lock", [](IDEVICE& d) { d.sendPanelLock(lockRecord); }, 0x10, "01313233342121212101", 1, 50, 2},
        {"eq band 5/3", [](IDEVICE& d) { d.sendEqBand(5, 3, BandRecord{238, 30, 32, 0x80}); }, 0x20, "110380EE001E002000", 1, 50, 2},
        {"eq band input", [](IDEVICE& d) { d.sendEqBand(1, 0, BandRecord{394, 60, 39, 0x09}); }, 0x20, "0100098A013C002700", 1, 50, 2},
        {"eq bypass input", [](IDEVICE& d) { d.sendEqBypass(0, 1); }, 0x22, "0001", 1, 20, 2},
        {"eq bypass amp", [](IDEVICE& d) { d.sendEqBypass(7, 0); }, 0x22, "1300", 1, 20, 2},
        {"crossover hp", [](IDEVICE& d) { d.sendCrossover(4, 0, 8, 35, 1); }, 0x23, "100009230001", 1, 20, 2},
        {"crossover point", [](IDEVICE& d) { d.sendCrossover(6, 2, 0, 238, 1); }, 0x23, "120201EE0001", 1, 20, 2},
        {"limiter", [](IDEVICE& d) { d.sendLimiter(5, limiterRecord); }, 0x30, "110003000000", 1, 20, 2},
        {"param load test", [](IDEVICE& d) { d.sendParam(4, 6, one, 1); }, 0x43, "100601", 1, 20, 1},
        {"param 7", [](IDEVICE& d) { d.sendParam(4, 7, eight, 1); }, 0x43, "100708", 1, 20, 2},
        {"param sine sweep", [](IDEVICE& d) { d.sendParam(5, 20, one, 1); }, 0x43, "111401", 1, 20, 1},
        {"param two bytes", [](IDEVICE& d) { d.sendParam(0, 16, pair, 2); }, 0x43, "00100102", 1, 20, 2},
        {"gain mute amp", [](IDEVICE& d) { d.sendGainMute(4, 1, 44); }, 0x50, "10012C", 1, 20, 2},
        {"gain input", [](IDEVICE& d) { d.sendGainMute(2, 0, 200); }, 0x50, "0200C8", 1, 20, 2},
        {"delay on", [](IDEVICE& d) { d.sendDelay(6, 48000, 1); }, 0x51, "1280BB80", 1, 20, 2},
        {"delay off", [](IDEVICE& d) { d.sendDelay(6, 48000, 0); }, 0x51, "1280BB00", 1, 20, 2},
        {"delay 23 bits", [](IDEVICE& d) { d.sendDelay(4, 0xFFFFFF, 0); }, 0x51, "10FFFF7F", 1, 20, 2},
        {"polarity", [](IDEVICE& d) { d.sendPolarity(5, 1); }, 0x52, "1101", 1, 20, 2},
        {"input mode pair 6", [](IDEVICE& d) { d.sendInputMode(6, 2); }, 0x53, "1202", 1, 20, 2},
        {"output mode code", [](IDEVICE& d) { d.sendOutputMode(0x12, 1); }, 0x54, "1201", 1, 20, 2},
        {"output mode pair 0", [](IDEVICE& d) { d.sendOutputMode(0, 1); }, 0x54, "0001", 1, 20, 2},
        {"levels", [](IDEVICE& d) { d.readLevels(); }, 0xA0, "", 8, 1, 2},
        {"amp status", [](IDEVICE& d) { d.readAmpStatus(); }, 0xA1, "", 12, 1, 1},
        {"load status", [](IDEVICE& d) { d.readLoadStatus(); }, 0xA2, "", 12, 1, 2},
        {"impedance", [](IDEVICE& d) { d.readImpedance(0x0123); }, 0xA3, "2301", 2, 1, 2},
        {"raw", [](IDEVICE& d) { d.sendRaw(0x11, 3, raw); }, 0x11, "010203", 0, 20, 2},
        {"read block 4", [](IDEVICE& d) { d.readProgBlock(4, 0, 7); }, 0xE4, "0013", 102, 10, 2},
        {"read block 1", [](IDEVICE& d) { d.readProgBlock(1, 0, 4); }, 0xE1, "0010", 44, 10, 2},
        {"read block 3 preset", [](IDEVICE& d) { d.readProgBlock(3, 12, 5); }, 0xE3, "0C11", 65, 10, 2},
        {"read block 7", [](IDEVICE& d) { d.readProgBlock(7, 0, 6); }, 0xE7, "0012", 67, 10, 2},
        {"store", [](IDEVICE& d) { d.storeProg(7, "Hall"); }, 0x63, "0748616C6C00000000000000000000000000000000", 1, 200, 2},
        {"recall", [](IDEVICE& d) { d.recallProg(9); }, 0x62, "09", 1, 2000, 1},
        {"cmd 65", [](IDEVICE& d) { d.sendCmd65(); }, 0x65, "", 1, 200, 2},
        {"delete", [](IDEVICE& d) { d.deleteProg(9); }, 0x66, "09", 1, 210, 2},
        {"program header", [](IDEVICE& d) { d.writeProgName(3, 1, "Stage"); }, 0xD0, "03015374616765000000000000000000000000000000", 1, 200, 2},
        {"program info", [](IDEVICE& d) { d.readProgInfo(12); }, 0xE0, "0C", 22, 50, 2},
        {"net config write", [](IDEVICE& d) { d.writeNetConfig(reinterpret_cast<const uint8_t*>(netRecord().constData())); }, 0x71, "C0A80AB4FFFFFF000001C0A80A010000000000AA", 1, 50, 2},
        {"net config read", [](IDEVICE& d) { d.readNetConfig(); }, 0x72, "", 20, 100, 2},
    };
    return list;
}

// Call it from a test's data function. Columns must be declared before the first row, and each row
// must stream its values in column order with exactly the declared types.
inline void addRows()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("tries");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("addr");
    QTest::addColumn<bool>("always");
    for (const Command& c : all())
        QTest::newRow(c.name) << c.op << c.cmd << QByteArray::fromHex(c.payload) << c.reply << c.wait << c.tries
                              << c.flag << c.addr << c.always;
}
}
