// A channel object over the usual stand-in client (see ClientTest), made under a plain
// object that stands for the root. No app exists until a test asks for one, so the
// channel is not joined unless the test joins the app first (joinApp). Pages' calls go
// straight to the objects' methods.
#pragma once

#include <QObject>
#include <memory>

#include "client/testing.h"
#include "roomweb/channel/lumochannel.h"
#include "tests/support/appfixture.h"

class ChannelTest : public AppTest {
protected:
    ~ChannelTest() override { parent.reset(); }

    // The app's channel entry is joined from now on.
    void joinApp() { app()->_handleInitialJoin(kSid); }
    // The channel, made on the first call.
    LumoChannel* channel() {
        if (!m_channel)
            m_channel = new LumoChannel(parent.get(), ::getComRoot());
        return m_channel;
    }
    // The channel's object of that page name, parented or not.
    QObject* child(const char* name) { return channel()->property(name).value<QObject*>(); }
    template <typename T>
    T* child(const char* name) {
        return qobject_cast<T*>(child(name));
    }

    std::unique_ptr<QObject> parent = std::make_unique<QObject>();

private:
    LumoChannel* m_channel = nullptr;  // the parent's child
};
