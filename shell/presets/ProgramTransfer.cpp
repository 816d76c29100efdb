#include "ProgramTransfer.h"

#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "ProgramFile.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcTransfer, "dovan.programfile", QtWarningMsg)

namespace {
// A read is looked at every 400 ms, a write every 10 ms. Each waits for
// its own outcome: over USB a missed first attempt alone takes the read
// time-out before the retry goes out. One that has not gone out once its
// attempts and those queued ahead of it could all be over is taken back
// and fails, so no request of a transfer outlives it.
constexpr int kReadPollMs = 400;
constexpr int kWritePollMs = 10;

// The used flag and name bytes the information reply stored.
void copyHeader(QByteArray& image, uint8_t program)
{
    image[ProgramFile::usedOffset] = char(g_top->device->getProgUsed(program));
    const char* name = g_top->device->getProgName(program);
    for (int i = 0; name && i < ProgramFile::nameBytes; ++i)
        image[ProgramFile::nameOffset + i] = name[i];
}

// The bytes the block's reply stored.
void copyBlock(QByteArray& image, const ProgramFile::Block& b)
{
    for (int i = 0; i < b.bytes; ++i)
        image[b.offset + i] = char(g_top->device->getProgBlockByte(b.channel, b.block, i));
}
}

ProgramTransfer::ProgramTransfer(QObject* parent) : QObject(parent)
{
    timer.setSingleShot(true);
    // the polls keep their spacing: a coarse timer may come early
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &ProgramTransfer::poll);
}

void ProgramTransfer::read(uint8_t program, ReadDone done)
{
    IDEVICE* dev = g_top->device;
    auto image = std::make_shared<QByteArray>(ProgramFile::size, char(0xFF));
    QList<Step> list;
    // the replies are stored for the image and leave the running setup
    // alone; what another routine reads meanwhile is shown as always
    list.append({&g_top->waitReply, [dev, program] { g_top->inBatch([&] { dev->readProgInfo(program); }); },
                 [image, program] { copyHeader(*image, program); }});
    for (const ProgramFile::Block& b : ProgramFile::blocks())
        list.append({&g_top->waitReply,
                     [dev, program, b] { g_top->inBatch([&] { dev->readProgBlock(b.block, program, b.channel); }); },
                     [image, b] { copyBlock(*image, b); }});
    start(std::move(list), kReadPollMs, [image, done = std::move(done)](bool ok) {
        done(ok, ok ? *image : QByteArray());
    });
}

void ProgramTransfer::write(uint8_t program, const QByteArray& image, WriteDone done)
{
    IDEVICE* dev = g_top->device;
    auto bytes = std::make_shared<const QByteArray>(image.leftJustified(ProgramFile::size, '\0', true));
    QList<Step> list;
    list.append({&g_top->progWriting, [dev, program, bytes] {
                     const char* at = bytes->constData();
                     dev->writeProgName(program, uint8_t(at[ProgramFile::usedOffset]), at + ProgramFile::nameOffset);
                 }, {}});
    for (const ProgramFile::Block& b : ProgramFile::blocks()) {
        list.append({&g_top->progWriting, [dev, program, bytes, b] {
                         const auto* at = reinterpret_cast<const uint8_t*>(bytes->constData()) + b.offset;
                         dev->writeProgBlock(b.block, program, b.channel, at);
                     }, {}});
    }
    start(std::move(list), kWritePollMs, [dev, program, done = std::move(done)](bool ok) {
        // also after a failure: the row then shows what the preset now holds
        dev->readProgInfo(program);
        done(ok);
    });
}

void ProgramTransfer::start(QList<Step> list, int ms, std::function<void(bool)> end)
{
    steps = std::move(list);
    current = 0;
    pollMs = ms;
    ended = std::move(end);
    beginStep();
}

void ProgramTransfer::beginStep()
{
    if (current == steps.size()) {
        finish(true);
        return;
    }
    polls = 0;
    const Step& step = steps.at(current);
    wait.emplace(*step.flag);
    step.send();
    timer.start(pollMs);
}

void ProgramTransfer::poll()
{
    ++polls;
    const bool in = outcomeIn(*wait);
    if (!in && g_top->device->isOnline() >= 1) {
        timer.start(pollMs);
        return;
    }
    if (!wait->answered()) {
        qCDebug(lcTransfer) << "request" << current << "of" << steps.size() << "unanswered after" << polls << "polls";
        finish(false);
        return;
    }
    wait.reset();
    const Step& step = steps.at(current);
    if (step.answered)
        step.answered();
    ++current;
    beginStep();
}

void ProgramTransfer::finish(bool ok)
{
    timer.stop();
    wait.reset();
    steps.clear();
    const std::function<void(bool)> end = std::move(ended);
    ended = nullptr;
    end(ok);
}
