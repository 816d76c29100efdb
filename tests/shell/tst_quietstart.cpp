// What a user who starts the program from a terminal sees there: nothing,
// through the start, a connect and the full read, unless the logging rules
// ask for the diagnostics. The program's start path runs in a child process
// (this executable with --start), so every line it writes to either stream
// is seen, whoever writes it, and its environment is the test's to choose.
#include "AmpHarness.h"
#include "CProcessStart.h"
#include "CTOPRZM7.h"
#include "FontMapping.h"
#include "IDEVICE.h"
#include "MainWindow.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

constexpr uint8_t kProgInfo = 0xE0, kLevels = 0xA0;
constexpr int kBlockReads = 28, kProgramReads = 31;   // program 0 and presets 1 to 30

int blockReads(const AmpHarness& h)
{
    int n = 0;
    for (uint8_t block = 0xE1; block <= 0xE7; ++block)
        n += h.count(block);
    return n;
}

int fail(const char* why)
{
    std::fprintf(stderr, "start path: %s\n", why);
    return 2;
}

// As main() starts the program, then a user's connect over `link` (net or
// usb), the full read and a few level polls, and the window closed. Writes
// nothing itself unless something goes wrong.
int runStartPath(int argc, char* argv[], const QString& link)
{
    CProcessStart::prepare();
    g_top = new CTOPRZM7;
    QApplication app(argc, argv);
    AmpHarness harness;   // the amplifier on loopback and behind the stand-in
    FontMapping::install();
    MainWindow window;
    WindowPlacement::centreOnDesktop(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail("the main window was not shown");
    link == QLatin1String("usb") ? harness.useUsb() : harness.useNetwork();
    auto* connectButton = window.findChild<QPushButton*>(QStringLiteral("pushButton"));
    if (!connectButton)
        return fail("no connect button");
    QTest::mouseClick(connectButton, Qt::LeftButton);   // returns when the routine has ended
    if (g_top->device->isOnline() != 1)
        return fail("not connected");
    if (!harness.waitIdle())
        return fail("the link did not settle");
    if (blockReads(harness) != kBlockReads || harness.count(kProgInfo) != kProgramReads)
        return fail("the full read was not whole");
    if (!QTest::qWaitFor([&] { return harness.count(kLevels) >= 3; }, 10000))
        return fail("no level poll after the read");
    window.close();
    if (g_top->device->isOnline() != 0)
        return fail("still connected after closing");
    return 0;
}

struct Run {
    int exitCode = -1;
    QStringList lines;   // both streams
};

// The child's environment is a desktop session's with no logging set-up of
// its own: neither rules, a rules file, nor a message pattern; `rules` is the
// one set when given.
Run startChild(const QString& link, const QString& rules)
{
    QTemporaryDir session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN", "QT_FATAL_WARNINGS"})
        env.remove(QString::fromLatin1(name));
    if (!rules.isNull())
        env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    // A session has its runtime folder; the config folder holds no qtlogging.ini.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), session.path());
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), session.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(session.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), link});
    Run run;
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        run.lines << QStringLiteral("(the start path did not end)");
        return run;
    }
    if (child.exitStatus() == QProcess::NormalExit)
        run.exitCode = child.exitCode();
    const QString out = QString::fromUtf8(child.readAll());
    run.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

}  // namespace

class TestQuietStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printsOnlyWhatTheRulesAskFor_data();
    void printsOnlyWhatTheRulesAskFor();
};

void TestQuietStart::initTestCase()
{
    // The child inherits the platform; offscreen says what it cannot do.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (QT_QPA_PLATFORM=xcb), as a user's session has");
}

void TestQuietStart::printsOnlyWhatTheRulesAskFor_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("rules");              // null: none set
    QTest::addColumn<QStringList>("required");        // categories that must print
    QTest::addColumn<bool>("anyDiagnostic");          // other dovan.* lines allowed too
    QTest::newRow("network, default rules") << "net" << QString() << QStringList() << false;
    QTest::newRow("usb, default rules") << "usb" << QString() << QStringList() << false;
    QTest::newRow("network, every diagnostic")
        << "net" << "dovan.*.debug=true" << QStringList{"dovan.sweep", "dovan.net", "dovan.model"} << true;
    QTest::newRow("usb, every diagnostic")
        << "usb" << "dovan.*.debug=true" << QStringList{"dovan.sweep", "dovan.model"} << true;
    QTest::newRow("usb, the model's only")
        << "usb" << "dovan.model.debug=true" << QStringList{"dovan.model"} << false;
}

void TestQuietStart::printsOnlyWhatTheRulesAskFor()
{
    QFETCH(QString, link);
    QFETCH(QString, rules);
    QFETCH(QStringList, required);
    QFETCH(bool, anyDiagnostic);
    const Run run = startChild(link, rules);
    const QString printed = run.lines.join(QLatin1Char('\n'));
    QVERIFY2(run.exitCode == 0, qPrintable(printed));
    static const QRegularExpression diagnostic(QStringLiteral(R"(^(dovan\.[a-z.]+): )"));
    QSet<QString> seen;
    for (const QString& line : run.lines) {
        const QString category = diagnostic.match(line).captured(1);
        QVERIFY2(required.contains(category) || (anyDiagnostic && !category.isEmpty()),
                 qPrintable(QStringLiteral("printed: ") + line));
        seen.insert(category);
    }
    for (const QString& category : required)
        QVERIFY2(seen.contains(category), qPrintable(category + QStringLiteral(" printed nothing:\n") + printed));
}

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return runStartPath(argc, argv, QString::fromLatin1(argv[2]));
    QApplication app(argc, argv);
    TestQuietStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quietstart.moc"
