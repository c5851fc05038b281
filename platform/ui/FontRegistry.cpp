/*
 * Registers a bundle's font files with Qt and builds fonts from names looked up in a table. Two
 * process-wide tables carry the state: one remembers the files already registered, the other maps
 * names to the family, weight and slant read from each file. Registration has to come before a
 * lookup, since an unknown name quietly ends in the system font.
 */
#include "platform/ui/FontRegistry.h"

#include "platform/bundle/Bundle.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <cmath>

namespace platform {

namespace {
struct Registered {
    QString family;
    QString style;
    int weight = QFont::Normal;
    QFont::Style slant = QFont::StyleNormal;
};

// Touched on the main thread only.
QHash<QString, Registered> &byName()
{
    static QHash<QString, Registered> names;
    return names;
}

// Maps a file's path to the id Qt gave it; a path is entered only after Qt accepted the file, so a
// failed one is tried again on the next call.
QHash<QString, int> &byFile()
{
    static QHash<QString, int> files;
    return files;
}

// The PostScript name (name id 6) from a font's "name" table, or empty.
QString postScriptName(const QRawFont &font)
{
    const QByteArray table = font.fontTable("name");
    // The table's header takes 6 bytes, and the count and the strings' start are read from it; a
    // missing table comes back empty and ends here too.
    if (table.size() < 6)
        return {};
    const auto *data = reinterpret_cast<const uchar *>(table.constData());
    const int count = qFromBigEndian<quint16>(data + 2);
    const int strings = qFromBigEndian<quint16>(data + 4);
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow the header, so record 2 starts at 6 + 2 * 12 = 30.
        const int record = 6 + i * 12;
        if (record + 12 > table.size())
            break;
        const int platform = qFromBigEndian<quint16>(data + record);
        const int nameId = qFromBigEndian<quint16>(data + record + 6);
        const int length = qFromBigEndian<quint16>(data + record + 8);
        const int offset = strings + qFromBigEndian<quint16>(data + record + 10);
        // The offsets come from the font file, so a string that would run past the table's end is
        // skipped before its bytes are read.
        if (nameId != 6 || offset + length > table.size())
            continue;
        if (platform == 3 || platform == 0) { // UTF-16 big endian
            QString name;
            for (int c = 0; c + 1 < length; c += 2)
                name.append(QChar(qFromBigEndian<quint16>(data + offset + c)));
            return name;
        }
        if (platform == 1)
            return QString::fromLatin1(table.constData() + offset, length);
    }
    return {};
}
} // namespace

int FontRegistry::registerFonts(const Bundle &bundle, const QString &folder)
{
    const QString root = QStringLiteral(":/%1/%2").arg(bundle.name(), folder);
    int count = 0;
    QDirIterator files(root, {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.TTF"), QStringLiteral("*.OTF")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (byFile().contains(path)) {
            ++count;
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qWarning("platform/ui: the font file %s could not be registered", qPrintable(path));
            continue;
        }
        byFile().insert(path, id);
        ++count;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The size of 12 only serves to open the font; the style, weight, slant and name table
        // read below do not depend on it.
        const QRawFont raw(path, 12);
        Registered font{families.value(0), QString()};
        if (raw.isValid()) {
            font.style = raw.styleName();
            font.weight = raw.weight();
            font.slant = raw.style();
        }
        // The file's name is entered even when the raw font could not be read; weight and slant
        // then stay normal. A later file with the same name replaces the earlier entry.
        byName().insert(QFileInfo(path).completeBaseName(), font);
        if (raw.isValid()) {
            const QString postScript = postScriptName(raw);
            if (!postScript.isEmpty())
                byName().insert(postScript, font);
        }
    }
    return count;
}

bool FontRegistry::isRegistered(const QString &name) { return byName().contains(name); }

QFont FontRegistry::font(const QString &name, qreal pointSize, QFont::Weight fallbackWeight)
{
    const auto it = byName().constFind(name);
    if (it == byName().constEnd())
        return systemFont(pointSize, fallbackWeight);
    QFont font(it->family);
    // Weight and slant pick the face; the style name alone does not on every font database.
    font.setWeight(static_cast<QFont::Weight>(it->weight));
    font.setStyle(it->slant);
    // Qt accepts only pixel sizes above zero, so 0.3 becomes 1, while 16.6 rounds to 17.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize))));
    return font;
}

QFont FontRegistry::systemFont(qreal pointSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize))));
    font.setWeight(weight);
    return font;
}

} // namespace platform
