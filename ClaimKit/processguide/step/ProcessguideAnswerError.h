#pragma once

#include <QString>

namespace ck {

// Why a screen that records process-guide answers itself (date picker, grid) could not record
// them; it goes to the chat's error path like a failed command.
struct ProcessguideAnswerError {
    QString reason;
    QString description() const { return reason; }
};

} // namespace ck
