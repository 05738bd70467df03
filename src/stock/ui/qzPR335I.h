// "Imprimir Traspaso" (PR335I): the transfer document, opened by the
// transfer windows' "Imprimir" with the transfer's number as its filter:
// the header with its lines marked to print (Imprimir 1) by Linea, the
// origin and destination warehouses ("dcAlmacenOrigen",
// "dcAlmacenDestino"), the carrier and each line's product. "Copias"
// outside 1 to 100 prints one copy. A run the user starts closes the
// window. The report works on its own connection.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

namespace masters {
class TdcTransportistas;
}
namespace products {
class TdcAlmacenes;
class TdcProductos;
} // namespace products

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;

namespace qzPR335I {

class TqrReport : public TkxQueryPageReport {
    Q_OBJECT
public:
    explicit TqrReport(QObject* owner);

    void DefineVariables(TkxMemoryDataComponent*) override {}
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    void PrepareOutput() override;

    TdcTraspasosProductosCab* dcCabecera = nullptr;
    TdcTraspasosProductosLin* dcLineas = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    products::TdcAlmacenes* dcAlmacenOrigen = nullptr;
    products::TdcAlmacenes* dcAlmacenDestino = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
};

// The design shipped with the program.
QString DisenoTraspaso();

} // namespace qzPR335I

class TqzPR335I : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    // The run done, the window closes.
    void AfterRun() override;
    qzPR335I::TqrReport* report = nullptr;
};

} // namespace stock
