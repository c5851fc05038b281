#pragma once

#include <QString>

#include <optional>

namespace ck {

// Why the camera session could not be set up. Every case carries its subject's text form and the
// platform's error, if any; the description is made of fixed pieces and those.
class CameraInputHandlerError {
public:
    enum class Case {
        CreatePreviewLayerError = 0,
        AddOutputError = 1,
        CameraInitializationError = 2,
        CreateCameraInputError = 3,
        CreateCameraOutputError = 4,
    };

    CameraInputHandlerError(Case kind, QString subject, std::optional<QString> underlyingError = std::nullopt);

    Case kind() const { return m_kind; }
    // "ClaimKit.CameraInputHandlerError"
    static QString domain();
    int code() const { return int(m_kind); }
    const QString &subject() const { return m_subject; }
    const std::optional<QString> &underlyingError() const { return m_underlyingError; }
    QString description() const;

    bool operator==(const CameraInputHandlerError &other) const = default;

private:
    Case m_kind;
    QString m_subject;
    std::optional<QString> m_underlyingError;
};

} // namespace ck
