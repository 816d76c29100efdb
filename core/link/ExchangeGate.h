#pragma once
#include "AttemptCut.h"
#include <condition_variable>
#include <mutex>

// Who uses the link's transports: the protocol thread for one attempt at a
// time, or another thread that borrowed them between attempts. A borrower
// never waits out a blocking read: it cuts the attempt in progress short,
// or takes the transports only while they are free (ExchangeLease). No
// attempt begins while the transports are lent.
class ExchangeGate {
public:
    ExchangeGate() = default;
    ExchangeGate(const ExchangeGate&) = delete;
    ExchangeGate& operator=(const ExchangeGate&) = delete;

    // Protocol thread: waits while the transports are lent, then begins an
    // attempt, uncut.
    void beginAttempt();
    // True when the attempt was cut short.
    bool endAttempt();
    // The attempt's cut, for its waits. Set only while an attempt runs.
    const AttemptCut& cut() const { return attemptCut; }
    // Any thread: cuts the attempt in progress short, if one runs.
    void cutRunning();

    // Borrowers. Lending nests; each lend is given back once. lend cuts
    // the attempt in progress short.
    void lend();
    // Lends only while no attempt runs and none waits to begin, and never
    // waits: a borrower that gives the transports back and asks again at
    // once cannot keep the protocol thread from its next attempt. True
    // when lent.
    bool tryLend();
    bool idle() const;
    void waitIdle();
    void giveBack();

private:
    // guards lent, running and starting
    mutable std::mutex lock;
    std::condition_variable changed;
    int lent = 0;
    bool running = false;
    bool starting = false;   // the protocol thread waits to begin an attempt
    AttemptCut attemptCut;
};
