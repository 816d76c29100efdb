#pragma once
#include <QString>

#include <array>
#include <cstdint>

// One preset kept on the PC: exactly 665 bytes, no header: the used flag,
// the 20 name bytes, then program blocks 1, 2 and 3 of amplifier channels
// 4 to 7 (all channels' block 1 first), each as the amplifier reads and
// writes it after the program number and channel code. Both editions write
// this layout. Plain code, no widgets: it is tested alone.
class ProgramFile {
public:
    static constexpr int size = 665;
    static constexpr int usedOffset = 0;
    static constexpr int nameOffset = 1;
    static constexpr int nameBytes = 20;

    struct Block {
        uint8_t block;     // 1 to 3
        uint8_t channel;   // 4 to 7
        int offset;        // in the file
        int bytes;
    };
    static constexpr int blockCount = 12;
    // In file order, which is also the order they are read and written.
    static const std::array<Block, blockCount>& blocks();

    // The edition's suffix text: ".sgd", or ".sgd2" in the 2-channel edition.
    static QString suffix();
    // A file's name is taken when the suffix occurs in it, case-sensitively,
    // after its first character; the folders of the path do not count.
    static bool acceptsName(const QString& path);
    // The file dialogs' two filters; the second lists files that are
    // refused.
    static QString filter(bool chinese);
};
