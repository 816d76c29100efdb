#pragma once
#include "ProgramTransfer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class PresetProgress;
class QFile;
class QSaveFile;
class QWidget;
class WaitHold;

// Saving a preset to a program file and loading one into a preset, each
// with its progress window and its messages. A save writes the file only
// after every read succeeded, and atomically, so a failed save leaves an
// existing file as it was; where the folder takes no temporary file, or
// refuses its replacing the file (a sticky folder, over another user's
// file), a file the user may write is written in place instead. A load
// refuses a file of the wrong name or size before anything reaches the
// amplifier. Neither opens what is not a file (a FIFO, a device, a
// socket). One operation at a time; the owner's close waits for its end.
class ProgramFileFlow : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(ProgramFileFlow)
public:
    // `owner` parents the messages and places the progress window.
    explicit ProgramFileFlow(QWidget* owner);
    ~ProgramFileFlow() override;

    void save(uint8_t program, const QString& path);
    void load(uint8_t program, const QString& path);
    bool busy() const { return active; }
    ProgramTransfer& transfer() { return programs; }

signals:
    // After the last message of a save or load that got under way.
    void finished(bool ok);

private:
    bool mayStart(const QString& path);
    void showProgress(const char* title, const char* titleZh, const char* label, const char* labelZh);
    void pace(std::function<void(int)> eachByte, std::function<void()> then);
    void paceStep();
    static bool writableInPlace(const QString& path);
    static bool notAFile(const QString& path);
    void writeImage(const QByteArray& image);
    void commitSave();
    bool writeSaveFile(QString& why);
    bool writeInPlace(QString& why);
    void sendImage(uint8_t program);
    void end(bool ok);
    void cannotWrite(const QString& path, const QString& why);
    void cannotRead(const QString& path, const QString& why);
    QString notAFileReason() const;
    void formatError();
    void inform(const char* title, const char* titleZh, const char* text, const char* textZh);
    void warn(const char* title, const char* titleZh, const QString& text);
    QString fileError(const char* english, const char* inChinese, const QString& path, const QString& why) const;

    QWidget* owner;
    ProgramTransfer programs;
    std::unique_ptr<PresetProgress> progress;
    std::unique_ptr<WaitHold> hold;   // of the owner, from start to end
    QString savePath;
    std::unique_ptr<QSaveFile> saveFile;   // null where the file is written in place
    std::unique_ptr<QFile> loadFile;
    QByteArray image;
    QTimer pacer;
    int byteIndex = 0;
    std::function<void(int)> perByte;
    std::function<void()> afterPacing;
    bool active = false;
    bool chinese = false;
};
