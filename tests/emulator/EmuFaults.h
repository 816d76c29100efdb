#pragma once
#include <QByteArray>
#include <cstdint>

// Faults the emulator injects into its replies. Several may be on at once.
enum class Fault : uint32_t {
    Silence         = 1u << 0,   // no reply (decoys below still go out)
    Delay           = 1u << 1,   // reply after delayMs
    WrongType       = 1u << 2,   // the other edition's type byte
    WrongChecksum   = 1u << 3,
    WrongAddress    = 1u << 4,   // address byte + 1
    SplitReply      = 1u << 5,   // UDP: two datagrams (splitAt bytes, then the rest) gapMs apart;
                                 // USB: second report gapMs late
    BytesBeforeHead = 1u << 6,   // junk bytes in front of the head
    LateReply       = 1u << 7,   // reply after lateMs (beyond the link's time-out)
    ForeignSender   = 1u << 8,   // UDP: a decoy reply from another port first
    StaleReply      = 1u << 9,   // a reply to another command first, then the right one
    WrongCommand    = 1u << 10,  // only a reply carrying another command
    CutTail         = 1u << 11,  // the last tail byte missing
    BytesAfterTail  = 1u << 12,  // junk bytes after the tail, in the same datagram
};

struct FaultSettings {
    int delayMs = 50;
    int lateMs = 2500;
    int splitAt = 7;
    int gapMs = 5;
    QByteArray junk = QByteArray::fromHex("00F1F455");
    uint8_t decoyFill = 0xEE;    // data bytes of decoy replies
};

// The faults in force and for how many replies.
class EmuFaults {
public:
    void set(Fault f, bool on = true);
    void clear();
    bool has(Fault f) const { return (mask & uint32_t(f)) != 0; }
    // Faults apply to the next `n` replies, then clear; -1: until cleared.
    void setCount(int n) { remaining = n; }
    // Called once per reply made.
    void consume();
    FaultSettings settings;

private:
    uint32_t mask = 0;
    int remaining = -1;
};
