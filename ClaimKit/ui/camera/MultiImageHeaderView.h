#pragma once

#include <QPointer>
#include <QWidget>

namespace ck {

class SVKFFModuleLabel;

// The chooser's header: the question's label in the kit's module look, above the pictures.
class MultiImageHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit MultiImageHeaderView(QWidget *parent = nullptr);

    SVKFFModuleLabel *headerLabel() const;

private:
    QPointer<SVKFFModuleLabel> m_headerLabel;
};

} // namespace ck
