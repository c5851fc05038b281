#pragma once

#include "app/tracking/TrackingAuthMethod.h"

#include <QString>
#include <QUrl>

namespace svk {

// A way to sign in through the back end's web login: BankID with the code device, or on the phone.
class LoginMethod {
public:
    static LoginMethod bankId();
    static LoginMethod bankIdMobil();

    QString name;
    QUrl url;
    TrackingAuthMethod trackingAuthMethod;

private:
    LoginMethod(QString name, QUrl url, TrackingAuthMethod trackingAuthMethod);
};

} // namespace svk
