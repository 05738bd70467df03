/*
 * Lets the user tick several active warehouses and returns their codes as one string. OpenData
 * reads the rows and ticks the preselected codes; OpenRecord turns the ticks back into codes and
 * closes the window with mrOk.
 */
#include "masters/ui/qzGN015.h"

#include "framework/data/kxDataSet.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "products/dmAlmacenes.h"

namespace masters {

using products::TdcAlmacenes;

void TqzGN015::mfOnCreate()
{
    dcAlmacenes = CreateDataComponent<TdcAlmacenes>(this, Connection());
    SetTitle(QStringLiteral("Almacenes"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    DataSets().Add(dcAlmacenes->Query());
    SetDataSet(dcAlmacenes->Query());
    TkxModuleFormGridMultiSelect::mfOnCreate();
    AddOkMenu();
}

void TqzGN015::OpenData()
{
    dcAlmacenes->SelectWhere({QStringLiteral("Activo")}, 0, QStringLiteral("Codigo"), Variant(1), QStringLiteral("="));
    TkxModuleFormGridMultiSelect::OpenData();
    TDataSet* ds = dcAlmacenes->Query();
    const QString kCodigo = QStringLiteral("Codigo");
    // A code not found among the active warehouses is skipped, and a row already ticked is left
    // alone, so a repeated code does no harm.
    for (const QString& code : PreselectedKeys())
        if (ds->Locate(kCodigo, Variant(code), loCaseInsensitive) && !Selection().CurrentRowSelected())
            Selection().SetCurrentRowSelected(true);
    ds->First();
    if (!PreselectedKeys().isEmpty()) ds->Locate(kCodigo, Variant(PreselectedKeys().first()), loCaseInsensitive);
}

void TqzGN015::OpenRecord()
{
    TDataSet* ds = dcAlmacenes->Query();
    QStringList codes;
    // Rows are reached by bookmark, which moves the cursor. Ticking "01" and then "03" gives
    // "01|03"; no ticks give an empty string.
    for (int i = 0; i < Selection().Count(); ++i)
        if (Selection().GotoBookmark(Selection().Item(i))) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    Link().ResultValue = Variant(codes.join(u'|'));
    SetModalResult(mrOk);
}

} // namespace masters
