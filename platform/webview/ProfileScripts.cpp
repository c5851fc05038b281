/*
 * Keeps named scripts in the default profile's own collection, with no second list here, so each
 * function looks the name up there.
 */
#include "platform/webview/ProfileScripts.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace platform::web::ProfileScripts {

void add(const QString &name, const QString &source, World world)
{
    // The collection accepts several scripts of one name; without this, the old source would run
    // beside the new.
    remove(name);
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world == World::App ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    QWebEngineProfile::defaultProfile()->scripts()->insert(script);
}

void remove(const QString &name)
{
    QWebEngineScriptCollection *scripts = QWebEngineProfile::defaultProfile()->scripts();
    // find() returns a list of its own, so removing does not disturb the loop.
    for (const QWebEngineScript &script : scripts->find(name))
        scripts->remove(script);
}

bool contains(const QString &name)
{
    return !QWebEngineProfile::defaultProfile()->scripts()->find(name).isEmpty();
}

} // namespace platform::web::ProfileScripts
