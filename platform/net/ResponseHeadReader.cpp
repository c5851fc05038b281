#include "platform/net/ResponseHeadReader.h"

#include <QByteArray>

namespace platform::netdetail {

namespace {

bool isInterim(int status)
{
    return status >= 100 && status < 200 && status != 101;
}

} // namespace

ResponseHeadReader::Step ResponseHeadReader::read(QByteArrayView line)
{
    // Counted before anything is kept, so that what a refused head left behind stays within the limit.
    m_bytesRead += line.size();
    if (m_tooLarge || m_bytesRead > kMaximumBytes) {
        m_tooLarge = true;
        return Step::TooLarge;
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        m_fields.clear();
        const qsizetype space = line.indexOf(' ');
        const QByteArrayView afterSpace = space < 0 ? QByteArrayView() : line.sliced(space + 1);
        const qsizetype end = afterSpace.indexOf(' ');
        m_statusCode = (end < 0 ? afterSpace : afterSpace.first(end)).toByteArray().toInt();
        return Step::NeedsMore;
    }
    if (line.isEmpty())
        return isInterim(m_statusCode) ? Step::NeedsMore : Step::Ended;
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_fields.isEmpty()) {
        // An obsolete folded line continues the previous field; appended in place, so that a long
        // run of them costs no more than their bytes.
        QString &value = m_fields.last().second;
        value += QLatin1Char(' ');
        value += QString::fromUtf8(line.trimmed());
        return Step::NeedsMore;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        m_fields.append({QString::fromLatin1(line.first(colon).trimmed()), QString::fromUtf8(line.sliced(colon + 1).trimmed())});
    return Step::NeedsMore;
}

HttpHeaders ResponseHeadReader::headers() const
{
    HttpHeaders headers;
    for (const auto &[name, value] : m_fields)
        headers.add(name, value);
    return headers;
}

std::optional<qint64> ResponseHeadReader::contentLength() const
{
    for (const auto &[name, value] : m_fields) {
        if (name.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0) {
            bool known = false;
            const qint64 length = value.trimmed().toLongLong(&known);
            return known ? std::optional(length) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace platform::netdetail
