#pragma once

#include "SandboxProcess.h"

#include <platform/web/LoopbackBridge.h>

#include <QString>
#include <QUrl>

#include <memory>

// One sandbox and one bridge for the whole test program (the web engine reads its flags once).
// The web host and the exchange-rate host reach the sandbox through the bridge and platform/net.
namespace webtest {

testsupport::SandboxProcess &sandbox();
platform::web::LoopbackBridge &bridge();
// https://www.solvarkin.test<path>
QUrl webUrl(const QString &path);
// The file of a test card as the sandbox serves it.
QByteArray testCardFile(const QString &name);
// How many requests to `path` have reached the sandbox (answered or still being answered).
int arrivals(const QString &path);

} // namespace webtest
