#pragma once

#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/ActionCommandProvider.h"
#include "ClaimKit/chat/ClaimBound.h"

namespace ck {

// The collision interview's answers: who is accountable ("q1-a1" me, "q1-a2" unknown, "q1-a3"
// the other party) and whether the parties agree ("q2-a1", "q2-a2").
class AR1000CommandProviderStore final : public ClaimBound<ActionCommandProviderStore> {
public:
    using ClaimBound::ClaimBound;

    class RegisterAccountable final : public ClaimBound<ActionCommandProvider> {
    public:
        RegisterAccountable(IncidentReporter &claim, AccountableParty party) : ClaimBound(claim), party(party) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
        const AccountableParty party;
    };
    class RegisterAgreeable final : public ClaimBound<ActionCommandProvider> {
    public:
        RegisterAgreeable(IncidentReporter &claim, bool status) : ClaimBound(claim), status(status) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
        const bool status;
    };
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

} // namespace ck
