#pragma once

#include "ClaimKit/core/ClaimKitFrameworkDelegate.h"

#include <platform/bundle/Bundle.h>

#include <QStringList>

namespace ck {

// The header fields every request of the framework's session carries: Accept-Encoding,
// Accept-Language (the first six preferred languages, weights 1.0 down to 0.5) and User-Agent
// (executable/version (build; iOS system), transliterated to ASCII). Executable, version and build
// are the "CFBundleExecutable", "CFBundleShortVersionString" and "CFBundleVersion" entries of the
// main bundle's information file: the app's, not the framework's, since the framework ships inside
// the app and the back end wants to know which app build is calling.
HTTPHeaders defaultHTTPHeaders();
// The same with another bundle standing in for the main bundle.
HTTPHeaders defaultHTTPHeaders(const platform::Bundle &mainBundle);

// The parts, for tests and for other sessions built the same way.
QString acceptLanguage(const QStringList &preferredLanguages);
QString userAgent(const QString &executable, const QString &version, const QString &build, const QString &system);
// "Any-Latin; Latin-ASCII; [:^ASCII:] Remove"; none when the transform cannot be made.
std::optional<QString> transliteratedToASCII(const QString &text);

} // namespace ck
