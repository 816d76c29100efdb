/*
 * Merges the per-address entries of getifaddrs into one record per interface name, with take()
 * folding in each entry. lookup() searches that merged listing, while nameOfAddress() walks the
 * raw entries and so also finds an address that a later one replaced in the record. Addresses stay
 * in network byte order except in the dotted-text conversions.
 */
#include "CNetInterface.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {
uint32_t inetOf(const sockaddr* sa)
{
    return reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr;
}

// A link entry supplies hardware address and link type, an IPv4 entry address and mask, so a full
// record needs both kinds.
void take(const ifaddrs* a, CNetInterface& out)
{
    out.loopback = out.loopback || (a->ifa_flags & IFF_LOOPBACK);
    out.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    // An entry without an address still counts for the flags above.
    if (!a->ifa_addr)
        return;
    if (a->ifa_addr->sa_family == AF_INET) {
        out.ip = inetOf(a->ifa_addr);
        // A missing netmask becomes 0, which lanAdapter() refuses.
        out.mask = a->ifa_netmask ? inetOf(a->ifa_netmask) : 0;
        out.hasIpv4 = true;
    } else if (a->ifa_addr->sa_family == AF_PACKET) {
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        // Other lengths do not fit mac and leave hasMac false.
        if (ll->sll_halen == 6) {
            std::memcpy(out.mac, ll->sll_addr, 6);
            out.hasMac = true;
        }
        out.ethernet = ll->sll_hatype == ARPHRD_ETHER;
    }
}
}

// A /32 (an address added without a prefix) holds only the adapter
// itself, so a sweep through it finds nothing; a /31 is a link of two,
// both hosts, so its peer may be asked.
bool CNetInterface::lanAdapter() const
{
    return up && !loopback && ethernet && hasIpv4 && mask != 0 && mask != 0xFFFFFFFFu;
}

bool CNetInterface::lookup(const std::string& name, CNetInterface& out)
{
    // An empty name matches nothing, and out keeps its old content when no interface fits.
    for (const CNetInterface& nic : all())
        if (!name.empty() && nic.name == name) {
            out = nic;
            return true;
        }
    return false;
}

// The system lists every interface's link entry first, in index order.
std::vector<CNetInterface> CNetInterface::all()
{
    std::vector<CNetInterface> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return found;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name)
            continue;
        const std::string name = a->ifa_name;
        auto it = std::find_if(found.begin(), found.end(), [&name](const CNetInterface& n) { return n.name == name; });
        if (it == found.end()) {
            found.emplace_back();
            found.back().name = name;
            // Adding a record may have moved the vector's storage, so the iterator is taken anew.
            it = found.end() - 1;
        }
        take(a, *it);
    }
    ::freeifaddrs(list);
    return found;
}

std::string CNetInterface::nameOfAddress(uint32_t ip)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::string name;
    for (const ifaddrs* a = list; a && name.empty(); a = a->ifa_next)
        if (a->ifa_name && a->ifa_addr && a->ifa_addr->sa_family == AF_INET && inetOf(a->ifa_addr) == ip)
            name = a->ifa_name;
    ::freeifaddrs(list);
    return name;
}

std::string CNetInterface::toDotted(uint32_t ip)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = ip;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

uint32_t CNetInterface::fromDotted(const char* text)
{
    in_addr a{};
    if (!text || ::inet_pton(AF_INET, text, &a) != 1)
        return 0;
    return a.s_addr;
}
