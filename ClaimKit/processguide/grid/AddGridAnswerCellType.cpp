/*
 * Meets a host's request to mark or clear an error with a log line alone, leaving the cell
 * unchanged.
 */
#include "ClaimKit/processguide/grid/AddGridAnswerCellType.h"

#include "ClaimKit/core/Logger.h"

namespace ck {

void AddGridAnswerCellType::showError(const QString &)
{
    CK_LOG_DEBUG(QStringLiteral("No error message shown for boolean cell"));
}

void AddGridAnswerCellType::hideError()
{
    CK_LOG_DEBUG(QStringLiteral("No error message to hide"));
}

} // namespace ck
