// The print options of the account statement (ZEV531P2): the ledger print
// of the framework over the statement's grid (TkxModuleExtracto): the
// concept column takes "SALDO ANTERIOR ......." and "TOTAL .......", the
// balance before the period is the Saldo of the last line before it, the
// totals are the Debe and Haber sums, a ticked line shows its mark in the
// Punteo column. Window title "Imprimir Extracto" for the printer (output
// 1), "Exportar Extracto a Excel" for a workbook (output 4).
//
// The statement calls Ejecutar, which shows the window modally and frees it.
#pragma once

#include "framework/reports/ui/kxModulExtracto.h"

namespace accounting {

using ::kExtractoSalidaExcel;
using ::kExtractoSalidaImpresora;

class TqzZEV531P2 : public TkxModuleExtracto {
    Q_OBJECT
public:
    using TkxModuleExtracto::TkxModuleExtracto;

    // Creates the window over the statement's grid with the report caption,
    // the proposed period and the output, shows it modally and frees it.
    static void Ejecutar(QWidget* parent, TkxCustomDBGrid* grid, const QString& caption, const QString& periodo,
                         int salida);

    void mfOnCreate() override;

protected:
    bool CeldaPropia(const TField* field, int fila, TLineReportCol* column) override;
};

} // namespace accounting
