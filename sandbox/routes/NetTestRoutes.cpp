// Routes for the networking layer's tests: echo, cookies, redirects, slow and streamed answers,
// compressed bodies, cache headers and a raw upload sink.
#include "RequestLog.h"
#include "Routes.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <thread>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace nettestroutes {

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

int intParam(const httplib::Request &request, const char *name, int fallback)
{
    if (!request.has_param(name))
        return fallback;
    try {
        return std::stoi(request.get_param_value(name));
    } catch (...) {
        return fallback;
    }
}

// What the server saw, as JSON: method, path, query parameters, headers (lower-case names,
// repeated ones joined by "\n") and the body in base64.
void echo(const httplib::Request &request, httplib::Response &response)
{
    QJsonObject headers;
    for (const auto &[name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        const QString key = fromStd(name).toLower();
        const QString previous = headers.value(key).toString();
        headers.insert(key, previous.isEmpty() ? fromStd(value) : previous + QLatin1Char('\n') + fromStd(value));
    }
    QJsonObject params;
    for (const auto &[name, value] : request.params)
        params.insert(fromStd(name), fromStd(value));
    QJsonObject body;
    body.insert(QStringLiteral("method"), fromStd(request.method));
    body.insert(QStringLiteral("path"), fromStd(request.path));
    body.insert(QStringLiteral("params"), params);
    body.insert(QStringLiteral("headers"), headers);
    body.insert(QStringLiteral("bodyBase64"),
                QString::fromLatin1(QByteArray(request.body.data(), qsizetype(request.body.size())).toBase64()));
    response.set_header("X-Echo", "1");
    const int status = intParam(request, "status", 200);
    if (status == 204 || status == 304) {
        response.status = status; // no body may follow these
        return;
    }
    sandbox::sendJson(response, QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

// "Komprimert svar: " followed by "æøå" fifty times, gzip-compressed.
const unsigned char kGzipBody[] = {31,  139, 8,   0,   0,   0,   0,  0,   2,   3,   243, 206, 207, 45, 40, 202,
                                   204, 77,  45,  42,  81,  40,  46, 75,  44,  178, 82,  56,  188, 236, 240, 142,
                                   195, 75,  71,  73,  98,  72,  0,  148, 51,  98,  43,  61,  1,   0,   0};

} // namespace

SANDBOX_ROUTES(netTestRoutes)
{
    server.Get("/net/echo", echo);
    server.Post("/net/echo", echo);
    server.Put("/net/echo", echo);
    server.Patch("/net/echo", echo);
    server.Delete("/net/echo", echo);

    // Sets every "set" parameter as one Set-Cookie field: /net/set-cookie?set=a%3D1%3B%20Path%3D%2F
    server.Get("/net/set-cookie", [](const httplib::Request &request, httplib::Response &response) {
        const auto count = request.get_param_value_count("set");
        for (size_t i = 0; i < count; ++i)
            response.headers.emplace("Set-Cookie", request.get_param_value("set", i));
        echo(request, response);
    });

    // /net/redirect?to=URL&status=302[&set=cookie]
    auto redirect = [](const httplib::Request &request, httplib::Response &response) {
        if (request.has_param("set"))
            response.headers.emplace("Set-Cookie", request.get_param_value("set"));
        response.set_header("Location", request.get_param_value("to"));
        response.status = intParam(request, "status", 302);
        response.set_content("moved", "text/plain");
    };
    server.Get("/net/redirect", redirect);
    server.Post("/net/redirect", redirect);

    // /net/redirect-loop: redirects to itself for ever.
    server.Get("/net/redirect-loop", [](const httplib::Request &, httplib::Response &response) {
        response.set_header("Location", "/net/redirect-loop");
        response.status = 302;
    });

    // Waits `ms` before answering at all.
    server.Get("/net/slow", [](const httplib::Request &request, httplib::Response &response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(intParam(request, "ms", 2000)));
        response.set_content("late", "text/plain");
    });

    // Sends `chunks` pieces of 8 bytes, `ms` apart, as a stream (a type the server does not
    // compress, so each piece leaves at once).
    server.Get("/net/stream", [](const httplib::Request &request, httplib::Response &response) {
        const int chunks = intParam(request, "chunks", 4);
        const int gap = intParam(request, "ms", 200);
        response.set_chunked_content_provider(
            "application/octet-stream", [chunks, gap, sent = 0](size_t, httplib::DataSink &sink) mutable {
                if (sent == chunks) {
                    sink.done();
                    return true;
                }
                if (sent > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(gap));
                ++sent;
                const std::string piece = "chunk-" + std::to_string(sent % 10) + "\n";
                return sink.write(piece.data(), piece.size());
            });
    });

    server.Get("/net/gzip", [](const httplib::Request &, httplib::Response &response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(reinterpret_cast<const char *>(kGzipBody), sizeof(kGzipBody), "application/octet-stream");
    });

    // Counts its hits; answers with the count and the Cache-Control given as "cc".
    server.Get("/net/counter", [](const httplib::Request &request, httplib::Response &response) {
        static std::atomic_int hits{0};
        const int hit = ++hits;
        if (request.has_param("cc"))
            response.set_header("Cache-Control", request.get_param_value("cc"));
        response.set_content("hit " + std::to_string(hit), "application/octet-stream");
    });

    // Takes any body as it arrives, multipart included, so the request log keeps it unparsed. The
    // library parses multipart bodies whenever the Content-Type says so, whatever reader is used,
    // so the type is hidden from it while the body is read.
    server.Post("/net/upload",
                [](const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader) {
                    auto &headers = const_cast<httplib::Request &>(request).headers;
                    const std::string contentType = request.get_header_value("Content-Type");
                    headers.erase("Content-Type");
                    const std::string body = sandbox::readRawBody(request, reader);
                    headers.emplace("Content-Type", contentType);
                    sandbox::sendJson(response, QByteArray("{\"received\":") + QByteArray::number(qsizetype(body.size())) + "}");
                });
}

} // namespace nettestroutes
