// The stand-in operation connection. Only tests and stand-in programs include this.
#pragma once

#include <string>
#include <vector>

#include "client/opconnection.h"
#include "client/testing.h"

namespace client::testing {

class OpConnection final : public Object<IKZOpConnection> {
public:
    bool isFeatureSupported(int feature) override;
    std::wstring buildCommandLine(int kind, const wchar_t* executable, const wchar_t* path,
                                  int mode, int flags) override;
    void close() override { ++closes; }

    bool supported = true;             // the answer for feature 6
    std::wstring baseCommandLine;      // what buildCommandLine answers
    std::vector<std::wstring> builds;  // "kind,executable,path,mode,flags" per call
    int closes = 0;
};

// coCreateComInstance("com.lumo.opconnection") answers `connection` (shared, a reference
// added per creation); null removes the component.
void installOpConnection(OpConnection* connection);

}  // namespace client::testing
