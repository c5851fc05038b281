#include "ClaimKit/ui/kit/SVKFFFont.h"

#include "ClaimKit/core/FrameworkBundle.h"
#include "ClaimKit/core/Logger.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <iterator>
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
        const SVKFFFont cuts[] = {SVKFFFont::Bold, SVKFFFont::Light, SVKFFFont::Regular};
        // A build that does not ship the typeface (its files are not the app's to give) has none of
        // them: the system font stands in, which is no fault, and so no error at every start. A
        // bundle with some of them and not the others is a broken one: each file missing is.
        const bool shipped = std::any_of(std::begin(cuts), std::end(cuts), [](SVKFFFont cut) {
            return frameworkBundle().pathForResource(cut.fontName(), QStringLiteral("ttf")).has_value();
        });
        if (!shipped) {
            CK_LOG_DEBUG_IN("registerFont(named:)",
                            QStringLiteral("The typeface is not in the framework's resources: the system font stands in"));
            return;
        }
        for (const SVKFFFont cut : cuts)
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
