// Answers the web bridge's tests need beyond the static test cards: cookies set by the server,
// a redirect, an empty answer and an echo of the request body.
#include "Routes.h"

#include <httplib.h>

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
    server.Get("/test-cards/no-content", [](const httplib::Request &, httplib::Response &response) {
        response.status = 204;
    });
    const auto echo = [](const httplib::Request &request, httplib::Response &response) {
        response.set_header("X-Echo-Method", request.method);
        response.status = 200;
        response.set_content(request.body, "application/octet-stream");
    };
    server.Post("/test-cards/echo", echo);
    server.Put("/test-cards/echo", echo);
}
