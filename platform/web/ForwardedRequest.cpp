/*
 * Turns a request parsed by the HTTP library into the one the forwarder loads, or into nothing
 * when no usable address comes out. The address is rebuilt as https from the Host field and the
 * target, connection-bound fields are left out, and the rest, cookies included, passes unchanged.
 */
#include "platform/web/ForwardedRequest.h"

namespace platform::web {

namespace {

// Fields about this connection only, and those the bridge sets itself.
bool isHopByHopRequestField(const QByteArray &lowerName)
{
    // The lookup is exact, so entries stay in lower case and the caller lowers the name first.
    static const QList<QByteArray> names = {
        "host", "connection", "keep-alive", "proxy-connection", "te", "trailer", "transfer-encoding",
        "upgrade", "content-length", "accept-encoding", "expect",
        // the HTTP library adds these to every request it parses
        "remote_addr", "remote_port", "local_addr", "local_port"};
    return names.contains(lowerName);
}

} // namespace

QByteArray hostOf(const std::string &hostField)
{
    QByteArray host = QByteArray::fromStdString(hostField).trimmed().toLower();
    // "example.org:8443" becomes "example.org", while "[::1]:8443" holds a bracket and keeps its
    // port.
    const qsizetype colon = host.lastIndexOf(':');
    if (colon >= 0 && !host.contains(']'))
        host.truncate(colon);
    return host;
}

std::optional<BridgeRequest> toBridgeRequest(const httplib::Request &request)
{
    BridgeRequest forwarded;
    forwarded.method = QByteArray::fromStdString(request.method);
    const QByteArray address = "https://" + hostOf(request.get_header_value("Host"))
        + QByteArray::fromStdString(request.target);
    forwarded.url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!forwarded.url.isValid())
        forwarded.url = QUrl::fromEncoded(address, QUrl::TolerantMode);
    if (!forwarded.url.isValid() || !request.target.starts_with('/'))
        return std::nullopt;
    for (const auto &[name, value] : request.headers) {
        const QByteArray fieldName = QByteArray::fromStdString(name);
        if (!isHopByHopRequestField(fieldName.toLower()))
            forwarded.headers.append({fieldName, QByteArray::fromStdString(value)});
    }
    forwarded.body = QByteArray::fromStdString(request.body);
    return forwarded;
}

} // namespace platform::web
