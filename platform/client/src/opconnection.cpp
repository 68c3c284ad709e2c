/*
 * Supplies an operation-connection object through a component factory, reporting one feature,
 * recording every command-line request and answering each with baseCommandLine.
 */
#include "client/testing.h"

#include "kzbase/testing.h"

namespace client::testing {

bool OpConnection::isFeatureSupported(int feature) {
    // True only for feature 6, and only while supported is set.
    return feature == 6 && supported;
}

std::wstring OpConnection::buildCommandLine(int kind, const wchar_t* executable,
                                            const wchar_t* path, int mode, int flags) {
    // Each request is recorded as "kind,executable,path,mode,flags" with null strings left empty,
    // so (1, null, L"p", 0, 2) gives "1,,p,0,2".
    builds.push_back(std::to_wstring(kind) + L"," + (executable ? executable : L"") + L"," +
                     (path ? path : L"") + L"," + std::to_wstring(mode) + L"," +
                     std::to_wstring(flags));
    return baseCommandLine;
}

void installOpConnection(OpConnection* connection) {
    // A null connection clears the factory.
    if (!connection) {
        kzbase::testing::setComponentFactory("com.lumo.opconnection", nullptr);
        return;
    }
    comptr<OpConnection> held(connection);
    // The captured comptr keeps the connection alive as long as the factory exists. Each request
    // takes a new reference for the caller.
    kzbase::testing::setComponentFactory("com.lumo.opconnection", [held]() -> IUnk* {
        held->AddRef();
        return static_cast<IKZOpConnection*>(held.get());
    });
}

}  // namespace client::testing
