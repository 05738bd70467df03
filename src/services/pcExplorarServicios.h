// What work orders, rentals and CRM add to the customer explorer: the
// figures of its rows 81 and 82 (CRM activities), 91 to 94 (workshop) and
// 101 to 103 (rentals), and the windows those rows open.
#pragma once

namespace services {

void RegisterExploradorServicios();

} // namespace services
