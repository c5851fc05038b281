/*
 * Turns text into UTF-8 bytes and back on top of setData() and data(), so a concrete store handles
 * bytes alone.
 */
#include "platform/keychain/SecretStore.h"

#include <QStringDecoder>

namespace platform {

SecretStore::Outcome SecretStore::setText(const QString &text, const QString &key)
{
    return setData(text.toUtf8(), key);
}

std::optional<QString> SecretStore::text(const QString &key, ReadError *error)
{
    const std::optional<QByteArray> bytes = data(key, error);
    if (!bytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error, instead of being held for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = decoder.decode(*bytes);
    if (decoder.hasError()) {
        if (error)
            *error = ReadError::NotText;
        return std::nullopt;
    }
    return decoded;
}

} // namespace platform
