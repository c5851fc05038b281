#pragma once

#include <QWidget>

#include <functional>

namespace ck {

class SVKFFPrimaryButton;

// The header above a multiple-choice list: one done button, enabled by the list only while a row
// is selected. A tap runs what the list gave it. Main thread only.
class ListInputMultiselectHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit ListInputMultiselectHeaderView(QWidget *parent = nullptr);

    SVKFFPrimaryButton *doneButton() const { return m_doneButton; }
    std::function<void()> onDoneButtonTapped;

    void doneButtonTapped();
    // Enabled at alpha 1.0, disabled at 0.3, at once.
    void doneButtonEnabled(bool enabled);

private:
    SVKFFPrimaryButton *m_doneButton = nullptr;
};

} // namespace ck
