#pragma once
#include "ICommStatus.h"
#include <QString>
#include <QStringList>
#include <mutex>

// A status sink that notes every text it gets.
class RecordingSink final : public ICommStatus {
public:
    void setStatusText(const QString& text) override
    {
        std::lock_guard<std::mutex> l(lock);
        texts.append(text);
    }
    QStringList taken()
    {
        std::lock_guard<std::mutex> l(lock);
        QStringList t = texts;
        texts.clear();
        return t;
    }

private:
    // guards texts
    std::mutex lock;
    QStringList texts;
};
