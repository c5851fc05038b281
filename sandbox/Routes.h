#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace sandbox {

class RequestLog;

// What a route file can reach.
struct Context {
    QString fixturesDir;
    RequestLog *log = nullptr;
    // The port the server listens on (known once bound).
    int port = 0;
};

using RouteInstaller = void (*)(httplib::Server &, Context &);

// A route file registers its installer at start-up; the server calls every installer once.
struct RouteRegistration {
    RouteRegistration(const char *name, RouteInstaller installer);
};
void installAllRoutes(httplib::Server &server, Context &context);

// Answer helpers.
void sendJson(httplib::Response &response, const QByteArray &json, int status = 200);
void sendText(httplib::Response &response, const QByteArray &text, const char *contentType, int status = 200);
// Answers with a file from the fixtures folder (relative path, no ".."); 404 when it is missing.
void sendFixture(const Context &context, httplib::Response &response, const QString &relativePath,
                 const char *contentType);
// Reads the raw body (also of multipart requests, which the library would otherwise parse away),
// keeps it on the request so the request log sees it, and returns it.
std::string readRawBody(const httplib::Request &request, const httplib::ContentReader &reader);

} // namespace sandbox

#define SANDBOX_ROUTES(name)                                                                          \
    static void name(httplib::Server &server, sandbox::Context &context);                              \
    static const sandbox::RouteRegistration name##Registration(#name, &name);                          \
    static void name([[maybe_unused]] httplib::Server &server, [[maybe_unused]] sandbox::Context &context)
