// One entry of the channel's manager list as the manager list keeps it, and its
// converter into the map that pages receive (see roomweb/channel/base/variantconvertor.h).
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>

class AdminInfoConvertor;

struct AdminInfo {
    using VariantConvertor = AdminInfoConvertor;

    uint64_t uid = 0;
    int voiceState = 0;  // 1 while the manager speaks
    int role = 0;
    QString nickName;
    QString nickColor;  // "#rrggbb"
    int gender = 0;
    bool enableVoice = true;
    bool enableText = true;
};

// The converter of a manager entry, holding a copy of it: eight properties, so a map of
// nine keys with "objectName".
class AdminInfoConvertor : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal uid READ uid)
    Q_PROPERTY(QString nickName READ nickName)
    Q_PROPERTY(QString nickColor READ nickColor)
    Q_PROPERTY(int voiceState READ voiceState)
    Q_PROPERTY(int role READ role)
    Q_PROPERTY(int gender READ gender)
    Q_PROPERTY(bool enableVoice READ enableVoice)
    Q_PROPERTY(bool enableText READ enableText)
public:
    explicit AdminInfoConvertor(const AdminInfo& info) : m_info(info) {}

    static QVariantMap toVariantMap(const AdminInfo& info);

    qreal uid() const { return qreal(m_info.uid); }
    QString nickName() const { return m_info.nickName; }
    QString nickColor() const { return m_info.nickColor; }
    int voiceState() const { return m_info.voiceState; }
    int role() const { return m_info.role; }
    int gender() const { return m_info.gender; }
    bool enableVoice() const { return m_info.enableVoice; }
    bool enableText() const { return m_info.enableText; }

private:
    const AdminInfo m_info;
};
