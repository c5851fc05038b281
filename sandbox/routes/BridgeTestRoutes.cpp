// Answers the web bridge's tests need beyond the static test cards: cookies set by the server,
// a redirect, a page with a status other than 200, an empty answer, a slow stream and an echo of
// the request body.
#include "Routes.h"

#include <httplib.h>

#include <chrono>
#include <thread>

SANDBOX_ROUTES(bridgeTestRoutes)
{
    server.Get("/test-cards/set-cookie", [](const httplib::Request &, httplib::Response &response) {
        response.set_header("Set-Cookie", "sandbox_js=S1; Path=/; Secure");
        response.set_header("Set-Cookie", "sandbox_http=H1; Path=/; Secure; HttpOnly");
        sandbox::sendJson(response, R"({"ok":true})");
    });
    server.Get("/test-cards/redirect", [](const httplib::Request &, httplib::Response &response) {
        response.set_redirect("/test-cards/second.html?from=redirect", 302);
    });
    server.Get("/test-cards/non-authoritative", [](const httplib::Request &, httplib::Response &response) {
        sandbox::sendText(response, "<!doctype html><title>203</title><p>Kopi</p>", "text/html; charset=utf-8", 203);
    });
    server.Get("/test-cards/no-content", [](const httplib::Request &, httplib::Response &response) {
        response.status = 204;
    });
    // Two parts a second and a half apart, of a type the server does not compress (compression
    // would hold the first part back).
    server.Get("/test-cards/slow-stream", [](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink &sink) {
            if (offset == 0)
                return sink.write("first\n", 6);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            sink.write("second\n", 7);
            sink.done();
            return true;
        });
    });
    // Read raw, so that form and multipart bodies of any size come back as they were sent.
    const auto echo = [](const httplib::Request &request, httplib::Response &response,
                         const httplib::ContentReader &reader) {
        const std::string body = sandbox::readRawBody(request, reader);
        response.set_header("X-Echo-Method", request.method);
        response.set_header("X-Echo-Content-Type", request.get_header_value("Content-Type"));
        response.status = 200;
        response.set_content(body, "application/octet-stream");
    };
    server.Post("/test-cards/echo", echo);
    server.Put("/test-cards/echo", echo);
}
