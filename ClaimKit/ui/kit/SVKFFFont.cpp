#include "ClaimKit/ui/kit/SVKFFFont.h"

#include "ClaimKit/core/FrameworkBundle.h"
#include "ClaimKit/core/Logger.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <cmath>
#include <mutex>

namespace ck {

namespace {

// Families that the framework's font files registered, by font name. Written once, under the
// once-flag; read from any thread afterwards.
QHash<QString, QString> &registeredFamilies()
{
    static QHash<QString, QString> families;
    return families;
}

void registerFont(const QString &name)
{
    const auto path = frameworkBundle().pathForResource(name, QStringLiteral("ttf"));
    if (!path) {
        CK_LOG_ERROR_IN("registerFont(named:)", QStringLiteral("No path for resource named ") + name + QStringLiteral(".ttf"));
        return;
    }
    const int id = QFontDatabase::addApplicationFont(*path);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        CK_LOG_ERROR_IN("registerFont(named:)", QStringLiteral("failed to create font with data provider"));
        return;
    }
    registeredFamilies().insert(name, families.first());
    CK_LOG_DEBUG_IN("registerFont(named:)", QStringLiteral("Loaded font named ") + name);
}

std::once_flag loadFontsOnceToken;

void loadFontsOnce()
{
    std::call_once(loadFontsOnceToken, [] {
        for (const SVKFFFont cut : {SVKFFFont::Bold, SVKFFFont::Light, SVKFFFont::Regular})
            registerFont(cut.fontName());
    });
}

// The family that answers to the font name: one our files registered, or one the host installed
// under that name.
std::optional<QString> familyNamed(const QString &fontName)
{
    const auto registered = registeredFamilies().constFind(fontName);
    if (registered != registeredFamilies().constEnd())
        return *registered;
    if (QFontDatabase::hasFamily(fontName))
        return fontName;
    return std::nullopt;
}

} // namespace

QString SVKFFFont::fontName() const
{
    switch (m_cut) {
    case Cut::Bold: return QStringLiteral("SolvarkinBrownTT-Bold");
    case Cut::Light: return QStringLiteral("SolvarkinBrownTT-Light");
    case Cut::Regular: return QStringLiteral("SolvarkinBrownTT-Regular");
    }
    return {};
}

QFont::Weight SVKFFFont::fallbackWeight() const
{
    switch (m_cut) {
    case Cut::Bold: return QFont::Bold;
    case Cut::Light: return QFont::Light;
    case Cut::Regular: return QFont::Normal;
    }
    return QFont::Normal;
}

QFont SVKFFFont::font(qreal size) const
{
    loadFontsOnce();
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (const auto family = familyNamed(fontName()))
        result.setFamilies({*family});
    result.setWeight(fallbackWeight());
    result.setPixelSize(std::max(1, int(std::lround(size))));
    return result;
}

qreal SVKFFFont::pointSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return font.pointSizeF() * dpi / 72.0;
}

} // namespace ck
