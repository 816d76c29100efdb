#include "Unprivileged.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {
QString failed(const char* what)
{
    return QStringLiteral("%1 failed: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
}

Unprivileged::Unprivileged()
{
    if (geteuid() != 0) {
        reason = QStringLiteral("the tests do not run as root, so they cannot become another user");
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    groups.resize(size_t(getgroups(0, nullptr)));
    if (!groups.empty() && getgroups(int(groups.size()), groups.data()) < 0)
        groups.clear();
    // Without the right to set groups (a user namespace) root's own stay:
    // they grant nothing on the files these tests make.
    groupsSwitched = setgroups(1, &gid) == 0;
    if (setresgid(gid, gid, 0) != 0) {
        reason = failed("setresgid");
    } else if (setresuid(uid, uid, 0) != 0) {
        reason = failed("setresuid");
        setresgid(0, 0, 0);
    } else {
        switched = true;
        return;
    }
    if (groupsSwitched)
        setgroups(groups.size(), groups.data());
}

Unprivileged::~Unprivileged()
{
    if (!switched)
        return;
    // back to root first: setting the groups takes its privilege
    if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0)
        qFatal("cannot switch back to root: %s", std::strerror(errno));
    if (groupsSwitched)
        setgroups(groups.size(), groups.data());
}
