// userPluginExtentMap over any "strPluginExtent" bytes of a user's property bag, and over
// extents written by the packet writer.
// Input: the field's bytes.
// Promises: well-formed data (a count and that many key and text entries, anything after
// them ignored) gives every key once, as its decimal text, with the text of its first
// entry in the client code page; data shorter than its counts gives nothing at all; a
// written extent reads back.
#include <QVariantMap>
#include <string>
#include <utility>
#include <vector>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "roomweb/core/brixpack.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/host/channelaccess.h"

namespace ct = client::testing;

namespace {

using Entries = std::vector<std::pair<uint16_t, std::string>>;

QVariantMap firstOfEachKey(const Entries& entries) {
    QVariantMap out;
    for (const auto& [key, text] : entries) {
        const QString name = QString::number(key);
        if (!out.contains(name))
            out.insert(name, lumo::fromClientText(text));
    }
    return out;
}

QVariantMap extentOf(const std::string& bytes) {
    comptr<ct::PropBag> bag = ct::make<ct::PropBag>();
    bag->setRaw(L"strPluginExtent", bytes);
    return userPluginExtentMap(bag.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The entries as the packet reader finds them, when the data holds them all.
    Entries entries;
    bool whole = !bytes.empty();
    try {
        brix::Unpack unpack(bytes.data(), bytes.size());
        brix::unmarshalContainer(unpack, entries);
    } catch (const brix::UnpackError&) {
        whole = false;
    }
    const QVariantMap read = extentOf(bytes);
    FUZZ_CHECK(read == (whole ? firstOfEachKey(entries) : QVariantMap()),
               read.size() << " entries from " << fuzz::printable(bytes));

    // Entries made of the input's bytes, written by the packet writer, read back.
    fuzz::Input in(data, size);
    Entries made;
    while (!in.empty() && made.size() < 64) {
        const uint16_t key = in.u16();
        made.emplace_back(key, in.shortBytes());
    }
    brix::PackBuffer buffer;
    brix::Pack pack(buffer);
    pack.push_uint32(uint32_t(made.size()));
    for (const auto& [key, text] : made)
        pack.push_uint16(key).push_varstr(text);
    const QVariantMap back = extentOf(std::string(pack.data(), pack.size()));
    FUZZ_CHECK(back == firstOfEachKey(made), "a written extent reads back otherwise");
    return 0;
}
