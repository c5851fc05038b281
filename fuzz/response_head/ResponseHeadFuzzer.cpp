// Feeds arbitrary bytes to the network thread's reader of an answer's head, a line at a time as
// libcurl hands them over (each with its line feed), until the reader says the head ended or is
// too large, as a transfer does. None may end the program, and the reader keeps its promises: it
// refuses exactly what passes its limit, it keeps no more than it read, a field's name ends at
// its first colon and is trimmed, the head ends only on a blank line after a status that is not an
// interim answer's, and the Content-Length the transfer judges a body by is the one the caller
// is told. A line may stand for many (repeatsOf): the seed corpus holds a head of many fields and
// folded lines past the limit that a reader costing fields times folded lines would take minutes
// over (the smoke run's time-out catches that).
#include "FuzzFatalError.h"

#include "platform/net/HttpResponse.h"
#include "platform/net/ResponseHeadReader.h"

#include <QByteArray>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

using platform::netdetail::ResponseHeadReader;
using Step = ResponseHeadReader::Step;

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "response head: %s\n", what);
        std::abort();
    }
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

void checkEndedHead(const ResponseHeadReader &reader, QByteArrayView line, qint64 fed)
{
    QByteArrayView bare = line;
    while (bare.endsWith('\n') || bare.endsWith('\r'))
        bare.chop(1);
    require(bare.isEmpty(), "a head that ended on a line that is not blank");
    const int status = reader.statusCode();
    require(status < 100 || status >= 200 || status == 101, "a head that ended on an interim answer");

    const platform::HttpHeaders headers = reader.headers();
    qint64 kept = 0;
    for (const auto &[name, value] : headers.fields()) {
        require(!name.contains(QLatin1Char(':')), "a field name with a colon in it");
        require(name.isEmpty() || (!isBlank(name.front()) && !isBlank(name.back())), "a field name with blanks around it");
        kept += name.size() + value.size();
    }
    // UTF-8 never decodes to more UTF-16 units than it has bytes; a folded line adds one space.
    require(kept <= fed, "more kept of the head than was read");

    const platform::HttpResponse response(QUrl(QStringLiteral("https://www.solvarkin.test/")), status, headers);
    const std::optional<qint64> length = reader.contentLength();
    require(response.expectedContentLength == (length && *length >= 0 ? *length : -1),
            "a Content-Length the caller is told other than the one the body is judged by");
}

// A line "*<count> <line>" stands for <line> fed <count> times (at most 999,999), so that a small
// input can make a head as long as a hostile server's.
qsizetype repeatsOf(QByteArrayView *line)
{
    if (!line->startsWith('*'))
        return 1;
    qsizetype count = 0;
    qsizetype at = 1;
    for (; at < line->size() && at <= 6 && line->at(at) >= '0' && line->at(at) <= '9'; ++at)
        count = count * 10 + (line->at(at) - '0');
    if (at == 1 || at >= line->size() || line->at(at) != ' ')
        return 1;
    *line = line->sliced(at + 1);
    return count;
}

void readHead(QByteArrayView input)
{
    ResponseHeadReader reader;
    qint64 fed = 0;
    while (!input.isEmpty()) {
        const qsizetype feed = input.indexOf('\n');
        QByteArrayView line = feed < 0 ? input : input.first(feed + 1);
        input = input.sliced(line.size());
        for (qsizetype repeats = repeatsOf(&line); repeats > 0; --repeats) {
            const Step step = reader.read(line);
            fed += line.size();
            require(reader.bytesRead() == fed, "a count of the head's bytes other than what was read");
            require((step == Step::TooLarge) == (fed > ResponseHeadReader::kMaximumBytes),
                    "a refusal other than of a head past the limit");
            require(reader.isTooLarge() == (step == Step::TooLarge), "a refusal not kept");
            if (step == Step::TooLarge) {
                require(reader.read("\r\n") == Step::TooLarge, "a refused head that went on");
                return;
            }
            if (step == Step::Ended)
                return checkEndedHead(reader, line, fed);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    runParser(false, [&] { readHead(bytes); });
    return 0;
}
