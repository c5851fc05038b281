/*
 * Creates the bundle handle once, on first use, then shares it.
 */
#include "ClaimKit/core/FrameworkBundle.h"

namespace ck {

const platform::Bundle &frameworkBundle()
{
    static const platform::Bundle bundle(QStringLiteral("ClaimKit"));
    return bundle;
}

} // namespace ck
