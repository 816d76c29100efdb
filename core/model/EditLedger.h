#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

// The edit writes the amplifier still owes an answer to, one entry per
// command and target (the channel, and the band, crossover point,
// parameter id or pair the payload names). The device model consults it
// for every edit write and for every finished one, so that on a slow or
// lossy link
// - once the link is slow for a target, a newer value replaces the
//   target's record still waiting in the queue instead of queuing behind
//   it: a record of the target has waited longer than a healthy link ever
//   keeps one (slowMs), or two are on their way and the newer one came from
//   an earlier send pass (passMs: a drag sends every few ms, a tick's two
//   runs send at once); on a healthy link every send keeps its own record,
//   as the windows made it;
// - a record the queue refused, or one whose last attempt failed with no
//   newer record of its target on the way, leaves the newest value owed,
//   and the tick sends it again until the amplifier answers it;
// - a record of an entry that was forgotten (the link went offline) or
//   replaced meanwhile touches nothing: every value is numbered, and an
//   entry knows the first number it owns;
// - an edit that writes part of what another target's entry would write
//   keeps that entry from moving the amplifier off it: the entry's newest
//   value is restated with what the edit wrote, or, where it cannot be, it
//   is sent again only with the edit after it (the device model knows
//   which targets overlap); records of it queued ahead of the edit never
//   take a newer value.
// Thread-safe: edits and ticks come from the GUI thread, outcomes from the
// protocol thread. Nothing here calls out, so its lock is the innermost.
class EditLedger {
public:
    using Key = uint32_t;
    static constexpr int maxPayload = 117;
    // Less than the 100 ms between two ticks, more than any edit's exchange
    // takes on a healthy link.
    static constexpr int64_t slowMs = 80;
    // More than one send pass takes, less than a graph's drag leaves
    // between two sends.
    static constexpr int64_t passMs = 5;

    // The command and the first `targetBytes` payload bytes.
    static Key keyOf(uint8_t cmd, const uint8_t* payload, int targetBytes);

    // A write as its command operation made it: enough to make it again.
    struct Write {
        uint8_t cmd = 0;
        uint8_t replyLen = 0;
        uint32_t waitMs = 0;
        uint8_t tries = 0;
        uint8_t len = 0;
        uint8_t data[maxPayload] = {};
    };

    // How a value goes out: into the waiting record that carries `target`
    // when `amend` allows it (the link is slow for the key), else in a new
    // record carrying `seq`.
    struct Send {
        Key key = 0;
        uint64_t since = 0;    // the entry it belongs to
        uint64_t seq = 0;      // the value's number
        bool amend = false;
        uint64_t target = 0;
        Write write;
    };

    // A new value of `key`.
    Send edited(Key key, const Write& write);
    // The owed values, oldest value first, to be sent as `edited` ones are.
    std::vector<Send> owed();

    // A newer edit of another target also writes `n` payload bytes of what
    // `key` owes, from byte `at`: the entry's newest value carries them
    // from now on, and none of its records queued so far (they go out
    // ahead of that edit) takes a newer value.
    void restate(Key key, int at, const uint8_t* bytes, int n);
    // A newer edit of another target overwrites part of what `key` writes:
    // none of the entry's records queued so far takes a newer value.
    void seal(Key key);
    // A value of `key` was edited after the value numbered `seq`.
    bool editedSince(Key key, uint64_t seq) const;
    // The number of the newest value so far, and whether the amplifier has
    // yet to answer a value of some target edited up to `mark`.
    uint64_t mark() const;
    bool owesUpTo(uint64_t mark) const;

    // What became of a send: the waiting record now carries it; a record is
    // about to be queued for it (before the protocol may finish it); the
    // protocol refused that record.
    void amended(const Send& s);
    void queuing(const Send& s);
    void refused(const Send& s);
    // A record carrying `seq` of `key` is finished or was taken back. False
    // when it belongs to no current entry (nothing was changed).
    bool ended(Key key, uint64_t seq, bool answered);

    // A write of `key` failed or was refused and the amplifier has not
    // answered its newest value since.
    bool owes(Key key) const;
    // Drops one entry, or all of them.
    void drop(Key key);
    void forget();

private:
    struct Entry {
        uint64_t since = 0;        // number of the value that opened it
        uint64_t latest = 0;       // number of the newest value
        Write newest;
        // when each of its records queued or on the wire was queued,
        // oldest first (they go out in that order)
        std::deque<int64_t> outstanding;
        uint64_t lastRecord = 0;   // the value the last queued record carries
        bool owed = false;         // the newest value is to be queued again
        bool failed = false;       // see owes()
        bool confirmed = false;    // the amplifier answered the newest value
    };
    static Send planFor(Key key, const Entry& e, uint64_t seq);
    Entry* current(const Send& s);

    // guards entries, lastEdit and nextSeq
    mutable std::mutex lock;
    std::unordered_map<Key, Entry> entries;
    // the number of each target's newest value, answered or not
    std::unordered_map<Key, uint64_t> lastEdit;
    uint64_t nextSeq = 0;
};
