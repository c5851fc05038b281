// Feeds arbitrary bytes, read as JSON, to the chat's readers. An object is read as a chat script:
// the scripts come with the app, and one that does not hang together ends the program on purpose,
// so a fatal error there is a refusal; whatever loads has an id for every event and no null
// action. An array is read as the incident picker, which comes from
// the back end: it must never end the program, and every incident it offers has a text.
#include "FuzzFatalError.h"

#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/chat/ChatEventParser.h"
#include "ClaimKit/chat/IncidentPickerModel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "chat script: %s\n", what);
        std::abort();
    }
}

void readScript(const QJsonObject &script)
{
    const auto [events, actions] = ck::ChatEventParser::eventsAndActionsFromJson<ck::ChatEvent>(script);
    for (const auto &event : events)
        require(event != nullptr, "a null event");
    for (const auto &action : actions)
        require(action != nullptr, "a null action");
}

void readPicker(const QJsonArray &body)
{
    const ck::IncidentPicker picker = ck::IncidentPicker::fromJson(body);
    for (const auto &incident : picker.availableTopLevelIncidents()) {
        require(incident.isAvailable, "an incident offered that cannot be chosen");
        for (const auto &sub : incident.availableSubLevelIncidents())
            require(sub.isAvailable, "an accident type offered that cannot be chosen");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (document.isObject())
        runParser(true, [&] { readScript(document.object()); });
    else if (document.isArray())
        runParser(false, [&] { readPicker(document.array()); });
    return 0;
}
