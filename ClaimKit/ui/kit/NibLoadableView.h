#pragma once

#include <QMetaObject>
#include <QString>

class QObject;
class QWidget;

namespace ck {

// A view whose layout comes from the nib named after its own type.
class NibLoadableView {
public:
    // The plain name of a type, without namespace: the nib of ck::SVKFFActivityIndicator is
    // "SVKFFActivityIndicator".
    static QString nibName(const QMetaObject &type);
    template <typename View>
    static QString nibName()
    {
        return nibName(View::staticMetaObject);
    }

    // The first view of the nib named after `owner`'s dynamic type (so a subclass loads its own
    // nib), new and not yet added anywhere; the owner finds its outlets among its named children.
    // A missing nib, or one that builds no view, ends the process.
    static QWidget *loadViewFromNib(const QObject *owner);
};

} // namespace ck
