#pragma once

#include "chat/ChatScreenDriver.h"

#include "ClaimKit/chat/IncidentPickerChoice.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/FrameworkBundle.h"
#include "ClaimKit/processguide/document/Processguide.h"
#include "ClaimKit/processguide/step/ProcessguideToChatEventStoreParser.h"
#include "ClaimKit/ui/processguide/AddGridAnswerViewController.h"
#include "ClaimKit/ui/processguide/GridAnswerCell.h"
#include "ClaimKit/ui/processguide/GridCellsView.h"
#include "ClaimKit/ui/processguide/GridViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "ClaimKit/ui/registry/ChatScreenRegistry.h"
#include "platform/ui/Window.h"

#include "Screenshots.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

namespace gridui {

// A current report as the incident picker makes it for damaged luggage (guide "PG-RE230").
inline void startLuggageReport()
{
    ck::IncidentReporter &reporter = ck::IncidentReporter::currentReporter();
    reporter.prepareForCreatingReport(chatui::carRisc());
    reporter.registerIncidentPickerChoice(ck::IncidentPickerChoice::topLevel(QStringLiteral("RE2000")));
    reporter.registerIncidentPickerChoice(
        ck::IncidentPickerChoice::subLevel(QStringLiteral("RE230"), QStringLiteral("PG-RE230"), QStringLiteral("REISEGODS")));
    reporter.generateReportFromIncidentPickerChoices();
}

// The grid's modal event for the first grid question of a guide document.
inline ck::ChatEventPtr gridEvent(const QJsonObject &guideObject)
{
    const auto guide = ck::Processguide::fromJson(guideObject);
    if (!guide)
        return nullptr;
    for (const ck::ChatEventPtr &event : ck::ProcessguideToChatEventStoreParser::parse(*guide).first) {
        if (event->contentIdentifier == QStringLiteral("Grid"))
            return event;
    }
    return nullptr;
}

// The demo grid: text, drop-down, whole number 1-500 000, date, time, multi-select, check box.
inline ck::ChatEventPtr demoGridEvent()
{
    const auto data = ck::frameworkBundle().dataForResource(QStringLiteral("GridDemo"), QStringLiteral("json"));
    return gridEvent(QJsonDocument::fromJson(data.value_or(QByteArray())).object().value(QStringLiteral("guide")).toObject());
}

// The storyboard "Grid" as the chat opens it, as the phone window's root, with a current report.
class GridScreenDriver {
public:
    explicit GridScreenDriver(const ck::ChatEventPtr &event, QString prefix) : m_prefix(std::move(prefix))
    {
        startLuggageReport();
        auto modal = ck::ChatScreenRegistry::shared().makeModal(QStringLiteral("Grid"), ck::IncidentReporter::currentReporter());
        navigation = modal->navigation.get();
        grid = qobject_cast<ck::GridViewController *>(navigation->viewControllers().front());
        grid->inject(event);
        window.setRootViewController(std::move(modal->navigation));
        window.show();
    }

    platform::Window window;
    QPointer<platform::NavigationController> navigation;
    QPointer<ck::GridViewController> grid;

    // The screen on top once no push or pop is running.
    template <class Screen>
    Screen *top() const
    {
        return navigation && !navigation->isTransitioning() ? qobject_cast<Screen *>(navigation->topViewController()) : nullptr;
    }
    bool waitForTop(const std::function<bool()> &isTop) { return QTest::qWaitFor(isTop, 10000); }
    ck::AddGridAnswerViewController *form() const { return top<ck::AddGridAnswerViewController>(); }

    // Opens the row form with the add button, or on `row` for editing.
    bool openForm(std::optional<int> row = std::nullopt)
    {
        if (row) {
            QWidget *cell = window.findChild<QWidget *>(QStringLiteral("gridRow-%1").arg(*row));
            if (!cell)
                return false;
            QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            QTest::mouseClick(grid->addButton(), Qt::LeftButton);
        }
        return waitForTop([&] { return form() != nullptr && form()->viewIfLoaded() && form()->viewIfLoaded()->isVisible(); });
    }

    ck::GridAnswerCell *formCell(const QString &code) const
    {
        ck::AddGridAnswerViewController *shown = form();
        return shown && shown->viewIfLoaded() ? shown->viewIfLoaded()->findChild<ck::GridAnswerCell *>(QStringLiteral("answerCell-") + code)
                                              : nullptr;
    }

    // Types into the text field of the column `code`, replacing what it held.
    void type(const QString &code, const QString &text)
    {
        auto *field = formCell(code)->findChild<QLineEdit *>(QStringLiteral("inputTextField"));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, 5)); }

    // Save in the form's bar; true when the form went back to the grid.
    bool save()
    {
        form()->navigationItem()->rightBarButtonItem()->trigger();
        return waitForTop([&] { return top<ck::GridViewController>() != nullptr; });
    }

    QStringList rowTexts() const
    {
        return QStringList(grid->model().table().values().begin(), grid->model().table().values().end());
    }

    void shot(const QString &step)
    {
        QCoreApplication::processEvents();
        saveScreenshot(&window, QStringLiteral("%1-%2-%3").arg(m_prefix).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step));
    }

private:
    QString m_prefix;
    int m_shots = 0;
};

} // namespace gridui
