#pragma once
#include "WaitFlag.h"
#include <atomic>
#include <cstdint>

// The hub's busy flags, shared by the windows (GUI thread) and the reply
// handler (protocol thread). Kept apart from the hub so the remote device
// can be tested without the transports the hub creates. A reply clears
// waitReply / progWriting only when it answers a request the device model
// queued while that wait was set (see WaitFlag).
struct CHubFlags {
    // program reads queued while it is set (a save's, a recall's read-back)
    // have their replies stored but not applied or shown, whenever they come
    std::atomic<uint8_t> batchMode{0};
    // Runs `queue` with batchMode set: the requests it queues are a batch's,
    // and a routine that runs inside the batch's waits queues its own.
    template <class Queue> void inBatch(Queue queue)
    {
        const uint8_t was = batchMode.exchange(1, std::memory_order_acq_rel);
        queue();
        batchMode.store(was, std::memory_order_release);
    }
    // a window waits for a reply (cleared by that request's reply)
    WaitFlag waitReply;
    // a program-header or program-block write is pending
    WaitFlag progWriting;
    // the full read runs; the level poll pauses
    std::atomic<uint8_t> readingAll{0};
    // level reads failed since the last good one
    std::atomic<uint8_t> levelErrors{0};
};
