// "Impresión Packing List" (PR335EMPL): the packing list of a transfer, its
// packages' contents in the order of their SSCC with the line each row
// holds, opened by "Palets" with the transfer's number as its filter.
// Copies: the option "Copias" (default 1). "CabeceraVars" holds Pagina
// (restarting at each copy), Copia, NombreUsuario (the operator's name),
// FechaImpresion and the CL01/CL02 descriptions of the transfer;
// "LineasVars" the PR01/PR02 descriptions of the current line and the
// production date of its batch. A printout sent by e-mail goes to the
// destination warehouse's EMail1. A missing warehouse stops the print.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "stock/ui/qrPackingList.h"

namespace masters {
class TdcPaises;
class TdcTransportistas;
} // namespace masters
namespace products {
class TdcAlmacenes;
} // namespace products

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;

class TqrPackingListBase : public TqrPackingList {
    Q_OBJECT
public:
    TqrPackingListBase(QObject* owner, TkxConnection* connection);

    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    void PrepareOutput() override;

    TdcTraspasosProductosCab* dcCabecera = nullptr;
    TdcTraspasosProductosLin* dcLineas = nullptr;
    products::TdcAlmacenes* AlmacenesOrigen = nullptr;
    products::TdcAlmacenes* AlmacenesDestino = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
    masters::TdcPaises* dcPaises = nullptr;
};

// The design shipped with the program.
QString DisenoPackingListTraspaso();

class TqzPR335EMPL : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    TqrPackingListBase* report = nullptr;
};

} // namespace stock
