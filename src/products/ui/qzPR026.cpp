/*
 * Lets the user tick several product types and returns their codes joined by "|". OpenData turns
 * the preselected keys into ticks, and OpenRecord gathers the ticks through Marcados.
 */
#include "products/ui/qzPR026.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBGrids.h"
#include "products/dmProductosDescriptivos.h"

namespace products {

namespace {
const QString kCodigoTipo = QStringLiteral("Codigo");
}

void TqzPR026::mfOnCreate()
{
    dcTipos = CreateDataComponent<TdcProductosTipos>(this, Connection());
    SetTitle(QStringLiteral("Productos Tipos"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcTipos->Query());
    SetDataSet(dcTipos->Query());
    TkxModuleFormGridMultiSelect::mfOnCreate();
    AddOkMenu();
}

void TqzPR026::OpenData()
{
    TDataSet* ds = dcTipos->Query();
    ds->DisableControls();
    // Sorting by code here is what puts the result of Marcados in code order.
    dcTipos->SelectAll(kCodigoTipo);
    TkxModuleFormGridMultiSelect::OpenData();
    // Unknown codes are passed over, and a repeated code finds its row already ticked.
    for (const QString& code : PreselectedKeys())
        if (ds->Locate(kCodigoTipo, Variant(code), loCaseInsensitive) && !Selection().CurrentRowSelected())
            Selection().SetCurrentRowSelected(true);
    ds->First();
    if (!PreselectedKeys().isEmpty()) ds->Locate(kCodigoTipo, Variant(PreselectedKeys().first()), loCaseInsensitive);
    ds->EnableControls();
}

QStringList TqzPR026::Marcados() const
{
    TDataSet* ds = dcTipos->Query();
    QStringList codes;
    if (!ds->Active()) return codes;
    // Ticks are read from the current row, so the walk moves the cursor; the code kept here brings
    // it back.
    const Variant place(ds->IsEmpty() ? QString() : ds->FieldByName(kCodigoTipo)->AsString());
    for (ds->First(); !ds->Eof(); ds->Next())
        if (Selection().CurrentRowSelected()) codes << ds->FieldByName(kCodigoTipo)->AsString();
    ds->Locate(kCodigoTipo, place);
    return codes;
}

void TqzPR026::OpenRecord()
{
    // With nothing ticked the result is an empty string, still with mrOk.
    Link().ResultValue = Variant(Marcados().join(u'|'));
    SetModalResult(mrOk);
}

} // namespace products
