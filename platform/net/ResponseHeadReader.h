#pragma once

// Internal to platform/net: an answer's head, read line by line as libcurl hands it over on the
// network thread.

#include "platform/net/HttpHeaders.h"

#include <QByteArrayView>

#include <optional>

namespace platform::netdetail {

// Reads the status lines and fields of one transfer's answer: interim answers (1xx but 101) are
// read and left behind, obsolete folded lines join the field before them with a space. Each line
// costs time in proportion to its own length, whatever came before it, so that a hostile head
// cannot hold the one network thread.
class ResponseHeadReader {
public:
    // The most bytes of head lines (all of a transfer's heads, interim ones included) read before
    // the answer is refused. Browsers stop at about as much (256 KiB); real heads are a few KB. It
    // stays below libcurl's own limit (300 KB a head), so that this is the error that answers.
    static constexpr qint64 kMaximumBytes = 256 * 1024;

    enum class Step {
        NeedsMore, // the head goes on (an interim answer's end included)
        Ended,     // the blank line that ends the real answer's head
        TooLarge,  // past kMaximumBytes: the answer is refused, and so is every line after
    };

    // One line as libcurl gives it, with its line end.
    Step read(QByteArrayView line);

    // The status of the latest status line; 0 before one.
    int statusCode() const { return m_statusCode; }
    // The fields of the latest head, in the order they came.
    HttpHeaders headers() const;
    // The first Content-Length field as a number, when it is one (it may be negative).
    std::optional<qint64> contentLength() const;
    qint64 bytesRead() const { return m_bytesRead; }
    bool isTooLarge() const { return m_tooLarge; }

private:
    int m_statusCode = 0;
    QList<HttpHeaders::Field> m_fields;
    qint64 m_bytesRead = 0;
    bool m_tooLarge = false;
};

} // namespace platform::netdetail
