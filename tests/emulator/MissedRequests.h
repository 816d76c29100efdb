#pragma once
#include "AmpBehaviour.h"
#include <QByteArray>
#include <QList>
#include <mutex>

// The amplifier it wraps, but the requests of the named commands never
// reach it: they go unanswered and are not carried out, a set number of
// times or until lifted (a request lost on a lossy link, or an amplifier
// that ignores one command while it answers the others).
//
//   MissedRequests lossy(amp);
//   emu.setBehaviour(&lossy);
//   lossy.miss(0x20, QByteArray::fromHex("1103"), 2);   // band 3 of channel 2, twice
//   lossy.miss(0x50);                                   // every gain and mute, until lifted
//   lossy.lift();
//
// Thread-safe: the emulator's transport threads call answer().
class MissedRequests : public AmpBehaviour {
public:
    static constexpr int untilLifted = -1;

    explicit MissedRequests(AmpBehaviour& amp) : amp(amp) {}
    // Requests of `cmd` whose payload begins with `prefix` go missing
    // `times` times, or until lift().
    void miss(uint8_t cmd, const QByteArray& prefix = {}, int times = untilLifted);
    void lift();
    int missed() const;
    Answer answer(uint8_t cmd, const QByteArray& payload) override;

private:
    struct Rule {
        uint8_t cmd;
        QByteArray prefix;
        int left;
    };
    AmpBehaviour& amp;
    // guards rules and count
    mutable std::mutex lock;
    QList<Rule> rules;
    int count = 0;
};
