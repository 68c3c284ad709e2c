// The client's operation connection: builds the command lines of the client's helper
// executables. Made by its component id "com.lumo.opconnection".
#pragma once

#include <string>

#include "kzbase/unk.h"

class IKZOpConnection : public IUnk {
public:
    virtual bool isFeatureSupported(int feature) = 0;  // slot 4
    // slot 5: the client's base command line for `executable` of the component in `path`.
    virtual std::wstring buildCommandLine(int kind, const wchar_t* executable, const wchar_t* path,
                                          int mode, int flags) = 0;
    virtual void close() = 0;  // slot 6

protected:
    ~IKZOpConnection() = default;
};
KZ_INTERFACE_ID(IKZOpConnection)
