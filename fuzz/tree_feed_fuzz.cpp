// The new tree view's private part fed with the client's notices drawn from the input's
// bytes, in a normal or a huge channel: sub-channel and user rows added, removed and
// updated under unknown and absent ids, with fields missing and any ranks and user
// counts; reception and locate notices; page answers of any kind, sid, position and uid;
// and the view's window calls (scroll reports, window heights, begin, locating,
// expand and collapse, page requests, delayed-add passes).
// Input: a first byte choosing the channel kind, then the bytes that choose each step.
// Promises: after every step the model keeps every promise of treebatches::breach, begin
// is not negative and the top row is a model row (or 0 for none).
#include <QObject>
#include <vector>

#include "client/testing.h"
#include "client/usertable.h"
#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/channeltree/tests/treebatches.h"

namespace ct = client::testing;

namespace {

// Feeds a tree view's private part a random run of channel and user notices and window calls, and
// checks the model after every step. The entry point builds a client with kTopSid and one
// sub-channel, may mark the current channel huge, creates the view, and lets Steps drive up to 256
// steps. Steps draws every choice from the shared input, so the order of reads in each method
// fixes what an input means. Rows may also be stored in the client's tables, so later notices can
// meet them there.
constexpr uint32_t kTopSid = 88001;

class Steps {
public:
    Steps(fuzz::Input& in, ct::Client& client) : m_in(in), m_client(client) {}

    // Twelve of sixteen choices fall in kTopSid..kTopSid+11, so ids repeat and hit earlier rows (r
    // = 3 gives 88004); 12 gives 0, 13 gives 0xFFFFFFFF, and 14 or 15 any 32-bit value.
    uint32_t sid() {
        const uint32_t r = m_in.below(16);
        return r < 12 ? kTopSid + r : r == 12 ? 0 : r == 13 ? 0xFFFFFFFFu : m_in.u32();
    }
    // One draw in eight is any 64-bit id; the rest fall in 1..40, so user ids collide often.
    uint64_t uid() { return m_in.below(8) == 0 ? m_in.u64() : 1 + m_in.below(40); }

    comptr<ct::PropBag> channelRow() {
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        // Each bit of this mask decides whether a field is present, so rows arrive with any subset
        // missing; bit 8 picks a full-range user count over 0..199.
        const uint32_t fields = m_in.byte();
        bag->setUInt32(L"dwSid", sid());
        if (fields & 1)
            bag->setUInt32(L"dwPid", m_in.below(3) == 0 ? 0xFFFFFFFFu : sid());
        if (fields & 2)
            bag->setString(L"strName", L"c");
        if (fields & 4)
            bag->setUInt32(L"dwInnerUserCount", fields & 8 ? m_in.u32() : m_in.below(200));
        if (fields & 16)
            bag->setUInt32(L"dwSubChannelOrder", m_in.below(4));
        if (fields & 32)
            m_client.channel->subChannels[bag->getUInt32(insert_name_id(L"dwSid"))] = bag;
        return bag;
    }
    comptr<ct::PropBag> userRow() {
        comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
        const uint32_t fields = m_in.byte();
        const uint64_t id = uid();
        bag->setUInt64(L"dwUid", id);
        if (fields & 1)
            bag->setUInt32(L"dwPid", sid());
        if (fields & 2)
            bag->setString(L"strNickname", fields & 4 ? L"" : L"u");
        if (fields & 8)
            bag->setUInt32(L"dwRank", fields & 16 ? m_in.u32() : m_in.below(60));
        if (fields & 32)
            bag->markChanged(L"strNickname").markChanged(L"dwRank");
        if (fields & 64)
            m_client.users->users[id] = bag;
        return bag;
    }
    comptr<ct::RowSet> rows(bool users) {
        comptr<ct::RowSet> set = ct::make<ct::RowSet>();
        // The count is read once, before the loop: 0 to 4 rows, and 0 gives an empty set.
        for (uint32_t i = 0, n = m_in.below(5); i < n; ++i)
            set->rows.push_back(users ? userRow() : channelRow());
        return set;
    }

    void next(LumoChannelTreeNewViewPrivate& d) {
        // Cases 2 to 4 all deliver user table kind 0, so it is drawn three times as often as kinds
        // 1 and 2.
        switch (m_in.below(18)) {
            case 0:
            case 1:
                m_client.channel->deliverChannelTable(int(m_in.below(4)), rows(false).get());
                break;
            case 2:
            case 3:
            case 4:
                m_client.users->deliverUserTable(0, rows(true).get());
                break;
            case 5:
                m_client.users->deliverUserTable(1, rows(true).get());
                break;
            case 6:
                m_client.users->deliverUserTable(2, rows(true).get(),
                                                 m_in.flag() ? rows(true).get() : nullptr);
                break;
            case 7: {
                comptr<ct::PropBag> notice = ct::make<ct::PropBag>();
                if (m_in.flag())
                    notice->setUInt32(L"dwReceptionId", sid());
                m_client.channel->deliverReception(notice.get());
                break;
            }
            case 8:
                m_client.channel->deliverChannelLocated(sid());
                break;
            case 9: {
                std::vector<UserPageAnswer> answers;
                for (uint32_t i = 0, n = m_in.below(4); i < n; ++i)
                    answers.push_back({sid(), uid(), int32_t(m_in.u32())});
                // The asker is either 0xFFFFFFFF or an ordinary drawn uid.
                const uint64_t who = m_in.flag() ? 0xFFFFFFFFull : uid();
                m_client.channel->deliverUserPages(int(m_in.below(3)), answers, who);
                break;
            }
            case 10:
                // Shifting a random int right by 0..31 bits yields values of every size and either
                // sign; for example, 0x80000000 shifted by 4 gives -134217728.
                d.setScrollInfo(int(m_in.u32()) >> (m_in.below(32)), uid(), m_in.flag());
                break;
            case 11:
                d.setViewCount(m_in.below(64));
                break;
            case 12:
                d.setBegin(int(m_in.u32()) >> (m_in.below(32)));
                break;
            case 13:
                m_in.flag() ? d.locateFolder(sid()) : d.locateUserItem(uid());
                if (m_in.flag())
                    d.afterBigLocate();
                break;
            case 14:
                m_in.flag() ? d.expandAll() : d.collapseAll();
                break;
            case 15:
                m_in.flag() ? d.refreshBigWindow() : d.requestBigPages();
                break;
            case 16:
                d.scrollToCurrent(m_in.flag());
                break;
            case 17:
                // The answer flag is set before the delayed-add pass, so the pass runs both with
                // and without answers.
                m_client.channel->stopAnswer = m_in.flag();
                d.onDelayAddUserTimeout();
                break;
        }
    }

private:
    fuzz::Input& m_in;
    ct::Client& m_client;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    fuzz::Input in(data, size);
    ct::Client client =
        ct::ClientBuilder().channel(kTopSid).subChannel(kTopSid + 1).me(1).install();
    // This flag is read before the view exists, so the whole run stays in one channel kind.
    if (in.flag()) {
        client.channel->current = ct::make<ct::PropBag>();
        client.channel->current->setSide(L"bHugeChannel", 1);
    }
    {
        // The view is given to d's constructor and goes out of scope at the block's end, before
        // the testing state is reset.
        QObject view;
        auto* d = new LumoChannelTreeNewViewPrivate(&view);
        d->init();
        Steps steps(in, client);
        // The run stops at the end of the input or after 256 steps, whichever comes first.
        for (int step = 0; !in.empty() && step < 256; ++step) {
            steps.next(*d);
            const std::string broken = treebatches::breach(d->model());
            FUZZ_CHECK(broken.empty(), broken << " after step " << step);
            FUZZ_CHECK(d->begin() >= 0, "begin " << d->begin() << " after step " << step);
            // A top of 0 means no top row; any other value must lie in 1..rowCount-1.
            const int top = d->topIndex();
            FUZZ_CHECK(top == 0 || (top > 0 && top < d->model().rowCount()),
                       "top row " << top << " of " << d->model().rowCount() << " rows");
        }
    }
    // Both testing states are cleared so the next input starts from the same client.
    kzbase::testing::reset();
    ct::reset();
    return 0;
}
