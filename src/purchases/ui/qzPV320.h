// "Listado Albaranes Compras" (PV320): the lines of the purchase delivery
// notes with their note ("Cabecera"), supplier and product, a note
// without lines as one row with empty line columns; the purchase's year,
// month, week and quarter as columns; "Importe (DL)", the line's amount
// times its note's rate; "Precio Neto Medio (Sobre Cant. a Facturar)" and
// "Precio Neto Medio (Sobre Cantidad)", the line's amount over its
// quantity to invoice or its quantity on a line (in the note's currency)
// and, on a total line, the amounts in the local currency of its lines
// over their quantities (0 when the quantities add up to 0). "Solo
// Totales" shows the total lines only; a line opens its note (TqzPV302)
// on that line.
#pragma once

#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/reports/ui/kxTablesLineReport.h"
#include "purchases/pcInformesAlbaranesCompras.h"

class TkxConnection;

namespace purchases {

class TqrAlbaranesCompras : public TkxTablesLineReport {
    Q_OBJECT
public:
    TqrAlbaranesCompras(QObject* owner, TkxConnection* connection);

    void DefineQuery(TkxQueryMaker* maker) override;
    void BeforeFillReport() override;
    void BeforeGenerate(TLineReport* engine) override;
    void AccumulateTotals() override;
    void ResetTotals(TLineSummaryLevel level) override;

private:
    struct TFila {
        bool HayLinea = false;
        Money Importe, Cantidad, CantAFacturar;
        double Cotizacion = 0;
    };
    TFila Fila() const;
    TSumasListadoAlbaranesCompras m_sumas;
};

class TqzPV320 : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    void mfOnCreate() override;
    TqrAlbaranesCompras* report = nullptr;
};

} // namespace purchases
