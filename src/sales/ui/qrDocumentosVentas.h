// The page reports of one sales quote (TqrPresupuestosVentas) and one sales
// order (TqrPedidosVentas): each run prints the one document whose Numero
// it was given, of its own kind (TipoDoc 1 quote, 2 order), with the header,
// the customer's data and the lines, and the sum of the line amounts in
// VarsDataSet ("SumaImportes").
//
// The option "Formato" (default "Estandard") chooses the design: the
// report's stored design of that name when there is one (the program
// ships "Estandard" in data/designs), else the design of that document
// format for the kind (FormatosDocumentos), else the program's own design.
#pragma once

#include "framework/reports/ui/kxQueryPageReport.h"

class TkxConnection;

namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;

class TqrDocumentosVentas : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrDocumentosVentas(QObject* owner, TkxConnection* connection, int tipoDoc);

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
    TkxConnection* m_connection;
    int m_tipoDoc;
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
