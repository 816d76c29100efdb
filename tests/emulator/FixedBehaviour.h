#pragma once
#include "AmpBehaviour.h"

// Answers every request with the same data bytes, so that a test can play
// one chosen reply through the whole chain.
class FixedBehaviour : public AmpBehaviour {
public:
    explicit FixedBehaviour(const QByteArray& d) : data(d) {}
    Answer answer(uint8_t, const QByteArray&) override { return Answer{data, false}; }

private:
    const QByteArray data;
};
