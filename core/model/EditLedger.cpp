/*
 * Tracks, per target, the newest edit value and the records sent for it, so a lost or refused
 * write can be sent again. A send starts in edited or owed, which return a plan; the caller
 * reports back through amended, or through queuing and, on rejection, refused. The finished record
 * then arrives in ended, which confirms the value, marks it owed or removes the entry. Public
 * methods take the one non-recursive mutex, so they must not call each other; planFor and current
 * expect it held.
 */
#include "EditLedger.h"
#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}

EditLedger::Key EditLedger::keyOf(uint8_t cmd, const uint8_t* payload, int targetBytes)
{
    // The command fills the top byte and up to three payload bytes follow, high to low: command
    // 0x12 with target bytes 03 05 gives 0x12030500. Unused positions stay 0.
    Key k = Key(cmd) << 24;
    for (int i = 0; i < targetBytes && i < 3; ++i)
        k |= Key(payload[i]) << (16 - 8 * i);
    return k;
}

EditLedger::Send EditLedger::planFor(Key key, const Entry& e, uint64_t seq)
{
    Send s;
    s.key = key;
    s.since = e.since;
    s.seq = seq;
    const int64_t now = nowMs();
    // With records queued at 900 and 990 and now 996, the oldest is 96 ms old, so the value
    // amends. At 910 and 990 with now 985 impossible ages never arise, since the deque is in queue
    // order.
    s.amend = !e.outstanding.empty()
              && (now - e.outstanding.front() >= slowMs
                  || (e.outstanding.size() >= 2 && now - e.outstanding.back() >= passMs));
    s.target = e.lastRecord;
    s.write = e.newest;
    return s;
}

EditLedger::Entry* EditLedger::current(const Send& s)
{
    auto it = entries.find(s.key);
    // Numbers are not reset by forget, so an entry reopened under the same key has another since
    // and a stale Send finds nothing.
    return (it == entries.end() || it->second.since != s.since) ? nullptr : &it->second;
}

EditLedger::Send EditLedger::edited(Key key, const Write& write)
{
    std::lock_guard<std::mutex> hold(lock);
    const uint64_t seq = ++nextSeq;
    auto it = entries.find(key);
    if (it == entries.end()) {
        it = entries.emplace(key, Entry{}).first;
        it->second.since = seq;
    }
    Entry& e = it->second;
    e.latest = seq;
    e.newest = write;
    // An answer to an earlier value no longer counts; only one carrying this number confirms the
    // entry.
    e.confirmed = false;
    lastEdit[key] = seq;
    return planFor(key, e, seq);
}

std::vector<EditLedger::Send> EditLedger::owed()
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<Send> list;
    for (const auto& [key, e] : entries)
        if (e.owed)
            list.push_back(planFor(key, e, e.latest));
    // The map has no order, so sorting by number restores the order of the edits.
    std::sort(list.begin(), list.end(), [](const Send& a, const Send& b) { return a.seq < b.seq; });
    return list;
}

void EditLedger::restate(Key key, int at, const uint8_t* bytes, int n)
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = entries.find(key);
    if (it == entries.end() || at < 0 || n < 0 || at + n > it->second.newest.len)
        return;
    std::memcpy(it->second.newest.data + at, bytes, size_t(n));
    // Numbers start at 1, so target 0 matches no record until queuing or amended sets a new one.
    it->second.lastRecord = 0;   // no record carries 0
}

void EditLedger::seal(Key key)
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = entries.find(key);
    if (it != entries.end())
        it->second.lastRecord = 0;
}

bool EditLedger::editedSince(Key key, uint64_t seq) const
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = lastEdit.find(key);
    return it != lastEdit.end() && it->second > seq;
}

uint64_t EditLedger::mark() const
{
    std::lock_guard<std::mutex> hold(lock);
    return nextSeq;
}

bool EditLedger::owesUpTo(uint64_t mark) const
{
    std::lock_guard<std::mutex> hold(lock);
    return std::any_of(entries.begin(), entries.end(),
                       [mark](const auto& kv) { return kv.second.since <= mark && !kv.second.confirmed; });
}

void EditLedger::amended(const Send& s)
{
    std::lock_guard<std::mutex> hold(lock);
    if (Entry* e = current(s)) {
        e->lastRecord = s.seq;
        e->owed = false;
    }
}

void EditLedger::queuing(const Send& s)
{
    std::lock_guard<std::mutex> hold(lock);
    if (Entry* e = current(s)) {
        e->outstanding.push_back(nowMs());
        e->lastRecord = s.seq;
        e->owed = false;
    }
}

void EditLedger::refused(const Send& s)
{
    std::lock_guard<std::mutex> hold(lock);
    if (Entry* e = current(s)) {
        // Undoes the push made by queuing, which is why that call must come first.
        if (!e->outstanding.empty())
            e->outstanding.pop_back();
        e->owed = true;
        e->failed = true;
    }
}

bool EditLedger::ended(Key key, uint64_t seq, bool answered)
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = entries.find(key);
    if (it == entries.end() || seq < it->second.since)
        return false;
    Entry& e = it->second;
    // Records finish in queue order, so the front time belongs to this one, whatever value it
    // carries.
    if (!e.outstanding.empty())
        e.outstanding.pop_front();
    if (answered && seq == e.latest) {
        e.confirmed = true;
        e.failed = false;
    } else if (!answered && e.outstanding.empty() && !e.confirmed) {
        // records go out in order: none newer is on its way
        e.owed = true;
        e.failed = true;
    }
    // An older answer leaves the entry open. lastEdit outlives it, so editedSince still works
    // after the erase.
    if (e.outstanding.empty() && !e.owed && e.confirmed)
        entries.erase(it);
    return true;
}

bool EditLedger::owes(Key key) const
{
    std::lock_guard<std::mutex> hold(lock);
    auto it = entries.find(key);
    return it != entries.end() && it->second.failed;
}

void EditLedger::drop(Key key)
{
    std::lock_guard<std::mutex> hold(lock);
    entries.erase(key);
    lastEdit.erase(key);
}

void EditLedger::forget()
{
    std::lock_guard<std::mutex> hold(lock);
    entries.clear();
    lastEdit.clear();
}
