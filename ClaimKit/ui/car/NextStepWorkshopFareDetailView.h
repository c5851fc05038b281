#pragma once

#include <QLabel>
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
    QLabel *workshopNameLabel() const { return m_workshopNameLabel; }
    QLabel *workshopStreetAddressLabel() const { return m_workshopStreetAddressLabel; }
    QLabel *workshopZIPAndCityLabel() const { return m_workshopZIPAndCityLabel; }

private:
    QPointer<QWidget> m_rentalCarView;
    QPointer<QWidget> m_workshopView;
    QPointer<QLabel> m_workshopNameLabel;
    QPointer<QLabel> m_workshopStreetAddressLabel;
    QPointer<QLabel> m_workshopZIPAndCityLabel;
};

} // namespace ck
