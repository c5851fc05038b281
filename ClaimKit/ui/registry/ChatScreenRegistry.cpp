/*
 * Maps names to factories in two separate tables, one for modal screens and one for content views,
 * so the same name may stand in both. Registration only stores a factory; the make functions look
 * it up and run it, so a name must be registered before it is asked for.
 */
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"

#include <algorithm>

namespace ck {

namespace {
// QHash gives its keys in no fixed order; sorting the copy makes the name lists repeatable.
QStringList sortedKeys(QStringList keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}
} // namespace

ChatScreenRegistry &ChatScreenRegistry::shared()
{
    static ChatScreenRegistry registry;
    return registry;
}

void ChatScreenRegistry::registerModal(const QString &name, ModalFactory factory)
{
    // insert() replaces the value of an existing key, so the last registration of a name wins.
    m_modals.insert(name, std::move(factory));
}

void ChatScreenRegistry::registerContentView(const QString &name, ContentViewFactory factory)
{
    m_contentViews.insert(name, std::move(factory));
}

std::optional<ChatScreenRegistry::ModalScreen> ChatScreenRegistry::makeModal(const QString &name,
                                                                             IncidentReporter &reporter) const
{
    const auto found = m_modals.constFind(name);
    if (found == m_modals.constEnd())
        return std::nullopt;
    return (*found)(reporter);
}

GenericMessageContentView *ChatScreenRegistry::makeContentView(const QString &name) const
{
    const auto found = m_contentViews.constFind(name);
    return found == m_contentViews.constEnd() ? nullptr : (*found)();
}

QStringList ChatScreenRegistry::modalNames() const
{
    return sortedKeys(m_modals.keys());
}

QStringList ChatScreenRegistry::contentViewNames() const
{
    return sortedKeys(m_contentViews.keys());
}

} // namespace ck
