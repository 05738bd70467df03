// The page report of purchase invoices (TqrFacturasCompras) and its window
// "Imprimir Factura de Compra" (PV410, TqzPV410). Each invoice selected
// (never a reverted one, Estado 0) prints its header, supplier, the lines
// of its delivery notes ("dcFacturasAlbaranes", read through the invoice's
// note links in the notes' and lines' order) and the memory record
// "dcCalculados", one row per invoice and copy: Pagina, Copia,
// FechaImpresion, the address blocks DireccionPostal and DireccionFiscal,
// SumaImportes (the invoice's net), Total (net + VAT - withholding -
// financing + outlays), its first three VAT rows Base1, IVA1, CuotaIVA1,
// RE1, CuotaRE1 ... CuotaRE3, and the due dates and initial amounts of its
// first six bills by due date, Vto1Fecha, Vto1Importe ... Vto6Importe. An
// invoice reverted after the selection, or one without delivery notes, is
// reported in a warning and left out; the others still print.
//
// The window keeps its designs as its views; the program ships the view
// "Estandard" in data/designs (PV410.xml); without one the report prints
// the program's design.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxConnection;
class TkxMemoryDataComponent;

namespace masters {
class TdcPaises;
}
namespace portfolio {
class TdcFormasPago;
}
namespace products {
class TdcProductos;
}

namespace purchases {

class TdcFacturasCompras;
class TdcFacturasComprasAlba;
class TdcFacturasComprasIVA;
class TdcProveedores;
class TdcProveedoresCtaPago;

class TqrFacturasCompras : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrFacturasCompras(QObject* owner, TkxConnection* connection);
    ~TqrFacturasCompras() override;

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;
    void StartPage() override;

    TdcFacturasCompras* dcFacturas = nullptr;
    TdcFacturasComprasIVA* dcIVA = nullptr;
    TdcFacturasComprasAlba* dcAlba = nullptr;
    TdcProveedores* dcProveedores = nullptr;
    // The delivery notes of the invoice with their lines.
    TkxQuery* FacturasAlbaranes = nullptr;
    TkxMemoryDataComponent* Calculados = nullptr;

private:
    void AbrirAlbaranes(const Variant& factura);
    void LlenarCalculados(int copia);

    TkxConnection* m_connection;
    products::TdcProductos* m_productos = nullptr;
    portfolio::TdcFormasPago* m_formasPago = nullptr;
    TdcProveedoresCtaPago* m_cuentas = nullptr;
    masters::TdcPaises* m_paises = nullptr;
};

// "Imprimir Factura de Compra": the page-report window over
// TqrFacturasCompras, the report named after the window. Opened with an
// invoice's number (the link value), it prints that invoice.
class TqzPV410 : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    TqrFacturasCompras* report = nullptr;
};

// The program's design of a purchase invoice.
QString DisenoFacturaCompra();

} // namespace purchases
