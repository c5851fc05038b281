// Incident creation, archiving and the one-click-claim photo uploads of the insurer's claims API.
// The sandbox checks the shape of what it receives, as the back end would, and refuses a malformed
// request with 400 and {"feilmelding": ...}. It keeps the incidents it created, so tests can count them.
#include "RequestChecks.h"
#include "Routes.h"

#include <httplib.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QString>

#include <cstdlib>
#include <optional>
#include <utility>

// The file's helpers and its installer, apart from the other route files' in a unity batch.
namespace incidentroutes {

namespace {

// One instance is shared by all the handlers here, so the mutex must be held for every access to
// the other fields. Each optional is a slot filled by a test's PUT and emptied by the request that
// uses it; while a slot is empty, the ordinary answer is given.
struct IncidentState {
    QMutex mutex;
    QJsonArray created;                   // {"fnr", "rnr", "skadelopenr", "body"} per incident
    std::optional<QByteArray> nextAnswer; // the answer to the next create request, once
    std::optional<std::pair<int, QByteArray>> nextUploadAnswer; // status and body for the next photo upload, once
    std::optional<std::pair<int, QByteArray>> nextArchiveAnswer; // status and body for the next archive, once
    // Rises by one for each recorded incident, whatever its insurance number, so no two recorded
    // incidents share a skadelopenr.
    int nextRunningNumber = 1;
};

// The function-local static is built on the first call, and the language makes that safe between
// threads. Reading or changing the fields afterwards is not covered by this: callers lock
// state().mutex first.
IncidentState &state()
{
    static IncidentState s;
    return s;
}

void refuse(httplib::Response &response, const QString &reason)
{
    sandbox::sendJson(response, QJsonDocument(QJsonObject{{QStringLiteral("feilmelding"), reason}}).toJson(QJsonDocument::Compact), 400);
}

// Decodes UTF-8. Path groups from request.matches convert to std::string on the way in, so they
// can be passed directly.
QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

// What is wrong with a create-incident body, or nothing.
std::optional<QString> bodyFault(const QJsonObject &body, const QString &fnr, const QString &rnr,
                                 const QString &productCode, const std::optional<QString> &processguideId)
{
    // A missing or non-string value reads as an empty string and is refused here too, because a
    // path segment is never empty.
    if (body.value(QLatin1String("produktkode")).toString() != productCode)
        return QStringLiteral("produktkode stemmer ikke med adressen");
    if (!body.value(QLatin1String("forsikringstakerPartref")).isString())
        return QStringLiteral("forsikringstakerPartref mangler");
    const QJsonValue answersValue = body.value(QLatin1String("besvarelse"));
    if (!answersValue.isObject())
        return QStringLiteral("besvarelse mangler");
    const QJsonObject answers = answersValue.toObject();
    // Only the type is checked in this loop, so an empty string passes. That leaves regnr or
    // ulykkesgruppe free to be empty, while the two codes are tested for emptiness further down.
    for (const char *key : {"skadedato", "fnr", "rnr", "regnr", "prosessguideId", "hendelsekode", "ulykkeskode", "ulykkesgruppe"}) {
        if (!answers.value(QLatin1String(key)).isString())
            return QStringLiteral("besvarelse.%1 mangler").arg(QLatin1String(key));
    }
    // The format must fit exactly and the day must exist: 2024-02-29 passes, 2023-02-29 and
    // 29.02.2024 are refused.
    if (!QDate::fromString(answers.value(QLatin1String("skadedato")).toString(), QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("skadedato er ikke en dato");
    // The insurance and risk numbers come both in the path and in the body, and are compared as
    // text, so "012" in one and "12" in the other is a mismatch.
    if (answers.value(QLatin1String("fnr")).toString() != fnr || answers.value(QLatin1String("rnr")).toString() != rnr)
        return QStringLiteral("fnr eller rnr stemmer ikke med adressen");
    // Compared only when the route carries an id. An id that is present but empty still counts,
    // and then the body must hold an empty string as well.
    if (processguideId && answers.value(QLatin1String("prosessguideId")).toString() != *processguideId)
        return QStringLiteral("prosessguideId stemmer ikke med adressen");
    if (answers.value(QLatin1String("hendelsekode")).toString().isEmpty()
        || answers.value(QLatin1String("ulykkeskode")).toString().isEmpty())
        return QStringLiteral("hendelsekode eller ulykkeskode mangler");
    // The list may be left out altogether, and an empty list passes; once the key is there, it
    // must be an array.
    if (answers.contains(QLatin1String("answers"))) {
        const QJsonValue list = answers.value(QLatin1String("answers"));
        if (!list.isArray())
            return QStringLiteral("answers er ikke en liste");
        // An entry that is not an object turns into an empty object in toObject(), so it fails the
        // check below like one with its keys missing.
        for (const QJsonValue &answer : list.toArray()) {
            const QJsonObject object = answer.toObject();
            if (!object.value(QLatin1String("questionCode")).isString() || !object.value(QLatin1String("values")).isArray())
                return QStringLiteral("et svar mangler questionCode eller values");
        }
    }
    return std::nullopt;
}

// Serves both create routes, which must keep insurance number, risk number and product code as
// path groups 1 to 3. All checks run before the state is touched, so a refused request neither
// uses up a planned answer nor takes a running number.
void createIncident(const httplib::Request &request, httplib::Response &response, const std::optional<QString> &processguideId)
{
    const QString fnr = text(request.matches[1]);
    const QString rnr = text(request.matches[2]);
    const QString productCode = text(request.matches[3]);
    if (auto fault = sandbox::checks::numberFault(request, {{1, "forsikringsnummer"}, {2, "risikonummer"}}))
        return refuse(response, *fault);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    // Valid JSON with an array at the top is refused as well, since bodyFault works on an object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        refuse(response, QStringLiteral("Forventet et JSON-objekt"));
        return;
    }
    if (auto fault = bodyFault(document.object(), fnr, rnr, productCode, processguideId)) {
        refuse(response, *fault);
        return;
    }
    // Held to the end of the function, so that taking the planned answer, or drawing a number and
    // storing the incident under it, is one step for requests running in parallel.
    QMutexLocker lock(&state().mutex);
    // A planned answer replaces the whole creation: nothing is added to the list and the counter
    // stands still. A later archive of a claim number made up in such an answer therefore gets 404
    // unless that number was also recorded.
    if (state().nextAnswer) {
        sandbox::sendJson(response, *state().nextAnswer);
        state().nextAnswer.reset();
        return;
    }
    // The number is kept as text because wasCreated compares it with text from the path. If the
    // first incident is for insurance 123, it gets skadelopenr "1" and skadenr "123,1"; a second
    // one for 456 gets "2" and "456,2".
    const QString running = QString::number(state().nextRunningNumber++);
    state().created.append(QJsonObject{{QStringLiteral("fnr"), fnr}, {QStringLiteral("rnr"), rnr},
                                       {QStringLiteral("skadelopenr"), running}, {QStringLiteral("body"), document.object()}});
    const QJsonObject answer{{QStringLiteral("forsikringsnr"), fnr},
                             {QStringLiteral("skadelopenr"), running},
                             {QStringLiteral("skadenr"), QStringLiteral("%1,%2").arg(fnr, running)},
                             {QStringLiteral("egenandel"), QStringLiteral("4000")}};
    sandbox::sendJson(response, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// Takes the mutex itself, and QMutex is not recursive by default, so a caller already holding it
// would deadlock. Both values must match in the same incident: after 123 got number 1, asking for
// 456 with 1 gives false.
bool wasCreated(const QString &fnr, const QString &running)
{
    QMutexLocker lock(&state().mutex);
    for (const QJsonValue &incident : state().created) {
        const QJsonObject object = incident.toObject();
        if (object.value(QLatin1String("fnr")).toString() == fnr && object.value(QLatin1String("skadelopenr")).toString() == running)
            return true;
    }
    return false;
}

// A one-click-claim upload: a multipart body with one JPEG under "image", and for a damaged car
// the car's description. The request log gets what arrived as JSON: {"fields": {...}, "files": [...]},
// each file with its name, file name, content type, size and bytes (base64).
void photoUpload(const httplib::Request &request, const httplib::ContentReader &reader, httplib::Response &response,
                 bool damagedCar)
{
    if (!request.is_multipart_form_data()) {
        // Read the body all the same: left unread it would spoil the next request on the connection.
        std::string body;
        reader([&](const char *bytes, size_t length) {
            body.append(bytes, length);
            return true;
        });
        // A route with a content reader gets its request with the body unfilled, so the bytes are
        // put back by hand. The handler only sees a const request, hence the cast.
        const_cast<httplib::Request &>(request).body = body;
        refuse(response, QStringLiteral("Forventet multipart/form-data"));
        return;
    }
    QJsonObject fields;
    QJsonArray files;
    httplib::MultipartFormData current;
    std::string data;
    // The reader reports the start of a part and its bytes, but not its end. A part is therefore
    // closed when the next header arrives, and the last one after the reader returns. Before the
    // first header the name is empty and nothing is stored.
    auto finishPart = [&] {
        if (current.name.empty())
            return;
        // The file name decides the kind: a part called image without one ends up as a text field
        // and does not count as a photo. A repeated field keeps its last value, while repeated
        // files are all kept.
        if (current.filename.empty())
            fields.insert(text(current.name), QString::fromStdString(data));
        else
            files.append(QJsonObject{{QStringLiteral("name"), text(current.name)},
                                     {QStringLiteral("filename"), text(current.filename)},
                                     {QStringLiteral("contentType"), text(current.content_type)},
                                     {QStringLiteral("size"), qint64(data.size())},
                                     {QStringLiteral("base64"), QString::fromLatin1(QByteArray::fromStdString(data).toBase64())}});
    };
    reader(
        [&](const httplib::MultipartFormData &header) {
            // Must come before current and data are overwritten, as they still hold the previous
            // part.
            finishPart();
            current = header;
            data.clear();
            return true;
        },
        [&](const char *bytes, size_t length) {
            // One part may arrive in several pieces, so they are joined. Returning true lets the
            // reading go on.
            data.append(bytes, length);
            return true;
        });
    // Without this call the last part would be lost, and with it the photo of an upload that has
    // only one part.
    finishPart();
    // Done before the checks below, so that a refused upload also leaves its parsed content in the
    // request.
    const_cast<httplib::Request &>(request).body =
        QJsonDocument(QJsonObject{{QStringLiteral("fields"), fields}, {QStringLiteral("files"), files}}).toJson(QJsonDocument::Compact).toStdString();

    bool hasImage = false;
    for (const QJsonValue &file : files) {
        const QJsonObject object = file.toObject();
        // One matching file is enough, and others beside it do no harm. Name and content type must
        // match exactly, and an image of 0 bytes does not count.
        hasImage = hasImage || (object.value(QLatin1String("name")).toString() == QLatin1String("image")
                                && object.value(QLatin1String("contentType")).toString() == QLatin1String("image/jpeg")
                                && object.value(QLatin1String("size")).toInt() > 0);
    }
    if (!hasImage) {
        refuse(response, QStringLiteral("Forventet et bilde under image"));
        return;
    }
    if (damagedCar) {
        // The first missing field in this order is the one named in the refusal. An empty value
        // passes, since only its presence is checked.
        for (const char *field : {"brand", "model", "licensePlate", "year", "position"}) {
            if (!fields.value(QLatin1String(field)).isString())
                return refuse(response, QStringLiteral("%1 mangler").arg(QLatin1String(field)));
        }
    }
    QMutexLocker lock(&state().mutex);
    // Reads and clears the slot in one go under the lock, so one upload alone gets the answer.
    // Refused uploads have returned earlier and leave it waiting. The four upload routes share
    // this slot.
    if (const auto answer = std::exchange(state().nextUploadAnswer, std::nullopt)) {
        if (answer->first == 204) {
            response.status = 204; // no body may follow
            return;
        }
        return sandbox::sendJson(response, answer->second, answer->first);
    }
    sandbox::sendJson(response, R"({"msg":"Takk, vi har mottatt bildet."})");
}

} // namespace

SANDBOX_ROUTES(incidentRoutes)
{
    // Matches exactly one path segment: at least one character and no slash.
    const std::string segment = "([^/]+)";
    // The last group, unlike the others, may be empty, so an address ending in a slash still lands
    // here with an empty process guide id.
    server.Post("/ip-web/skader/" + segment + "/" + segment + "/prosessguide/" + segment + "/([^/]*)",
                [](const httplib::Request &request, httplib::Response &response) {
                    createIncident(request, response, text(request.matches[4]));
                });
    server.Post("/ip-web/skader/skademelding/arkiv/" + segment + "/" + segment,
                [](const httplib::Request &request, httplib::Response &response) {
                    if (auto fault = sandbox::checks::numberFault(request, {{1, "forsikringsnummer"}, {2, "løpenummer"}}))
                        return refuse(response, *fault);
                    // The parse error is not looked at: broken JSON gives an empty object, which
                    // is then refused for its missing besvarelse.
                    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
                    if (!document.object().value(QLatin1String("besvarelse")).isObject())
                        return refuse(response, QStringLiteral("besvarelse mangler"));
                    // Runs before the lock below is taken, because wasCreated locks the same
                    // mutex. An unknown claim gets its 404 here and leaves the planned archive
                    // answer for the next known one.
                    if (!wasCreated(text(request.matches[1]), text(request.matches[2])))
                        return sandbox::sendJson(response, R"({"feilmelding":"Ukjent skade"})", 404);
                    QMutexLocker lock(&state().mutex);
                    if (const auto answer = std::exchange(state().nextArchiveAnswer, std::nullopt))
                        return sandbox::sendJson(response, answer->second, answer->first);
                    sandbox::sendJson(response, "{}");
                });
    server.Post("/ip-web/skader/one-click-claim/damaged-car",
                [](const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader) {
                    photoUpload(request, reader, response, true);
                });
    server.Post("/ip-web/skader/one-click-claim/claim-form",
                [](const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader) {
                    photoUpload(request, reader, response, false);
                });
    // The two segments only widen the address; photoUpload does not read them, so any values are
    // accepted.
    server.Post("/ip-web/skader/one-click-claim/" + segment + "/" + segment + "/damaged-car",
                [](const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader) {
                    photoUpload(request, reader, response, true);
                });
    server.Post("/ip-web/skader/one-click-claim/" + segment + "/" + segment + "/claim-form",
                [](const httplib::Request &request, httplib::Response &response, const httplib::ContentReader &reader) {
                    photoUpload(request, reader, response, false);
                });
    // Without process guide (roadside assistance): the product code is the last segment.
    // The other claim routes with three segments (roadside orders) are not incidents.
    server.Post("/ip-web/skader/(?!veihjelp/|psv/|sos/|one-click-claim/|skademelding/|erstatningskalkulator/)" + segment
                    + "/" + segment + "/" + segment,
                [](const httplib::Request &request, httplib::Response &response) {
                    // Passing nullopt drops the comparison with the address, but besvarelse must
                    // still hold prosessguideId as a string.
                    createIncident(request, response, std::nullopt);
                });

    // For tests: the incidents created so far, and the answer to the next create request.
    server.Get("/__sandbox/incidents", [](const httplib::Request &, httplib::Response &response) {
        // Keeps the list still while it is turned into JSON. Incidents come in the order they were
        // created, and before the first one the answer is an empty array.
        QMutexLocker lock(&state().mutex);
        sandbox::sendJson(response, QJsonDocument(state().created).toJson(QJsonDocument::Compact));
    });
    // The answer to the next well-formed photo upload: /__sandbox/one-click-claim/next-answer?status=500
    // with the body to send (a refusal, a message of the tests' choosing; none with 204).
    server.Put("/__sandbox/one-click-claim/next-answer", [](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker lock(&state().mutex);
        const int status = request.has_param("status") ? std::atoi(request.get_param_value("status").c_str()) : 200;
        // There is one slot and no queue: a second PUT before the next upload replaces the first.
        state().nextUploadAnswer = std::make_pair(status, QByteArray::fromStdString(request.body));
        sandbox::sendJson(response, "{}");
    });
    // The answer to the next archive of a known claim: /__sandbox/incidents/archive-next-answer?status=500
    // with the body to send.
    server.Put("/__sandbox/incidents/archive-next-answer", [](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker lock(&state().mutex);
        const int status = request.has_param("status") ? std::atoi(request.get_param_value("status").c_str()) : 200;
        // Kept apart from the upload and create slots, so a test can plan all three at once.
        state().nextArchiveAnswer = std::make_pair(status, QByteArray::fromStdString(request.body));
        sandbox::sendJson(response, "{}");
    });
    server.Put("/__sandbox/incidents/next-answer", [](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker lock(&state().mutex);
        // An empty request body still fills the slot, as the optional then holds an empty value.
        // Unlike the two routes above, this one takes no status.
        state().nextAnswer = QByteArray::fromStdString(request.body);
        sandbox::sendJson(response, "{}");
    });
}

} // namespace incidentroutes
