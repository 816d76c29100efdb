#pragma once

class ExchangeGate;

// The link's transports borrowed from the protocol thread for as long as
// the lease lives; no attempt runs meanwhile.
//
//   ExchangeLease now(gate, ExchangeLease::CutShort);   // a few ms at most
//   ExchangeLease turn(gate, ExchangeLease::WaitTurn);
//   while (!turn.ready()) waitMs(5);                      // the window stays live
class ExchangeLease {
public:
    enum Kind {
        CutShort,   // the attempt in progress ends at once; ready on return
        WaitTurn,   // the attempt in progress runs to its end; ask ready()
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
