#pragma once

#include <platform/ui/CollectionViewCell.h>

#include <QColor>

namespace platform {
class Label;
}

namespace svk {

// A card of the UI kit's demo carousel: a rounded coloured face with a title.
class KitCardCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit KitCardCell(QWidget *parent = nullptr);

    void configure(int index, int count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    platform::Label *m_title;
    QColor m_color;
};

} // namespace svk
