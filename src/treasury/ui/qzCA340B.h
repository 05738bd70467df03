// "Listado Remesa Pagos" (CA340B): the list report of a payment
// remittance's bills to pay (TqrRemesaPagos) with their ledger account,
// supplier and bank as sources; "Solo Totales" leaves the total lines; a
// line opens the bill in "Efecto a Pagar" (TqzCA401). The remittance window
// opens it filtered on its number.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace treasury {

class TqrRemesaPagos : public TkxQueryLineReport {
    Q_OBJECT
public:
    TqrRemesaPagos(QObject* owner, TkxConnection* connection);
    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeGenerate(TLineReport* engine) override;
    void DrillDown(const QString& key) override;
};

class TqzCA340B : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrRemesaPagos* report = nullptr;
};

} // namespace treasury
