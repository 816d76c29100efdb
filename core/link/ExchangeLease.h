#pragma once

class ExchangeGate;

// The link's transports borrowed from the protocol thread for as long as
// the lease lives; no attempt runs meanwhile.
//
//   ExchangeLease now(gate, ExchangeLease::CutShort);   // a few ms at most
//   ExchangeLease turn(gate, ExchangeLease::IfFree);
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
    ExchangeLease(ExchangeGate& gate, Kind kind);
    ExchangeLease(ExchangeLease&& other) noexcept;
    ExchangeLease& operator=(ExchangeLease&& other) noexcept;
    ExchangeLease(const ExchangeLease&) = delete;
    ExchangeLease& operator=(const ExchangeLease&) = delete;
    ~ExchangeLease();

    bool holds() const { return gate != nullptr; }
    // No attempt runs: the transports are the holder's.
    bool ready() const;
    void release();

private:
    ExchangeGate* gate = nullptr;
};
