/*
 * Packs and unpacks the four diversion frame bodies field by field in declaration order, with each
 * unpack reading back in that same order. Each pack or unpack stops at the first push or pop that
 * answers non-zero and returns that code, so a failed pack holds only the fields before it. The
 * signed times travel as unsigned 64-bit words and are cast back on unpack.
 */
#include "roomweb/messaging/marshal/marshalframe.h"

// Each step runs only while the ones before it answered 0 (`||` stops at the first
// non-zero code, which `r` then holds).

MarshalFrame::~MarshalFrame() = default;

// The body is 4 + 4 + 8 + 8 + 4 bytes plus the text's two-byte length and its bytes, so 30 bytes
// with an empty `extra`. An `endTime` of -1 goes out as eight 0xFF bytes.
MarshalResult AddFixTimeJumpedChannelFrame::pack(MarshalPacker& p) const {
    MarshalResult r = 0;
    (void)((r = p.pushUint32(topSid)) || (r = p.pushUint32(nSubSid)) ||
           (r = p.pushUint64(uint64_t(startTime))) || (r = p.pushUint64(uint64_t(endTime))) ||
           (r = p.pushUint32(memValue)) || (r = p.pushString(extra)));
    return r;
}

MarshalResult AddFixTimeJumpedChannelFrame::unpack(MarshalUnpacker& u) {
    MarshalResult r = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    (void)((r = u.popUint32(topSid)) || (r = u.popUint32(nSubSid)) || (r = u.popUint64(start)) ||
           (r = u.popUint64(end)) || (r = u.popUint32(memValue)) || (r = u.popString(extra)));
    // The times are popped into unsigned locals because the unpacker has no signed pop; the cast
    // back turns eight 0xFF bytes into -1.
    startTime = int64_t(start);
    endTime = int64_t(end);
    return r;
}

MarshalResult DeleteFixTimeJumpedChannelFrame::pack(MarshalPacker& p) const {
    MarshalResult r = 0;
    (void)((r = p.pushUint32(topSid)) || (r = p.pushUint32(nSubSid)) ||
           (r = p.pushUint64(uint64_t(startTime))) || (r = p.pushUint64(uint64_t(endTime))) ||
           (r = p.pushString(extra)));
    return r;
}

MarshalResult DeleteFixTimeJumpedChannelFrame::unpack(MarshalUnpacker& u) {
    MarshalResult r = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    (void)((r = u.popUint32(topSid)) || (r = u.popUint32(nSubSid)) || (r = u.popUint64(start)) ||
           (r = u.popUint64(end)) || (r = u.popString(extra)));
    startTime = int64_t(start);
    endTime = int64_t(end);
    return r;
}

MarshalResult ModifyAutoDiversionTimeFrame::pack(MarshalPacker& p) const {
    MarshalResult r = 0;
    (void)((r = p.pushUint32(topSid)) || (r = p.pushUint32(second)) || (r = p.pushString(extra)));
    return r;
}

MarshalResult ModifyAutoDiversionTimeFrame::unpack(MarshalUnpacker& u) {
    MarshalResult r = 0;
    (void)((r = u.popUint32(topSid)) || (r = u.popUint32(second)) || (r = u.popString(extra)));
    return r;
}

// `bAuto` takes one byte, so with an empty `extra` the body is 4 + 4 + 1 + 2 = 11 bytes.
MarshalResult SetDiversionWayFrame::pack(MarshalPacker& p) const {
    MarshalResult r = 0;
    (void)((r = p.pushUint32(topSid)) || (r = p.pushUint32(way)) || (r = p.pushUint8(bAuto)) ||
           (r = p.pushString(extra)));
    return r;
}

MarshalResult SetDiversionWayFrame::unpack(MarshalUnpacker& u) {
    MarshalResult r = 0;
    (void)((r = u.popUint32(topSid)) || (r = u.popUint32(way)) || (r = u.popUint8(bAuto)) ||
           (r = u.popString(extra)));
    return r;
}
