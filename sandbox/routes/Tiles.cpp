// An XYZ tile server for the maps: /tiles/<set>/<z>/<x>/<y>.png. The tiles are drawn by
// fixtures/tiles/make-tiles.py: city blocks from zoom 10 on, open country below, one of four
// pictures per tile picked from its column and row. The sets:
//   map    every tile
//   fail   every tile answers 500
//   text   every tile answers 200 with bytes that are no picture (as image/png)
//   huge   every tile is a PNG whose header claims 40000 x 40000 pixels
//   holes  as map, but where (x + 2y) % 5 is 0 the tile answers 500 and where it is 2 it is text
// A tile outside the pyramid (z above 19, x or y beyond 2^z - 1) is 404.
#include "Routes.h"

#include <httplib.h>

#include <QString>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace tiles {

namespace {

constexpr int kMaxZoom = 19;

void sendNotATile(httplib::Response &response)
{
    sandbox::sendText(response, "<html><body>Kartet er ikke tilgjengelig</body></html>", "image/png");
}

} // namespace

SANDBOX_ROUTES(tileRoutes)
{
    server.Get(R"(/tiles/(\w+)/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png)",
               [&context](const httplib::Request &request, httplib::Response &response) {
                   const std::string set = request.matches[1];
                   const int z = std::stoi(request.matches[2]);
                   const long long x = std::stoll(request.matches[3]);
                   const long long y = std::stoll(request.matches[4]);
                   if (z > kMaxZoom || x >= (1LL << z) || y >= (1LL << z)) {
                       sandbox::sendText(response, "No such tile", "text/plain; charset=utf-8", 404);
                       return;
                   }
                   const long long hole = (x + 2 * y) % 5;
                   if (set == "fail" || (set == "holes" && hole == 0)) {
                       sandbox::sendText(response, "Tile server error", "text/plain; charset=utf-8", 500);
                       return;
                   }
                   if (set == "text" || (set == "holes" && hole == 2)) {
                       sendNotATile(response);
                       return;
                   }
                   if (set == "huge") {
                       sandbox::sendFixture(context, response, QStringLiteral("tiles/huge.png"), "image/png");
                       return;
                   }
                   if (set != "map" && set != "holes") {
                       sandbox::sendText(response, "No such tile set", "text/plain; charset=utf-8", 404);
                       return;
                   }
                   const unsigned long long mixed = (unsigned long long)(x) * 73856093ULL ^ (unsigned long long)(y) * 19349663ULL;
                   const QString picture = QStringLiteral("tiles/%1-%2.png")
                                               .arg(z >= 10 ? QStringLiteral("street") : QStringLiteral("land"))
                                               .arg(int(mixed % 4));
                   response.set_header("Cache-Control", "max-age=604800");
                   sandbox::sendFixture(context, response, picture, "image/png");
               });
}

} // namespace tiles
