/*
 * Asks the kernel over netlink which interface leads to one address and turns the returned index
 * into a name. interfaceFor() opens a socket for each call, sends the request through ask(), waits
 * up to a second for the answer and lets outputOf() read the index from it. A failure at any step
 * comes out as an empty name.
 */
#include "CRouteChoice.h"
#include "CFdWait.h"
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int replyWaitMs = 1000;
constexpr uint32_t requestSeq = 1;

struct RouteRequest {
    nlmsghdr head;
    rtmsg route;
    char attrs[RTA_SPACE(4)];
};

bool ask(int fd, uint32_t dst)
{
    RouteRequest req{};
    req.head.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    req.head.nlmsg_type = RTM_GETROUTE;
    req.head.nlmsg_flags = NLM_F_REQUEST;
    req.head.nlmsg_seq = requestSeq;
    req.route.rtm_family = AF_INET;
    // All 32 bits count: the question is about one host, not a subnet.
    req.route.rtm_dst_len = 32;
    // The attribute starts at the aligned end of header and route message, 16 + 12 = 28 bytes; its
    // own 8 bytes then bring the total length to 36.
    auto* a = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&req) + NLMSG_ALIGN(req.head.nlmsg_len));
    a->rta_type = RTA_DST;
    a->rta_len = RTA_LENGTH(4);
    std::memcpy(RTA_DATA(a), &dst, 4);
    req.head.nlmsg_len = NLMSG_ALIGN(req.head.nlmsg_len) + RTA_ALIGN(a->rta_len);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, &req, req.head.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel)
        == ssize_t(req.head.nlmsg_len);
}

// Output interface index of the first route message, 0 when none.
int outputOf(const char* buf, ssize_t len)
{
    auto* h = reinterpret_cast<const nlmsghdr*>(buf);
    // The length is tested first, because a failed receive arrives here as -1 and would turn huge
    // as size_t.
    if (len < ssize_t(sizeof(nlmsghdr)) || !NLMSG_OK(h, size_t(len)) || h->nlmsg_type != RTM_NEWROUTE
        || h->nlmsg_seq != requestSeq)
        return 0;
    auto* r = static_cast<const rtmsg*>(NLMSG_DATA(h));
    // Unreachable, local or broadcast routes give no interface to send through.
    if (r->rtm_type != RTN_UNICAST)
        return 0;
    int room = int(RTM_PAYLOAD(h));
    for (auto* a = RTM_RTA(r); RTA_OK(a, room); a = RTA_NEXT(a, room))
        if (a->rta_type == RTA_OIF && RTA_PAYLOAD(a) >= sizeof(int))
            return *static_cast<const int*>(RTA_DATA(a));
    return 0;
}
}

std::string CRouteChoice::interfaceFor(uint32_t dst)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return {};
    alignas(nlmsghdr) char buf[8192];
    ssize_t len = -1;
    sockaddr_nl from{};
    socklen_t fromLen = sizeof from;
    if (ask(fd, dst) && CFdWait::readable(fd, replyWaitMs))
        len = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
    ::close(fd);
    // Only the kernel's answer counts; any other process could send here.
    if (from.nl_pid != 0)
        len = -1;
    const int index = outputOf(buf, len);
    char name[IF_NAMESIZE] = {};
    if (index <= 0 || !::if_indextoname(unsigned(index), name))
        return {};
    return name;
}
