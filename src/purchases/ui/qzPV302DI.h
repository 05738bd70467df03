// "Imprimir Línea" (PV302DI): single purchase delivery-note lines printed,
// as the line window's "&Imprimir" opens it with the line's note and line
// number as the filters of the lines. Each line prints with its analyses
// (in analysis order), its note, the supplier, the carrier, the product and
// the product's name in the supplier's language; the purchase projects are
// offered to the design. A line deleted meanwhile prints nothing. "Copias"
// outside 1 to 100 prints one copy. The report works on a connection of
// its own; its page design is the window's stored "Estandard", shipped as
// data/designs/PV302DI.xml (the program's DisenoLineaAlbaranCompra).
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "purchases/ui/qzPV302I.h"

namespace masters {
class TdcProyectosCompra;
class TdcTransportistas;
} // namespace masters
namespace products {
class TdcProductos;
class TdcProductosTraducciones;
} // namespace products

namespace purchases {

class TdcAlbaranesComprasCab;
class TdcAlbaranesComprasLin;
class TdcAlbaranesComprasLinAnalisis;
class TdcProveedores;

// The line's design the program ships.
QString DisenoLineaAlbaranCompra();

namespace qzPV302DI {

class TqrReport : public TqrCopiasAlbaranCompra {
    Q_OBJECT
public:
    TqrReport(QObject* owner, TkxConnection* connection);

    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcAlbaranesComprasLin* dcLineas = nullptr;
    TdcAlbaranesComprasLinAnalisis* dcAnalisis = nullptr;
    TdcAlbaranesComprasCab* dcCabecera = nullptr;
    TdcProveedores* dcProveedores = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    products::TdcProductosTraducciones* dcTraducciones = nullptr;
    masters::TdcProyectosCompra* dcProyectosCompra = nullptr;
};

} // namespace qzPV302DI

class TqzPV302DI : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzPV302DI::TqrReport* report = nullptr;
};

} // namespace purchases
