#pragma once

#include <QPointer>
#include <QWidget>

namespace ck {

class SVKFFModuleLabel;

// The chooser's header: the question's label in the kit's module look, above the pictures. The
// label draws its text inside its border's insets, which its own size leaves out, so the header
// gives it the height of its wrapped text and the insets.
class MultiImageHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit MultiImageHeaderView(QWidget *parent = nullptr);

    SVKFFModuleLabel *headerLabel() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<SVKFFModuleLabel> m_headerLabel;
};

} // namespace ck
