#pragma once
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <map>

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
    explicit StoreSnapshot(IDEVICE& dev);

    // Writes a distinct value derived from `seed` into every field a reply
    // or a program block can set (not the online state, nor the selection
    // of channel and band).
    static void fill(IDEVICE& dev, uint8_t seed);

    // Entries whose value differs in `other`, in name order.
    QStringList changed(const StoreSnapshot& other) const;

private:
    void takeChannels(IDEVICE& dev);
    void takeDevice(IDEVICE& dev);
    void takePrograms(IDEVICE& dev);
    void put(const QByteArray& name, const QByteArray& value);
    template <typename T> void put(const char* name, int index, T value);

    std::map<QByteArray, QByteArray> fields;
};
