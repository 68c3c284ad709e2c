/*
 * Holds the channel tree's items. Each item keeps its children in a childlist tree through its
 * embedded node, so index lookups, inserts and removals go through select, rank, link and unlink,
 * and m_parent is set or cleared alongside each of them. Folder and user items are placed in the
 * memory pool and give themselves back through release, which removals and the destructor call
 * instead of delete. Folders take their name and order from a property bag and decide whether they
 * can expand from the current sub-channel and the user-list service. Users take a nickname and a
 * sort key from their bag, and compareUserKeys orders those keys.
 */
#include "roomweb/jsapi/channeltree/lumochanneltreeitem.h"

#include <QCoreApplication>
#include <new>
#include <utility>
#include <vector>

#include "kzbase/mempool.h"
#include "roomweb/displaynamefilter.h"
#include "roomweb/friend/common/base/channelaccess.h"
#include "roomweb/friend/common/base/comservice.h"
#include "roomweb/friend/common/base/nameids.h"
#include "roomweb/logrecord.h"

namespace {

const char kTag[] = "RoomwebTree";

// A client's wide text as UTF-16, null for a null pointer and empty (not null) for "".
// Written out rather than through QString::fromWCharArray, whose general conversion
// costs as much as placing a user among a million others.
QString wideText(const wchar_t* text) {
    if (!text)
        return QString();
    // Where wchar_t is already 16 bits the text is taken as UTF-16 unchanged; the rest of the
    // function handles a 32-bit wchar_t.
    if constexpr (sizeof(wchar_t) == sizeof(char16_t))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    // The first pass sizes the result exactly: code points above 0xFFFF up to 0x10FFFF take a
    // surrogate pair, and values beyond that take one replacement character.
    int units = 0;
    for (const wchar_t* p = text; *p; ++p)
        units += (uint32_t(*p) > 0xFFFF && uint32_t(*p) <= 0x10FFFF) ? 2 : 1;
    QString out(units, Qt::Uninitialized);
    QChar* unit = out.data();
    for (const wchar_t* p = text; *p; ++p) {
        uint32_t c = uint32_t(*p);
        if (c <= 0xFFFF) {
            *unit++ = QChar(char16_t(c));
        } else if (c <= 0x10FFFF) {
            // Worked example: U+1F600 becomes 0xF600 after the subtraction, which gives the pair
            // 0xD83D and 0xDE00.
            c -= 0x10000;
            *unit++ = QChar(char16_t(0xD800 + (c >> 10)));
            *unit++ = QChar(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            *unit++ = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

QString bagText(IPropBagWrapper* bag, const NAME_ID& id) {
    return wideText(bag->getString(id));
}

}  // namespace

LumoChannelTreeItem::LumoChannelTreeItem(const QString& text, UID_T id, uint32_t flags,
                                         uint32_t order)
    : m_id(id), m_text(text), m_flags(flags), m_order(order) {
    // The node points back at its item so that tree walks can reach the item.
    m_node.item = this;
}

LumoChannelTreeItem::LumoChannelTreeItem(UID_T id, uint32_t flags) : m_id(id), m_flags(flags) {
    m_node.item = this;
}

LumoChannelTreeItem::~LumoChannelTreeItem() {
    if (!m_children)
        return;
    // Lists still to release. A child's own list is taken over before the child goes, so
    // releasing a deep subtree never recurses.
    std::vector<ChildNode*> lists{std::exchange(m_children, nullptr)};
    while (!lists.empty()) {
        ChildNode* node = lists.back();
        lists.pop_back();
        // In order, turning each left subtree into a spine as it is reached: a node is
        // released only when nothing before it is left.
        while (node) {
            // Worked example: a node with left child L is turned so that L is on top with the node
            // as L's right child, and L's old right subtree becomes the node's left.
            if (ChildNode* left = node->left) {
                node->left = left->right;
                left->right = node;
                node = left;
                continue;
            }
            ChildNode* right = node->right;
            LumoChannelTreeItem* item = node->item;
            if (item->m_children)
                lists.push_back(std::exchange(item->m_children, nullptr));
            item->m_parent = nullptr;
            // Children are freed through release, so pool-placed items go back to the pool.
            item->release();
            node = right;
        }
    }
}

// Base items live on the heap; the pool-placed subclasses override this.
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
    ChildNode* node = childlist::select(m_children, index);
    return node ? node->item : nullptr;
}

// Gives -1 for an item without a parent; otherwise its position among its siblings, found through
// rank.
int LumoChannelTreeItem::indexInParent() const {
    return m_parent ? childlist::rank(&m_node) : -1;
}

void LumoChannelTreeItem::insertChild(int index, LumoChannelTreeItem* child) {
    // A negative or past-the-end index appends at the end, because select then gives null and
    // slotBefore uses the last node.
    ChildNode* before = index >= 0 ? childlist::select(m_children, index) : nullptr;
    insertChildAt(childlist::slotBefore(m_children, before), child);
}

// The slot must come from slotBefore on this item's children, and the child must not sit in
// another list, because link overwrites its node's links.
void LumoChannelTreeItem::insertChildAt(const childlist::Slot& slot, LumoChannelTreeItem* child) {
    childlist::link(m_children, slot, &child->m_node);
    child->m_parent = this;
}

// Gives null for an index out of range; otherwise the caller owns the returned child and frees it
// through release.
LumoChannelTreeItem* LumoChannelTreeItem::takeChild(int index) {
    ChildNode* node = childlist::select(m_children, index);
    if (!node)
        return nullptr;
    detachChild(node->item);
    return node->item;
}

void LumoChannelTreeItem::detachChild(LumoChannelTreeItem* child) {
    childlist::unlink(m_children, &child->m_node);
    child->m_parent = nullptr;
}

void LumoChannelTreeItem::removeChild(int index) {
    if (LumoChannelTreeItem* child = takeChild(index))
        child->release();
}

// --- folders ---

TreeExpandContext TreeExpandContext::query() {
    TreeExpandContext context;
    context.subSid = currentSubSid();
    if (comptr<ILumoChannelUserList> users =
            getComService<ILumoChannelUserList>(lumo::service::kChannelService)) {
        context.haveUserList = true;
        context.relatedChannel = users->relatedChannel(context.subSid, 0, 0);
    }
    return context;
}

// The top channel gets a fixed order; other folders read their order from the bag, or get 0
// without one.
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
    // A folder is the top one only when the id's high 32 bits are zero and its low 32 bits equal
    // topSid.
    const bool isTop = (sid >> 32) == 0 && uint32_t(sid) == topSid;
    // Gives null when the pool has no block; otherwise the item is built in place and must be
    // freed through release.
    void* block = mp_alloc(sizeof(LumoChannelTreeFolderItem));
    return block ? new (block) LumoChannelTreeFolderItem(sid, std::move(bag), isTop) : nullptr;
}

// The bag is dropped before the destructor runs, and the block goes back to the pool rather than
// the heap.
void LumoChannelTreeFolderItem::release() {
    m_bag.reset();
    this->~LumoChannelTreeFolderItem();
    mp_free(this);
}

void LumoChannelTreeFolderItem::setBag(comptr<IPropBagWrapper> bag) {
    m_bag = std::move(bag);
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
    // The cheap check against the current sub-channel comes first, so the service is only queried
    // when that check fails.
    return id() == currentSubSid() || canExpand(TreeExpandContext::query());
}

// Worked example: without the user-list service only the current sub-channel can expand. With it,
// the related channel can too, and so can any other folder whose bag does not mark it as a charge
// channel.
bool LumoChannelTreeFolderItem::canExpand(const TreeExpandContext& context) const {
    if (id() == context.subSid)
        return true;
    if (!context.haveUserList)
        return false;
    if (id() == context.relatedChannel)
        return true;
    return !(m_bag && m_bag->getBool(nameid::bIsChargeCh));
}

// --- users ---

UserSortKey UserSortKey::read(IPropBagWrapper* bag, const QString& text) {
    UserSortKey key;
    key.text = text;
    if (!bag)
        return key;
    key.vipChannelTop = bag->getUInt32(nameid::dwVipChannelTop);
    key.sortValue = bag->getUInt32(nameid::dwSortValue);
    key.vipJifen = bag->getUInt32(nameid::dwVipJifen);
    key.rank = bag->getUInt32(nameid::dwRank);
    // low needs both values under their thresholds. When the earlier keys tie, a low user sorts
    // after users that are not low.
    key.low = bag->getUInt32(nameid::dwUinfoJifen) < 60 && bag->getUInt32(nameid::dwRole) < 66;
    return key;
}

// Returns -1, 0 or 1. In rank order only rank counts, and a higher rank sorts after a lower one.
// Otherwise top users come first, ordered among themselves by higher sort value and then higher
// jifen; then users that are not low come before low ones; then empty text goes last; then the
// text is compared case-sensitively.
int compareUserKeys(const UserSortKey& a, const UserSortKey& b, bool rankOrder) {
    if (rankOrder)
        return a.rank == b.rank ? 0 : (a.rank > b.rank ? 1 : -1);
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
    // Worked example: "" against "a" gives 1 - 0 = 1, so the empty one goes after; two empty texts
    // compare equal.
    if (a.text.isEmpty() || b.text.isEmpty())
        return int(a.text.isEmpty()) - int(b.text.isEmpty());
    const int c = a.text.compare(b.text, Qt::CaseSensitive);
    return c == 0 ? 0 : (c > 0 ? 1 : -1);
}

LumoChannelTreeNodeItem::LumoChannelTreeNodeItem(UID_T uid, comptr<IPropBagWrapper> bag)
    : LumoChannelTreeItem(uid, 0) {
    // setBag sets the bag and the sort key together, so the key is read from the current bag.
    setBag(std::move(bag));
}

LumoChannelTreeNodeItem* LumoChannelTreeNodeItem::create(UID_T uid, comptr<IPropBagWrapper> bag) {
    void* block = mp_alloc(sizeof(LumoChannelTreeNodeItem));
    return block ? new (block) LumoChannelTreeNodeItem(uid, std::move(bag)) : nullptr;
}

void LumoChannelTreeNodeItem::release() {
    m_bag.reset();
    this->~LumoChannelTreeNodeItem();
    mp_free(this);
}

void LumoChannelTreeNodeItem::setBag(comptr<IPropBagWrapper> bag) {
    m_bag = std::move(bag);
    m_key = UserSortKey::read(m_bag.get(), text(m_bag.get()));
}

// Without a bag or a nickname entry the loading placeholder is shown. A nickname that the filter
// empties becomes six copies of one fixed character. One that is empty as read is logged and
// replaced by the translated default.
QString LumoChannelTreeNodeItem::text(IPropBagWrapper* bag) {
    if (!bag || !bag->has(nameid::strNickname))
        return QStringLiteral("Lumo-loading..");
    const QString raw = bagText(bag, nameid::strNickname);
    QString nick = raw;
    const DisplayNameFilter& filter = DisplayNameFilter::instance();
    if (filter.needsFiltering(nick)) {
        filter.filter(nick);
        if (nick.isEmpty())
            nick = QString(6, QChar(0xFFE7));
    }
    if (nick.isEmpty()) {
        LUMO_LOG(kTag, 1) << "nickname empty: " << raw;
        nick = QCoreApplication::translate("LumoChannelTreeNodeItem", "Lumo_User");
    }
    return nick;
}
