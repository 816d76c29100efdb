/*
 * Drives the ip command to create network namespaces named after this process's pid and to take
 * them down again. The constructor first clears the leftovers of dead processes; addNamespace()
 * then records the name of a namespace it has created, and the destructor deletes the recorded
 * ones. Creation and deletion both go through ip(), which turns the tool's exit status into a bool
 * and keeps its output in lastError on failure.
 */
#include "NetLab.h"
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <QStandardPaths>
#include <fcntl.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>
#include <unistd.h>

namespace {
const QString prefix = QStringLiteral("dvsw");
}

NetLab::NetLab()
    : tag(prefix + QString::number(QCoreApplication::applicationPid()))
{
    removeStale();
}

// A test that died without its destructors (a sanitizer's halt, a crash)
// leaves its namespaces behind; they carry the pid of the dead process.
void NetLab::removeStale()
{
    const QStringList names = QDir("/run/netns").entryList({prefix + "*"}, QDir::Files | QDir::System);
    for (const QString& name : names) {
        // The pid is the run of digits after the prefix: dvsw1234probe gives 1234. A short name
        // must therefore not begin with a digit, or it would be read as part of the pid.
        const QString digits = name.mid(prefix.size()).section(QRegularExpression("[^0-9]"), 0, 0);
        bool ok = false;
        const int pid = digits.toInt(&ok);
        // Signal 0 delivers nothing and just tests for the process. ESRCH alone means it is gone;
        // EPERM would mean that it lives, so that namespace stays.
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            ip({"netns", "del", name});
    }
}

NetLab::~NetLab()
{
    for (const QString& ns : namespaces)
        ip({"netns", "del", ns});
}

QString NetLab::ipTool()
{
    QString tool = QStandardPaths::findExecutable("ip");
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    return tool;
}

QString NetLab::whyNot(bool needNamespaces)
{
    if (::geteuid() != 0)
        return "building test networks needs root";
    if (ipTool().isEmpty())
        return "the ip tool (iproute2) is missing";
    struct if_nameindex* list = ::if_nameindex();
    QStringList others;
    for (struct if_nameindex* i = list; i && i->if_index != 0; ++i)
        if (QString(i->if_name) != "lo")
            others << i->if_name;
    if (list)
        ::if_freenameindex(list);
    if (!others.isEmpty())
        return "not in a private network namespace (found " + others.join(' ') + "); run through ctest";
    if (needNamespaces) {
        NetLab probe;
        if (probe.addNamespace("probe").isEmpty())
            return "cannot create network namespaces here: " + probe.lastError;
    }
    return {};
}

// posix_spawn rather than QProcess: a fork of this threaded process is
// more than ThreadSanitizer supports.
bool NetLab::ip(const QStringList& args)
{
    const QByteArray tool = ipTool().toLocal8Bit();
    QList<QByteArray> words{tool};
    for (const QString& a : args)
        words << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    // dup2 clears close-on-exec on the copies, so the child keeps stdout and stderr while both
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&acts, out[1], 1);
    posix_spawn_file_actions_adddup2(&acts, out[1], 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, tool.constData(), &acts, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acts);
    ::close(out[1]);
    // The parent's write end has to be closed by now, else read() would never report end of file.
    // Draining the pipe before waitpid() keeps a talkative child from blocking on a full pipe.
    QByteArray text;
    char buf[512];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, int(n));
    ::close(out[0]);
    int status = -1;
    const bool ok = spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok)
        lastError = "ip " + args.join(' ') + ": " + QString::fromLocal8Bit(text).trimmed();
    return ok;
}

QString NetLab::addNamespace(const QString& shortName)
{
    const QString name = tag + shortName;
    if (!ip({"netns", "add", name}))
        return {};
    namespaces << name;
    return name;
}
