#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace platform {

class NavigationItem;

// The bar at the top of a navigation controller: a back button (when there is a screen to go
// back to), the top screen's title in the middle and its bar buttons on either side. Widgets
// are named for tests: "navigationBackButton", "navigationTitle", and each bar button
// "navigationLeftButton<N>" / "navigationRightButton<N>" (N from 0).
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    // How the bar draws itself: the platform's look by default. A transparent background and
    // hair line draw nothing, so the screen's own background shows through.
    struct Appearance {
        QColor backgroundColor{0xf8, 0xf8, 0xf8};
        QColor hairlineColor{0xc8, 0xc7, 0xcc};
        // Bar button titles and the back button.
        QColor tintColor{0x00, 0x7a, 0xff};
        QColor titleColor{Qt::black};
        QFont titleFont;
    };
    static Appearance defaultAppearance();

    explicit NavigationBar(QWidget *parent = nullptr);

    const Appearance &appearance() const { return m_appearance; }
    void setAppearance(const Appearance &appearance);

    // Shows `item` (the top screen's) with `title`; `backTitle` empty hides the back button.
    void showItem(NavigationItem *item, const QString &title, const QString &backTitle);
    QString title() const;

    QSize sizeHint() const override;

signals:
    void backTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutContent();

    Appearance m_appearance;
    QPointer<NavigationItem> m_item;
    QString m_title;
    QString m_backTitle;
    QPushButton *m_back = nullptr;
    QLabel *m_titleLabel = nullptr;
    QWidget *m_left = nullptr;
    QWidget *m_right = nullptr;
};

} // namespace platform
