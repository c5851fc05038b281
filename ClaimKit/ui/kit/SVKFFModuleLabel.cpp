/*
 * Joins a platform label to the bordered label style and takes the text insets back out of the
 * sizes it reports.
 */
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"

#include "ClaimKit/ui/kit/KitMetrics.h"

namespace ck {

SVKFFModuleLabel::SVKFFModuleLabel(QWidget *parent) : platform::Label(parent)
{
    setUp();
}

SVKFFModuleLabel::SVKFFModuleLabel(const QString &text, QWidget *parent) : platform::Label(text, parent)
{
    setUp();
}

void SVKFFModuleLabel::setUp()
{
    setNumberOfLines(0);
    setContentsMargins(kit::ModuleLabel::textInsets.toMargins());
    // Works here because both bases are complete by the time the constructors' bodies run; the
    // style casts to the label and its widget.
    applyStyle();
}

QRect SVKFFModuleLabel::textRect() const
{
    return contentsRect();
}

QSize SVKFFModuleLabel::sizeHint() const
{
    const QMargins insets = contentsMargins();
    const int width = platform::Label::sizeHint().width() - insets.left() - insets.right();
    return {width, heightForWidth(width)};
}

int SVKFFModuleLabel::heightForWidth(int width) const
{
    const QMargins insets = contentsMargins();
    // With insets of 25 and 15, a width of 200 asks the base about 250, then takes 30 off the
    // height it returns.
    return platform::Label::heightForWidth(width + insets.left() + insets.right()) - insets.top() - insets.bottom();
}

} // namespace ck
