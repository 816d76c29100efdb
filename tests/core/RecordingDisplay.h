/*
 * Collects refresh() calls and counts timeOut() calls under one mutex; reading the calls empties
 * the list, while reading the count does not reset it.
 */
#pragma once
#include "IDISPWIDGET.h"
#include <QList>
#include <mutex>
#include <tuple>

// A display that notes every notification it gets (from any thread).
class RecordingDisplay final : public IDISPWIDGET {
public:
    using Call = std::tuple<int, int, int>;
    void refresh(int code, int a, int b) override
    {
        std::lock_guard<std::mutex> l(lock);
        calls.append(Call(code, a, b));
    }
    void timeOut() override
    {
        std::lock_guard<std::mutex> l(lock);
        ++ticks;
    }
    QList<Call> taken()
    {
        std::lock_guard<std::mutex> l(lock);
        QList<Call> c = calls;
        calls.clear();
        return c;
    }
    QList<int> codes()
    {
        // Goes through taken(), so the calls are consumed. The lock must not be held here, since
        // std::mutex is not recursive.
        QList<int> out;
        for (const Call& c : taken())
            out.append(std::get<0>(c));
        return out;
    }
    int tickCount()
    {
        std::lock_guard<std::mutex> l(lock);
        return ticks;
    }

private:
    // guards calls and ticks
    std::mutex lock;
    QList<Call> calls;
    int ticks = 0;
};
