#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace httplib {
struct Request;
} // namespace httplib

// The checks of the car and travel chats' requests, shared by the insurer's routes and the routes
// that answer in odd shapes. Each takes the index of the request's first path parameter (the
// insurance number; a prefix before it, such as a scenario, shifts it) and gives the reason for a
// 400, or none when the request is well-formed.
namespace sandbox::checks {

// POST .../psv/<insurance>/<running>/mv?handleWorkshops=true: all values strings; the numbers as in
// the path; "damage" "true", "carDrivable" "true" or "false", "alreadyAtWorkshop" "false"; and
// either "latitude" and "longitude" or "zipCode", never both.
std::optional<QString> psvCaseFault(const httplib::Request &request, int first);
// POST .../psv/<insurance>/<running>/<case>/verksted: the driver's names and phone, the extra
// requirements as a list, and either a workshop ("workshopId", "workshopName") or
// "useOtherWorkshop": true; "rentalClass" a string when there.
std::optional<QString> workshopOrderFault(const httplib::Request &request, int first);
// POST .../veihjelp/<insurance>/<running>: "lokasjonFra", a text; coordinates in it (after
// "Koordinater: ") as decimal numbers.
std::optional<QString> roadsideOrderFault(const httplib::Request &request, int first);
// POST .../sos/<insurance>/<risk>/bekreft/<phone>: "name", "country" and "city" strings,
// "address", "postalCode" and "phoneNumber" strings or null.
std::optional<QString> smsConfirmationFault(const httplib::Request &request, int first);
// GET .../sos/search/<type>/<latitude>/<longitude>, `first` the index of the type: the position
// asked for, or the reason it is refused.
std::optional<QString> providerSearchFault(const httplib::Request &request, int first,
                                           std::pair<double, double> *position = nullptr);

} // namespace sandbox::checks
