// The page reports of one sales quote (TqrPresupuestosVentas) and one sales
// order (TqrPedidosVentas): each run prints the one document whose Numero
// it was given, of its own kind (TipoDoc 1 quote, 2 order), with the header,
// the customer's data, the lines and, after them, the document's totals as
// its window shows them: VarsDataSet holds "SumaImportes", "ImporteDtos"
// (the lines' discounts) and "SumaSuplidos" (both empty when zero),
// "ImporteIVA" and "TotalConIVA"; the data set "DesgloseIVA" one record per
// VAT group of the lines (Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, the
// surcharge empty when there is none).
//
// The option "Formato" (default "Estandard") chooses the design: the
// report's stored design of that name when there is one (the program
// ships "Estandard" in data/designs), else the design of that document
// format for the kind (FormatosDocumentos), else the program's own design.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/reports/ui/kxQueryPageReport.h"

#include <memory>

class TkxConnection;
class TkxMemoryDataComponent;

namespace documents {
class TTotalesFra;
}
namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
using documents::TTotalesFra;
class TqzDesglosarBasesDocumentosVentas;

class TqrDocumentosVentas : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrDocumentosVentas(QObject* owner, TkxConnection* connection, int tipoDoc);
    ~TqrDocumentosVentas() override;

    // The document to print.
    QString Numero;
    int TipoDoc() const { return m_tipoDoc; }
    // The class whose stored designs the report reads.
    virtual QString ClaseDiseno() const = 0;

    void BeforeExecute() override;
    void DefineVariables(TkxMemoryDataComponent* vars) override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcDocumentosVentasCab* dcCab = nullptr;
    TdcDocumentosVentasLin* dcLin = nullptr;

private:
    // The totals of the document selected in dcCab, into VarsDataSet and
    // DesgloseIVA.
    void CalcularTotales(Money descuentos);

    TkxConnection* m_connection;
    int m_tipoDoc;
    TkxMemoryDataComponent* m_desglose = nullptr;
    std::unique_ptr<TTotalesFra> m_totales;
    TqzDesglosarBasesDocumentosVentas* m_desglosar = nullptr;
};

class TqrPresupuestosVentas : public TqrDocumentosVentas {
    Q_OBJECT
public:
    explicit TqrPresupuestosVentas(QObject* owner, TkxConnection* connection);
    QString ClaseDiseno() const override { return QStringLiteral("TqrPresupuestosVentas"); }
};

class TqrPedidosVentas : public TqrDocumentosVentas {
    Q_OBJECT
public:
    explicit TqrPedidosVentas(QObject* owner, TkxConnection* connection);
    QString ClaseDiseno() const override { return QStringLiteral("TqrPedidosVentas"); }
};

// The program's own design of the kind (1 quote, 2 order).
QString DisenoDocumentoVenta(int tipoDoc);

} // namespace sales
