/*
 * Works out from the sweep's scan state and the kernel's capability sets why a sweep did not
 * start, and words that reason in English or Chinese.
 */
#include "SweepFailure.h"

#include "CNetSweep.h"
#include "arp_scan_t.h"
#include "Captions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

bool SweepFailure::mayCapture()
{
    // Pid 0 means the calling thread; version 3 of the call fills two 32-bit words per set, hence
    // the array of two.
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &head, data) != 0)
        return false;
    // CAP_NET_RAW is 13, so this tests bit 13 of word 0.
    return (data[CAP_NET_RAW / 32].effective >> (CAP_NET_RAW % 32)) & 1u;
}

SweepFailure::Reason SweepFailure::of(const CNetSweep& sweep)
{
    const arp_scan_t* scan = sweep.arpScan;
    // Permission is blamed only when an adapter was found, its capture is not open and the
    // capability is missing; otherwise NoAdapter is reported.
    if (scan && scan->adapter && !scan->capture && !mayCapture())
        return Reason::NoPermission;
    return Reason::NoAdapter;
}

QString SweepFailure::title(bool chinese)
{
    return Captions::pick("Sweep Failed", "扫描失败", chinese);
}

QString SweepFailure::text(Reason reason, bool chinese)
{
    if (reason == Reason::NoPermission)
        return Captions::pick(
            "The sweep needs the packet-capture capability cap_net_raw, which this program lacks.\n"
            "Start it with scripts/run.sh, which grants it, or grant it once with\n"
            "sudo setcap cap_net_raw,cap_net_admin+eip <program>, then press Sweep again.",
            "扫描需要抓包权限 cap_net_raw，本程序目前没有该权限。\n"
            "请用 scripts/run.sh 启动程序（它会授予该权限），或执行一次\n"
            "sudo setcap cap_net_raw,cap_net_admin+eip <程序>，然后再按扫描。",
            chinese);
    return Captions::pick(
        "No network adapter to sweep: the PC has no usable wired or wireless connection "
        "with an IPv4 address.\nConnect it to the amplifiers' network, then press Sweep again.",
        "没有可用于扫描的网络适配器：电脑没有带IPv4地址的可用网络连接。\n"
        "请将电脑连接到功放所在的网络，然后再按扫描。",
        chinese);
}
