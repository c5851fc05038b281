#include "Routes.h"

#include <httplib.h>

// Routes the sandbox's own tests use.
SANDBOX_ROUTES(sandboxSelfTestRoutes)
{
    // Answers with the raw body it received, whatever its type.
    server.Post("/__sandbox/echo-raw",
                [](const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader) {
                    const std::string body = sandbox::readRawBody(request, reader);
                    response.set_content(body, "application/octet-stream");
                });
}
