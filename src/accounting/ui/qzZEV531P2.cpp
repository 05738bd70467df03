/*
 * Fits the framework's ledger print to the account statement: it names the columns to print and
 * the one holding the concept, and fills the Punteo cell itself.
 */
#include "accounting/ui/qzZEV531P2.h"

#include "accounting/pcExtractoInforme.h"
#include "framework/data/kxFields.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxGrids.h"

namespace accounting {

namespace {
// The tick mark of a ticked line in the Punteo column.
const QString kP2Punteado = QStringLiteral("\u00B7");
} // namespace

void TqzZEV531P2::Ejecutar(QWidget* parent, TkxCustomDBGrid* grid, const QString& caption, const QString& periodo,
                           int salida)
{
    TkxModuleExtracto::Ejecutar(QStringLiteral("TqzZEV531P2"), parent, grid, caption, periodo, salida);
}

void TqzZEV531P2::mfOnCreate()
{
    // The base runs first, so its own setup cannot replace the two settings below.
    TkxModuleExtracto::mfOnCreate();
    Columnas = ColumnasExtractoContable();
    ColumnaConcepto = QStringLiteral("Concepto");
}

bool TqzZEV531P2::CeldaPropia(const TField* field, int fila, TLineReportCol* column)
{
    // The field name is compared without case; false means the cell was not filled here.
    if (field->FieldName().compare(QStringLiteral("Punteo"), Qt::CaseInsensitive) != 0) return false;
    column->SetAsString(FilaPunteada(Grid()->DataSet(), fila) ? kP2Punteado : QString());
    return true;
}

} // namespace accounting
