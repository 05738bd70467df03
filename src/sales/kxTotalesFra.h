// The totals of one commercial document: its VAT breakdown by VAT type
// (bases, VAT and surcharge quotas), the commissions by sales agent, the
// early-payment discount or financing surcharge, the withholding, the
// outlays and the total. A plain calculator: it reads one VAT-type row at
// most; its owner fills it from lines or stored VAT groups and reads the
// results. Sales delivery notes, quotes, orders and invoices, purchases and
// document printing use it.
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>
#include <memory>

class TkxConnection;

namespace sales {

class TTotalesFra {
public:
    explicit TTotalesFra(TkxConnection* connection);
    ~TTotalesFra();
    TTotalesFra(const TTotalesFra&) = delete;
    TTotalesFra& operator=(const TTotalesFra&) = delete;
};

} // namespace sales
