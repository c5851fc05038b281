/*
 * Stores one camera set-up failure and words it for the log. The case picks the sentence; the
 * subject and the platform's message fill its two gaps.
 */
#include "ClaimKit/capture/CameraInputHandlerError.h"

namespace ck {

CameraInputHandlerError::CameraInputHandlerError(Case kind, QString subject, std::optional<QString> underlyingError)
    : m_kind(kind), m_subject(std::move(subject)), m_underlyingError(std::move(underlyingError))
{
}

QString CameraInputHandlerError::domain()
{
    return QStringLiteral("ClaimKit.CameraInputHandlerError");
}

QString CameraInputHandlerError::description() const
{
    // A missing platform error is written as "nil", so the sentence keeps its shape.
    const QString error = m_underlyingError.value_or(QStringLiteral("nil"));
    switch (m_kind) {
    case Case::CreatePreviewLayerError:
        // Both texts go in through one arg call, which replaces them in a single pass: a "%2"
        // inside the subject stays as it is.
        return QStringLiteral("Initialization of a preview layer for %1 failed with message: %2").arg(m_subject, error);
    case Case::AddOutputError:
        return QStringLiteral("Unable to add output to %1 with message: %2").arg(m_subject, error);
    case Case::CameraInitializationError:
        return QStringLiteral("Initialization of a camera for position %1 failed with message: %2").arg(m_subject, error);
    case Case::CreateCameraInputError:
        return QStringLiteral("Attaching %1 to current session failed with message: %2").arg(m_subject, error);
    case Case::CreateCameraOutputError:
        return QStringLiteral("Adding output to %1 failed with message: %2").arg(m_subject, error);
    }
    // Reached only by a value outside the enum, as each case above returns.
    return {};
}

} // namespace ck
