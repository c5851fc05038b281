/*
 * Answers whether the machine counts as connected, with a forced answer taking precedence over the
 * kernel's routing tables. The forced answer is one process-wide atomic, written by setOverride()
 * and, where development overrides are enabled, from an environment variable. Nothing is sent: a
 * matching default route is enough, whether or not anything beyond it replies.
 */
#include "platform/net/Reachability.h"

#include "platform/core/DevelopmentOverrides.h"

#include <QByteArray>
#include <QFile>
#include <QList>


#include <atomic>
#include <mutex>

namespace platform {

namespace {

// 0: no override, 1: offline, 2: online.
std::atomic_int g_override{0};
std::once_flag g_environmentRead;

void readEnvironmentOnce()
{
    // Callers that arrive together wait here until the first has finished. The flag is spent even
    // when overrides are disabled, so enabling them later does not bring the variable into play.
    std::call_once(g_environmentRead, [] {
        if (!DevelopmentOverrides::isEnabled())
            return;
        const QByteArray value = qgetenv("SVK_REACHABILITY").toLower();
        if (value == "offline")
            g_override.store(1);
        else if (value == "online")
            g_override.store(2);
    });
}

constexpr unsigned kRouteUp = 0x0001;
constexpr unsigned kRouteReject = 0x0200;

// A default route that is up and not a reject route, on an interface other than loopback, read
// from the kernel's routing tables.
bool hasDefaultRoute()
{
    QFile ipv4(QStringLiteral("/proc/net/route"));
    if (ipv4.open(QIODevice::ReadOnly)) {
        ipv4.readLine(); // column titles
        while (!ipv4.atEnd()) {
            const QList<QByteArray> columns = ipv4.readLine().simplified().split(' ');
            if (columns.size() < 8 || columns.at(0) == "lo")
                continue;
            const unsigned flags = columns.at(3).toUInt(nullptr, 16);
            if (columns.at(1) == "00000000" && columns.at(7) == "00000000" && (flags & kRouteUp)
                && !(flags & kRouteReject))
                return true;
        }
    }
    QFile ipv6(QStringLiteral("/proc/net/ipv6_route"));
    if (ipv6.open(QIODevice::ReadOnly)) {
        while (!ipv6.atEnd()) {
            const QList<QByteArray> columns = ipv6.readLine().simplified().split(' ');
            if (columns.size() < 10 || columns.at(9) == "lo")
                continue;
            const unsigned flags = columns.at(8).toUInt(nullptr, 16);
            if (columns.at(0) == QByteArray(32, '0') && columns.at(1) == "00" && (flags & kRouteUp)
                && !(flags & kRouteReject))
                return true;
        }
    }
    return false;
}

} // namespace

bool Reachability::isConnected()
{
    if (const auto forced = currentOverride())
        return *forced;
    return systemIsConnected();
}

void Reachability::setOverride(std::optional<bool> connected)
{
    // Uses up the one reading of the environment first; otherwise a later query could overwrite
    // the value stored below.
    readEnvironmentOnce();
    g_override.store(!connected ? 0 : (*connected ? 2 : 1));
}

std::optional<bool> Reachability::currentOverride()
{
    readEnvironmentOnce();
    switch (g_override.load()) {
    case 1:
        return false;
    case 2:
        return true;
    default:
        return std::nullopt;
    }
}

bool Reachability::systemIsConnected()
{
    return hasDefaultRoute();
}

} // namespace platform
