#pragma once

#include "ClaimKit/car/CarReports.h"
#include "ClaimKit/chat/ActionCommandProvider.h"

namespace ck {

// The collision interview's answers: who is accountable ("q1-a1" me, "q1-a2" unknown, "q1-a3"
// the other party) and whether the parties agree ("q2-a1", "q2-a2").
class AR1000CommandProviderStore final : public ActionCommandProviderStore {
public:
    class RegisterAccountable final : public ActionCommandProvider {
    public:
        explicit RegisterAccountable(AccountableParty party) : party(party) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
        const AccountableParty party;
    };
    class RegisterAgreeable final : public ActionCommandProvider {
    public:
        explicit RegisterAgreeable(bool status) : status(status) {}
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
        const bool status;
    };
    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

} // namespace ck
