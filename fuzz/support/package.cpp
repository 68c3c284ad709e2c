/*
 * Builds an rcc version 1 resource blob in memory: a 20-byte header, then a tree of nodes, a data
 * block and a name table, all written big-endian. The constructor lays nodes down in index order
 * (root, "web", the page folders, then one file per page), and bytes() joins the three blocks
 * behind offsets that point at each of them.
 */
#include "fuzz/support/package.h"

#include <QHash>
#include <QString>
#include <algorithm>

namespace fuzz {

namespace {

class Package {
public:
    explicit Package(const QStringList& names) {
        const quint32 n = quint32(names.size());
        // Nodes: the root, "web", the page folders (ordered by name hash, which lookups
        // need), then one file in each.
        QStringList pages = names;
        std::stable_sort(pages.begin(), pages.end(), [](const QString& a, const QString& b) {
            return qt_hash(a) < qt_hash(b);
        });
        // Child indexes follow that layout. With n = 2: the root at 0 has its single child at 1;
        // "web" has its children at 2 and 3; page i has its file at 2 + n + i, that is 4 and 5.
        addDirectory(QString(), 1, 1);
        addDirectory(QStringLiteral("web"), n, 2);
        for (quint32 i = 0; i < n; ++i)
            addDirectory(pages[int(i)], 1, 2 + n + i);
        for (quint32 i = 0; i < n; ++i)
            addFile(QStringLiteral("index.html"), QByteArrayLiteral("<html></html>"));
    }

    QByteArray bytes() const {
        QByteArray out("qres");
        // The header is the four magic bytes followed by four 32-bit words: 4 + 16 = 20.
        const quint32 header = 20;
        const quint32 tree = header;
        const quint32 data = tree + quint32(m_tree.size());
        const quint32 names = data + quint32(m_data.size());
        // The version comes first, then the offsets of the tree, the data and the names.
        for (quint32 v : {1u, tree, data, names})
            put32(out, v);
        return out + m_tree + m_data + m_names;
    }

private:
    static void put16(QByteArray& out, quint16 v) {
        // The high byte is written first, making every number big-endian.
        out.append(char(v >> 8)).append(char(v & 0xFF));
    }
    static void put32(QByteArray& out, quint32 v) {
        put16(out, quint16(v >> 16));
        put16(out, quint16(v & 0xFFFF));
    }
    quint32 addName(const QString& name) {
        // A node stores its name's offset in the name table; each entry there is a 16-bit length,
        // a 32-bit hash, then the UTF-16 units.
        const quint32 at = quint32(m_names.size());
        put16(m_names, quint16(name.size()));
        put32(m_names, qt_hash(name));
        for (QChar c : name)
            put16(m_names, c.unicode());
        return at;
    }
    void addDirectory(const QString& name, quint32 children, quint32 firstChild) {
        put32(m_tree, addName(name));
        // The flag value 0x02 marks a directory node.
        put16(m_tree, 0x02);
        put32(m_tree, children);
        put32(m_tree, firstChild);
    }
    void addFile(const QString& name, const QByteArray& content) {
        put32(m_tree, addName(name));
        put16(m_tree, 0);
        put16(m_tree, 0);  // any country
        put16(m_tree, 1);  // C language
        // A file node points at its entry in the data block, which holds a 32-bit length followed
        // by the content.
        put32(m_tree, quint32(m_data.size()));
        put32(m_data, quint32(content.size()));
        m_data += content;
    }

    QByteArray m_tree;
    QByteArray m_data;
    QByteArray m_names;
};

}  // namespace

QByteArray package(const QStringList& names) {
    return Package(names).bytes();
}

}  // namespace fuzz
