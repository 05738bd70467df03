// The print options of a ledger's grid (the account statement, a product's
// stock ledger): one row "Periodo" (a date range, a single date or a named
// period, with the date-range calendar on its button) and "Aceptar", which
// prints the grid, or exports it to an Excel workbook, as a line report:
// the company, the user and the caption as titles; one column per grid
// column bound to a field, in grid order; "SALDO ANTERIOR ......." with the
// balance before the period, the lines of the period, a blank line and
// "TOTAL ......." with the sums of the two amounts. Window title "Imprimir
// Extracto" for the printer (output 1), "Exportar Extracto a Excel" for a
// workbook (output 4). Each ledger derives, names its columns and may
// write a cell of its own.
#pragma once

#include "framework/data/kxExtractoPeriodo.h"
#include "framework/reports/ui/kxModulOptions.h"
#include "framework/reports/ui/kxModulLinesReport.h"

#include <functional>
#include <memory>

class QWidget;
class TCustomLineReport;
class TField;
class TLineReport;
class TLineReportCol;
class TkxCustomDBGrid;

// The outputs of a ledger's print (those of the line-report engine).
constexpr int kExtractoSalidaImpresora = 1;
constexpr int kExtractoSalidaExcel = 4;

class TkxModuleExtracto : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    ~TkxModuleExtracto() override;

    // Creates the window of the class over the ledger's grid with the
    // report caption, the proposed period and the output, shows it modally
    // and frees it.
    static void Ejecutar(const QString& clase, QWidget* parent, TkxCustomDBGrid* grid, const QString& caption,
                         const QString& periodo, int salida);

    void mfOnCreate() override;
    // "Aceptar": Generar, then the window closes with OK.
    void Execute() override;

    // Set by the caller before showing.
    void SetGrid(TkxCustomDBGrid* grid);
    TkxCustomDBGrid* Grid() const { return m_grid; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    const QString& Caption() const { return m_caption; }
    void SetPeriodo(const QString& periodo);
    QString Periodo() const;
    // 1 printer, 4 Excel; sets the window title.
    void SetSalida(int salida);
    int Salida() const { return m_salida; }

    // Builds the report and sends it to the output: the printer dialog first
    // for the printer, the save dialog for a workbook (cancelling either
    // stops without output and without a message); a workbook written is
    // then opened with its program.
    void Generar();
    // The report of the last Generar (null before).
    TLineReport* Report() const;

    // The dialogs and the opening of the workbook, replaceable (tests);
    // unset: the printer dialog of the reports library, the save dialog
    // "Exportar a Archivo Excel", the file's associated program.
    struct TDialogos {
        std::function<bool(TCustomLineReport& report)> Impresora;
        std::function<bool(TkxReportFileDialog& dialog)> GuardarComo;
        std::function<void(const QString& fileName)> AbrirArchivo;
    };
    static TDialogos& Dialogos();

protected:
    // The ledger's columns: its date, balance and two amounts, and the
    // column the two labels go in.
    TkxColumnasExtracto Columnas;
    QString ColumnaConcepto;
    // An empty balance before the period prints as nothing (else as 0).
    bool SaldoAnteriorVacio = false;
    // A cell the ledger writes itself (row 0-based); false: the field's value.
    virtual bool CeldaPropia(const TField* field, int fila, TLineReportCol* column);

private:
    TkxCustomDBGrid* m_grid = nullptr;
    QString m_caption;
    int m_salida = 1;
    std::unique_ptr<TLineReport> m_report;
};
