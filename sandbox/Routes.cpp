#include "Routes.h"

#include <httplib.h>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace sandbox {

namespace {
std::vector<std::pair<const char *, RouteInstaller>> &installers()
{
    static std::vector<std::pair<const char *, RouteInstaller>> list;
    return list;
}
} // namespace

RouteRegistration::RouteRegistration(const char *name, RouteInstaller installer)
{
    installers().emplace_back(name, installer);
}

// In the order of the installers' names, which is the route files' order, so that it stays the
// same from build to build: the order in which the files' registrations run is the link order of
// their objects, which a unity build does not keep. The server answers with the first route that
// matches, so where the paths of two files' routes overlap, the wider one leaves the other's out
// (the web login's landing page under /ip-web/forsikringer/ leaves out the risks there).
void installAllRoutes(httplib::Server &server, Context &context)
{
    auto sorted = installers();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return std::strcmp(a.first, b.first) < 0; });
    for (const auto &[name, installer] : sorted)
        installer(server, context);
}

void sendJson(httplib::Response &response, const QByteArray &json, int status)
{
    sendText(response, json, "application/json; charset=utf-8", status);
}

void sendText(httplib::Response &response, const QByteArray &text, const char *contentType, int status)
{
    response.status = status;
    response.set_content(text.constData(), size_t(text.size()), contentType);
}

void sendFixture(const Context &context, httplib::Response &response, const QString &relativePath,
                 const char *contentType)
{
    QFile file(context.fixturesDir + QLatin1Char('/') + relativePath);
    if (relativePath.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly)) {
        sendText(response, "Not found", "text/plain; charset=utf-8", 404);
        return;
    }
    sendText(response, file.readAll(), contentType);
}

std::string readRawBody(const httplib::Request &request, const httplib::ContentReader &reader)
{
    // The library splits a multipart body into parts as it reads, deciding by the Content-Type
    // header; while reading, the header names a plain type so the bytes arrive as they were sent.
    auto &mutableRequest = const_cast<httplib::Request &>(request);
    const auto contentType = mutableRequest.headers.find("Content-Type");
    std::string savedType;
    if (contentType != mutableRequest.headers.end()) {
        savedType = contentType->second;
        contentType->second = "application/octet-stream";
    }
    std::string body;
    reader([&body](const char *data, size_t length) {
        body.append(data, length);
        return true;
    });
    if (contentType != mutableRequest.headers.end())
        contentType->second = savedType;
    mutableRequest.body = body;
    return body;
}

} // namespace sandbox
