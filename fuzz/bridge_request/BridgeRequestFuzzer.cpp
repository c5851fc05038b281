// Feeds arbitrary requests to the loopback bridge's reading of what the web engine sent, which any
// local process can reach. The input is a request as the HTTP library hands it over: a first line
// "<method> <target>", then fields "Name: value" one a line up to an empty line, then the body.
// None may end the program, and the bridge keeps its promises: a request for an intercepted host
// goes to https on that very host whatever its target or Host field says, no field about the
// connection (Host, lengths, encodings, Connection and the like) is forwarded, and every other
// field, the method and the body go on as they came.
#include "FuzzFatalError.h"

#include "platform/web/ForwardedRequest.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "bridge request: %s\n", what);
        std::abort();
    }
}

const QStringList &interceptedHosts()
{
    static const QStringList hosts = {QStringLiteral("www.solvarkin.test"), QStringLiteral("valuta.solvarkin.test")};
    return hosts;
}

// The fields that describe this connection or that the loading system sets itself: forwarded,
// they would let a page say what the bridge and libcurl must decide.
bool mustStayBehind(const QByteArray &name)
{
    static const QSet<QByteArray> names = {"host", "connection", "keep-alive", "proxy-connection", "te", "trailer",
                                           "transfer-encoding", "upgrade", "content-length", "accept-encoding",
                                           "expect"};
    return names.contains(name.toLower());
}

// The HTTP library adds these to each request it parses; a page's fields of these names go too.
bool isLibrarysOwn(const QByteArray &name)
{
    static const QSet<QByteArray> names = {"remote_addr", "remote_port", "local_addr", "local_port"};
    return names.contains(name.toLower());
}

httplib::Request requestFrom(const QByteArray &input)
{
    httplib::Request request;
    const qsizetype headEnd = input.indexOf("\n\n");
    const QByteArray head = headEnd < 0 ? input : input.first(headEnd);
    if (headEnd >= 0)
        request.body = input.sliced(headEnd + 2).toStdString();
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray first = lines.value(0);
    const qsizetype space = first.indexOf(' ');
    request.method = (space < 0 ? first : first.first(space)).toStdString();
    request.target = (space < 0 ? QByteArray() : first.sliced(space + 1)).toStdString();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.emplace(line.first(colon).toStdString(), line.sliced(colon + 1).trimmed().toStdString());
    }
    return request;
}

void readRequest(const QByteArray &input)
{
    const httplib::Request request = requestFrom(input);
    const QByteArray host = platform::web::hostOf(request.get_header_value("Host"));
    require(host == host.toLower(), "a host not in lower case");
    const bool intercepted = interceptedHosts().contains(QString::fromLatin1(host));

    const std::optional<platform::web::BridgeRequest> forwarded = platform::web::toBridgeRequest(request);
    if (!forwarded)
        return;
    require(request.target.starts_with('/'), "a request forwarded whose target is no path");
    if (intercepted) {
        require(forwarded->url.scheme() == QLatin1String("https") && forwarded->url.host() == QString::fromLatin1(host)
                    && forwarded->url.port() == -1 && forwarded->url.userInfo().isEmpty(),
                "a request for an intercepted host forwarded elsewhere");
    }
    require(forwarded->method == QByteArray::fromStdString(request.method), "a method changed on its way");
    require(forwarded->body == QByteArray::fromStdString(request.body), "a body changed on its way");
    platform::web::BridgeHeaders expected;
    for (const auto &[name, value] : request.headers) {
        const QByteArray fieldName = QByteArray::fromStdString(name);
        if (!mustStayBehind(fieldName) && !isLibrarysOwn(fieldName))
            expected.append({fieldName, QByteArray::fromStdString(value)});
    }
    for (const auto &[name, value] : forwarded->headers)
        require(!mustStayBehind(name), "a field about the connection forwarded");
    require(forwarded->headers == expected, "end-to-end fields not forwarded as they came");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    runParser(false, [&] { readRequest(bytes); });
    return 0;
}
