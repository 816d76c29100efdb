#pragma once

class ExchangeGate;

// The link's transports borrowed from the protocol thread for as long as
// the lease lives: all of them, or the one named; no attempt on them runs
// meanwhile.
//
//   ExchangeLease now(gate, ExchangeLease::CutShort);   // a few ms at most
//   ExchangeLease turn(gate, ExchangeLease::IfFree, socketOwner);
//   if (!turn.holds()) ...ask again later, from a timer
//
// A lease is never waited for in an event loop, nor held in one that could
// start an exchange of its own: that exchange would wait for the lease, and
// the lease for the loop to return.
class ExchangeLease {
public:
    enum Kind {
        CutShort,   // the attempt in progress ends at once; ready on return
        IfFree,     // granted only while no attempt runs, in turn with the
                    // attempts (ExchangeGate::tryLend); holds nothing
                    // otherwise
    };

    ExchangeLease() = default;   // holds nothing
    // `transport`: the one borrowed (ExchangeGate); none: every transport.
    ExchangeLease(ExchangeGate& gate, Kind kind, const void* transport = nullptr);
    ExchangeLease(ExchangeLease&& other) noexcept;
    ExchangeLease& operator=(ExchangeLease&& other) noexcept;
    ExchangeLease(const ExchangeLease&) = delete;
    ExchangeLease& operator=(const ExchangeLease&) = delete;
    ~ExchangeLease();

    bool holds() const { return gate != nullptr; }
    // No attempt on them runs: the transports are the holder's.
    bool ready() const;
    void release();

private:
    ExchangeGate* gate = nullptr;
    const void* transport = nullptr;
};
