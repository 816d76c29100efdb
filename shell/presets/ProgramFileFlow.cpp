#include "ProgramFileFlow.h"

#include "CTOPRZM7.h"
#include "IDEVICE.h"
#include "LanguageTable.h"
#include "MessageBoxes.h"
#include "PresetProgress.h"
#include "ProgramFile.h"
#include "WaitHold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr int kPaceMs = 1;   // one byte per step, so the progress bar moves
}

ProgramFileFlow::ProgramFileFlow(QWidget* owner) : owner(owner)
{
    pacer.setTimerType(Qt::PreciseTimer);
    connect(&pacer, &QTimer::timeout, this, &ProgramFileFlow::paceStep);
}

ProgramFileFlow::~ProgramFileFlow() = default;

// A file of a refused name is never opened, let alone created or emptied.
bool ProgramFileFlow::mayStart(const QString& path)
{
    if (active)
        return false;
    chinese = g_top->device->isChinese();
    if (ProgramFile::acceptsName(path))
        return true;
    formatError();
    return false;
}

void ProgramFileFlow::save(uint8_t program, const QString& path)
{
    if (!mayStart(path))
        return;
    if (notAFile(path)) {
        cannotWrite(path, notAFileReason());
        return;
    }
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (!writableInPlace(path)) {
            cannotWrite(path, file->errorString());
            return;
        }
        // opened once the image is whole: a failed read must not leave the
        // file emptied
        file.reset();
    }
    active = true;
    hold = std::make_unique<WaitHold>(owner);
    savePath = path;
    saveFile = std::move(file);
    showProgress("Save", "保存", "Save File...", "保存到文件...");
    programs.read(program, [this](bool ok, const QByteArray& read) {
        if (ok) {
            writeImage(read);
            return;
        }
        saveFile.reset();   // not committed: the old file stays as it was
        progress.reset();
        warn("Save", "保存", LanguageTable::pick("Reading the preset from the amplifier failed; the file was not written.",
                                                  "从功放读取预设失败，文件未写入。", chinese));
        end(false);
    });
}

// A folder the user may not write takes no temporary file beside the file;
// a file there that he may write is then written in place.
bool ProgramFileFlow::writableInPlace(const QString& path)
{
    const QFileInfo file(path);
    const QString target = file.canonicalFilePath();   // where a temporary file would go
    return !target.isEmpty() && file.isWritable() && !QFileInfo(QFileInfo(target).absolutePath()).isWritable();
}

// A FIFO, a device or a socket, also behind a link: opening one can block
// the window until another process opens its other end, or act on the
// device, and replacing one puts a file in its place. A folder is left to
// the open, which refuses it with a reason of its own.
bool ProgramFileFlow::notAFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

void ProgramFileFlow::writeImage(const QByteArray& read)
{
    image = read;
    pace([](int) {}, [this] { commitSave(); });
}

void ProgramFileFlow::commitSave()
{
    QString why;
    const bool ok = writeSaveFile(why);
    saveFile.reset();
    progress.reset();
    if (ok)
        inform("Save", "保存", "SaveSucceed", "保存成功");
    else
        cannotWrite(savePath, why);
    end(ok);
}

namespace {
// An unbuffered file takes a short write as done; the rest is written
// again, so a write that fails tells the system's reason.
bool writeWhole(QFileDevice& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
}

bool ProgramFileFlow::writeSaveFile(QString& why)
{
    if (!saveFile)
        return writeInPlace(why);
    if (!writeWhole(*saveFile, image)) {
        why = saveFile->errorString();
        saveFile->cancelWriting();
        saveFile->commit();   // drops the temporary file
        return false;
    }
    if (saveFile->commit() && saveFile->error() == QFileDevice::NoError)
        return true;
    why = saveFile->errorString();
    // The folder took the temporary file but not its replacing the file: a
    // sticky folder keeps another user's file from being replaced. The
    // file is still as it was; one the user may write is written in place,
    // as a plain open would.
    if (saveFile->error() == QFileDevice::RenameError && QFileInfo::exists(savePath))
        return writeInPlace(why);
    return false;
}

// Opened only now, with the image whole: opening empties the file. Qt
// reports a file written in place as closed whatever the writes did, so
// they are checked before the close.
bool ProgramFileFlow::writeInPlace(QString& why)
{
    if (notAFile(savePath)) {   // it may have been swapped since the save began
        why = notAFileReason();
        return false;
    }
    QFile file(savePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeWhole(file, image)) {
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    why = file.errorString();
    return false;
}

void ProgramFileFlow::load(uint8_t program, const QString& path)
{
    if (!mayStart(path))
        return;
    if (notAFile(path)) {
        cannotRead(path, notAFileReason());
        return;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        cannotRead(path, file->errorString());
        return;
    }
    if (file->size() != ProgramFile::size) {
        formatError();
        return;
    }
    active = true;
    hold = std::make_unique<WaitHold>(owner);
    loadFile = std::move(file);
    image = QByteArray(ProgramFile::size, '\0');
    showProgress("Load", "载入", "Loading Program...", "载入程式...");
    auto shortRead = std::make_shared<bool>(false);
    pace([this, shortRead](int i) {
            char c = 0;
            *shortRead = !loadFile->getChar(&c) || *shortRead;
            image[i] = c;
        },
        [this, program, shortRead] {
            loadFile.reset();
            if (!*shortRead) {
                sendImage(program);
                return;
            }
            // the file changed under us: still nothing is written
            progress.reset();
            formatError();
            end(false);
        });
}

void ProgramFileFlow::sendImage(uint8_t program)
{
    programs.write(program, image, [this](bool ok) {
        progress.reset();
        if (!ok)
            warn("Load", "载入", LanguageTable::pick("Writing the preset into the amplifier failed.",
                                                      "向功放写入预设失败。", chinese));
        end(ok);
    });
}

void ProgramFileFlow::end(bool ok)
{
    image.clear();
    active = false;
    hold.reset();
    emit finished(ok);
}

void ProgramFileFlow::showProgress(const char* title, const char* titleZh, const char* label, const char* labelZh)
{
    progress = std::make_unique<PresetProgress>(owner, ProgramFile::size, LanguageTable::pick(title, titleZh, chinese),
                                                LanguageTable::pick(label, labelZh, chinese));
    progress->show();
}

void ProgramFileFlow::pace(std::function<void(int)> eachByte, std::function<void()> then)
{
    byteIndex = 0;
    perByte = std::move(eachByte);
    afterPacing = std::move(then);
    pacer.start(kPaceMs);
}

void ProgramFileFlow::paceStep()
{
    progress->setValue(byteIndex);
    perByte(byteIndex);
    if (++byteIndex < ProgramFile::size)
        return;
    pacer.stop();
    perByte = nullptr;
    const std::function<void()> then = std::move(afterPacing);
    afterPacing = nullptr;
    then();
}

void ProgramFileFlow::cannotWrite(const QString& path, const QString& why)
{
    warn("Write File", "写文件", fileError("Cannot write file %1: %2.", "不能写入文件 %1: %2.", path, why));
}

void ProgramFileFlow::cannotRead(const QString& path, const QString& why)
{
    warn("Read File", "读文件", fileError("Cannot read file %1: %2.", "不能读取文件 %1: %2.", path, why));
}

QString ProgramFileFlow::notAFileReason() const
{
    return LanguageTable::pick("Not a regular file", "不是普通文件", chinese);
}

void ProgramFileFlow::formatError()
{
    inform("error", "错误", "file format error", "文件格式错误");
}

void ProgramFileFlow::inform(const char* title, const char* titleZh, const char* text, const char* textZh)
{
    MessageBoxes::information(owner, LanguageTable::pick(title, titleZh, chinese),
                              LanguageTable::pick(text, textZh, chinese));
}

void ProgramFileFlow::warn(const char* title, const char* titleZh, const QString& text)
{
    MessageBoxes::warning(owner, LanguageTable::pick(title, titleZh, chinese), text);
}

QString ProgramFileFlow::fileError(const char* english, const char* inChinese, const QString& path,
                                   const QString& why) const
{
    return LanguageTable::pick(english, inChinese, chinese).arg(QDir::toNativeSeparators(path), why);
}
