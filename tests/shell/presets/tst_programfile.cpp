// Program files against the emulated amplifier over UDP (a few flows through
// the USB stand-in): the 665-byte layout byte by byte, the frames of a save
// and a load, the name rule, a write that needs its retry, and what a failure
// leaves behind: an old file untouched, nothing written for a refused file,
// no block after a failed one. Saves as another user in folders he may not
// write or that are sticky, and FIFOs, sockets and devices picked as the
// file, which are refused before they are opened.
#include "AmpEmulator.h"
#include "AmpState.h"
#include "CTOPRZM7.h"
#include "Edition.h"
#include "FormConnectmode.h"
#include "FormProg.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "MissedRequests.h"
#include "PresetsHarness.h"
#include "ProgramFile.h"
#include "Unprivileged.h"
#include "net_if.h"
#include "usb_com.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kSaveMs = 15000;   // 13 reads of at least 400 ms, then 665 paced bytes

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

uid_t nobodyId()
{
    const passwd* nobody = getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

ino_t inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// What opening the existing file for writing tells this user: "in place"
// when he may, else the system's reason. The file is left as it was.
QString plainOpen(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return QStringLiteral("in place");
}

// Runs the event loop until `done`, for at most `ms`. QTRY's waits sleep
// 10 ms between their passes, which holds back every timer that fires more
// often, as the save's paced writing does.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

int progressValue()
{
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    return progress ? progress->value() : -1;
}

// While it lives no file of this process grows past `bytes`, as under a
// limit an administrator sets; what the signal a write beyond raises does
// is left to the process as main() sets it up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before {};
};

// Whether the process `pid` ignores `signal`, as the system shows it.
bool ignores(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Opens the FIFO's other end once the event loop has not run for 3 s, so a
// window blocked in opening the FIFO is let go and its test fails instead
// of hanging. No FIFO, nothing to do.
class FifoRelease {
public:
    explicit FifoRelease(const QString& fifo) : path(QFile::encodeName(fifo))
    {
        if (path.isEmpty())
            return;
        beatMs = nowMs();
        QObject::connect(&beat, &QTimer::timeout, [this] { beatMs = nowMs(); });
        beat.start(10);
        watch = std::thread([this] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (fd < 0 && nowMs() - beatMs > 3000)
                    fd = ::open(path.constData(), O_RDWR | O_NONBLOCK);
            }
        });
    }
    ~FifoRelease()
    {
        stop = true;
        if (watch.joinable())
            watch.join();
        if (fd >= 0)
            ::close(fd);
    }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;
    bool released() const { return fd >= 0; }

private:
    static qint64 nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    const QByteArray path;
    QTimer beat;
    std::atomic<qint64> beatMs{0};
    std::atomic<bool> stop{false};
    std::atomic<int> fd{-1};
    std::thread watch;
};

// A listening Unix socket's name in a folder, for as long as it lives.
class UnixSocket {
public:
    UnixSocket() = default;
    ~UnixSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;
    bool bindTo(const QString& path)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

private:
    int fd = -1;
};
}

class TestProgramFile : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PresetsHarness> h;
    AmpState& amp() { return h->amplifier(); }
    QString ext() const { return ProgramFile::suffix(); }
    QString inDir(const QString& name) const { return QDir(h->workDir()).filePath(name); }

    // The file the amplifier's preset would make: as the amplifier holds it.
    QByteArray imageOf(int preset)
    {
        QByteArray image(1, char(amp().used(preset) ? 1 : 0));
        image += amp().name(preset);
        for (int block = 1; block <= 3; ++block)
            for (int k = 0; k < 4; ++k)
                image += amp().block(preset, k, block);
        return image;
    }

    // The frames a save of `preset` sends, in order.
    static QList<QByteArray> saveFrames(int preset)
    {
        QList<QByteArray> want{QByteArray::fromHex("E0") + char(preset)};
        for (int block = 1; block <= 3; ++block)
            for (int k = 0; k < 4; ++k)
                want.append(QByteArray(1, char(0xE0 + block)) + char(preset) + char(0x10 + k));
        return want;
    }

    // The frames a load of `image` into `preset` sends, in order.
    static QList<QByteArray> loadFrames(int preset, const QByteArray& image)
    {
        QList<QByteArray> want{QByteArray::fromHex("D0") + char(preset) + image.left(21)};
        for (const ProgramFile::Block& b : ProgramFile::blocks())
            want.append(QByteArray(1, char(0xD0 + b.block)) + char(preset) + char(0x10 + b.channel - 4)
                        + image.mid(b.offset, b.bytes));
        want.append(QByteArray::fromHex("E0") + char(preset));
        return want;
    }

    bool finish(QSignalSpy& spy, bool ok, int ms = kSaveMs)
    {
        if (!spy.wait(ms) && spy.isEmpty())
            return false;
        return spy.size() == 1 && spy.first().first().toBool() == ok;
    }

private slots:
    void initTestCase()
    {
        h = std::make_unique<PresetsHarness>();
    }

    void init()
    {
        h->startOnline({{3, "Hall"}}, 3);
    }

    void cleanup()
    {
        h->presets()->hide();
        h->restoreBehaviour();
        if (g_top->usb->isOpen()) {
            h->goOffline();
            g_top->usb->close();
        }
        for (const QString& f : QDir(h->workDir()).entryList(QDir::Files))
            if (f != QLatin1String("setting.ini"))
                QFile::remove(inDir(f));
    }

    void acceptsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        const QString e = ProgramFile::suffix();
        QTest::newRow("a.sgd") << "/tmp/a" + e << true;
        QTest::newRow("a.sgd.bak") << "/tmp/a" + e + ".bak" << true;
        QTest::newRow("x.sgdfile") << "x" + e + "file" << true;
        QTest::newRow(".sgd alone") << "/tmp/" + e << false;
        QTest::newRow("a.SGD") << "/tmp/a" + e.toUpper() << false;
        QTest::newRow("a.agd") << "/tmp/a" + QString::fromLatin1(Edition::otherExt) << false;
        QTest::newRow("in a folder named so") << "/tmp/d" + e + "/a.txt" << false;
        if (e == QLatin1String(".sgd2"))
            QTest::newRow("the other edition's suffix") << "/tmp/a.sgd" << false;
    }

    void acceptsName()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(ProgramFile::acceptsName(name), accepted);
    }

    void saveThenLoadIntoAnotherPreset()
    {
        const uint16_t freqBefore = g_top->device->getBandFreq(4, 0);
        FormProg* p = h->open(2);
        h->clickRow(2);   // preset 3
        QSignalSpy saved(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers(QStringLiteral("hall"));   // no suffix typed: the dialog adds it
        h->clickButton("btn_savetopc");
        QVERIFY(finish(saved, true));
        QCOMPARE(answers.fileDialogs, 1);
        QCOMPARE(answers.texts, QStringList{QStringLiteral("SaveSucceed")});
        QCOMPARE(h->frames(), saveFrames(3));
        QCOMPARE(int(g_top->batchMode), 0);

        const QByteArray file = readFile(inDir("hall" + ext()));
        QCOMPARE(file.size(), 665);
        QCOMPARE(file, imageOf(3));
        QCOMPARE(file.at(0), char(1));
        QCOMPARE(file.mid(1, 20), QByteArray("Hall").leftJustified(20, '\0'));
        const int offsets[12] = {21, 63, 105, 147, 189, 245, 301, 357, 413, 476, 539, 602};
        for (int i = 0; i < 12; ++i) {
            const int block = 1 + i / 4, k = i % 4;
            QCOMPARE(file.mid(offsets[i], AmpState::blockSize(block)), amp().block(3, k, block));
        }
        // the blocks were only stored for the file: the running setup stays
        QCOMPARE(g_top->device->getBandFreq(4, 0), freqBefore);
        QVERIFY(freqBefore != (uint8_t(file[190]) | uint8_t(file[191]) << 8));

        p->hide();
        p = h->open(1);
        h->clickRow(8);   // preset 9, not used
        h->clearFrames();
        QSignalSpy loaded(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers openAnswers("hall" + ext());
        h->clickButton("btn_Loadfrompc");
        QVERIFY(finish(loaded, true));
        QCOMPARE(openAnswers.texts, QStringList());   // a load that worked says nothing
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), loadFrames(9, file));
        QVERIFY(amp().used(9));
        QCOMPARE(imageOf(9), file);
        QTRY_COMPARE(p->ProgTable->item(8, 1)->text(), QStringLiteral("Hall"));
    }

    // A save made while the replies to other routines' requests still come
    // in (the connect's preset reads, a delete's read-back): those replies
    // fill the rows as always; only the save's own are kept from them.
    void saveShowsOtherRepliesMeanwhile_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("before");
        QTest::newRow("network, the connect's preset reads") << "net" << "presets";
        QTest::newRow("USB, the connect's preset reads") << "usb" << "presets";
        QTest::newRow("network, a delete's read-back") << "net" << "delete";
    }

    void saveShowsOtherRepliesMeanwhile()
    {
        QFETCH(QString, link);
        QFETCH(QString, before);
        IDEVICE* dev = g_top->device;
        amp().setProgram(5, true, "Live");
        h->listPresets();
        if (before == "presets")
            amp().setProgram(12, true, "Twelve");   // listed unused: only the reads show it
        if (link == "usb")
            h->overUsb(5000);
        FaultSettings late;
        late.delayMs = before == "delete" ? 1000 : 200;
        h->emulator().setFaultSettings(late);
        h->emulator().setFault(Fault::Delay);
        const auto onTime = qScopeGuard([this] { h->emulator().clearFaults(); });
        FormProg* p = h->open(2);
        if (before == "presets") {
            for (uint8_t n = 1; n <= 30; ++n)
                dev->readProgInfo(n);
        } else {
            h->clickRow(4);
            ModalAnswers deleted;
            h->clickButton("btn_Delatesingle");
            QCOMPARE(deleted.texts, QStringList{QStringLiteral("Delete Success")});
        }
        h->clickRow(2);   // preset 3
        QSignalSpy saved(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        p->saveProgramTo(inDir("meanwhile" + ext()));
        QVERIFY(finish(saved, true, 60000));
        QCOMPARE(readFile(inDir("meanwhile" + ext())), imageOf(3));
        h->emulator().clearFaults();   // the polls then leave the queue idle at times
        QVERIFY(h->waitIdle(30000));
        for (int n = 1; n <= 30; ++n) {
            const bool used = amp().used(n);
            QTRY_COMPARE(p->ProgTable->item(n - 1, 0)->text(), used ? QStringLiteral("have") : QStringLiteral("no"));
            QCOMPARE(p->ProgTable->item(n - 1, 1)->text(),
                     used ? QString::fromLatin1(amp().name(n)).section(QChar(0), 0, 0) : QString());
        }
        QCOMPARE(amp().used(5), before != "delete");
    }

    void refusedNameOnSaveLeavesFileAlone_data()
    {
        QTest::addColumn<QString>("name");
        const QString e = ProgramFile::suffix();
        QTest::newRow("a.SGD") << "a" + e.toUpper();
        QTest::newRow(".sgd alone") << e;
        QTest::newRow("a.agd") << "a" + QString::fromLatin1(Edition::otherExt);
    }

    void refusedNameOnSaveLeavesFileAlone()
    {
        QFETCH(QString, name);
        writeFile(inDir(name), "old contents");
        FormProg* p = h->open(2);
        h->clickRow(2);
        QSignalSpy spy(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers(name);
        h->clickButton("btn_savetopc");
        // the dialog asked whether to replace the file and was told yes;
        // still the name is refused and the file stays as it was
        QTRY_COMPARE(answers.texts.size(), 2);
        QVERIFY(answers.texts.first().contains(QStringLiteral("already exists")));
        QCOMPARE(answers.texts.last(), QStringLiteral("file format error"));
        QCOMPARE(answers.titles.last(), QStringLiteral("error"));
        QCOMPARE(readFile(inDir(name)), QByteArray("old contents"));
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), QList<QByteArray>());
        QVERIFY(spy.isEmpty());   // nothing got under way
    }

    void failedReadKeepsTheOldFile()
    {
        const QString path = inDir("keep" + ext());
        writeFile(path, "old contents");
        SilentTo silent(amp(), 0xE2);
        h->emulator().setBehaviour(&silent);
        h->quickTimeouts();
        h->open(2);
        h->clickRow(2);
        QSignalSpy spy(&h->presets()->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        h->presets()->saveProgramTo(path);
        QVERIFY(finish(spy, false));
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Save")});
        QVERIFY(answers.texts.first().contains(QStringLiteral("not written")));
        QCOMPARE(readFile(path), QByteArray("old contents"));
        QCOMPARE(QDir(h->workDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("keep")),
                 QStringList{"keep" + ext()});   // no temporary file left
        // the first failure ends the reads: block 2 of channel 4 (two attempts), nothing after
        const QList<QByteArray> frames = h->frames();
        QCOMPARE(frames.mid(0, 5), saveFrames(3).mid(0, 5));
        QCOMPARE(frames.mid(5), (QList<QByteArray>{QByteArray::fromHex("E20310"), QByteArray::fromHex("E20310")}));
        QCOMPARE(int(g_top->batchMode), 0);
        QCOMPARE(int(g_top->waitReply), 0);
    }

    // A user saves into a folder of root's that he may not write (mode 755)
    // or into one that everyone may write, sticky (mode 1777, as the
    // system's temporary folder is). Where no temporary file can go beside
    // the file, or where the sticky bit keeps it from replacing another's
    // file, a file he may write is written in place, once the preset is
    // read whole, so a failed read leaves it as it was; a file of his own
    // there is replaced whole. A file he may not write, or a new one in the
    // folder he may not write, is refused before anything is read from the
    // amplifier; a write that fails says why and is no success, and where
    // it went to a temporary file the old file stays as it was.
    void saveAsAnotherUserInAFolderOfRoot_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("file");      // "root 666", "root 444", "nobody 644", "daemon 666", "none"
        QTest::addColumn<QString>("fault");     // "read": a block read fails; "write": no file may grow
        QTest::addColumn<QString>("outcome");   // how it is saved, "kept", "as a plain open", or the refusal's reason
        QTest::newRow("755, root's file, mode 666") << 0755 << "root 666" << "" << "in place";
        QTest::newRow("755, the read fails") << 0755 << "root 666" << "read" << "kept";
        QTest::newRow("755, a file of mode 444") << 0755 << "root 444" << "" << "Existing file %1 is not writable";
        QTest::newRow("755, a new file") << 0755 << "none" << "" << "Permission denied";
        QTest::newRow("755, the write fails in place") << 0755 << "root 666" << "write" << "File too large";
        QTest::newRow("1777, root's file, mode 666") << 01777 << "root 666" << "" << "in place";
        QTest::newRow("1777, the read fails") << 01777 << "root 666" << "read" << "kept";
        QTest::newRow("1777, the write fails") << 01777 << "root 666" << "write" << "File too large";
        QTest::newRow("1777, his own file") << 01777 << "nobody 644" << "" << "replaced";
        // the system may forbid writing another's file in a sticky folder
        // (fs.protected_regular): the save then does as a plain open does
        QTest::newRow("1777, another user's file, mode 666") << 01777 << "daemon 666" << "" << "as a plain open";
    }

    void saveAsAnotherUserInAFolderOfRoot()
    {
        QFETCH(int, folderMode);
        QFETCH(QString, file);
        QFETCH(QString, fault);
        QFETCH(QString, outcome);
        QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("dovan-root-XXXXXX")));
        QVERIFY(folder.isValid());
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(folderMode)) == 0);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("preset") + ext());
        const QByteArray old("old contents");
        const QStringList owner = file.split(QLatin1Char(' '));
        if (file != "none") {
            writeFile(path, old);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(owner.at(1).toInt(nullptr, 8))) == 0);
            const uid_t uid = owner.first() == "root" ? 0 : owner.first() == "nobody" ? nobodyId() : 1;
            QVERIFY(::chown(QFile::encodeName(path).constData(), uid, uid) == 0);
        }
        const ino_t inodeBefore = inode(path);
        SilentTo silent(amp(), 0xE2);
        if (fault == "read") {
            h->emulator().setBehaviour(&silent);
            h->quickTimeouts();
        }
        h->open(2);
        h->clickRow(2);   // preset 3
        QSignalSpy spy(&h->presets()->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        {
            Unprivileged user;
            if (!user.active())
                QSKIP(qPrintable(user.whyNot()));
            QVERIFY(geteuid() != 0);
            if (outcome == "as a plain open")
                outcome = plainOpen(path);
            h->presets()->saveProgramTo(path);
            std::optional<FileSizeLimit> limit;
            if (fault == "write") {
                // only once the preset is read: the writes of the file fail
                QVERIFY(runUntil([] { return progressValue() > 0; }, kSaveMs));
                limit.emplace(100);
            }
            QVERIFY(runUntil([&] { return !answers.texts.isEmpty() && !h->presets()->busy(); }, kSaveMs));
        }
        QVERIFY(h->waitIdle());
        const bool saved = outcome == "in place" || outcome == "replaced";
        if (saved) {
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Save")});
            QCOMPARE(answers.texts, QStringList{QStringLiteral("SaveSucceed")});
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.first().first().toBool(), true);
            QCOMPARE(readFile(path), imageOf(3));
            const QFileInfo info(path);
            if (outcome == "in place") {
                // the same file, still its owner's, of its mode
                QCOMPARE(inode(path), inodeBefore);
                QCOMPARE(info.ownerId(), owner.first() == "root" ? 0u : 1u);
                QCOMPARE(info.permissions() & QFile::WriteOther, QFile::WriteOther);
            } else {
                // a new file of his in its place
                QCOMPARE(info.ownerId(), uint(nobodyId()));
                QVERIFY(inode(path) != inodeBefore);
            }
        } else if (outcome == "kept") {
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Save")});
            QVERIFY(answers.texts.first().contains(QStringLiteral("not written")));
            QCOMPARE(spy.size(), 1);
            QCOMPARE(spy.first().first().toBool(), false);
            QCOMPARE(readFile(path), old);
        } else {
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Write File")});
            QCOMPARE(answers.texts, QStringList{"Cannot write file " + path + ": " + outcome.arg(path) + "."});
            const bool read = fault == "write" || file == "daemon 666";   // refused only at writing
            if (read) {
                QCOMPARE(spy.size(), 1);
                QCOMPARE(spy.first().first().toBool(), false);
                QCOMPARE(h->frames(), saveFrames(3));
            } else {
                QVERIFY(spy.isEmpty());
                QCOMPARE(h->frames(), QList<QByteArray>());
            }
            QCOMPARE(QFile::exists(path), file != "none");
            // only a write in place can have changed the file
            if (file != "none" && !(folderMode == 0755 && fault == "write"))
                QCOMPARE(readFile(path), old);
        }
        // nothing else was made in the folder
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, QFile::exists(path) ? QStringList{QFileInfo(path).fileName()} : QStringList());
    }

    // A FIFO, a socket or a device picked as the program file, also through
    // a link, is refused before it is opened: opening a FIFO would block
    // the window until another process opened its other end, and a save in
    // a folder the user may write would replace it with a file. Nothing is
    // read from or written to the amplifier, and the window stays live. A
    // device is only ever tried as the user nobody, who cannot replace it.
    void notAFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("op");      // "save", "load"
        QTest::addColumn<QString>("kind");    // "fifo", "link to fifo", "socket", "link to device"
        QTest::addColumn<bool>("asNobody");   // in a folder of root's that he may not write
        QTest::newRow("save, FIFO in his folder") << "save" << "fifo" << false;
        QTest::newRow("save, FIFO in a folder of root, as nobody") << "save" << "fifo" << true;
        QTest::newRow("save, link to a FIFO, as nobody") << "save" << "link to fifo" << true;
        QTest::newRow("save, socket in his folder") << "save" << "socket" << false;
        QTest::newRow("save, link to /dev/full, as nobody") << "save" << "link to device" << true;
        QTest::newRow("load, FIFO") << "load" << "fifo" << false;
        QTest::newRow("load, link to a FIFO") << "load" << "link to fifo" << false;
        QTest::newRow("load, FIFO, as nobody") << "load" << "fifo" << true;
        QTest::newRow("load, socket") << "load" << "socket" << false;
        QTest::newRow("load, link to /dev/null") << "load" << "link to device" << false;
    }

    void notAFileIsRefusedAtOnce()
    {
        QFETCH(QString, op);
        QFETCH(QString, kind);
        QFETCH(bool, asNobody);
        const bool save = op == "save";
        QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("dovan-nodes-XXXXXX")));
        QVERIFY(folder.isValid());
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0755) == 0);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("node") + ext());
        QString fifo;
        UnixSocket socket;
        if (kind.endsWith("fifo")) {
            fifo = kind == "fifo" ? path : QDir(folder.path()).filePath(QStringLiteral("fifo"));
            QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0666) == 0);
            QVERIFY(::chmod(QFile::encodeName(fifo).constData(), 0666) == 0);
        }
        if (kind == "link to fifo")
            QVERIFY(QFile::link(fifo, path));
        else if (kind == "link to device")
            QVERIFY(QFile::link(save ? QStringLiteral("/dev/full") : QStringLiteral("/dev/null"), path));
        else if (kind == "socket")
            QVERIFY(socket.bindTo(path));
        h->open(save ? 2 : 1);
        h->clickRow(save ? 2 : 8);   // preset 3, used; preset 9, not used
        QSignalSpy spy(&h->presets()->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        Heartbeat beat;
        FifoRelease release(fifo);
        {
            std::optional<Unprivileged> user;
            if (asNobody) {
                user.emplace();
                if (!user->active())
                    QSKIP(qPrintable(user->whyNot()));
            }
            if (save)
                h->presets()->saveProgramTo(path);
            else
                h->presets()->loadProgramFrom(path);
            QVERIFY(runUntil([&] { return !answers.texts.isEmpty() && !h->presets()->busy(); }, kSaveMs));
        }
        QVERIFY2(!release.released(), "the window blocked until the FIFO's other end was opened");
        QVERIFY2(beat.longest() < 2000, qPrintable(QString::number(beat.longest())));
        if (save) {
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Write File")});
            QCOMPARE(answers.texts, QStringList{"Cannot write file " + path + ": Not a regular file."});
        } else {
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Read File")});
            QCOMPARE(answers.texts, QStringList{"Cannot read file " + path + ": Not a regular file."});
        }
        QVERIFY(spy.isEmpty());   // nothing got under way
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), QList<QByteArray>());
        // still what it was, not replaced by a file
        const QFileInfo after(path);
        QVERIFY(after.exists() && !after.isFile());
    }

    void refusedFileOnLoadWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        const QString e = ProgramFile::suffix();
        QTest::newRow("10 bytes") << "short" + e << 10;
        QTest::newRow("one byte short") << "short" + e << 664;
        QTest::newRow("one byte long") << "long" + e << 666;
        QTest::newRow("wrong suffix") << "a" + QString::fromLatin1(Edition::otherExt) << 665;
        QTest::newRow("suffix in capitals") << "a" + e.toUpper() << 665;
    }

    void refusedFileOnLoadWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        writeFile(inDir(name), imageOf(3).leftJustified(size, '\x55', true));
        h->open(1);
        h->clickRow(8);
        QSignalSpy spy(&h->presets()->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        h->presets()->loadProgramFrom(inDir(name));
        QTRY_COMPARE(answers.texts, QStringList{QStringLiteral("file format error")});
        QTest::qWait(50);
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), QList<QByteArray>());
        QVERIFY(!amp().used(9));
        QVERIFY(spy.isEmpty());
    }

    void failedWriteStopsTheLoad()
    {
        const QString path = inDir("hall" + ext());
        const QByteArray image = imageOf(3);
        writeFile(path, image);
        SilentTo silent(amp(), 0xD2);
        h->emulator().setBehaviour(&silent);
        h->quickTimeouts();
        h->open(1);
        h->clickRow(8);
        QSignalSpy spy(&h->presets()->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        h->presets()->loadProgramFrom(path);
        QVERIFY(finish(spy, false));
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Load")});
        QVERIFY(h->waitIdle());
        // header and block 1 of each channel, block 2 of channel 4 unanswered
        // (two attempts), then only the information read that shows the row
        const QList<QByteArray> want = loadFrames(9, image);
        QList<QByteArray> expected = want.mid(0, 6);
        expected << want.at(5) << want.last();
        QCOMPARE(h->frames(), expected);
        QCOMPARE(int(g_top->progWriting), 0);
    }

    // The main window's connect clicked while the load waits for a block
    // write the amplifier leaves unanswered, as it does the disconnect: the
    // click disconnects and the load stops with its message; the next one,
    // 0.5 s after the disconnect went out, connects again and ends within
    // its attempts' time-outs, the window running throughout.
    void connectClickedInsideTheLoad()
    {
        const QString path = inDir("hall" + ext());
        writeFile(path, imageOf(3));
        SilentTo deafToBlock(amp(), 0xD2);
        SilentTo deaf(deafToBlock, 0x03);
        h->emulator().setBehaviour(&deaf);
        h->open(1);
        h->clickRow(8);
        QSignalSpy spy(&h->presets()->programFiles(), &ProgramFileFlow::finished);
        Heartbeat beat;
        ConnectClickAfter first(*h, h->emulator(), 0xD2, 300);
        ConnectClickAfter second(*h, h->emulator(), 0x03, 500);
        ModalAnswers answers;
        h->presets()->loadProgramFrom(path);
        QTRY_VERIFY_WITH_TIMEOUT(second.ended(), 70000);
        qInfo("the connect ended \"%s\" %lld ms after the click, the event loop stalled %lld ms at most",
              qPrintable(second.status), second.took, beat.longest());
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toBool(), false);
        QCOMPARE(answers.titles.value(0), QStringLiteral("Load"));
        QVERIFY(first.ended() && first.clickedAtMs < answers.shownAtMs.value(0));
        QCOMPARE(second.status, QStringLiteral("Connected"));
        QCOMPARE(g_top->device->isOnline(), uint8_t(1));
        QVERIFY2(second.took < 20000, qPrintable(QString::number(second.took)));
        QVERIFY2(beat.longest() < Heartbeat::blockedMs, qPrintable(QString::number(beat.longest())));
        QCOMPARE(h->count(0xD2), 1);   // the disconnect cut its attempt short
        QCOMPARE(int(g_top->progWriting), 0);
    }

    // A block write whose first attempt the amplifier misses is answered on
    // its retry, which over USB goes out only after the whole read time-out:
    // the load waits for it and goes on, and says nothing. One whose both
    // attempts go unanswered stops the load with its message, and the row
    // shows what the amplifier then holds. The network's own 2 s per
    // attempt; over USB the real 5 s where the wait is the point, a shorter
    // one where both attempts fail anyway.
    void loadWhoseWriteNeedsItsRetry_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("readTimeout");   // USB only
        QTest::addColumn<int>("misses");
        QTest::newRow("USB 5 s, first attempt missed") << "usb" << 5000 << 1;
        QTest::newRow("USB, both missed") << "usb" << 1000 << 2;
        QTest::newRow("UDP 2 s, first attempt missed") << "net" << 0 << 1;
        QTest::newRow("UDP 2 s, both missed") << "net" << 0 << 2;
    }

    void loadWhoseWriteNeedsItsRetry()
    {
        QFETCH(QString, link);
        QFETCH(int, readTimeout);
        QFETCH(int, misses);
        const QString path = inDir("hall" + ext());
        const QByteArray file = imageOf(3);
        writeFile(path, file);
        const QByteArray untouched = imageOf(9);
        MissesFirst deaf(amp(), 0xD2, misses);   // block 2 of channel 4
        h->emulator().setBehaviour(&deaf);
        if (link == "usb")
            h->overUsb(readTimeout);
        FormProg* p = h->open(1);
        h->clickRow(8);   // preset 9, not used
        QSignalSpy spy(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        p->loadProgramFrom(path);
        const bool ok = misses == 1;
        QVERIFY(finish(spy, ok, 40000));
        QVERIFY(h->waitIdle());
        // the missed write (the sixth frame) goes out twice; after a retry
        // that was answered every later block follows, after a failed one none
        const QList<QByteArray> want = loadFrames(9, file);
        QList<QByteArray> expected = ok ? want : (want.mid(0, 6) << want.last());
        expected.insert(5, want.at(5));
        QCOMPARE(h->frames(), expected);
        QList<qint64> attempts;
        for (const auto& f : h->emulator().received()) {
            QVERIFY(f.via == (link == "usb" ? AmpEmulator::Via::Usb : AmpEmulator::Via::Udp));
            if (f.request.cmd == 0xD2 && f.request.payload.at(1) == char(0x10))
                attempts.append(f.atMs);
        }
        QCOMPARE(attempts.size(), 2);
        // the retry waited out the first attempt's time; the emulator's clock
        // notes each frame only once its thread got to it
        const int attemptMs = link == "usb" ? readTimeout : net_if::defaultReplyTimeoutMs;
        QVERIFY(attempts.last() - attempts.first() >= attemptMs * 9 / 10);
        if (ok) {
            QCOMPARE(answers.texts, QStringList());
            QCOMPARE(imageOf(9), file);
        } else {
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Load")});
            QCOMPARE(answers.texts, QStringList{QStringLiteral("Writing the preset into the amplifier failed.")});
            // the header and block 1 of each channel went in, nothing from
            // block 2 of channel 4 on
            constexpr int written = 189;
            QCOMPARE(imageOf(9).left(written), file.left(written));
            QCOMPARE(imageOf(9).mid(written), untouched.mid(written));
        }
        // the row as the amplifier holds the preset: the header went in either way
        QTRY_COMPARE(p->ProgTable->item(8, 0)->text(), QStringLiteral("have"));
        QCOMPARE(p->ProgTable->item(8, 1)->text(), QStringLiteral("Hall"));
        QCOMPARE(int(g_top->progWriting), 0);
    }

    // A READ started inside a load's wait for a block write, both requests
    // unanswered, over USB: the user presses Escape on the load's progress
    // window and closes it and the presets window, then reads the network
    // configuration. Each is told by its own request: the load's end does
    // not end the READ's wait. The windows stay until the load has ended.
    void loadWithAReadInside()
    {
        const QString path = inDir("hall" + ext());
        const QByteArray image = imageOf(3);
        writeFile(path, image);
        MissedRequests lossy(amp());
        lossy.miss(0xD2, QByteArray::fromHex("0910"));   // block 2 of channel 1
        lossy.miss(0x72);
        h->emulator().setBehaviour(&lossy);
        h->overUsb(1000);
        FormProg* p = h->open(1);
        h->clickRow(8);   // preset 9, not used
        FormConnectmode* settings = nullptr;
        auto hideSettings = qScopeGuard([&] {
            if (settings)
                settings->hide();
        });
        bool progressHeld = false, presetsHeld = false;
        QStringList fields;
        ModalAnswers answers;
        WhenFrame act(h->emulator(), 0xD2, 100, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress)
                return;
            QTest::keyClick(progress, Qt::Key_Escape);
            progress->close();
            progressHeld = progress->isVisible();
            p->close();
            presetsHeld = p->isVisible();
            h->window()->findChild<QAction*>(QStringLiteral("actionConnect_mode"))->trigger();
            settings = qobject_cast<FormConnectmode*>(ShellHarness::topLevel(QStringLiteral("FormConnectmode")));
            settings->lineEdit->setText(QStringLiteral("1.1.1.1"));
            QTest::mouseClick(settings->pushButton_2, Qt::LeftButton);
            fields.append(settings->lineEdit->text());
        }, 2);
        QSignalSpy spy(&p->programFiles(), &ProgramFileFlow::finished);
        p->loadProgramFrom(path);
        QTRY_VERIFY_WITH_TIMEOUT(act.ran() && spy.size() == 1 && answers.texts.size() == 2, 20000);
        QVERIFY(h->waitIdle());
        const QList<QByteArray> want = loadFrames(9, image);
        QList<QByteArray> expected = want.mid(0, 6);
        expected << want.at(5) << QByteArray::fromHex("72") << QByteArray::fromHex("72") << want.last();
        QStringList hex;
        for (const QByteArray& f : h->frames())
            hex.append(QString::fromLatin1(f.left(3).toHex()));
        qInfo("told %s; progress window %s, presets window %s after their close; frames (first bytes) %s",
              qPrintable(answers.texts.join(QStringLiteral(", "))), progressHeld ? "stayed" : "gone",
              presetsHeld ? "stayed" : "gone", qPrintable(hex.join(QLatin1Char(' '))));
        QCOMPARE(answers.texts, (QStringList{QStringLiteral("Writing the preset into the amplifier failed."),
                                             QStringLiteral("Read Failed")}));
        QCOMPARE(spy.first().first().toBool(), false);
        QCOMPARE(fields, QStringList{QStringLiteral("1.1.1.1")});
        QVERIFY(progressHeld);
        QVERIFY(presetsHeld);
        QTRY_VERIFY(!p->isVisible());   // its close, carried out after the load
        QCOMPARE(h->frames(), expected);
    }

    // Escape and then the close button on the progress window of a save
    // and of a load while the amplifier answers every request 300 ms late,
    // then the same file button's operation again: the window stays until
    // the transfer has ended, and it runs once.
    void progressHoldsTheTransfer_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("load") << false;
    }

    void progressHoldsTheTransfer()
    {
        QFETCH(bool, save);
        const QString path = inDir("hall" + ext());
        if (!save)
            writeFile(path, imageOf(3));
        FaultSettings late;
        late.delayMs = 300;
        h->emulator().setFaultSettings(late);
        h->emulator().setFault(Fault::Delay);
        FormProg* p = h->open(save ? 2 : 1);
        h->clickRow(save ? 2 : 8);   // preset 3 to save, preset 9 to load into
        ProgressDismissal tried;
        WhenFrame act(h->emulator(), save ? 0xE1 : 0xD1, 100, [&] {
            tried = tryToDismissProgress();
            if (tried.found)
                save ? p->saveProgramTo(path) : p->loadProgramFrom(path);
        });
        QSignalSpy spy(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        save ? p->saveProgramTo(path) : p->loadProgramFrom(path);
        QVERIFY(finish(spy, true, 30000));
        h->emulator().clearFaults();
        QVERIFY(h->waitIdle());
        qInfo("%s: the progress window %s after Escape, %s after its close; %d frames", save ? "save" : "load",
              tried.stayedEscape ? "stayed" : "went", tried.stayedClose ? "stayed" : "went", int(h->frames().size()));
        QVERIFY(act.ran());
        QCOMPARE(tried.title, save ? QStringLiteral("Save") : QStringLiteral("Load"));
        QVERIFY2(tried.stayedEscape, "Escape took the progress window away");
        QVERIFY2(tried.stayedClose, "the close message took the progress window away");
        QCOMPARE(h->frames(), save ? saveFrames(3) : loadFrames(9, imageOf(3)));
        QCOMPARE(answers.texts, save ? QStringList{QStringLiteral("SaveSucceed")} : QStringList());
        QCOMPARE(readFile(path), imageOf(3));
    }

    void oneOperationAtATime()
    {
        const QString first = inDir("one" + ext());
        const QString second = inDir("two" + ext());
        writeFile(second, imageOf(3));
        FormProg* p = h->open(2);
        h->clickRow(2);
        QSignalSpy spy(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers(QStringLiteral("never"));
        p->saveProgramTo(first);
        QVERIFY(p->busy());
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        QVERIFY(progress);
        QCOMPARE(progress->windowModality(), Qt::ApplicationModal);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Save"));
        QCOMPARE(progress->maximum(), 665);
        // neither a second call nor a button's slot starts anything
        p->loadProgramFrom(second);
        QVERIFY(QMetaObject::invokeMethod(p, "on_btn_Loadfrompc_clicked"));
        QVERIFY(QMetaObject::invokeMethod(p, "on_btn_savetopc_clicked"));
        QVERIFY(finish(spy, true));
        QCOMPARE(answers.fileDialogs, 0);
        QCOMPARE(h->frames(0xD0, 0xD7), QList<QByteArray>());
        QCOMPARE(readFile(first), imageOf(3));
        // the windows kept running meanwhile: the main window's level poll
        // went on between the reads
        QVERIFY(h->count(0xA0) > 0);
    }

    void saveAndLoadOverUsb()
    {
        h->goOffline();
        h->useUsb();
        QVERIFY(g_top->usb->open());
        g_top->device->setOnline(1);
        h->clearFrames();
        FormProg* p = h->open(2);
        h->clickRow(2);
        const QString path = inDir("usb" + ext());
        QSignalSpy saved(&p->programFiles(), &ProgramFileFlow::finished);
        ModalAnswers answers;
        p->saveProgramTo(path);
        QVERIFY(finish(saved, true));
        QCOMPARE(readFile(path), imageOf(3));
        p->hide();
        h->open(1);
        h->clickRow(9);   // preset 10
        h->clearFrames();
        QSignalSpy loaded(&p->programFiles(), &ProgramFileFlow::finished);
        p->loadProgramFrom(path);
        QVERIFY(finish(loaded, true));
        QVERIFY(h->waitIdle());
        QCOMPARE(h->frames(), loadFrames(10, imageOf(3)));
        for (const auto& f : h->emulator().received())
            QVERIFY(f.via == AmpEmulator::Via::Usb);
        QCOMPARE(imageOf(10), imageOf(3));
        h->goOffline();
        g_top->usb->close();
        h->useNetwork();
    }

    // A save under a file-size limit an administrator set, in the process
    // as main() starts the program: the write past the limit fails and is
    // told, the old file stays as it was, and the program goes on: the same
    // save without the limit is saved.
    void saveUnderAFileSizeLimit()
    {
        const QString name = "limited" + ext();
        const QString path = inDir(name);
        writeFile(path, "twelve bytes");
        FormProg* p = h->open(2);
        h->clickRow(2);   // preset 3
        QSignalSpy spy(&p->programFiles(), &ProgramFileFlow::finished);
        {
            const FileSizeLimit limit(300);
            ModalAnswers answers(name);
            h->clickButton("btn_savetopc");
            QVERIFY(finish(spy, false));
            QCOMPARE(answers.titles.last(), QStringLiteral("Write File"));
            QCOMPARE(answers.texts.last(), "Cannot write file " + path + ": File too large.");
        }
        QCOMPARE(readFile(path), QByteArray("twelve bytes"));
        spy.clear();
        ModalAnswers answers(name);
        h->clickButton("btn_savetopc");
        QVERIFY(finish(spy, true));
        QCOMPARE(answers.texts.last(), QStringLiteral("SaveSucceed"));
        QCOMPARE(readFile(path), imageOf(3));
    }

    // The built program, started as a shell starts it, ignores that signal
    // from its start: the signal does not end it.
    void theProgramOutlivesTheFileSizeSignal()
    {
        const QString program = QStringLiteral(DOVAN_PROGRAM_DIR "/dovan%1").arg(Edition::deviceType == 0xC2 ? 2 : 4);
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        QTemporaryDir session;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess started;
        started.setProcessEnvironment(env);
        started.setWorkingDirectory(session.path());
        started.setStandardOutputFile(QProcess::nullDevice());
        started.setStandardErrorFile(QProcess::nullDevice());
        // a child would inherit this process's way with the signal: the
        // program starts with the system's, as from a shell
        started.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_DFL); });
        started.start(program, QStringList());
        QVERIFY(started.waitForStarted());
        const auto end = qScopeGuard([&started] {
            started.kill();
            started.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(ignores(started.processId(), SIGXFSZ), 10000);
        QCOMPARE(::kill(pid_t(started.processId()), SIGXFSZ), 0);
        QVERIFY(!started.waitForFinished(500));
    }
};

QTEST_MAIN(TestProgramFile)
#include "tst_programfile.moc"
