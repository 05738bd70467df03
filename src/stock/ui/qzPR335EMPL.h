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
#include "framework/reports/ui/kxQueryPageReport.h"

#include <functional>

class TkxMemoryDataComponent;
class TkxQuery;

namespace masters {
class TdcPaises;
class TdcTablasClasificacion;
class TdcTransportistas;
} // namespace masters
namespace products {
class TdcAlmacenes;
class TdcProductos;
} // namespace products

namespace stock {

class TdcTraspasosProductosCab;
class TdcTraspasosProductosLin;
class TqzGetFechaProduccionLote;

class TqrPackingListBase : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrPackingListBase(QObject* owner, TkxConnection* connection);

    void DefineVariables(TkxMemoryDataComponent*) override {}
    void BeforeExecute() override;
    void StartPage() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    void PrepareOutput() override;

    // The packages' contents of a transfer, bound to the company and number.
    void AbrirPickingList(const QString& numero);

    TkxQuery* dcPickingList = nullptr;
    TdcTraspasosProductosCab* dcCabecera = nullptr;
    TdcTraspasosProductosLin* dcLineas = nullptr;
    products::TdcAlmacenes* AlmacenesOrigen = nullptr;
    products::TdcAlmacenes* AlmacenesDestino = nullptr;
    products::TdcProductos* dcProductos = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
    masters::TdcPaises* dcPaises = nullptr;
    masters::TdcTablasClasificacion* dcClasificacion = nullptr;
    TkxMemoryDataComponent* CabeceraVars = nullptr;
    TkxMemoryDataComponent* LineasVars = nullptr;

private:
    QString Clasificacion(const QString& tabla, const QString& codigo);
    void LlenarLineasVars();
    TkxConnection* m_connection;
    bool m_enLineas = false;
    std::function<QString(int)> m_nombreUsuario;
    TqzGetFechaProduccionLote* m_fechaProduccion = nullptr;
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
