#pragma once

#include "platform/ui/Label.h"

#include <QPointer>
#include <QWidget>

namespace ck {

// The workshop block of the next-step card: the workshop's name and address, and the rental car
// when one was ordered. The name and street lines shrink to fit their width.
class NextStepWorkshopFareDetailView : public QWidget {
    Q_OBJECT
public:
    explicit NextStepWorkshopFareDetailView(QWidget *parent = nullptr);

    QWidget *workshopView() const { return m_workshopView; }
    QWidget *rentalCarView() const { return m_rentalCarView; }
    platform::Label *workshopNameLabel() const { return m_workshopNameLabel; }
    platform::Label *workshopStreetAddressLabel() const { return m_workshopStreetAddressLabel; }
    platform::Label *workshopZIPAndCityLabel() const { return m_workshopZIPAndCityLabel; }

private:
    QPointer<QWidget> m_rentalCarView;
    QPointer<QWidget> m_workshopView;
    QPointer<platform::Label> m_workshopNameLabel;
    QPointer<platform::Label> m_workshopStreetAddressLabel;
    QPointer<platform::Label> m_workshopZIPAndCityLabel;
};

} // namespace ck
