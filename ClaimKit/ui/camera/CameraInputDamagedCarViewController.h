#pragma once

#include "ClaimKit/ui/camera/CameraInputViewController.h"

namespace ck {

// The camera screen of the one-click claim's photo of the damaged car. The back end's message
// about the photo is kept in the incident reporter for the chat steps that follow. Storyboard "CameraInputDamagedCar". Main thread only.
class CameraInputDamagedCarViewController final : public CameraInputViewController {
    Q_OBJECT

public:
    static inline const QString storyboardName = QStringLiteral("CameraInputDamagedCar");

    explicit CameraInputDamagedCarViewController(IncidentReporter &reporter, QObject *parent = nullptr);
};

} // namespace ck
