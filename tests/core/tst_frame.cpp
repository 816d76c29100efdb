/*
 * Checks WireFrame in both directions: build turns a packet_t into the bytes of a request, and
 * parse takes a reply one byte at a time, keeping its progress in the same struct. Requests run
 * from F1 F2 F3 to F4 F5 F6, and replies swap the two marks. Between the marks stand type,
 * address, command, length, payload and checksum. The data functions fill tables of expected bytes
 * or end states, and the matching test runs once for each row.
 */
#include "Edition.h"
#include "FrameHex.h"
#include "WireFrame.h"
#include "packet_t.h"
#include <QtTest>

class tst_frame : public QObject {
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void buildRefusesLongPayload();
    void parse_data();
    void parse();
    void parseLeavesOldDataBeyondReply();
};

void tst_frame::build_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("device info over USB") << 0x02 << 1 << QByteArray() << frameHex("F1F2F3TT01020003F4F5F6");
    QTest::newRow("network device address") << 0x02 << 5 << QByteArray() << frameHex("F1F2F3TT05020007F4F5F6");
    // The checksum adds address, command, length and payload and keeps the low 7 bits; the head
    // and the type byte stay out. Here the sum is 490, and 490 & 0x7F is 0x6A.
    QTest::newRow("eq band") << 0x20 << 1 << QByteArray::fromHex("110380EE001E002000")
                             << frameHex("F1F2F3TT012009110380EE001E0020006AF4F5F6");
    QTest::newRow("sum masked to 7 bits") << 0x51 << 1 << QByteArray::fromHex("FFFFFF")
                                          << frameHex("F1F2F3TT015103FFFFFF52F4F5F6");
    // Payload bytes go out unescaped even when they equal the tail, so only the length field tells
    // where the frame ends.
    QTest::newRow("payload holding the tail") << 0x43 << 1 << QByteArray::fromHex("10F4F5F6")
                                             << frameHex("F1F2F3TT01430410F4F5F637F4F5F6");
    // Eleven bytes surround a payload, so 117 gives a frame of 128. The sum is 1 + 16 + 117 + 117
    // = 251, which masks to 0x7B.
    QTest::newRow("longest payload 117") << 0x10 << 1 << QByteArray(117, '\x01')
                                         << frameHex("F1F2F3TT011075" + QByteArray(117, '\x01').toHex() + "7BF4F5F6");
}

void tst_frame::build()
{
    QFETCH(int, cmd);
    QFETCH(int, addr);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    packet_t p{};
    p.cmd = uint8_t(cmd);
    p.len = uint8_t(payload.size());
    memcpy(p.data, payload.constData(), size_t(payload.size()));
    // A nonzero start value lets the check below prove that build resets the parser state for the
    // coming reply.
    p.state = 7;
    uint8_t buf[WireFrame::bufferSize];
    // The fill pattern shows whether build writes past the length it returns.
    memset(buf, 0xAA, sizeof buf);
    const int n = WireFrame::build(p, uint8_t(addr), buf);
    QCOMPARE(n, int(frame.size()));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), n).toHex(), frame.toHex());
    QCOMPARE(p.state, 0u);
    // The checksum sits just before the three tail bytes. pos ends on its index: seven bytes up to
    // the length field plus the payload, so 16 for the nine-byte eq band.
    QCOMPARE(p.sum, uint32_t(uint8_t(frame[n - 4])));
    QCOMPARE(int(p.pos), payload.size() + 7);
    // A frame that fills the whole buffer has no byte after it to look at.
    if (n < WireFrame::bufferSize)
        QCOMPARE(buf[n], uint8_t(0xAA));
}

// One byte over the limit must give -1 and leave the buffer untouched, so a refused packet leaves
// no half-written frame.
void tst_frame::buildRefusesLongPayload()
{
    packet_t p{};
    p.cmd = 0x10;
    p.len = 118;
    uint8_t buf[WireFrame::bufferSize];
    memset(buf, 0xAA, sizeof buf);
    QCOMPARE(WireFrame::build(p, 1, buf), -1);
    QCOMPARE(buf[0], uint8_t(0xAA));
}

void tst_frame::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("netAddr");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rcmd");
    QTest::addColumn<int>("rlen");
    QTest::addColumn<QByteArray>("rdata");
    const QByteArray info = frameHex("F4F5F6TT01020C") + QByteArray(1, char(Edition::deviceType))
                            + QByteArray(11, '\0');
    // The eleven zero bytes add nothing, so of the payload only its first byte, the device type,
    // counts.
    const uint8_t infoSum = uint8_t((1 + 2 + 12 + Edition::deviceType) & 0x7F);
    const QByteArray infoFrame = info + char(infoSum) + QByteArray::fromHex("F1F2F3");
    QTest::newRow("device info") << infoFrame << 1 << 0 << 14 << 0x02 << 12 << info.mid(7);
    // With no payload to collect, the length byte leads straight to state 10, where the checksum
    // is due. Checksum and tail then take four more steps to 14, the complete reply.
    QTest::newRow("length 0 to state 10") << frameHex("F4F5F6TT010300") << 1 << 0 << 10 << 0x03 << 0 << QByteArray();
    QTest::newRow("length 0 complete") << frameHex("F4F5F6TT01030004F1F2F3") << 1 << 0 << 14 << 0x03 << 0 << QByteArray();
    QTest::newRow("one byte where twenty expected") << frameHex("F4F5F6TT0120010123F1F2F3") << 1 << 0 << 14 << 0x20 << 1
                                                    << QByteArray::fromHex("01");
    QTest::newRow("bad checksum breaks the frame") << frameHex("F4F5F6TT0120010124F1F2F3") << 1 << 0 << 0 << 0 << 0
                                                  << QByteArray();
    // The byte due as checksum is 55. The correct 23 comes one place later and must not rescue the
    // frame.
    QTest::newRow("checksum only at its place") << frameHex("F4F5F6TT01200101552301F1F2F3") << 1 << 0 << 0 << 0 << 0
                                                << QByteArray();
    QTest::newRow("broken tail") << frameHex("F4F5F6TT0120010123F100F2F3") << 1 << 0 << 0 << 0 << 0 << QByteArray();
    QTest::newRow("junk before head") << frameHex("0011F1F4F4F5F6TT0120010123F1F2F3") << 1 << 0 << 14 << 0x20 << 1
                                      << QByteArray::fromHex("01");
    // State 3 means that one F4 has been seen: the byte fails as a type but still counts as the
    // start of a new head.
    QTest::newRow("stray F4 opens the head again") << frameHex("F4F5F6F4") << 1 << 0 << 3 << 0 << 0 << QByteArray();
    QTest::newRow("stray byte inside the head") << frameHex("F400F5F6TT0120010123F1F2F3") << 1 << 0 << 0 << 0 << 0
                                                << QByteArray();
    QTest::newRow("head inside a broken head") << frameHex("F4F5F6F4F5F6TT0120010123F1F2F3") << 1 << 0 << 14 << 0x20 << 1
                                               << QByteArray::fromHex("01");
    QTest::newRow("other edition's type") << frameHex("F4F5F6OO0120010123F1F2F3") << 1 << 0 << 0 << 0 << 0 << QByteArray();
    // The refused reply announces 0B payload bytes, yet the parser does not skip them, so the good
    // frame right behind is found.
    QTest::newRow("frame after a broken type") << frameHex("F4F5F6OO01200BF4F5F6TT0120010123F1F2F3") << 1 << 0 << 14
                                               << 0x20 << 1 << QByteArray::fromHex("01");
    QTest::newRow("usb takes any address") << frameHex("F4F5F6TT3720010159F1F2F3") << 1 << 0 << 14 << 0x20 << 1
                                           << QByteArray::fromHex("01");
    QTest::newRow("net takes its address") << frameHex("F4F5F6TT0520010127F1F2F3") << 0 << 5 << 14 << 0x20 << 1
                                           << QByteArray::fromHex("01");
    QTest::newRow("net refuses a foreign address") << frameHex("F4F5F6TT0120010123F1F2F3") << 0 << 5 << 0 << 0 << 0
                                                   << QByteArray();
    // The address is judged at its own place only. If the parser kept looking, the 05 after the
    // foreign 01 would start a frame with a matching checksum.
    QTest::newRow("net never takes a later byte as address") << frameHex("F4F5F6TT010520010127F1F2F3") << 0 << 5 << 0
                                                             << 0 << 0 << QByteArray();
    // Mode 1 accepts any address and mode 0 only netAddr. Under mode 2 even an address equal to
    // netAddr is refused.
    QTest::newRow("other mode takes no address") << frameHex("F4F5F6TT0120010123F1F2F3") << 2 << 1 << 0 << 0 << 0
                                                 << QByteArray();
    QTest::newRow("cut before the last tail byte") << frameHex("F4F5F6TT0120010123F1F2") << 1 << 0 << 13 << 0x20 << 1
                                                  << QByteArray::fromHex("01");
    QTest::newRow("byte after 14 restarts") << frameHex("F4F5F6TT0120010123F1F2F3F4") << 1 << 0 << 0 << 0x20 << 1
                                           << QByteArray::fromHex("01");
    // Replies whose payload once passed for a frame of its own.
    QTest::newRow("levels from device 2") << frameHex("F4F5F6TT02A00801000001000000002CF1F2F3") << 0 << 1 << 0 << 0
                                          << 0 << QByteArray();
    // From the second type byte on, these bytes form a complete frame with a correct sum: 05 + 02
    // + 01 + 42 = 4A. A wrong type must therefore drop the frame instead of waiting for a right
    // one.
    QTest::newRow("own type inside the other edition's reply") << frameHex("F4F5F6OOTT050201424AF1F2F3") << 1 << 0
                                                               << 0 << 0 << 0 << QByteArray();
    // Read from the first 00, this is address 00, command 01, length 0 and sum 01, which would fit
    // netAddr 0. The real address byte is 6E.
    QTest::newRow("address 00 inside a foreign reply") << frameHex("F4F5F6TT6E00010001F1F2F3") << 0 << 0 << 0 << 0
                                                       << 0 << QByteArray();
    QTest::newRow("usb type byte 00") << frameHex("F4F5F600TT0102010004F1F2F3") << 1 << 0 << 0 << 0 << 0
                                      << QByteArray();
}

void tst_frame::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(int, netAddr);
    QFETCH(int, state);
    QFETCH(int, rcmd);
    QFETCH(int, rlen);
    QFETCH(QByteArray, rdata);
    packet_t p{};
    // A length left from before must give way to the one in the reply; the one-byte rows end with
    // rlen 1.
    p.rlen = 20;
    for (char c : bytes)
        WireFrame::parse(p, uint8_t(c), uint8_t(mode), uint8_t(netAddr));
    QCOMPARE(int(p.state), state);
    // Below state 8 only the state is compared, so the remaining columns of such rows have no
    // effect.
    if (state < 8)
        return;
    QCOMPARE(int(p.rcmd), rcmd);
    QCOMPARE(int(p.rlen), rlen);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(p.rdata), rdata.size()).toHex(), rdata.toHex());
    // The struct started zeroed, so a nonzero byte here would mean a write past the payload.
    QCOMPARE(p.rdata[rdata.size()], uint8_t(0));
}

// The parser writes only as far as the reply reaches.
void tst_frame::parseLeavesOldDataBeyondReply()
{
    packet_t p{};
    memset(p.rdata, 0x77, sizeof p.rdata);
    // The sum is 0xA6, masked to 0x26. It is computed here because the parser must also leave it
    // in p.sum.
    const QByteArray f = frameHex("F4F5F6TT01A0020102") + char((1 + 0xA0 + 2 + 1 + 2) & 0x7F) + QByteArray::fromHex("F1F2F3");
    for (char c : f)
        WireFrame::parse(p, uint8_t(c), 1, 0);
    QCOMPARE(p.state, 14u);
    QCOMPARE(p.rdata[1], uint8_t(2));
    QCOMPARE(p.rdata[2], uint8_t(0x77));
    QCOMPARE(p.sum, uint32_t((1 + 0xA0 + 2 + 1 + 2) & 0x7F));
}

QTEST_GUILESS_MAIN(tst_frame)
#include "tst_frame.moc"
