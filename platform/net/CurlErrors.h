#pragma once

// Internal to platform/net: what a failed libcurl transfer means to the loading system.

#include "platform/net/NetError.h"

#include <QUrl>

#include <curl/curl.h>

namespace platform::netdetail {

// The loading system's error for libcurl's `code`, with the TLS verification result of the
// transfer (a certificate's dates are told apart) and libcurl's own words for it from
// `errorBuffer` (empty or null: the code's standard text).
NetError errorFromCurl(CURLcode code, long verifyResult, const QUrl &url, const char *errorBuffer);

} // namespace platform::netdetail
