// The list report of a collection remittance (TqzCA640B, "Listado Remesa
// Cobros"): the remittances with their bills to collect, each bill's
// ledger account, customer and the remittance's bank as sources; the
// columns offered are the bills'; "Solo Totales" leaves the total lines. A
// line opens the bill in "Efecto a Cobrar" (TqzCA601).
#pragma once

#include "framework/reports/kxQueryLineReport.h"

namespace treasury {

class TqrRemesasCobros : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrRemesasCobros(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;
};

} // namespace treasury
