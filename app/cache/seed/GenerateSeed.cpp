// Builds the response-cache seed the app carries ("Prepopulated_prod.sqlite"): the public card pages
// in this folder, stored under the build's web host.
//   cache_seed_generator <output.sqlite> <page folder>

#include "app/cache/SeedWriter.h"

#include <BuildSettings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output.sqlite> <page folder>\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QDir pages(QString::fromLocal8Bit(argv[2]));
    const QString base = QStringLiteral("https://") + QString::fromUtf8(svk::settings::WEB_HOST) + QStringLiteral("/_public/kort/");
    // A fixed time, so that the same sources give the same seed.
    const QDateTime seeded(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());

    std::vector<svk::SeedEntry> entries;
    for (const QFileInfo &page : pages.entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.css")}, QDir::Files, QDir::Name)) {
        QFile file(page.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(page.filePath()));
            return 1;
        }
        svk::SeedEntry entry;
        entry.url = base + page.fileName();
        entry.data = file.readAll();
        entry.mimeType = page.suffix() == QLatin1String("css") ? QStringLiteral("text/css") : QStringLiteral("text/html");
        entry.encoding = QStringLiteral("utf-8");
        entry.timestamp = seeded;
        entries.push_back(std::move(entry));
    }
    QString error;
    if (!svk::writeSeedDatabase(output, entries, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(output), qPrintable(error));
        return 1;
    }
    return 0;
}
