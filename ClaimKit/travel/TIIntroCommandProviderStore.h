#pragma once

#include "ClaimKit/chat/ClaimBound.h"
#include "ClaimKit/chat/ActionCommandProvider.h"
#include "ClaimKit/chat/LeaveChatCommand.h"

#include <QUrl>

namespace ck {

struct TIEmergencyService;

// The commands of the travel intro's answers. Every lookup makes a new command; ids are compared
// exactly. The commands run on the main thread and finish before they return; the two calls never
// complete, so the chat stays at the event they were chosen at.
class TIIntroCommandProviderStore final : public ClaimBound<ActionCommandProviderStore> {
public:
    using ClaimBound::ClaimBound;

    // Incident date now, the top-level choice "RE1000" and the travel report made from it.
    class TopLevelActionCommandProvider final : public ClaimBound<ActionCommandProvider> {
    public:
        using ClaimBound::ClaimBound;
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
    };
    // Starts the location updates: before the kind of help is chosen, and again when the customer
    // tries again after no position was found.
    class StartFindingUserLocation final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
    };
    // Dials the emergency-assistance service through the host.
    class CallSOSCommand final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion) override;
    };
    // Dials the insurer's customer service through the host; no answer of the intro leads to it.
    class CallSolvarkinCommand final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion) override;
    };
    // Stores the handed-off emergency service as the travel report's chosen one.
    class SelectSOSProviderCommand final : public ClaimBound<ActionCommandProvider> {
    public:
        using ClaimBound::ClaimBound;
        void execute(const ChatEventActionType &action, const QVariant &, const ChatEventPtr &, Completion completion) override;
    };
    // Stores the handed-off provider type as the travel report's chosen kind.
    class SelectSOSProviderTypeCommand final : public ClaimBound<ActionCommandProvider> {
    public:
        using ClaimBound::ClaimBound;
        void execute(const ChatEventActionType &action, const QVariant &, const ChatEventPtr &, Completion completion) override;
    };
    // A driving route to the chosen service in a maps app, through the host.
    class GetRouteInGoogleMapsCommand final : public ClaimBound<ActionCommandProvider> {
    public:
        using ClaimBound::ClaimBound;
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
        // "comgooglemaps://?saddr=&daddr=<lat>,<lon>&directionsmode=driving".
        static QUrl googleMapsRoute(const TIEmergencyService &service);
        // The platform maps app's driving route to the service, named after it.
        static QUrl platformMapsRoute(const TIEmergencyService &service);
    };
    class GoToAppSettings final : public ActionCommandProvider {
    public:
        void execute(const ChatEventActionType &, const QVariant &, const ChatEventPtr &, Completion completion) override;
    };
    using LeaveChatCommand = ck::LeaveChatCommand;

    ActionCommandProviderPtr actionCommandProvider(const QString &actionId) const override;
};

// A double as the platform writes it by default: up to 15 significant digits, a whole value with
// ".0" (60 -> "60.0").
QString defaultDoubleText(double value);

} // namespace ck
