// "Imprimir Movimiento Caja" (CX010I): one cash movement printed, opened by
// the movement window's "Caja" > "Imprimir Movimiento" with the movement's
// number as its filter: the header (number, kind, desk, date,
// state, comment), its documents in line order and its money by payment
// method. "Copias" outside 1 to 100 prints one copy. The page layout is the
// window's stored design, shipped as data/designs/CX010I.xml (the
// program's DisenoMovimientoCaja).
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

namespace portfolio {
class TdcCajasMovimientos;
class TdcCajasMovimientosDocumentos;
class TdcCajasMovimientosFormasPago;
} // namespace portfolio

namespace treasury {

// The movement's design the program ships.
QString DisenoMovimientoCaja();

class TqrMovimientoCaja : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrMovimientoCaja(QObject* owner, TkxConnection* connection);

    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    portfolio::TdcCajasMovimientos* dcMovimientos = nullptr;
    portfolio::TdcCajasMovimientosDocumentos* dcDocumentos = nullptr;
    portfolio::TdcCajasMovimientosFormasPago* dcFormasPago = nullptr;
};

class TqzCX010I : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    TqrMovimientoCaja* report = nullptr;
};

} // namespace treasury
