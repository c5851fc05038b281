#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace ck {

// A question for the customer that engine code needs answered (a permission, a confirmation): a
// title, a text and the answers, each with what follows from it. The engine cannot show it; it
// hands it to the presenter that the screens install.
struct CustomerQuestion {
    struct Answer {
        QString title;
        std::function<void()> handler; // may be empty: the answer only closes the question
    };
    QString title;
    QString message;
    std::vector<Answer> answers;
};

// Shows the engine's questions. The framework's screens install one when a widget application
// starts (ClaimKit/ui/alerts/AlertQuestionPresenter); a host may install its own. Main thread only.
class QuestionPresenter {
public:
    virtual ~QuestionPresenter() = default;

    // Shows `question` over `screen` (the screen the engine was handed, or null) and returns at
    // once; the chosen answer's handler runs after the question has closed.
    virtual void present(const CustomerQuestion &question, QObject *screen) = 0;

    // The presenter in use, or null: then the engine's questions are logged and dropped.
    static std::shared_ptr<QuestionPresenter> installed();
    static void install(std::shared_ptr<QuestionPresenter> presenter);
};

} // namespace ck
