// The expand state is made while the built library loads, before any export runs: a
// program that links no code of roomweb watches the QObjects made during the load.
#include <gtest/gtest.h>

#include <windows.h>

#include <QObject>
#include <QtGlobal>
#include <set>

// Qt's hooks for tools that follow objects: slot 3 is called as each QObject is made,
// slot 4 as each is destroyed.
extern quintptr qtHookData[];

namespace {

constexpr int kAddObjectHook = 3;
constexpr int kRemoveObjectHook = 4;

std::set<QObject*>& liveObjects() {
    static std::set<QObject*> objects;
    return objects;
}

void objectAdded(QObject* object) {
    liveObjects().insert(object);
}

void objectRemoved(QObject* object) {
    liveObjects().erase(object);
}

TEST(TreeStateLoadTest, TheStateExistsOnceTheLibraryIsLoaded) {
    ASSERT_EQ(GetModuleHandleW(L"roomweb.dll"), nullptr);
    qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
    HMODULE roomweb = LoadLibraryW(L"roomweb.dll");
    qtHookData[kAddObjectHook] = 0;
    qtHookData[kRemoveObjectHook] = 0;
    ASSERT_TRUE(roomweb);
    int states = 0;
    for (QObject* object : liveObjects()) {
        if (qstrcmp(object->metaObject()->className(), "LumoChannelTreeState") == 0) {
            ++states;
            EXPECT_EQ(object->parent(), nullptr);
            EXPECT_TRUE(object->property("objectName").toString().isEmpty());
        }
    }
    EXPECT_EQ(states, 1);
    liveObjects().clear();
}

}  // namespace
