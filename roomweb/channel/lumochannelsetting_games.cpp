// The guild game list reply: XML, sometimes gzip-compressed, read token by token.
#include <QXmlStreamReader>
#include <optional>
#include <string>

#include "kzutility/zip.h"
#include "roomweb/channel/lumochannelsetting.h"
#include "roomweb/core/lumoutils.h"

namespace {

// Inflated replies larger than this are not read as inflated.
constexpr size_t kMaxInflated = 4 * 1024 * 1024;

uint32_t groupNumber(QStringView id) {
    for (uint32_t known : {0u, 1u, 3u, 4u, 5u, 6u})
        if (id == QString::number(known))
            return known;
    return 10;
}

bool isGzip(const QByteArray& bytes) {
    return bytes.size() > 3 && uchar(bytes[0]) == 0x1F && uchar(bytes[1]) == 0x8B &&
           uchar(bytes[2]) == 0x08;
}

}  // namespace

namespace lumo {

// An entry is filed once its item ends, with the attributes it had; items before any
// group have no group and are skipped.
void readGuildGames(const QByteArray& reply, GuildGames& games) {
    QByteArray bytes = reply;
    if (isGzip(bytes)) {
        std::string inflated;
        if (kzutility::zip::UnZipGzip(bytes.toStdString(), inflated, kMaxInflated))
            bytes = QByteArray::fromStdString(inflated);
    }
    QXmlStreamReader xml(bytes);
    std::optional<uint32_t> group;
    std::optional<GuildGame> item;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("group") && xml.attributes().hasAttribute("id")) {
                group = groupNumber(xml.attributes().value("id"));
            } else if (xml.name() == QLatin1String("item")) {
                item = GuildGame();
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    if (attribute.name() == QLatin1String("name"))
                        item->name = lumoutils::toHalfWidth(attribute.value().toString());
                    else if (attribute.name() == QLatin1String("id"))
                        item->id = attribute.value().toInt();
                }
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("item")) {
            if (item && group && !item->name.isEmpty())
                games[*group].append(*item);
            item.reset();
        }
    }
}

}  // namespace lumo
