/*
 * Checks comptr's reference counting against an object that only counts, the round trip of name
 * ids, and how the component manager answers lookups and factory-made components.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kzbase/commgr.h"
#include "kzbase/nameid.h"
#include "kzbase/testing.h"
#include "kzbase/unk.h"

namespace {

// Counts its references and never deletes itself, so tests can read the count.
class Counted final : public IUnk {
public:
    unsigned long AddRef() override { return ++refs; }
    // Release only decrements, so an object on the stack outlives its last reference and the test
    // can read zero.
    unsigned long Release() override { return --refs; }
    // Answers only the id "IUnk_UUID", adding a reference before handing itself out.
    bool QueryInterface(const char* const& id, void** out) override {
        if (std::strcmp(id, "IUnk_UUID") != 0)
            return false;
        AddRef();
        *out = this;
        return true;
    }
    unsigned long refs = 0;
};

TEST(Comptr, CountsReferencesLikeTheClientPointer) {
    Counted a, b;
    {
        comptr<IUnk> p(&a);
        EXPECT_EQ(a.refs, 1u);
        comptr<IUnk> copy = p;
        EXPECT_EQ(a.refs, 2u);
        copy = &a;
        EXPECT_EQ(a.refs, 2u) << "assigning the same pointer does nothing";
        copy = &b;
        EXPECT_EQ(a.refs, 1u);
        EXPECT_EQ(b.refs, 1u);
        comptr<IUnk> moved = std::move(copy);
        EXPECT_EQ(b.refs, 1u) << "moving keeps the one reference";
        EXPECT_FALSE(copy);
        moved.reset();
        EXPECT_EQ(b.refs, 0u);
        // attach drops p's reference to a (a goes from 1 to 0) and takes b without adding one. The
        // AddRef below supplies the reference p gives back at the end of the scope: b goes 0, 1,
        // 0.
        p.attach(&b);  // takes a reference already counted for it
        EXPECT_EQ(a.refs, 0u);
        b.AddRef();
    }
    EXPECT_EQ(a.refs, 0u);
    EXPECT_EQ(b.refs, 0u);
}

TEST(NameIds, SameNameSameIdAndBack) {
    int before = kzbase::testing::insertNameIdCalls();
    NAME_ID a = insert_name_id(L"kzTestAlpha");
    NAME_ID b = insert_name_id(L"kzTestBeta");
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(insert_name_id(L"kzTestAlpha"), a);
    EXPECT_STREQ(query_name(a), L"kzTestAlpha");
    EXPECT_EQ(query_name(0), nullptr);
    // Expects fewer than 65535 names in the table, so id 0xFFFF has not been handed out.
    EXPECT_EQ(query_name(0xFFFF), nullptr);
    // The repeated insert of "kzTestAlpha" counts as a call too: three calls in all.
    EXPECT_EQ(kzbase::testing::insertNameIdCalls(), before + 3);
}

TEST(ComMgr, WithoutAClientEveryLookupMisses) {
    comptr<IUnk> out;
    comMgr()->getServiceByName("com.lumo.commonservice", out);
    EXPECT_FALSE(out);
    // Starts non-null so the test can see queryService clear it on failure.
    IUnk* raw = reinterpret_cast<IUnk*>(1);
    EXPECT_NE(comMgr()->queryService("com.lumo.commonservice", 0, &raw), 0);
    EXPECT_EQ(raw, nullptr);
}

TEST(ComMgr, ComponentsComeFromTheirFactories) {
    Counted object;
    kzbase::testing::setComponentFactory("com.lumo.test", [&object]() -> IUnk* {
        object.AddRef();
        return &object;
    });
    IUnk* out = nullptr;
    EXPECT_TRUE(coCreateComInstance("com.lumo.test", nullptr, &out));
    EXPECT_EQ(out, &object);
    out->Release();
    // A non-null outer object is refused, and out is set to null.
    EXPECT_FALSE(coCreateComInstance("com.lumo.test", &object, &out)) << "no aggregation";
    EXPECT_EQ(out, nullptr);
    kzbase::testing::setComponentFactory("com.lumo.test", nullptr);
    EXPECT_FALSE(coCreateComInstance("com.lumo.test", nullptr, &out));
    // The factory's AddRef was balanced by the Release after the first creation, so the count is
    // back at 0.
    EXPECT_EQ(object.refs, 0u);
}

}  // namespace
