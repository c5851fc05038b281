// Feeds arbitrary bytes to the app's readers of the session's replies. The first byte picks the
// reader and the answer's status (200, or an error status); the rest is the body. None may end the
// program; the device registration's session token never comes out of an error status;
// the travel cards lose every "kundeId" of their cards.
#include "FuzzFatalError.h"

#include "app/cards/ReisekortRetriever.h"
#include "app/session/TokenController.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "session replies: %s\n", what);
        std::abort();
    }
}

void readTravelCards(const QByteArray &body)
{
    const QJsonValue stripped = svk::ReisekortRetriever::stripKundeId(QJsonDocument::fromJson(body).object());
    for (const QJsonValue &card : stripped.toObject().value(QLatin1String("reisekort")).toArray())
        require(!card.toObject().contains(QLatin1String("kundeId")), "a travel card keeps its customer number");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const int status = data[0] & 0x80 ? 500 : 200;
    const platform::HttpResponse response(QUrl(QStringLiteral("https://www.solvarkin.test/")), status,
                                          {{QStringLiteral("Content-Type"), QStringLiteral("application/xml; charset=utf-8")}});
    runParser(false, [&] {
        switch (data[0] % 3) {
        case 0: // the token answer's XML is read whatever its status
            svk::TokenController::parseCSRFResponse(body, response, std::nullopt);
            return;
        case 1: {
            const auto token = svk::TokenController::checkForErrorsAndUnwrapAuthToken(body, response, std::nullopt);
            require(status == 200 || !token, "a session token from an error status");
            return;
        }
        default:
            return readTravelCards(body);
        }
    });
    return 0;
}
