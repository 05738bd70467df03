/*
 * Binds one query to the form, its data set list and its grid, so the row the user stands on is
 * the record whose code OpenRecord hands back.
 */
#include "framework/reports/ui/qzGN097C.h"

#include "framework/reports/kxFormatosDocumentos.h"

void TqzGN097C::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    m_formatos = CreateDataComponent<TdcFormatosDocumentosCab>(this, Connection());
    DataSets().Add(m_formatos->Query());
    SetDataSet(m_formatos->Query());
    SetGridDataSet(m_formatos->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    SetTitle(QStringLiteral("Fomatos"));
    SetReadOnly(1);
    SetGridMode(1);
    AddOkMenu();
}

void TqzGN097C::OpenData()
{
    m_formatos->SelectAll(QStringLiteral("Codigo"));
}

void TqzGN097C::OpenRecord()
{
    if (Link().Mode() != QStringLiteral("LOOKUP")) return;
    TDataSet* ds = m_formatos->Query();
    // Without a current row the form stays open and ResultValue keeps what it had.
    if (!ds->Active() || ds->IsEmpty()) return;
    Link().ResultValue = ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    SetModalResult(mrOk);
}
