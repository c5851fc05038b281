/*
 * Turns an object's runtime type into a nib name and has the platform's registry build the view,
 * ending the process on a null result.
 */
#include "ClaimKit/ui/kit/NibLoadableView.h"

#include "platform/ui/NibRegistry.h"
#include "platform/core/FatalError.h"

#include <QObject>
#include <QWidget>

namespace ck {

QString NibLoadableView::nibName(const QMetaObject &type)
{
    const QString qualified = QString::fromLatin1(type.className());
    const qsizetype separator = qualified.lastIndexOf(QLatin1String("::"));
    // Adding 2 skips the "::" itself: in "ck::SVKFFCell" the last separator is at 2, so the text
    // from 4 on is kept.
    return separator < 0 ? qualified : qualified.mid(separator + 2);
}

QWidget *NibLoadableView::loadViewFromNib(const QObject *owner)
{
    const QString name = nibName(*owner->metaObject());
    QWidget *view = platform::NibRegistry::instantiate(name);
    if (!view)
        platform::fatalError(QStringLiteral("Failed to instantiate nib named ") + name);
    return view;
}

} // namespace ck
