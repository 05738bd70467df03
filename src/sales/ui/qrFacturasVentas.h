// The page report of one sales invoice (TqrFacturasVentas): the header with
// the customer, the lines of every delivery note it took (in the notes' and
// lines' order), and after them the invoice's own figures as stored: the
// sum of the bases, the lines' discounts, the early-payment discount or the
// financing, the VAT breakdown per rate with its surcharge, the VAT, the
// withholding, the outlays, the total and the due dates of its receivables.
//
// Data sets of the design: "dcFacturasVentas" (the header), "LineasFactura"
// (Albaran, Producto, Descripcion, Cantidad, PrecioVenta, DtoLinea1,
// Importe), "DesgloseIVA" (Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE; the
// surcharge empty when there is none), "TotalesFactura" (one record:
// ImporteNeto, ImporteDtos, PorcFinan, DtoProntoPago, Financiacion,
// ImporteIVA, PorcIRPF, ImporteIRPF, ImporteSuplidos, TotalFactura; the
// optional figures empty when zero), "Vencimientos" (FechaVto, Importe)
// and "EmisorFactura" (one record, the issuer from the open company's row:
// Nombre, its name for tax purposes or else its name, NIF, Direccion,
// CPostal, Poblacion and Provincia of its fiscal address).
//
// The option "Formato" (SetFormato; default "Estandard") chooses the design:
// the report's stored design of that name (the program ships "Estandard" in
// data/designs), else the design of that document format for invoices, else
// the program's own (a simplified invoice: see Simplificada). Output,
// copies, printer and PDF settings are the page report's.
#pragma once

#include "framework/reports/ui/kxQueryPageReport.h"

class TkxConnection;
class TkxMemoryDataComponent;

namespace sales {

class TdcFacturasVentas;

class TqrFacturasVentas : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrFacturasVentas(QObject* owner, TkxConnection* connection);
    ~TqrFacturasVentas() override;

    // The invoice to print.
    QString Numero;
    // In the simplified-invoice layout of a ticket printer: the format's
    // design for simplified invoices, else the program's 80 mm ticket.
    bool Simplificada = false;
    void SetFormato(const QString& formato);
    QString Formato() const;
    // Runs the report on the invoice Numero alone.
    void RunSeleccion();

    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcFacturasVentas* dcFacturas = nullptr;

private:
    void LeerFactura(const QString& numero);
    void LeerEmisor();

    TkxConnection* m_connection;
    TkxMemoryDataComponent* m_lineas = nullptr;
    TkxMemoryDataComponent* m_desglose = nullptr;
    TkxMemoryDataComponent* m_totales = nullptr;
    TkxMemoryDataComponent* m_vencimientos = nullptr;
    TkxMemoryDataComponent* m_emisor = nullptr;
};

// The program's design of an invoice.
QString DisenoFacturaVenta();
// The program's design of a simplified invoice on an 80 mm ticket roll.
QString DisenoFacturaSimplificada();

} // namespace sales
