/*
 * Works out where each block sits in a program file and which file names count as one.
 */
#include "ProgramFile.h"

#include "Edition.h"
#include "ProgBlock.h"

#include <QFileInfo>

const std::array<ProgramFile::Block, ProgramFile::blockCount>& ProgramFile::blocks()
{
    static const std::array<Block, blockCount> table = [] {
        std::array<Block, blockCount> t {};
        // Starts at 1 + 20 = 21 and grows by each block's size, so the twelve blocks must total
        // 644 bytes to end at 665.
        int offset = nameOffset + nameBytes;
        int i = 0;
        for (uint8_t block = 1; block <= 3; ++block) {
            for (uint8_t ch = 4; ch <= 7; ++ch) {
                t[i++] = Block{block, ch, offset, ProgBlock::dataBytes(block)};
                offset += ProgBlock::dataBytes(block);
            }
        }
        return t;
    }();
    return table;
}

QString ProgramFile::suffix()
{
    return QString::fromLatin1(Edition::programExt);
}

bool ProgramFile::acceptsName(const QString& path)
{
    // The search starts at index 1: a bare ".sgd" is refused, "a.sgd" matches at 1.
    return QFileInfo(path).fileName().indexOf(suffix(), 1) > 0;
}

QString ProgramFile::filter(bool chinese)
{
    const QString ext = suffix();
    const QString other = QString::fromLatin1(Edition::otherExt);
    if (chinese)
        return QString::fromUtf8("单个用户程式文件 (*%1);;全部用户程式文件(*%2)").arg(ext, other);
    return QStringLiteral("Single Program File (*%1);;All Program Files(*%2)").arg(ext, other);
}
