#pragma once
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <vector>

class IDEVICE;

// The whole parameter store read through the device interface, one entry
// per field and index ("mute.4", "band.5.2", "netAddr.1"), so a test can
// tell exactly which fields a reply changed.
//
//   StoreSnapshot::fill(dev, 0x5A);        // values no reply of a test carries
//   const StoreSnapshot before(dev);
//   ... a reply ...
//   QCOMPARE(before.changed(StoreSnapshot(dev)), QStringList{"levels"});
class StoreSnapshot {
public:
    StoreSnapshot() = default;
    explicit StoreSnapshot(IDEVICE& dev) { take(dev); }
    // Reads the store again, reusing this snapshot's room (for loops that
    // take many).
    void take(IDEVICE& dev);

    // Writes a distinct value derived from `seed` into every field a reply
    // or a program block can set (not the online state, nor the selection
    // of channel and band).
    static void fill(IDEVICE& dev, uint8_t seed);

    // Entries whose value differs in `other`, in name order.
    QStringList changed(const StoreSnapshot& other) const;

    // Names of the fields every channel has (entry "name.channel").
    static const QStringList& channelFields();

private:
    // One field: its name with up to two indexes (-1: none), and where its
    // value stands in `values`. Every snapshot lists the same entries in the
    // same order, so two compare entry by entry.
    struct Entry {
        const char* name;
        int index;
        int sub;
        int offset;
        int size;
    };

    void takeChannels(IDEVICE& dev);
    void takeDevice(IDEVICE& dev);
    void takePrograms(IDEVICE& dev);
    void put(const char* name, int index, int sub, const void* value, int size);
    template <typename T> void put(const char* name, int index, T value) { put(name, index, -1, &value, sizeof value); }
    template <typename T> void put(const char* name, T value) { put(name, -1, -1, &value, sizeof value); }

    std::vector<Entry> entries;
    std::vector<char> values;
};
