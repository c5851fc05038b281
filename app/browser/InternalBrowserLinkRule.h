#pragma once

#include <platform/webview/WebView.h>

#include <QUrl>

namespace svk {

// Where the in-app browser takes an address its web view is about to load. Only a tapped link is
// tested: a link to the web host stays inside, a link to another host (or to no host: tel:,
// mailto:) goes to the desktop when the desktop can open it, and is loaded inside otherwise. The
// first load, redirects, form submissions, history moves and script navigations stay inside.
class InternalBrowserLinkRule {
public:
    enum class Decision { Load, OpenOutside };

    // `canOpen`: the desktop's can-open test for `url`, asked only when it matters.
    template <typename CanOpen>
    static Decision decide(const QUrl &url, platform::web::WebView::NavigationType type, CanOpen &&canOpen)
    {
        if (type != platform::web::WebView::NavigationType::LinkClicked || isWebHost(url))
            return Decision::Load;
        return canOpen(url) ? Decision::OpenOutside : Decision::Load;
    }

    // The address's host is the web host. Hosts are held in lower case, so letter case is not
    // compared.
    static bool isWebHost(const QUrl &url);
};

} // namespace svk
