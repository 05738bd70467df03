// What the print of the account statement and its open items make of the
// statement's lines, without a widget. The lines are a dataset with the
// fields of TpcExtracto::Lineas() (Fecha, Documento, Debe, Haber, Saldo ...);
// marker rows (more lines, an earlier year) have an empty Fecha.
//
// The print takes a period: proposed from the grid's current row, typed as
// a date range ("01-03-2026..31-03-2026", "01-03-2026..", one date) or a
// named period; it prints the balance before the period ("SALDO ANTERIOR"),
// the lines of the period and their debit and credit sums.
//
// The open items ("Documentos Vivos") group the lines by document and keep
// the documents whose debits and credits do not cancel out.
#pragma once

#include "framework/data/kxExtractoPeriodo.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TkxMemoryDataSet;

namespace accounting {

// The period the print proposes: from the date of the row after the current
// one (the first row when the current row is the last; a row without date
// leaves the start open) to the date of the last row, written as a date
// range that TextToDateRange reads back. Empty for an empty dataset.
QString PeriodoPropuestoExtracto(const TDataSet* lineas);

// The dates of a period text: a named period gives its dates (computed
// from hoy, today when null), a missing start stays null, a missing end is
// 31-12-9999, a single date is both ends.
void FechasPeriodoExtracto(const QString& periodo, QDate& desde, QDate& hasta, QDate hoy = QDate());

// What the print of a period takes from the lines, in the dataset's order.
struct TPeriodoExtracto {
    QDate Desde, Hasta;
    // The Saldo of the last row before the first row dated on or after the
    // start (an empty Saldo counts as 0); 0 when there is none.
    Money SaldoAnterior;
    // The rows printed (0-based indexes in the dataset's order): from that
    // first row while the date is not after the end.
    QList<int> Filas;
    // The sums of Debe and Haber of those rows.
    Money TotalDebe, TotalHaber;
};
TPeriodoExtracto CalcularPeriodoExtracto(const TDataSet* lineas, const QDate& desde, const QDate& hasta);
TPeriodoExtracto CalcularPeriodoExtracto(const TDataSet* lineas, const QString& periodo, QDate hoy = QDate());

// The statement's columns as the framework's ledger print names them.
const TkxColumnasExtracto& ColumnasExtractoContable();

// Whether the row (0-based, in the dataset's order) is ticked: Punteo above 0.
bool FilaPunteada(const TDataSet* lineas, int fila);

// The open items of the statement's lines. SetLineas copies every row into
// the source copy, sorted on Documento and Fecha descending (documents that
// differ only in letter case kept apart), and builds the shown table.
class TpcDocumentosVivos : public QObject {
public:
    // The orders of the shown table.
    enum TOrden { Documento = 0, Importe = 1, Fecha = 2, Concepto = 3, Signo = 4 };

    explicit TpcDocumentosVivos(QObject* owner = nullptr);
    ~TpcDocumentosVivos() override;

    // Copies the rows (marker rows included) and builds the open items.
    void SetLineas(const TDataSet* lineas);
    // The copy of the lines, and the table the window shows (null before
    // SetLineas).
    TkxMemoryDataSet* Origen() const;
    TkxMemoryDataSet* Tabla() const;

    // true "Solo Documentos Vivos": the rows of the documents whose Debe −
    // Haber sum is not zero (rows without date are no document's); false
    // "Todos": every row. The table is then sorted on Documento;Fecha and
    // placed on its first row, the order Documento.
    void SetSoloVivos(bool soloVivos);
    bool SoloVivos() const;
    // Documento "Documento;Fecha", Importe "Importe;Fecha", Fecha
    // "Fecha;Linea", Concepto "Concepto;Fecha", Signo "Signo;Fecha"; texts
    // ignoring letter case.
    void SetOrden(int orden);
    int Orden() const;
    static QString TextoOrden(int orden);

    // Called on the shown table each time it is built, before it is sorted
    // (the window gives its fields the captions and formats of the journal).
    std::function<void(TkxMemoryDataSet* tabla)> DecorarCampos;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace accounting
