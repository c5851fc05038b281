/*
 * Answers a running car chat the way a customer would, with no window. Choice steps go to the base
 * driver; a modal event is matched by its content identifier to a helper, which changes the shared
 * current report or calls the back end. Once the helper has succeeded it runs the done callback,
 * and that tells the chat the event is finished, so the next step can come. A helper that fails
 * writes to modalFailures instead and leaves the chat waiting at that step. Tests set
 * workshopToPick, roadsideOrders and calls before the chat reaches the step that reads them.
 */
#pragma once

#include "../chat/CustomerDriver.h"

#include "ClaimKit/car/CIPSVWorkshopOrdering.h"
#include "ClaimKit/car/CIRoadsideAssistanceOrdering.h"
#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/car/CarDamageAreas.h"
#include "ClaimKit/chat/IncidentPhotoUpload.h"

#include <QImage>

namespace cartest {

// A customer of the car chat, headless: the customer driver of the chat tests, doing here what
// the car's modal screens do once the customer is through with them (the screens have their own
// tests): marking the damage, taking the two photos (uploaded to the back end as the camera
// screens upload them), picking a workshop from the list, ordering roadside assistance.
class CarCustomer : public chattest::CustomerDriver {
public:
    CarCustomer(ck::ChatController &controller, QStringList choices, QDateTime pickedDate)
        : CustomerDriver(controller, std::move(choices), std::move(pickedDate)), m_chat(&controller)
    {
    }

    // Compared with the workshop ids in the card's list. A value that matches none leaves the chat
    // at the workshop step, with "no workshop" and this id in modalFailures.
    QString workshopToPick;
    // An entry here also means done was not called for that screen, so a chat that hangs in a test
    // is explained by this list before the transcript.
    QStringList modalFailures;
    // With 2, the second order goes out after the first has succeeded, and the chat is told once,
    // after the second. Zero still sends one order, since the count is looked at after sending.
    int roadsideOrders = 1; // a second order is a retry of the same screen
    // Call buttons the customer taps, each once where it is offered, before the choice for that
    // question: a call is no answer, so the same buttons stay for the choice.
    QStringList calls;

    void chatControllerDisplayActions(ck::ChatController &controller, const std::vector<ck::ChatEventActionPtr> &actions,
                                      const ck::ChatEventPtr &event) override
    {
        CustomerDriver::chatControllerDisplayActions(controller, actions, event);
        // The choice waits for its turn of the loop; the call goes first.
        for (const auto &action : actions) {
            // removeOne takes out one entry and tells whether there was one. The id is gone before
            // select runs, so the same buttons shown again do not cause another call; an id listed
            // twice is tapped at two offers.
            if (calls.removeOne(action->id)) {
                transcript << QStringLiteral("called with %1").arg(action->id);
                controller.select(action, QVariant());
            }
        }
    }

    void chatControllerDisplay(ck::ChatController &controller, const ck::ChatEventPtr &event,
                               ck::ChatEventPresentationType type) override
    {
        // A modal event without an identifier becomes an empty text, matches no screen below and
        // ends as an empty entry in modalFailures.
        const QString screen = event->contentIdentifier.value_or(QString());
        // The date picker is modal too, but it goes to the base driver, which was given pickedDate
        // in the constructor.
        if (type != ck::ChatEventPresentationType::Modal || screen == QLatin1String("IncidentDatePicker")) {
            CustomerDriver::chatControllerDisplay(controller, event, type);
            return;
        }
        transcript << QStringLiteral("screen %1").arg(screen);
        // The helpers may finish from a later callback, when the controller can be gone. The
        // QPointer is null by then, and done does nothing.
        const QPointer<ck::ChatController> chat(m_chat);
        auto done = [chat, event] {
            if (chat)
                chat->eventDidFinishDisplaying(event);
        };
        if (screen == QLatin1String("SelectDamageAreaViewController"))
            markDamage(done);
        else if (screen == QLatin1String("CameraInputDamagedCar"))
            photograph(ck::CameraCaller::OCCDamagedCar, done);
        else if (screen == QLatin1String("CameraInputDamageReport"))
            photograph(ck::CameraCaller::OCCDamageReport, done);
        else if (screen == QLatin1String("CarServiceCenterViewController"))
            pickWorkshop(event, done);
        else if (screen == QLatin1String("RoadsideAssistanceViewController"))
            orderRoadside(roadsideOrders, done);
        else
            modalFailures << screen;
    }

private:
    // Finishes before it returns, while the other helpers call done from a callback. The result of
    // area is dereferenced unchecked, so the point must lie inside the drawing: x = 300 would
    // already give no zone.
    static void markDamage(const std::function<void()> &done)
    {
        // The middle of a 300 x 200 drawing: zone 7.
        ck::IncidentReporter::currentReporter().registerOccDamagedCarArea(*ck::CarDamageAreas(300, 200).area(150, 100));
        done();
    }

    void photograph(ck::CameraCaller kind, const std::function<void()> &done)
    {
        // A new QImage has uninitialised pixels; the fill gives the upload a defined content.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkRed);
        auto &reporter = ck::IncidentReporter::currentReporter();
        // Both numbers stay empty until the back end has answered with a created incident, so a
        // photo taken earlier is uploaded without them.
        std::optional<QString> insurance, running;
        if (auto report = reporter.currentReport(); report && report->createdIncidentResponse) {
            insurance = report->createdIncidentResponse->insuranceNumber;
            running = report->createdIncidentResponse->claimRunningNumber;
        }
        ck::IncidentPhotoUpload::uploadOCCImages(reporter, kind, {photo}, insurance, running,
                                                 [this, kind, done](const ck::IncidentPhotoUpload::UploadResult &result) {
            if (!result.isSuccess()) {
                modalFailures << QStringLiteral("upload (") + result.error()->description() + u')';
                return;
            }
            // A successful upload may come without a JSON object. The message is then a null
            // value, nothing is registered, and the step still ends with done.
            const std::optional<QJsonObject> reply = *result.value();
            const QJsonValue message = reply ? reply->value(QLatin1String("msg")) : QJsonValue();
            auto &reporter = ck::IncidentReporter::currentReporter();
            // The two photos keep their reply in different places: the damaged car's through the
            // reporter, the damage report's on the report itself. The latter needs a
            // CIDamageReport; for another kind of report the cast gives null and the message is
            // dropped.
            if (kind == ck::CameraCaller::OCCDamagedCar) {
                if (message.isString())
                    reporter.registerOccDamagedCarResponse(message.toString());
            } else if (auto *report = dynamic_cast<ck::CIDamageReport *>(reporter.currentReport().get()); report && message.isString()) {
                report->registerDamageReportMessage(message.toString());
            }
            done();
        });
    }

    void pickWorkshop(const ck::ChatEventPtr &event, const std::function<void()> &done)
    {
        event->embedableContentProvider->prepareContent([this, done](ck::EmbedableContentPtr content, ck::OptionalError) {
            const ck::CarCardData *card = content ? content->carCardData() : nullptr;
            // Missing content, a card of another kind and a card without workshops all become a
            // null list here, and so the same failure at the end.
            const auto *list = card && card->workshops ? &*card->workshops : nullptr;
            auto *orderable = dynamic_cast<ck::CIPSVWorkshopOrderable *>(ck::IncidentReporter::currentReporter().currentReport().get());
            // The conditional yields a temporary vector in both cases, a copy of the list or an
            // empty one, and the range-for keeps it alive through the loop.
            for (const auto &workshop : list ? *list : std::vector<ck::CIPSVWorkshop>{}) {
                // A current report that cannot take a workshop order also ends in "no workshop",
                // even when the id is in the list.
                if (workshop.id == workshopToPick && orderable) {
                    ck::CIPSVWorkshopOrdering::registerWorkshop(*orderable, workshop);
                    done();
                    return;
                }
            }
            modalFailures << QStringLiteral("no workshop ") + workshopToPick;
        });
    }

    void orderRoadside(int orders, const std::function<void()> &done)
    {
        const QString from = ck::CIRoadsideAssistanceOrdering::locationText(QStringLiteral("Storgata 1"), QStringLiteral("0155"),
                                                                          QStringLiteral("Oslo"), 59.9138, 10.7522);
        ck::CIRoadsideAssistanceOrdering::orderFalckRoadAssitanceByMail(
            ck::IncidentReporter::currentReporter(), ck::IncidentReporter::currentReporter().currentReport(), from, [this, orders, done](bool success, ck::OptionalError) {
                if (!success) {
                    modalFailures << QStringLiteral("roadside order");
                    return;
                }
                // The next order starts in the callback of the one before, so orders never
                // overlap. From 2: the first reply calls this method with 1, and the second reply
                // calls done.
                if (orders > 1)
                    orderRoadside(orders - 1, done);
                else
                    done();
            });
    }

    QPointer<ck::ChatController> m_chat;
};

} // namespace cartest
