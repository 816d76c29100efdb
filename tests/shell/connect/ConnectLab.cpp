/*
 * Builds a small network out of namespaces and veth pairs, with a bridge joining the PC side to
 * each host. build() has to run before addHost(), which needs the bridge's namespace, and the
 * calls that take a host name fail unless addHost() has recorded it. Work inside a host runs
 * through inHost(), which listen() and sendToPc() share. Steps stop at the first failure and
 * return false.
 */
#include "ConnectLab.h"

#include "AmpUdpLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

ConnectLab::ConnectLab() = default;

ConnectLab::~ConnectLab()
{
    links.clear();   // their threads first, then the namespaces
}

QString ConnectLab::whyNot()
{
    return NetLab::whyNot(true);
}

bool ConnectLab::ip(const QStringList& args)
{
    return lab.ip(args);
}

bool ConnectLab::build()
{
    bridgeNs = lab.addNamespace("br");
    // The order matters: pcport is born inside the bridge's namespace, so that must exist first,
    // and the default route is accepted only once eth0 has its address and is up, since the
    // gateway is reached through that /24.
    return !bridgeNs.isEmpty() && ip({"-n", bridgeNs, "link", "add", "br0", "type", "bridge"})
        && ip({"-n", bridgeNs, "link", "set", "br0", "up"})
        && ip({"link", "add", "eth0", "address", "02:00:00:00:00:01", "type", "veth", "peer", "name", "pcport",
               "netns", bridgeNs})
        && ip({"-n", bridgeNs, "link", "set", "pcport", "master", "br0", "up"})
        && ip({"addr", "add", QString(pcAddress) + "/24", "dev", "eth0"}) && ip({"link", "set", "eth0", "up"})
        && ip({"route", "add", "default", "via", "10.77.0.254", "dev", "eth0"});
}

bool ConnectLab::addHost(const QString& name, const QString& mac, const QStringList& addresses)
{
    const QString ns = lab.addNamespace(name);
    // Linux interface names hold at most 15 characters, so with the "p" in front a host name can
    // have 14.
    const QString port = "p" + name;
    bool ok = !ns.isEmpty()
        && ip({"-n", bridgeNs, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", ns})
        && ip({"-n", bridgeNs, "link", "set", port, "master", "br0", "up"})
        && ip({"-n", ns, "link", "set", "eth0", "address", mac, "up"}) && ip({"-n", ns, "link", "set", "lo", "up"});
    // The host is recorded before its addresses are set, so it stays known even when one of them
    // is refused.
    if (ok)
        hosts[name] = ns;
    return ok && addAddresses(name, addresses);
}

bool ConnectLab::addAddresses(const QString& host, const QStringList& addresses)
{
    bool ok = hosts.contains(host);
    // After a failure the remaining addresses are skipped, but those already added stay.
    for (const QString& a : addresses)
        ok = ok && ip({"-n", hosts.value(host), "addr", "add", a, "dev", "eth0"});
    return ok;
}

bool ConnectLab::removeAddresses(const QString& host, const QStringList& addresses)
{
    bool ok = hosts.contains(host);
    for (const QString& a : addresses)
        ok = ok && ip({"-n", hosts.value(host), "addr", "del", a, "dev", "eth0"});
    return ok;
}

// On a thread of its own, so only that thread enters the host's namespace;
// a socket made there stays in it.
bool ConnectLab::inHost(const QString& host, const std::function<bool()>& work)
{
    if (!hosts.contains(host))
        return false;
    const QByteArray path = ("/run/netns/" + hosts.value(host)).toLocal8Bit();
    bool ok = false;
    std::thread t([&] {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        const bool entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0)
            ::close(fd);
        ok = entered && work();
    });
    // The thread works on this function's locals by reference, so it must end before ok is read.
    t.join();
    return ok;
}

bool ConnectLab::listen(const QString& host, AmpEmulator& emu, uint16_t port)
{
    // The link is created inside the host's namespace so that its socket belongs there; one that
    // is not listening is destroyed on return.
    std::unique_ptr<AmpUdpLink> link;
    const bool ok = inHost(host, [&] {
        link = std::make_unique<AmpUdpLink>(emu, port);
        return link->isListening();
    });
    if (ok)
        links.push_back(std::move(link));
    return ok;
}

bool ConnectLab::sendToPc(const QString& host, uint16_t fromPort, uint16_t toPort, const QByteArray& bytes)
{
    return inHost(host, [&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The source address stays zero, so the kernel picks one of the host's; bind() only fixes
        // the source port.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_port = htons(fromPort);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(toPort);
        ::inet_pton(AF_INET, pcAddress, &to.sin_addr);
        const bool sent = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0
            && ::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to)
                == bytes.size();
        if (fd >= 0)
            ::close(fd);
        return sent;
    });
}
