/*
 * Implements the channel tree's items: a base item that owns an ordered child list, folder items
 * for sub-channels, and user (node) items. Folder and user items live in pool memory, built with
 * placement new and torn down by their own `release`. Children are kept under 128-bit keys. Folder
 * keys set the top bit and follow the sub-channel order; user keys keep it clear and encode
 * `compareUserKeys`' order, so one key comparison stands for the field-by-field compare. Names are
 * read from the records' wide strings, converted to UTF-16 by hand and passed through the
 * display-name filter.
 */
#include "roomweb/channeltree/lumochanneltreeitem.h"

#include <QCoreApplication>
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "kzbase/mempool.h"
#include "roomweb/core/displaynamefilter.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"

namespace {

const char kTag[] = "RoomwebTree";

// A client's wide text appended as UTF-16 units. Written out rather than through
// QString::fromWCharArray, whose general conversion costs as much as placing a user
// among a million others.
template <typename Units>
void appendWide(Units& out, const wchar_t* text) {
    for (; *text; ++text) {
        uint32_t c = uint32_t(*text);
        // A 16-bit `wchar_t` is copied unit by unit. A 32-bit code point above 0xFFFF becomes a
        // surrogate pair. For example, U+1F600: c − 0x10000 = 0xF600, giving 0xD800 + 0x3D =
        // 0xD83D and 0xDC00 + 0x200 = 0xDE00. Values beyond U+10FFFF become U+FFFD.
        if (sizeof(wchar_t) == sizeof(char16_t) || c <= 0xFFFF) {
            out.append(char16_t(c));
        } else if (c <= 0x10FFFF) {
            c -= 0x10000;
            out.append(char16_t(0xD800 + (c >> 10)));
            out.append(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.append(char16_t(QChar::ReplacementCharacter));
        }
    }
}

// The bag's text under id: null when it has none, empty (not null) for "".
QString bagText(IPropBagWrapper* bag, const NAME_ID& id) {
    const wchar_t* raw = bag->getString(id);
    if (!raw)
        return QString();
    // Names up to 64 units are converted without a heap allocation.
    QVarLengthArray<char16_t, 64> units;
    appendWide(units, raw);
    return QString(reinterpret_cast<const QChar*>(units.constData()), units.size());
}

template <typename Units, size_t N>
void appendText(Units& out, const char16_t (&text)[N]) {
    // `N - 1` leaves out the literal's terminating zero.
    out.append(text, int(N - 1));
}

}  // namespace

LumoChannelTreeItem::LumoChannelTreeItem(const QString& text, UID_T id, uint32_t flags,
                                         uint32_t order)
    : m_id(id), m_text(text), m_flags(flags), m_order(order) {}

LumoChannelTreeItem::LumoChannelTreeItem(UID_T id, uint32_t flags) : m_id(id), m_flags(flags) {}

LumoChannelTreeItem::~LumoChannelTreeItem() {
    if (m_children.isEmpty())
        return;
    // Lists still to release. A child's own list is taken over before the child goes, so
    // releasing a deep subtree never recurses.
    std::vector<childlist::List> lists;
    lists.push_back(std::move(m_children));
    while (!lists.empty()) {
        childlist::List list = std::move(lists.back());
        lists.pop_back();
        // Each child's list is moved into `lists` before the child is released, so the work stays
        // in this loop instead of nesting destructor calls. The parent link is cleared before
        // `release` runs.
        list.takeAll([&lists](LumoChannelTreeItem* item) {
            if (!item->m_children.isEmpty())
                lists.push_back(std::move(item->m_children));
            item->m_parent = nullptr;
            item->release();
        });
    }
}

void LumoChannelTreeItem::release() {
    delete this;
}

QString LumoChannelTreeItem::text() const {
    return m_text;
}

bool LumoChannelTreeItem::canExpand() const {
    return true;
}

comptr<IPropBagWrapper> LumoChannelTreeItem::bag() const {
    return {};
}

LumoChannelTreeItem* LumoChannelTreeItem::child(int index) const {
    return m_children.at(index);
}

int LumoChannelTreeItem::indexInParent() const {
    // -1 for an item with no parent.
    return m_parent ? m_parent->m_children.indexOf(this) : -1;
}

void LumoChannelTreeItem::insertChild(int index, LumoChannelTreeItem* child) {
    const int count = childCount();
    // An index outside 0..count appends. For example, -1 or 7 with 5 children both insert at
    // position 5.
    insertChildAt(m_children.positionAt(index >= 0 && index < count ? index : count), child);
}

void LumoChannelTreeItem::insertChildAt(const childlist::Position& gap, LumoChannelTreeItem* child,
                                        const childlist::Key& key) {
    m_children.insert(gap, child, key);
    child->m_parent = this;
    // `m_folderChildren` is kept right only while children enter through here and leave through
    // `detachChild`, which undoes this count.
    if (child->hasFlag(FolderFlag))
        ++m_folderChildren;
}

LumoChannelTreeItem* LumoChannelTreeItem::takeChild(int index) {
    LumoChannelTreeItem* child = m_children.at(index);
    if (child)
        detachChild(child);
    return child;
}

void LumoChannelTreeItem::rekeyChildren(bool rankOrder) {
    // Folders keep their order keys in both modes; only users' keys switch between rank and the
    // default order.
    m_children.rekey([rankOrder](LumoChannelTreeItem* child) {
        return child->hasFlag(FolderFlag)
                   ? folderListKey(child->order())
                   : userListKey(static_cast<LumoChannelTreeNodeItem*>(child)->sortKey(),
                                 rankOrder);
    });
}

void LumoChannelTreeItem::detachChild(LumoChannelTreeItem* child) {
    m_children.erase(child);
    child->m_parent = nullptr;
    if (child->hasFlag(FolderFlag))
        --m_folderChildren;
}

void LumoChannelTreeItem::removeChild(int index) {
    // The child is detached first, so the parent's list and folder count are updated before its
    // memory goes.
    if (LumoChannelTreeItem* child = takeChild(index))
        child->release();
}

// --- folders ---

TreeExpandContext TreeExpandContext::query() {
    TreeExpandContext context;
    // One snapshot of the own sub-channel and the user list's related channel can serve many
    // `canExpand` calls.
    context.subSid = currentSubSid();
    if (comptr<ILumoChannelUserList> users =
            getComService<ILumoChannelUserList>(lumo::service::kChannelService)) {
        context.haveUserList = true;
        context.relatedChannel = users->relatedChannel(context.subSid, 0, 0);
    }
    return context;
}

LumoChannelTreeFolderItem::LumoChannelTreeFolderItem(UID_T sid, comptr<IPropBagWrapper> bag,
                                                     bool isTopChannel)
    : LumoChannelTreeItem(sid, FolderFlag), m_bag(std::move(bag)), m_isTopChannel(isTopChannel) {
    m_text = text(m_bag.get());
    if (m_isTopChannel)
        m_order = kTopChannelOrder;
    else
        rereadOrder();
}

LumoChannelTreeFolderItem* LumoChannelTreeFolderItem::create(UID_T sid, comptr<IPropBagWrapper> bag,
                                                             uint32_t topSid) {
    // A folder is top only when the high 32 bits are zero and the low bits match. For example, sid
    // 0x1_00000005 with `topSid` 5 is not top.
    const bool isTop = (sid >> 32) == 0 && uint32_t(sid) == topSid;
    void* block = mp_alloc(sizeof(LumoChannelTreeFolderItem));
    // A failed pool allocation returns null, which callers have to handle.
    return block ? new (block) LumoChannelTreeFolderItem(sid, std::move(bag), isTop) : nullptr;
}

void LumoChannelTreeFolderItem::release() {
    m_bag.reset();
    this->~LumoChannelTreeFolderItem();
    // The memory came from `mp_alloc`, so it goes back through `mp_free` rather than `delete`.
    mp_free(this);
}

void LumoChannelTreeFolderItem::setBag(comptr<IPropBagWrapper> bag) {
    m_bag = std::move(bag);
    // Only the text follows the new record; the order changes only through `rereadOrder`.
    m_text = text(m_bag.get());
}

void LumoChannelTreeFolderItem::rereadOrder() {
    m_order = m_bag ? m_bag->getUInt32(nameid::dwSubChannelOrder) : 0;
}

QString LumoChannelTreeFolderItem::text(IPropBagWrapper* bag) {
    if (!bag)
        return QString();
    QString name = bagText(bag, nameid::strName);
    const DisplayNameFilter& filter = DisplayNameFilter::instance();
    if (filter.needsFiltering(name))
        filter.filter(name);
    return name;
}

bool LumoChannelTreeFolderItem::canExpand() const {
    // The own sub-channel is answered without querying the user list service.
    return id() == currentSubSid() || canExpand(TreeExpandContext::query());
}

bool LumoChannelTreeFolderItem::canExpand(const TreeExpandContext& context) const {
    if (id() == context.subSid)
        return true;
    // Without the user list service only the own sub-channel expands.
    if (!context.haveUserList)
        return false;
    if (id() == context.relatedChannel)
        return true;
    // Otherwise every folder that is not a charge channel expands, including one without a record;
    // a charge channel expands only as the own or related channel.
    return !(m_bag && m_bag->getBool(nameid::bIsChargeCh));
}

// --- users ---

UserSortKey UserSortKey::read(IPropBagWrapper* bag) {
    UserSortKey key;
    if (!bag)
        return key;
    key.vipChannelTop = bag->getUInt32(nameid::dwVipChannelTop);
    key.sortValue = bag->getUInt32(nameid::dwSortValue);
    key.vipJifen = bag->getUInt32(nameid::dwVipJifen);
    key.rank = bag->getUInt32(nameid::dwRank);
    key.low = bag->getUInt32(nameid::dwUinfoJifen) < 60 && bag->getUInt32(nameid::dwRole) < 66;
    return key;
}

int compareUserKeys(const UserSortKey& a, const UserSortKey& b, bool rankOrder) {
    // Rank order compares rank alone: negative when a's rank is smaller, e.g. rank 3 against 5.
    if (rankOrder)
        return a.rank == b.rank ? 0 : (a.rank > b.rank ? 1 : -1);
    // In the default order, `vipChannelTop` users come first; among them the higher `sortValue`,
    // then the higher `vipJifen`, goes first. Then non-low goes before low, non-empty text before
    // empty, and texts by UTF-16 unit, case sensitive.
    const bool aTop = a.vipChannelTop != 0;
    const bool bTop = b.vipChannelTop != 0;
    if (aTop != bTop)
        return aTop ? -1 : 1;
    if (aTop) {
        if (a.sortValue != b.sortValue)
            return a.sortValue > b.sortValue ? -1 : 1;
        if (a.vipJifen != b.vipJifen)
            return a.vipJifen > b.vipJifen ? -1 : 1;
    }
    if (a.low != b.low)
        return a.low ? 1 : -1;
    if (a.text.isEmpty() || b.text.isEmpty())
        return int(a.text.isEmpty()) - int(b.text.isEmpty());
    const int c = a.text.compare(b.text, Qt::CaseSensitive);
    return c == 0 ? 0 : (c > 0 ? 1 : -1);
}

namespace {

// Writes bits into a key from its most significant bit on; what does not fit is dropped.
// A prefix of a key's bits keeps the order of the whole, so dropping the end only makes
// more keys equal.
class KeyWriter {
public:
    // The low `bits` (1 to 64) of value.
    void put(uint64_t value, int bits) {
        if (bits < 64)
            value &= (uint64_t(1) << bits) - 1;
        const int room = 128 - m_used;
        // When the value does not fit, its high bits are kept and its low ones dropped. For
        // example, 17 bits with 5 bits of room keep the top 5.
        if (bits > room) {
            value >>= bits - room;
            bits = room;
        }
        if (bits == 0)
            return;
        if (m_used >= 64) {
            m_key.lo |= value << (128 - m_used - bits);
        } else if (bits <= 64 - m_used) {
            m_key.hi |= value << (64 - m_used - bits);
        } else {
            // Split case: the high part ends `hi` and the low `spill` bits open `lo`. For example,
            // with 60 bits used and 8 to put, 4 go to `hi` and 4 to `lo`.
            const int spill = bits - (64 - m_used);
            m_key.hi |= value >> spill;
            m_key.lo |= value << (64 - spill);
        }
        m_used += bits;
    }
    // Every bit left set: above all that could follow.
    void fill() {
        // Puts 64 ones at a time; the last call takes only what remains.
        while (m_used < 128)
            put(~uint64_t(0), std::min(64, 128 - m_used));
    }
    bool full() const { return m_used == 128; }
    const childlist::Key& key() const { return m_key; }

private:
    childlist::Key m_key;
    int m_used = 0;
};

}  // namespace

// Users' keys keep the top bit clear. The fields go in the order compareUserKeys asks
// them, each written so that the one that goes first has the smaller bits. A text's units
// take a code that keeps their order and in which no unit's code begins another's, so
// that a text that begins another is below it and the first unit that differs decides;
// the empty text, which goes after every other, fills the rest.
childlist::Key userListKey(const UserSortKey& key, bool rankOrder) {
    KeyWriter w;
    // The clear top bit keeps every user key apart from folder keys, which set it.
    w.put(0, 1);
    if (rankOrder) {
        // Rank keys use 33 bits, and the rest is never written, so equal ranks give equal keys.
        w.put(key.rank, 32);
        return w.key();
    }
    const bool top = key.vipChannelTop != 0;
    w.put(top ? 0 : 1, 1);
    if (top) {
        // Inverting makes higher values write smaller bits. For example, `sortValue` 10 writes
        // 0xFFFFFFF5 and 9 writes 0xFFFFFFF6.
        w.put(~key.sortValue, 32);
        w.put(~key.vipJifen, 32);
    }
    w.put(key.low ? 1 : 0, 1);
    if (key.text.isEmpty()) {
        // Ones in every remaining bit reach at least as high as any text's code, matching the rule
        // that empty text goes last.
        w.fill();
        return w.key();
    }
    for (const QChar c : key.text) {
        // For example, a non-top user spends 3 bits before the text and has 125 left: fifteen
        // ASCII units whole and the top 5 bits of a sixteenth. Longer texts sharing those bits get
        // equal keys.
        if (w.full())
            break;
        const uint16_t unit = c.unicode();
        // ASCII units take 8 bits starting with 0, others 17 bits starting with 1, so no code
        // begins another and every ASCII unit sorts below every other. For example, 'A' is 0x41 in
        // 8 bits, and U+00E9 is a 1 followed by 0x00E9.
        if (unit < 0x80)
            w.put(unit, 8);
        else
            w.put(0x10000u | unit, 17);
    }
    return w.key();
}

childlist::Key folderListKey(uint32_t order) {
    childlist::Key key;
    // A higher order gives a smaller key. For example, order 2 puts 0xFFFFFFFD in the low 32 bits
    // and order 1 puts 0xFFFFFFFE.
    key.hi = (uint64_t(1) << 63) | ~order;
    return key;
}

LumoChannelTreeNodeItem::LumoChannelTreeNodeItem(UID_T uid, comptr<IPropBagWrapper> bag,
                                                 bool* emptyNickname)
    : LumoChannelTreeItem(uid, 0) {
    setBag(std::move(bag), emptyNickname);
}

LumoChannelTreeNodeItem* LumoChannelTreeNodeItem::create(UID_T uid, comptr<IPropBagWrapper> bag) {
    // `createIn` turns null storage into a null item, so a failed allocation gives null here.
    return createIn(allocateStorage(), uid, std::move(bag));
}

void* LumoChannelTreeNodeItem::allocateStorage() {
    return mp_alloc(sizeof(LumoChannelTreeNodeItem));
}

LumoChannelTreeNodeItem* LumoChannelTreeNodeItem::createIn(void* storage, UID_T uid,
                                                           comptr<IPropBagWrapper> bag,
                                                           bool* emptyNickname) {
    return storage ? new (storage) LumoChannelTreeNodeItem(uid, std::move(bag), emptyNickname)
                   : nullptr;
}

void LumoChannelTreeNodeItem::freeStorage(void* storage) {
    mp_free(storage);
}

void LumoChannelTreeNodeItem::release() {
    // `destroy` runs the destructor and hands back the raw storage, which `freeStorage` returns to
    // the pool.
    freeStorage(destroy());
}

void* LumoChannelTreeNodeItem::destroy() {
    m_bag.reset();
    this->~LumoChannelTreeNodeItem();
    return this;
}

void LumoChannelTreeNodeItem::setBag(comptr<IPropBagWrapper> bag, bool* emptyNickname) {
    m_bag = std::move(bag);
    TextBuffer units;
    text(m_bag.get(), units, emptyNickname);
    m_key = UserSortKey::read(m_bag.get());
    const int length = units.size();
    // `m_key.text` points into this item's own text, either `m_shortText` for up to
    // `kShortTextUnits` units or `m_longText` beyond that. A `UserSortKey` copied from the item is
    // valid only while the item lives and keeps this text.
    if (length <= kShortTextUnits) {
        std::copy(units.constData(), units.constData() + length, m_shortText);
        // Clearing drops a long text kept from an earlier record.
        m_longText.clear();
        m_key.text = QStringView(m_shortText, length);
    } else {
        m_longText = QString(reinterpret_cast<const QChar*>(units.constData()), length);
        m_key.text = QStringView(m_longText);
    }
}

QString LumoChannelTreeNodeItem::text(IPropBagWrapper* bag) {
    TextBuffer units;
    text(bag, units);
    return QString(reinterpret_cast<const QChar*>(units.constData()), units.size());
}

// The line is the one text() logs where nobody holds it back: it names that function.
void LumoChannelTreeNodeItem::logEmptyNickname() {
    LogRecord(kTag, 1, __FILE__, __LINE__,
              "static void LumoChannelTreeNodeItem::text(IPropBagWrapper*, TextBuffer&, bool*)",
              moduleLog())
        << "nickname empty: " << L"";
}

void LumoChannelTreeNodeItem::text(IPropBagWrapper* bag, TextBuffer& out, bool* emptyNickname) {
    out.clear();
    // With no record or no nickname field, the loading text is shown and no empty nickname is
    // reported.
    if (!bag || !bag->has(nameid::strNickname)) {
        appendText(out, u"Lumo-loading..");
        return;
    }
    const wchar_t* raw = bag->getString(nameid::strNickname);
    if (raw) {
        appendWide(out, raw);
        // Read in place: most names need no filtering, and then nothing is copied.
        out.append(u'\0');
        const DisplayNameFilter& filter = DisplayNameFilter::instance();
        // The added zero lets `needsFiltering` read the buffer as a terminated text; `removeLast`
        // takes it off again.
        const bool filtered = filter.needsFiltering(out.constData());
        out.removeLast();
        if (filtered) {
            std::u16string nick(out.constData(), size_t(out.size()));
            filter.filter(nick);
            out.clear();
            // A name that the filter empties entirely is shown as six U+FFE7 units rather than the
            // fallback.
            if (nick.empty())
                nick.assign(6, u'\uFFE7');
            out.append(nick.data(), int(nick.size()));
        }
    }
    // Also reached when the raw string is null. A caller passing `emptyNickname` gets the flag in
    // place of one log line per user.
    if (out.isEmpty()) {
        // The nickname was absent or "": the line names no text either way.
        if (emptyNickname)
            *emptyNickname = true;
        else
            logEmptyNickname();
        const QString fallback =
            QCoreApplication::translate("LumoChannelTreeNodeItem", "Lumo_User");
        // The translated fallback stands in for the missing name.
        out.append(reinterpret_cast<const char16_t*>(fallback.utf16()), fallback.size());
    }
}
