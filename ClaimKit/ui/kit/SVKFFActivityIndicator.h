#pragma once

#include "platform/ui/ActivityIndicator.h"

#include <QPointer>

namespace ck {

class TypingDotsAnimationView;

// The platform's activity indicator in the kit's look: typing dots in a 100 x 100 view, shown with
// its parent until it is first stopped. Starting fades it in over 0.2 s with the dots running
// (nothing happens while it runs or fades out); stopping fades it out over 0.2 s, then stops the
// dots and hides it. Its layout comes from the nib "SVKFFActivityIndicator".
class SVKFFActivityIndicator : public platform::ActivityIndicator {
    Q_OBJECT
public:
    // At (0, 0), 100 x 100 points.
    explicit SVKFFActivityIndicator(QWidget *parent = nullptr);
    // At the frame's origin; the size is always 100 x 100.
    explicit SVKFFActivityIndicator(const QRect &frame, QWidget *parent = nullptr);
    // Registers the nib "SVKFFActivityIndicator" (installKitViews).
    static void registerNib();

    QWidget *view() const { return animationView(); }
    TypingDotsAnimationView *typingDotsAnimationView() const;

private:
    void xibSetup();

    QPointer<TypingDotsAnimationView> m_typingDotsAnimationView;
};

} // namespace ck
