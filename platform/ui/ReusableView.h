#pragma once

#include "platform/ui/TypeName.h"

#include <QString>
#include <QWidget>

namespace platform {

// The base of table and collection cells: a view that a table keeps in its reuse pool while its
// row is off screen and hands out again for another row. Its reuse identifier is set when it is
// dequeued; prepareForReuse() runs before it is handed out again. A click released inside the
// view that no child took emits tapped(), which the table turns into a selection.
class ReusableView : public QWidget {
    Q_OBJECT
public:
    explicit ReusableView(QWidget *parent = nullptr);

    // The identifier a cell type is registered and reused under: its plain type name.
    template <class T>
    static QString typeIdentifier()
    {
        return typeName<T>();
    }

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // Called before the view is handed out for another row; override to reset per-row state,
    // calling the base. The base clears the selection.
    virtual void prepareForReuse();

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class ReusePool;
    QString m_reuseIdentifier;
    bool m_selected = false;
    bool m_pressed = false;
};

} // namespace platform
