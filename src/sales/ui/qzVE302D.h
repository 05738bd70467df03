// "Línea" (VE302D): one line of the delivery note being edited, with the
// latest inspection of its warehouse on or before the note's date
// (refreshed when the line's warehouse changes); "&Imprimir" prints the
// line through "Imprimir Línea" (VE302DI), a page report of the line with
// its note, customer, carrier, project, product, the inspection with its
// analyses and the product's name in the customer's language.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxUMFData.h"

namespace masters {
class TdcProyectos;
class TdcTransportistas;
} // namespace masters
namespace products {
class TdcAlmacenesInspecciones;
class TdcAlmacenesInspeccionesAnalisis;
class TdcProductos;
class TdcProductosTraducciones;
} // namespace products

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcClientes;

class TqzVE302D : public TkxMFData {
public:
    using TkxMFData::TkxMFData;
    ~TqzVE302D() override;
    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    // The caller's note header, whose date the inspection is read on.
    void SetCabecera(TdcAlbaranesVentasCab* cab);
    void BuscarInspeccion();
    void ImprimirLinea();

    TdcAlbaranesVentasLin* dcLineas = nullptr;
    TdcAlbaranesVentasCab* dcCabecera = nullptr;
    products::TdcAlmacenesInspecciones* dcInspecciones = nullptr;

private:
    int m_escucha = 0;
};

namespace qzVE302DI {

// The records are the lines (by Numero and Linea); a line that is gone is
// skipped. "Copias" outside 1 to 100 prints one.
class TqrLineaAlbaran : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrLineaAlbaran(QObject* owner, TkxConnection* connection);

    void BeforeExecute() override;
    void DefineQuery(TkxQueryMaker* maker) override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcAlbaranesVentasCab* dcCabecera = nullptr;
    TdcAlbaranesVentasLin* dcLineas = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    TdcClientes* dcClientes = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
    masters::TdcProyectos* dcProyectos = nullptr;
    products::TdcAlmacenesInspecciones* dcInspecciones = nullptr;
    products::TdcAlmacenesInspeccionesAnalisis* dcAnalisis = nullptr;
    products::TdcProductosTraducciones* dcTraducciones = nullptr;
};

// The page design shipped with the program.
QString DisenoLineaAlbaran();

} // namespace qzVE302DI

class TqzVE302DI : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzVE302DI::TqrLineaAlbaran* report = nullptr;
};

} // namespace sales
