// Answers of a given JSON shape for any back-end path below /__sandbox/shape/<shape>/, so that a
// test can point the framework's base URL there and see how it takes an answer of the wrong shape.
#include "Routes.h"

#include <httplib.h>

SANDBOX_ROUTES(answerShapeRoutes)
{
    server.Get(R"(/__sandbox/shape/(object|array|mixed|empty)/ip-web/.*)",
               [](const httplib::Request &request, httplib::Response &response) {
                   const std::string shape = request.matches[1];
                   if (shape == "object")
                       sandbox::sendJson(response, R"({"id":"k1"})");
                   else if (shape == "array")
                       sandbox::sendJson(response, R"([{"id":"k1"}])");
                   else if (shape == "mixed")
                       sandbox::sendJson(response, R"([{"forsikringsnr":"1","lopenr":"1","risikonr":"1"},2])");
                   else
                       sandbox::sendJson(response, "[]");
               });
}
