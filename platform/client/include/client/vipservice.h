// The client's VIP faces ("com.lumo.vipservice") and game emoticons
// ("com.lumo.gamesmiliesservice").
#pragma once

#include <string>

#include "kzbase/unk.h"

// What the client keeps of one VIP face.
struct VipFaceRecord {
    std::wstring key;
    std::wstring tip;
    std::wstring file;  // names the face's picture for getFaceFileData
    std::wstring thumbnail;
};

class ILumoVipFace : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    // slot 5: the face of `key`; `out` is left empty for an unknown key.
    virtual void getFaceRecord(VipFaceRecord& out, const std::wstring& key) = 0;
    KZ_UNUSED_SLOT(6)
    // slot 7: the bytes of the picture that `file` names; empty when there is none.
    virtual void getFaceFileData(std::string& out, const std::wstring& file) = 0;

protected:
    ~ILumoVipFace() = default;
};
KZ_INTERFACE_ID(ILumoVipFace)

class ILumoGameSmilies : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    // slot 7: the bytes of the emoticon of `key`; empty when there is none.
    virtual void getSmileyFileData(std::string& out, const std::wstring& key) = 0;

protected:
    ~ILumoGameSmilies() = default;
};
KZ_INTERFACE_ID(ILumoGameSmilies)
