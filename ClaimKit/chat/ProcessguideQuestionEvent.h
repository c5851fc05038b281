#pragma once

#include <QString>

namespace ck {

// A chat event that asks a process-guide question: the date and time picker stores its answer
// under the question's code. The process guides' chat event implements it beside ChatEventType.
class ProcessguideQuestionEvent {
public:
    virtual ~ProcessguideQuestionEvent() = default;
    virtual QString questionCode() const = 0;
};

} // namespace ck
