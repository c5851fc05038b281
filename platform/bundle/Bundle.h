#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The resources one deliverable carries, kept in the Qt resource system under ":/<name>/".
// The app's bundle is "Solvarkin", the framework's "ClaimKit".
class Bundle {
public:
    explicit Bundle(QString name);

    static const Bundle &main();

    const QString &name() const { return m_name; }
    // Path of resource `name` with extension `type` (empty: `name` as it stands), or none when the
    // bundle has no such resource. The path opens with QFile.
    std::optional<QString> pathForResource(const QString &name, const QString &type) const;
    std::optional<QByteArray> dataForResource(const QString &name, const QString &type) const;
    // A text entry of the bundle's information file "BundleInfo.json" ("CFBundleVersion", ...);
    // none when it is missing or not text.
    std::optional<QString> infoString(const QString &key) const;

private:
    QString m_name;
};

} // namespace platform
