#pragma once

#include "ClaimKit/ui/camera/CameraInputViewController.h"

namespace ck {

// The camera screen of the one-click claim's photo of the damage report (the form filled in at the
// scene). The accepted photo goes to the claim and then to the insurer's archive; the back end's
// message is kept in the current report through the keeper the car flow installs
// (OneClickPhotoFlow::installDamageReportMessageKeeper). Storyboard "CameraInputDamageReport". Main thread only.
class CameraInputDamageReportViewController final : public CameraInputViewController {
    Q_OBJECT

public:
    static inline const QString storyboardName = QStringLiteral("CameraInputDamageReport");

    explicit CameraInputDamageReportViewController(IncidentReporter &reporter, QObject *parent = nullptr);
};

} // namespace ck
