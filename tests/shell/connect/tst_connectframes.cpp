// The connection dialog's frames without a window or a socket: the identity
// request and how an answer is found in the gathered bytes, the rename
// frame and when its answer counts, and the network configuration record.
#include "DirectFrame.h"
#include "Edition.h"
#include "NetworkConfigRecord.h"
#include "SearchReply.h"

#include <QTest>

namespace {
using Field = NetworkConfigRecord::Field;

// Hex with "TT" standing for this edition's type byte.
QByteArray hex(QByteArray text)
{
    // The type goes in as hex digits before decoding, so the expected frames hold for whichever
    // edition is built.
    text.replace("TT", QByteArray::number(Edition::deviceType, 16));
    return QByteArray::fromHex(text);
}

// Differs from this edition's type in either case, so a frame carrying it must count as foreign.
uint8_t otherType() { return Edition::deviceType == 0xC4 ? 0xC2 : 0xC4; }

// An identity answer put together byte by byte, so a single byte can be
// spoiled: head, type, ID, command, length, two unused bytes, the name
// zero-padded to 20, checksum, tail.
struct Answer {
    uint8_t type = Edition::deviceType;
    uint8_t id = 17;
    uint8_t command = 0x01;
    // Two unused bytes plus the 20 of the name. bytes() writes 22 data bytes whatever this says,
    // so changing it spoils the length field alone.
    uint8_t length = 22;
    QByteArray name = "Hall A";
    // Added to the sum before masking; 1 is enough to make the checksum wrong.
    int sumDelta = 0;

    QByteArray bytes() const
    {
        QByteArray data = QByteArray::fromHex("0000") + name.leftJustified(20, '\0', true);
        // The sum covers ID, command, length and data, but not the type. For the defaults it is 17
        // + 1 + 22 = 40, plus 482 for "Hall A", so 522, whose low seven bits are 10.
        int sum = id + command + length;
        for (char c : data)
            sum += uint8_t(c);
        QByteArray b = QByteArray::fromHex("F4F5F6");
        b.append(char(type)).append(char(id)).append(char(command)).append(char(length)).append(data);
        b.append(char((sum + sumDelta) & 0x7F)).append(QByteArray::fromHex("F1F2F3"));
        return b;
    }
};

// A valid answer with its own name and ID, so that tests with several answers can tell which one
// was found.
Answer named(const QByteArray& name, uint8_t id = 17)
{
    Answer a;
    a.name = name;
    a.id = id;
    return a;
}
}

// Lets the Field column travel through Qt's metatype system, which addColumn and QFETCH use. It
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(NetworkConfigRecord::Field)

class TestConnectFrames : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs each slot once for every row that the slot of the same name ending in _data has
    // set up.
    void requests_data();
    void requests();
    void findAnswer_data();
    void findAnswer();
    void renameAnswer_data();
    void renameAnswer();
    void configRecord_data();
    void configRecord();
    void contiguousMask_data();
    void contiguousMask();
    void dotted_data();
    void dotted();
};

void TestConnectFrames::requests_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");

    // The sum is 1 + 1 + 0 = 2: ID, command and a zero length. Requests open with F1F2F3 and close
    // with F4F5F6; answers have the two marks the other way round.
    QTest::newRow("identity request") << SearchReply::request() << hex("F1F2F3TT01010002F4F5F6");
    // 17 + 17 + 20 = 54 for ID, command and length, plus 482 for the letters, makes 536; less 512
    // that leaves 24, the 18 before the tail.
    QTest::newRow("rename, short name")
        << DirectFrame::request(17, 0x11, QByteArray("Hall A").leftJustified(20, '\0'))
        << hex("F1F2F3TT111114" "48616C6C2041000000000000000000000000000018F4F5F6");
    QTest::newRow("rename, whole 20 bytes") << DirectFrame::request(1, 0x11, "Stage Left 20 chars!")
                                            << hex("F1F2F3TT011114" "5374616765204C6566742032302063686172732119F4F5F6");
    // the sum wraps many times: only its low seven bits go out
    QTest::newRow("rename, high bytes") << DirectFrame::request(255, 0x11, QByteArray(20, char(0xE5)))
                                        << hex("F1F2F3TTFF1114" + QByteArray(20, 'x').replace("x", "E5") + "08F4F5F6");
    // 7 bytes up to the length, 117 of payload, the checksum and a 3-byte tail make 128. The sum 1
    // + 17 + 117 = 135 goes out as 7.
    QTest::newRow("largest payload") << DirectFrame::request(1, 0x11, QByteArray(117, '\0'))
                                     << hex("F1F2F3TT011175" + QByteArray(2 * 117, '0') + "07F4F5F6");
    // One byte more would make 129, and the result is an empty frame rather than a shortened one.
    QTest::newRow("payload beyond the buffer") << DirectFrame::request(1, 0x11, QByteArray(118, '\0'))
                                               << QByteArray();
}

void TestConnectFrames::requests()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Compared as spaced hex, so a failure shows the bytes legibly.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void TestConnectFrames::findAnswer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");   // -1: none
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    const QByteArray hall = Answer().bytes();
    // Holds a lone F1 and an F4 not followed by F5, so a search that settles for the first byte of
    // a mark would stumble here.
    const QByteArray junk = QByteArray::fromHex("00F1F455");
    Answer other;
    other.type = otherType();
    Answer sum;
    sum.sumDelta = 1;
    // 20 is also what the checksum is computed from, so the length is the only thing wrong in this
    // answer.
    Answer length;
    length.length = 20;
    Answer command;
    command.command = 0x02;
    Answer longer;   // one data byte more: the tail is a byte further on
    longer.length = 23;
    // Position 29 is where the checksum stood (7 + 22), so the new zero becomes a 23rd data byte.
    // It adds nothing to the sum, which therefore still matches.
    const QByteArray longerBytes = longer.bytes().insert(29, '\0');

    QTest::newRow("at the start") << hall << 0 << 17 << "Hall A";
    QTest::newRow("after other bytes") << junk + hall << 4 << 17 << "Hall A";
    // The first 7 bytes are a good start with no tail where one is due, so the search must go on
    // to the second head.
    QTest::newRow("after a head that leads nowhere") << hall.left(7) + hall << 7 << 17 << "Hall A";
    QTest::newRow("padding after the tail") << hall + junk << 0 << 17 << "Hall A";
    QTest::newRow("the ID from byte 4") << named("Top", 255).bytes() << 0 << 255 << "Top";
    // Checksum and length byte are not grounds for refusal: this row and the next are still found,
    // with ID and name intact.
    QTest::newRow("wrong checksum") << sum.bytes() << 0 << 17 << "Hall A";
    QTest::newRow("wrong length byte") << length.bytes() << 0 << 17 << "Hall A";
    // a reply to another request, as a late poll reply waiting in the socket
    QTest::newRow("another command") << command.bytes() << -1 << 0 << QString();
    // An answer is 33 bytes long (3 + 4 + 22 + 1 + 3), so the second one starts at 33.
    QTest::newRow("another command, then an answer") << command.bytes() + named("Next", 6).bytes() << 33 << 6
                                                     << "Next";
    QTest::newRow("two answers gathered") << named("First", 5).bytes() + named("Second", 6).bytes() << 0 << 5
                                          << "First";
    // The cut answer's 20 bytes must not swallow the whole one behind it.
    QTest::newRow("cut answer, then a whole one") << hall.left(20) + named("Second", 6).bytes() << 20 << 6
                                                  << "Second";
    // The explicit size of 10 keeps the zero and "Back" in the array; the name read back ends at
    // the zero.
    QTest::newRow("zero at position 5") << named(QByteArray("Front\0Back", 10)).bytes() << 0 << 17 << "Front";
    // No zero ends this name, and the checksum follows it directly, so reading must stop after 20
    // bytes.
    QTest::newRow("full 20-byte name") << named("Stage Left 20 chars!").bytes() << 0 << 17
                                       << "Stage Left 20 chars!";
    // The type is outside the checksum, so the type byte alone makes this answer foreign.
    QTest::newRow("other edition's type") << other.bytes() << -1 << 0 << QString();
    // 32 of the 33 bytes: an answer still arriving is not taken until its tail is complete.
    QTest::newRow("last tail byte missing") << hall.left(32) << -1 << 0 << QString();
    QTest::newRow("first head byte missing") << hall.mid(1) << -1 << 0 << QString();
    QTest::newRow("tail a byte further on") << longerBytes << -1 << 0 << QString();
    QTest::newRow("nothing") << QByteArray() << -1 << 0 << QString();
}

void TestConnectFrames::findAnswer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QFETCH(int, id);
    QFETCH(QString, name);
    SearchReply reply;
    // A marker that no row uses as its ID, to show whether find() wrote to the reply.
    reply.id = 99;
    QCOMPARE(SearchReply::find(bytes, &reply), offset);
    // The reply is optional: with a null pointer find() must still report the same offset.
    QCOMPARE(SearchReply::find(bytes, nullptr), offset);
    if (offset < 0) {
        QCOMPARE(reply.id, uint8_t(99));   // nothing taken
        return;
    }
    QCOMPARE(int(reply.id), id);
    QCOMPARE(reply.name, name);
}

void TestConnectFrames::renameAnswer_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("success");

    // 17 + 17 + 1 + 1 = 36, hence the checksum 24. The frame is 12 bytes, with a single data byte
    // of 1.
    const QByteArray answer = hex("F4F5F6TT11110101" "24F1F2F3");
    QTest::newRow("the amplifier's answer") << answer << true;
    QTest::newRow("wrong checksum") << hex("F4F5F6TT11110101" "25F1F2F3") << true;
    QTest::newRow("other edition's type") << answer.left(3) + char(otherType()) + answer.mid(4) << true;
    // The checksum fits the stated length, 17 + 17 + 5 + 1 = 40 or hex 28, so only the length
    // disagrees with the data.
    QTest::newRow("length byte off") << hex("F4F5F6TT11110501" "28F1F2F3") << true;
    // 6 + 119 + 3 = 128 bytes. Length, data and checksum are all zeros here, so only marks,
    // command and size can count.
    QTest::newRow("as long as a read goes") << hex("F4F5F6TT1111") + QByteArray(119, '\0') + hex("F1F2F3") << true;
    // a late reply to a poll, or to anything but the rename
    QTest::newRow("another command") << hex("F4F5F6TT11120101" "25F1F2F3") << false;
    QTest::newRow("a level read's reply") << hex("F4F5F6TT11A008" "2020202020202020" "31F1F2F3") << false;
    QTest::newRow("the marks alone") << hex("F4F5F6F1F2F3") << false;
    // 9 bytes: marks, type, ID and the right command, but neither length nor checksum.
    QTest::newRow("shorter than a frame") << hex("F4F5F6TT1111F1F2F3") << false;
    // Unlike the identity search, which looks through gathered bytes, this check wants the
    // datagram to start with the head and end with the tail, so one byte extra at either end fails
    // it.
    QTest::newRow("padding after the tail") << answer + '\0' << false;
    QTest::newRow("bytes before the head") << '\0' + answer << false;
    QTest::newRow("last tail byte missing") << answer.chopped(1) << false;
    // The command is the right one, but a request's head and tail are swapped against an answer's,
    // so an echoed request does not pass as success.
    QTest::newRow("the request's marks") << DirectFrame::request(17, 0x11, QByteArray(20, 'A')) << false;
    QTest::newRow("head only") << hex("F4F5F6") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestConnectFrames::renameAnswer()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, success);
    QCOMPARE(DirectFrame::isRenameAnswer(datagram), success);
}

void TestConnectFrames::configRecord_data()
{
    QTest::addColumn<QStringList>("texts");   // address, mask, remote, ID
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<Field>("bad");
    QTest::addColumn<QByteArray>("payload");   // when nothing is bad

    const QString ip = QStringLiteral("192.168.1.100"), mask = QStringLiteral("255.255.255.0");
    const QString remote = QStringLiteral("192.168.1.10"), id = QStringLiteral("100");
    // The 20 bytes in order: address C0A80164, mask FFFFFF00, 01 for DHCP, 64 for ID 100, remote
    // C0A8010A, then six zeros.
    const QByteArray example = QByteArray::fromHex("C0A80164FFFFFF000164C0A8010A000000000000");
    QTest::newRow("the example") << QStringList{ip, mask, remote, id} << true << Field::None << example;
    QTest::newRow("spaces around") << QStringList{"  192.168.1.100 ", " 255.255.255.0", "192.168.1.10  ", " 100 "}
                                   << true << Field::None << example;
    // The ID's upper limit: 255 goes out as FF, after a 00 for DHCP off. An all-zero mask is
    // accepted.
    QTest::newRow("static, ID 255, mask 0")
        << QStringList{"10.0.0.2", "0.0.0.0", "10.0.0.1", "255"} << false << Field::None
        << QByteArray::fromHex("0A0000020000000000FF0A000001000000000000");
    QTest::newRow("three parts") << QStringList{"192.168.1", mask, remote, id} << true << Field::DeviceIp
                                 << QByteArray();
    QTest::newRow("part above 255") << QStringList{ip, "255.256.255.0", remote, id} << true << Field::Mask
                                    << QByteArray();
    QTest::newRow("remote of three parts") << QStringList{ip, mask, "10.0.1", id} << true << Field::RemoteIp
                                           << QByteArray();
    // Each part is in range, but the ones are interrupted by zeros, so the mask is refused.
    QTest::newRow("mask with a hole") << QStringList{ip, "255.0.255.0", remote, id} << true << Field::Mask
                                      << QByteArray();
    // IDs start at 1; an empty text is refused with the same field.
    QTest::newRow("ID 0") << QStringList{ip, mask, remote, "0"} << true << Field::DeviceId << QByteArray();
    QTest::newRow("no ID") << QStringList{ip, mask, remote, ""} << true << Field::DeviceId << QByteArray();
    // the record's one byte cannot carry it, and 44 would address another amplifier
    QTest::newRow("ID 300") << QStringList{ip, mask, remote, "300"} << true << Field::DeviceId << QByteArray();
    // only the first bad field, in the order address, mask, remote, ID
    QTest::newRow("all bad") << QStringList{"1.2.3", "1.2.3", "1.2.3", "0"} << true << Field::DeviceIp
                             << QByteArray();
    QTest::newRow("mask, remote and ID bad") << QStringList{ip, "300.0.0.0", "1.2.3", "0"} << true << Field::Mask
                                             << QByteArray();
    QTest::newRow("remote and ID bad") << QStringList{ip, mask, "1.2.3.256", ""} << true << Field::RemoteIp
                                       << QByteArray();
}

void TestConnectFrames::configRecord()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, dhcp);
    QFETCH(Field, bad);
    QFETCH(QByteArray, payload);
    NetworkConfigRecord record;
    // A value no row enters as its address, so a record changed by a failed call shows up below.
    record.address = 0x01020304;
    QCOMPARE(NetworkConfigRecord::fromTexts(texts[0], texts[1], texts[2], texts[3], dhcp, &record), bad);
    if (bad != Field::None) {
        QCOMPARE(record.address, 0x01020304u);   // left alone
        return;
    }
    QCOMPARE(record.payload().toHex(' '), payload.toHex(' '));
}

// A mask counts as contiguous when its ones run unbroken from the top bit, including none at all
// and all 32.
void TestConnectFrames::contiguousMask_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<bool>("contiguous");
    QTest::newRow("/24") << 0xFFFFFF00u << true;
    QTest::newRow("/31") << 0xFFFFFFFEu << true;
    QTest::newRow("/32") << 0xFFFFFFFFu << true;
    QTest::newRow("/0") << 0u << true;
    QTest::newRow("a hole") << 0xFF00FF00u << false;
    QTest::newRow("last bit set") << 0xFFFFFF01u << false;
    // An unbroken run is not enough: this one sits at the low end.
    QTest::newRow("ones from the bottom") << 0x00FFFFFFu << false;
}

void TestConnectFrames::contiguousMask()
{
    QFETCH(uint, mask);
    QFETCH(bool, contiguous);
    QCOMPARE(NetworkConfigRecord::contiguousMask(mask), contiguous);
}

void TestConnectFrames::dotted_data()
{
    QTest::addColumn<uint>("address");
    QTest::addColumn<QString>("text");
    // C0, A8, 01 and 0A read as 192, 168, 1 and 10, the top byte first.
    QTest::newRow("most significant first") << 0xC0A8010Au << "192.168.1.10";
    QTest::newRow("zero") << 0u << "0.0.0.0";
    QTest::newRow("all ones") << 0xFFFFFFFFu << "255.255.255.255";
}

void TestConnectFrames::dotted()
{
    QFETCH(uint, address);
    QFETCH(QString, text);
    QCOMPARE(NetworkConfigRecord::dotted(address), text);
    // Parsing the text must give back the number it came from, so the two functions agree on byte
    // order.
    uint32_t back = 0;
    QVERIFY(NetworkConfigRecord::parseDotted(text, &back));
    QCOMPARE(back, address);
}

// Runs the tests without creating an application object, as they need neither window nor event
// loop.
QTEST_APPLESS_MAIN(TestConnectFrames)
#include "tst_connectframes.moc"
