// Records that pack into and unpack from the marshalling format, field by field in
// declaration order, stopping at the first failure; and the four frame bodies of the
// channel's diversion settings.
//
// In the diversion bodies every integer is little-endian (the caller packs without
// swapping) and times of day are seconds since midnight. Each body ends with a text the
// sender leaves empty.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "roomweb/messaging/marshal/zpk-pack.h"

class MarshalFrame {
public:
    virtual ~MarshalFrame();
    // The first failing code, or 0.
    virtual MarshalResult pack(MarshalPacker& packer) const = 0;
    // Every frame of the system answers -1.
    virtual int kind() const { return -1; }
    virtual MarshalResult unpack(MarshalUnpacker& unpacker) = 0;
    virtual std::unique_ptr<MarshalFrame> clone() const = 0;
};

// A frame whose copy is a plain copy of `Frame`.
template <typename Frame>
struct CopyableMarshalFrame : MarshalFrame {
    std::unique_ptr<MarshalFrame> clone() const override {
        return std::make_unique<Frame>(static_cast<const Frame&>(*this));
    }
};

// Moves users to a sub-channel between two times of day.
struct AddFixTimeJumpedChannelFrame final : CopyableMarshalFrame<AddFixTimeJumpedChannelFrame> {
    static constexpr uint32_t kUri = 10041 << 8 | 211;
    uint32_t topSid = 0;
    uint32_t nSubSid = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
    uint32_t memValue = 0;
    std::string extra;

    MarshalResult pack(MarshalPacker& packer) const override;
    MarshalResult unpack(MarshalUnpacker& unpacker) override;
};

// Ends such a window.
struct DeleteFixTimeJumpedChannelFrame final
    : CopyableMarshalFrame<DeleteFixTimeJumpedChannelFrame> {
    static constexpr uint32_t kUri = 10043 << 8 | 211;
    uint32_t topSid = 0;
    uint32_t nSubSid = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
    std::string extra;

    MarshalResult pack(MarshalPacker& packer) const override;
    MarshalResult unpack(MarshalUnpacker& unpacker) override;
};

// The interval of automatic diversion, in seconds.
struct ModifyAutoDiversionTimeFrame final : CopyableMarshalFrame<ModifyAutoDiversionTimeFrame> {
    static constexpr uint32_t kUri = 10027 << 8 | 211;
    uint32_t topSid = 0;
    uint32_t second = 0;
    std::string extra;

    MarshalResult pack(MarshalPacker& packer) const override;
    MarshalResult unpack(MarshalUnpacker& unpacker) override;
};

// Automatic diversion on or off; `way` 0 jumps at fixed intervals, 1 does not.
struct SetDiversionWayFrame final : CopyableMarshalFrame<SetDiversionWayFrame> {
    static constexpr uint32_t kUri = 10053 << 8 | 211;
    uint32_t topSid = 0;
    uint32_t way = 1;
    uint8_t bAuto = 0;
    std::string extra;

    MarshalResult pack(MarshalPacker& packer) const override;
    MarshalResult unpack(MarshalUnpacker& unpacker) override;
};
