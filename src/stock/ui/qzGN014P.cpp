/*
 * Lists warehouses in a read-only grid and hands the code of the chosen one back to the caller.
 * mfOnCreate builds the component whose query feeds the grid, OpenData fills it whole or through
 * Filtro, and OpenRecord ends the window with the result. Filtro has to be set before the data are
 * opened.
 */
#include "stock/ui/qzGN014P.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "products/dmAlmacenes.h"

namespace stock {

void TqzGN014P::mfOnCreate()
{
    dcAlmacenes = CreateDataComponent<products::TdcAlmacenes>(this, Connection());
    SetTitle(QStringLiteral("Almacenes"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcAlmacenes->Query());
    SetDataSet(dcAlmacenes->Query());
    TkxModuleFormGrid::mfOnCreate();
    SetReadOnly(1);
    SetGridMode(1);
    AddOkMenu();
}

void TqzGN014P::OpenData()
{
    if (Filtro.trimmed().isEmpty()) {
        dcAlmacenes->SelectAll(QStringLiteral("Codigo"));
    } else {
        // The filter's values go bound; a text the parser rejects stops here.
        TkxFieldFilterParser parser(Connection()->Dialect());
        parser.QualifiedExpression = true;
        TkxSQLParamList valores;
        if (!parser.Parse(QStringLiteral("Almacenes.Codigo"), TFieldType::String, Filtro, valores)) RaiseStop(parser.ErrorMessage);
        QString sql = QStringLiteral("SELECT * FROM Almacenes WHERE Empresa = :gnEmpresa AND Activo = 1");
        // The brackets keep an OR of the filter inside the other conditions: without them, company
        // AND active AND A OR B would also take rows of other companies that match B.
        if (!parser.Result.trimmed().isEmpty()) sql += QStringLiteral(" AND ( ") + parser.Result + QStringLiteral(" )");
        sql += QStringLiteral(" ORDER BY Codigo");
        TkxDataQuery* q = dcAlmacenes->Query();
        q->Close();
        q->SetSQLText(sql);
        q->Params().ParamByName(QStringLiteral("gnEmpresa")).SetValue(Variant(Session().CurrentCompany));
        valores.ApplyTo(q->Params());
        q->Open();
    }
    TkxModuleFormGrid::OpenData();
}

void TqzGN014P::OpenRecord()
{
    TDataSet* ds = dcAlmacenes->Query();
    // Without a current row there is no result and the window stays open.
    if (!ds->Active() || ds->IsEmpty()) return;
    Link().ResultValue = Variant(ds->FieldByName(QStringLiteral("Codigo"))->AsString());
    SetModalResult(mrOk);
}

} // namespace stock
