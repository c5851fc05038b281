// A start of the app as far as its device identity, run by DeviceIdentityTest.cpp against a keyring
// of that test's own (the session bus it names in DBUS_SESSION_BUS_ADDRESS). Each argument is a step,
// taken in order:
//
//   ask: asks for the device identifier and prints it on a line of its own;
//   clear: deletes the session token, which clears every keychain item of the app (a sign-out).
#include <app/session/CurrentDevice.h>
#include <app/session/TokenStore.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    for (int index = 1; index < argc; ++index) {
        const QByteArray step(argv[index]);
        if (step == "ask") {
            std::printf("%s\n", qPrintable(svk::CurrentDevice::getCurrentDeviceUUID()));
        } else if (step == "clear") {
            svk::TokenStore::deleteToken();
        } else {
            std::printf("no such step: %s\n", step.constData());
            return 2;
        }
        std::fflush(stdout);
    }
    return 0;
}
