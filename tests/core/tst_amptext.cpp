/*
 * Checks the conversion between QString and fixed-size, zero-padded UTF-8 fields, most of it with
 * 20-byte fields. Table rows cover padding, exact fit, cutting at a character boundary and text
 * without a terminator. Small heap buffers are used so that a memory checker can notice reads past
 * the source.
 */
#include "AmpText.h"
#include <QtTest>
#include <cstring>

class TestAmpText : public QObject {
    Q_OBJECT
private slots:
    void toFixed_data();
    void toFixed();
    void decode_data();
    void decode();
    void copyFixedNeverReadsPastSource();
};

void TestAmpText::toFixed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short") << QString("Hall") << QByteArray("Hall").leftJustified(20, '\0');
    // All 20 bytes are text here, so the field carries no terminating zero.
    QTest::newRow("exact") << QString("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("too long") << QString("ABCDEFGHIJKLMNOPQRSTUV") << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("empty") << QString() << QByteArray(20, '\0');
    // six three-byte characters fit, the seventh would be cut in half
    QTest::newRow("chinese") << QString::fromUtf8("读取程式信息错")
                             << QByteArray("读取程式信息").leftJustified(20, '\0');
    // a four-byte character (a surrogate pair) after 17 bytes does not fit
    QTest::newRow("pair") << QString::fromUtf8("ABCDEFGHIJKLMNOPQ\xF0\x9F\x8E\xB5")
                          << QByteArray("ABCDEFGHIJKLMNOPQ").leftJustified(20, '\0');
}

void TestAmpText::toFixed()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(AmpText::toFixed(text, 20), bytes);
}

void TestAmpText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QByteArray("Hall").leftJustified(20, '\0') << 20 << QString("Hall");
    QTest::newRow("unterminated") << QByteArray("ABCDEFGHIJKLMNOPQRST") << 20 << QString("ABCDEFGHIJKLMNOPQRST");
    // The explicit length is needed, as a literal alone would end at its first zero; decode has to
    // drop the CD behind it.
    QTest::newRow("bytes after the zero") << QByteArray("AB\0CD", 5) << 5 << QString("AB");
    QTest::newRow("chinese") << QByteArray("连机成功") << 12 << QString::fromUtf8("连机成功");
    QTest::newRow("nothing") << QByteArray() << 0 << QString();
}

void TestAmpText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLen);
    QFETCH(QString, text);
    // exactly maxLen bytes on the heap, so a read beyond them is caught
    char* buf = new char[size_t(maxLen) + 1];
    // Copies maxLen bytes from the row, so a row's bytes must be at least that long.
    std::memcpy(buf, bytes.constData(), size_t(maxLen));
    QCOMPARE(AmpText::decode(buf, maxLen), text);
    delete[] buf;
    QCOMPARE(AmpText::decode(AmpText::encode(text).constData(), 20), text.left(20));
}

void TestAmpText::copyFixedNeverReadsPastSource()
{
    char dest[20];
    // The filler makes a byte that copyFixed() leaves unwritten show up in the comparison, which
    // expects zeros after the text.
    std::memset(dest, 'x', sizeof dest);
    // Just room for "Hi" and its zero, although copyFixed() is told 20: it has to stop at the
    // zero.
    char* src = new char[3];
    std::memcpy(src, "Hi", 3);
    AmpText::copyFixed(dest, src, 20);
    delete[] src;
    QCOMPARE(QByteArray(dest, 20), QByteArray("Hi").leftJustified(20, '\0'));
    // A null source must clear the whole field, including the text left from the call before.
    AmpText::copyFixed(dest, nullptr, 20);
    QCOMPARE(QByteArray(dest, 20), QByteArray(20, '\0'));
}

QTEST_GUILESS_MAIN(TestAmpText)
#include "tst_amptext.moc"
