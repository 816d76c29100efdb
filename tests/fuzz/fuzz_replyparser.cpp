#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "ReferenceFrame.h"
#include "WireFrame.h"
#include "packet_t.h"
#include <cstring>

// The reply parser fed as the receive operations feed it (until a frame is
// complete), against the reference reading: the same frame, ending at the
// same byte, or the same state when there is none.
// Input: link mode (by 3: network, USB, another), network address, bytes.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t mode = in.byte() % 3;
    const uint8_t netAddr = in.byte();
    const QByteArray bytes = in.rest();
    packet_t p{};
    int fed = 0;
    while (fed < bytes.size() && p.state != WireFrame::stateComplete)
        WireFrame::parse(p, uint8_t(bytes[fed++]), mode, netAddr);

    int state = -1;
    const ReferenceFrame::Frame want = ReferenceFrame::scan(bytes, mode, netAddr, &state);
    fuzzCheck(int(p.state) == state, "parser state differs from the reference reading");
    if (!want.whole)
        return 0;
    fuzzCheck(fed == want.end, "frame completed at another byte");
    fuzzCheck(p.rcmd == want.cmd, "command differs");
    fuzzCheck(p.rlen == want.data.size(), "length differs");
    fuzzCheck(std::memcmp(p.rdata, want.data.constData(), size_t(want.data.size())) == 0, "data differs");
    return 0;
}
