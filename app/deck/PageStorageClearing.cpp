#include "app/deck/PageStorageClearing.h"

#include "app/deck/JavascriptExecutor.h"

#include <platform/defaults/UserDefaults.h>
#include <platform/webview/ProfileScripts.h>

#include <QStringList>

#include <utility>

namespace svk {

namespace {

const QString SCRIPT_NAME = QStringLiteral("svk-page-storage-clearing");
// Set in the app's world of a page that made the clearing at its load: the page's own scripts
// never see it.
const QString MARK = QStringLiteral("window.svkPageStorageClearing");

QString emptyingScript(const QString &identifier)
{
    return QStringLiteral("try { window.localStorage.clear(); ")
        + JavascriptExecutor::setItemScript(QStringLiteral("wa_uid"), identifier)
        + QStringLiteral("; } catch (error) { }");
}

} // namespace

const QString PageStorageClearing::NOTE_KEY = QStringLiteral("pageStorageClearingOwed");

PageStorageClearing::PageStorageClearing(platform::UserDefaults &defaults)
    : m_defaults(defaults)
{
}

void PageStorageClearing::owe(const QString &identifier)
{
    // On disk before any page could need it: a close from here on still owes it at the next start.
    m_defaults.setString(identifier, NOTE_KEY);
    m_defaults.synchronize(platform::UserDefaults::Sync::Durable);
    m_owed = identifier;
    m_generation = ++m_lastGeneration;
    m_writtenSince.clear();
    // Before the page's own scripts, in every page of the profile whatever view shows it: the
    // next card cell's view may not be made yet.
    platform::web::ProfileScripts::add(SCRIPT_NAME,
                                       QStringLiteral("(function () { ") + emptyingScript(identifier) + QLatin1Char(' ')
                                           + MARK + QStringLiteral(" = %1; }());").arg(m_generation),
                                       platform::web::ProfileScripts::World::App);
    m_scriptAdded = true;
}

void PageStorageClearing::resume()
{
    if (m_owed)
        return;
    if (const std::optional<QString> identifier = m_defaults.stringForKey(NOTE_KEY))
        owe(*identifier);
}

QString PageStorageClearing::loadedPageScript() const
{
    if (!m_generation || (!m_owed && m_writtenSince.empty()))
        return {};
    QStringList again;
    for (const auto &[item, script] : m_writtenSince)
        again.append(script);
    QString script = QStringLiteral("(function () { if (%1 === %2) { try { %3; } catch (error) { } return; } ")
                         .arg(MARK, QString::number(m_generation), again.join(QStringLiteral("; ")));
    if (m_owed)
        script += emptyingScript(*m_owed);
    return script + QStringLiteral(" }())");
}

void PageStorageClearing::settle()
{
    if (!m_owed)
        return;
    m_owed.reset();
    removeScript();
    m_defaults.removeObjectForKey(NOTE_KEY);
}

void PageStorageClearing::written(int item, const QString &script)
{
    if (m_generation)
        m_writtenSince[item] = script;
}

void PageStorageClearing::end()
{
    settle();
    m_generation = 0;
    m_writtenSince.clear();
}

void PageStorageClearing::removeScript()
{
    // Only what was added: a process that never owed a clearing may have no web engine to ask.
    if (std::exchange(m_scriptAdded, false))
        platform::web::ProfileScripts::remove(SCRIPT_NAME);
}

void PageStorageClearing::forget()
{
    m_owed.reset();
    removeScript();
    m_generation = 0;
    m_writtenSince.clear();
}

} // namespace svk
