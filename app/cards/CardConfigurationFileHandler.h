#pragma once

#include "app/cards/FileHandlerError.h"

#include <platform/bundle/Bundle.h>

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

namespace svk {

// The card-deck files in the app's Library folder ("ikke-innlogget-kortstokk.xml",
// "innlogget-kortstokk.xml"), and the signed-out deck restored from the copy in the app's bundle.
// Moves bytes and knows nothing of decks. Writes are atomic, so a reader never sees half a deck.
// No lock: every operation is synchronous on the caller's thread.
class CardConfigurationFileHandler {
public:
    // The app's data folder and main bundle.
    CardConfigurationFileHandler();
    // Another folder and bundle (tests); an empty folder means no path can be formed.
    CardConfigurationFileHandler(QString libraryDirectory, platform::Bundle bundle);
    virtual ~CardConfigurationFileHandler() = default;

    // The folder of the deck files, made when missing; empty when none can be had. Worked out once,
    // under a lock: the main thread and reply threads may ask first at the same time.
    QString libraryDirectory();
    void setLibraryDirectory(QString directory);

    virtual bool fileExistsOnDisk(const QString &fileName);
    virtual std::optional<FileHandlerError> deleteFile(const QString &fileName);
    virtual std::optional<FileHandlerError> copyKortstokkShippedWithApplication();
    virtual std::optional<FileHandlerError> createOrUpdateFile(const QString &fileName, const QByteArray &data);
    // The file's bytes; none, with the reason in `error` when asked, when it cannot be read.
    virtual std::optional<QByteArray> getConfigDataFromDisk(const QString &fileName,
                                                            std::optional<FileHandlerError> *error = nullptr);

private:
    std::optional<QString> pathOf(const QString &fileName);

    std::optional<QString> m_libraryDirectory; // worked out on first use
    bool m_libraryDirectoryChecked = false;
    std::mutex m_directoryMutex;
    platform::Bundle m_bundle;
};

} // namespace svk
