#pragma once
#include "AttemptCut.h"
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Who uses the link's transports: the protocol thread for one attempt at a
// time, or another thread that borrowed them between attempts. A borrower
// never waits out a blocking read: it cuts the attempt in progress short,
// or takes the transports in turn with the attempts (ExchangeLease). A
// borrower names the transport it borrows (the socket of a window's own
// search, say), or none for all of them; an attempt waits only while its
// own transport is lent, so one on another link (USB while a socket is
// lent) goes on. Work on one transport alone (whenFree) cuts nothing: it
// waits for the attempt on that transport without its caller waiting.
class ExchangeGate {
public:
    ExchangeGate() = default;
    ExchangeGate(const ExchangeGate&) = delete;
    ExchangeGate& operator=(const ExchangeGate&) = delete;

    // Protocol thread: waits while `transport` is lent, then begins an
    // attempt, uncut, on it (its identity only: the USB or network
    // transport the attempt uses; none when there is no link).
    void beginAttempt(const void* transport = nullptr);
    // True when the attempt was cut short. Runs first what whenFree left
    // to the attempt.
    bool endAttempt();
    // Any thread: runs `job` on `transport` now, while no attempt begins,
    // unless the attempt in progress uses that transport; then that
    // attempt's own thread runs it as the attempt ends, before any other
    // begins. Never waits for an attempt and cuts none: an attempt on
    // another transport goes on meanwhile. A job still left replaces an
    // earlier one. The job must not call back into the gate.
    void whenFree(const void* transport, std::function<void()> job);
    // The attempt's cut, for its waits. Set only while an attempt runs.
    const AttemptCut& cut() const { return attemptCut; }
    // Any thread: cuts the attempt in progress short, if one runs.
    void cutRunning();

    // Borrowers, each of `transport`, or of every transport when none is
    // named. Lending nests; each lend is given back once, naming the same
    // transport. lend cuts the attempt in progress on it short.
    void lend(const void* transport = nullptr);
    // Lends while no attempt on the transport runs, in turn with the
    // attempts, and never waits. A refused ask keeps its place for
    // askLiveMs: the next attempt on it to begin waits for the asker, so
    // long as it asks again within that time, until it has been lent the
    // transports and given them back.
    // The attempt that waited then goes first, so a borrower that gives
    // the transports back and asks again at once cannot keep the protocol
    // thread from it. One attempt, one lend: on a link whose attempts run
    // back to back a borrower waits at most for the attempt in progress,
    // and no attempt is cut. Attempts on other transports neither refuse
    // the ask nor wait for it. True when lent.
    bool tryLend(const void* transport = nullptr);
    // No attempt on `transport` runs.
    bool idle(const void* transport = nullptr) const;
    void waitIdle(const void* transport = nullptr);
    void giveBack(const void* transport = nullptr);

    // A borrower asks again from a timer every few ms; a busy machine may
    // delay that timer, and one that has stopped asking holds an attempt
    // back no longer than this.
    static constexpr int askLiveMs = 100;

private:
    using Clock = std::chrono::steady_clock;
    // A lend of `lent` (none: all) takes `transport`.
    static bool covers(const void* lent, const void* transport) { return !lent || lent == transport; }
    // The rest need the lock held. Some lend takes `transport`.
    bool lentFor(const void* transport) const;
    // An attempt on `transport` runs.
    bool runningFor(const void* transport) const { return running && covers(transport, runningOn); }
    // A refused ask for `transport` still waiting for its lend.
    bool askWaits(const void* transport);

    // guards lends, running, starting, startingOn, attemptOwed, asked,
    // askedAt, askedFor, runningOn and afterAttempt; held while a job of
    // whenFree runs
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<const void*> lends;   // the transport of each lend (none: all)
    bool running = false;
    bool starting = false;   // the protocol thread waits to begin an attempt
    const void* startingOn = nullptr;   // ... on this transport
    bool attemptOwed = false;   // its transport came back while it waited
    bool asked = false;         // a borrower was refused and asks again
    Clock::time_point askedAt;
    const void* askedFor = nullptr;       // the transport it asks for
    const void* runningOn = nullptr;      // the transport of the attempt in progress
    std::function<void()> afterAttempt;   // left by whenFree to that attempt
    AttemptCut attemptCut;
};
