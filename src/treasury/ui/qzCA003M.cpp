/*
 * Shows the movements of one bank in a grid that takes no edits. mfOnCreate prepares the component
 * and columns, and OpenData rebuilds the query from the bank code in the link; a reload takes the
 * same path, so it reads the link again.
 */
#include "treasury/ui/qzCA003M.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "portfolio/dmBancosMovimientos.h"

namespace treasury {

void TqzCA003M::mfOnCreate()
{
    dcMovimientos = CreateDataComponent<portfolio::TdcBancosMovimientos>(this, Connection());
    DataSets().Add(dcMovimientos->Query());
    SetDataSet(dcMovimientos->Query());
    SetGridDataSet(dcMovimientos->Query());
    SetDefaultColumns(QStringLiteral("FechaOperacion;FechaValorOperacion;ConceptoComun;ConceptoPropio;SignoOperacion;"
                                     "ImporteOperacion;DocumentoOperacion;Referencia1;"));
    SetGridMode(1);
    SetReadOnly(1);
    SetTitle(QStringLiteral("Movimientos Banco"));
}

void TqzCA003M::OpenData()
{
    const QString banco = Link().InputValue.ToString().trimmed();
    SetTitle(QStringLiteral("Movimientos Banco ") + banco);
    TkxDataQuery* q = dcMovimientos->Query();
    // A reload finds the query open, so it is closed before its text and parameters change.
    q->Close();
    q->SetSQL({QStringLiteral("SELECT * FROM BancosMovimientos WHERE Empresa = :PARAM_EMPRESA AND Banco = :BANCO"),
               QStringLiteral("ORDER BY FechaOperacion, NumOperacion")});
    // The company is part of the condition, so another company's movements under the same bank
    // code stay out.
    q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q->ParamByName(QStringLiteral("BANCO")).SetAsString(banco);
    q->Open();
}

} // namespace treasury
