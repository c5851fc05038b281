/*
 * Reads an answer alternative and its optional picture. The picture text passes through a chain of
 * checks: alphabet filter, strict Base64 decoding, the leading bytes that tell the format, the
 * size limit and last the full decoding. A failure in the chain costs only the picture, while a
 * missing required field drops the whole answer.
 */
#include "ClaimKit/processguide/document/ProcessguideAnswer.h"

#include "ClaimKit/processguide/document/GuideJSON.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace ck {

namespace {

// The Base64 alphabet's characters of the text, everything else (line breaks, blanks) left out.
QByteArray base64Alphabet(const QString &text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/' || u == '=')
            kept.append(char(u));
    }
    return kept;
}

// Only the two picture formats the back end sends: the image plug-ins for the others never see
// bytes from the network.
QByteArray pictureFormat(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (bytes.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    return {};
}

} // namespace

std::optional<QImage> ProcessguideAnswer::decodedImage(const QString &base64)
{
    // The filter must run first, because the abort option would otherwise fail on a mere line
    // break. Misplaced padding still fails, since "=" is kept.
    const auto decoded = QByteArray::fromBase64Encoding(base64Alphabet(base64), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray format = pictureFormat(*decoded);
    if (format.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    // The data must be set before opening, as QBuffer ignores setData while it is open.
    buffer.setData(*decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // The size is known before the pixels are decoded, so an oversized picture never gets its
    // memory. 4096 x 4096 is 16777216 pixels and just passes; 4097 x 4096 does not. The 64-bit
    // product matters: 65536 x 65536 would overflow an int.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaximumImagePixels)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<ProcessguideAnswer> ProcessguideAnswer::fromJson(const QJsonObject &json)
{
    ProcessguideAnswer answer;
    const auto code = guidejson::text(json, rawValue(JSONKey::code));
    const auto sequence = guidejson::integer(json, rawValue(JSONKey::sequence));
    const auto label = guidejson::text(json, rawValue(JSONKey::label));
    const auto value = guidejson::text(json, rawValue(JSONKey::value));
    if (!code || !sequence || !label || !value)
        return std::nullopt;
    answer.code = *code;
    answer.sequence = *sequence;
    answer.label = *label;
    answer.value = *value;
    // Copied as an optional, so an absent flag stays distinct from false.
    answer.isFavourite = guidejson::boolean(json, rawValue(JSONKey::isFavourite));
    if (const auto image = guidejson::text(json, rawValue(JSONKey::image)))
        answer.image = decodedImage(*image);
    return answer;
}

} // namespace ck
