// A connected client that no server knows: for driving a listener directly, as the
// benchmarks and fuzz targets do. Sends to it fail, as for any unknown client.
#pragma once

#include <string>

#include "common/tinyipc/ipcserver.h"

namespace tinyipc::testing {

class FakeClient : public IpcClient {
public:
    explicit FakeClient(uint32_t pid) : m_pid(pid) {}
    void addHandler(IpcClientHandler*) override {}
    void removeHandler(IpcClientHandler*) override {}
    bool isConnected() const override { return true; }
    uint32_t pid() const override { return m_pid; }
    std::wstring name() const override { return L"fake"; }
    int state() const override { return kConnected; }
    void setSendTimeout(bool) override {}

private:
    uint32_t m_pid;
};

}  // namespace tinyipc::testing
