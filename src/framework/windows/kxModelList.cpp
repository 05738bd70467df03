/*
 * Lists the stored designs of one window class and design type by name, and passes the chosen
 * row's name back through the link.
 */
#include "framework/windows/kxModelList.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxMessages.h"

void TkxModelList::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    m_store = new TkxDCFormStore(Connection(), this);
    SetTitle(QStringLiteral("Lista Vistas"));
    SetDefaultColumns(QStringLiteral("Name"));
    DataSets().Add(m_store->Query());
    SetDataSet(m_store->Query());
    SetGridDataSet(m_store->Query());
}

void TkxModelList::OpenData()
{
    const bool found =
        m_store->SelectWhere({QStringLiteral("ID"), QStringLiteral("Type")}, 0, QStringLiteral("Name"),
                             VarArrayOf({FormClassName, DesignType}), VarArrayOf({QStringLiteral("="), QStringLiteral("=")}));
    // The partial match ignores case, so DesignName "cli" can land on "Clientes".
    if (found && !DesignName.isEmpty())
        m_store->Query()->Locate(QStringLiteral("Name"), DesignName, loCaseInsensitive | loPartialKey);
}

void TkxModelList::OpenRecord()
{
    // Outside LOOKUP mode, or with no current row, neither ResultValue nor the modal result is
    // touched.
    if (Link().Mode() != QStringLiteral("LOOKUP")) return;
    TDataSet* ds = m_store->Query();
    if (!ds->Active() || ds->IsEmpty()) return;
    Link().ResultValue = ds->FieldByName(QStringLiteral("Name"))->AsString();
    SetModalResult(mrOk);
}
