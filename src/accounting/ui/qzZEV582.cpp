/*
 * Searches the analytic centres with one query maker that is built when the window is created and
 * refilled at each search. RunSearch closes it, sets the row limit and the filters anew and
 * reopens it; m_primera marks the first successful search, which ignores the text as a filter and
 * uses it only to place the cursor. AcceptRecord and Crear then work on the current row of that
 * same query.
 */
#include "accounting/ui/qzZEV582.h"

#include "accounting/dmZEVAnalitica.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"

#include <QMenu>

namespace accounting {

namespace {
const QString k582Centros = QStringLiteral("ZEVCentros");
const QString k582Codigo = QStringLiteral("Codigo");
const QString k582Estatus = QStringLiteral("Estatus");
} // namespace

void TqzZEV582::mfOnCreate()
{
    SetTitle(QStringLiteral("Buscar Centro"));
    dcCentros = CreateDataComponent<TdcZEVCentros>(this, Connection());
    m_maker = new TkxQueryMaker(this);
    m_maker->SetConnection(Connection());
    m_maker->Sources.Add(dcCentros);
    m_maker->Order.Add(k582Centros, k582Codigo);
    m_maker->SetApplyFieldAttributes(true);
    for (TField* f : dcCentros->DataSet()->Fields()) {
        // A calculated field has no column in the table, so it can't be selected by the query.
        if (f->Calculated()) continue;
        m_maker->Columns.Add(k582Centros, f->FieldName())->DisplayLabel = f->DisplayLabel();
    }
    SetDataSet(m_maker->GetQuery());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;Tipo"));
    OptionsSheet->BeginUpdate();
    TkxDataSheetNode* estatus = OptionsSheet->Add(k582Estatus, k582Estatus, ntList);
    // The position in this list is the value compared with the Estatus field: 0 for "Activo", 1
    // for "Baja". Reordering the items would change what RunSearch filters.
    estatus->Items() = QStringList{QStringLiteral("Activo"), QStringLiteral("Baja")};
    estatus->SetValue(0);
    AddMaxRowsOption();
    OptionsSheet->EndUpdate();
    // The first search lists every centre whatever the text.
    InitialText = QStringLiteral(" ");
    QMenu* crear = AddMenu(QStringLiteral("  Crear  "), QStringLiteral("mnuCrear"));
    actCrear = AddAction(QStringLiteral("  Crear  "), crear, 0, QStringLiteral("actCrear"), QString(), [this] { Crear(); });
    AddOkMenu();
}

void TqzZEV582::RunSearch(const QString& text)
{
    m_maker->Close();
    // Without this the conditions of the previous search would pile up on the new ones.
    m_maker->Filters.Clear();
    m_maker->Top = GetMaxRows();
    const Variant estatus = OptionsSheet->NodeByName(k582Estatus)->GetValue();
    m_maker->Filters.Add(k582Centros, k582Estatus)->Expression = QString::number(estatus.IsEmpty() ? 0 : estatus.ToInt());
    const QString t = text.trimmed();
    // "12" searches Codigo for "12*" and "norte" searches Descripcion for "norte*"; a blank text
    // leaves the status as the only condition.
    if (!m_primera && !t.isEmpty()) {
        // Through the filter syntax, whose values are bound.
        const QString campo = t.front().isDigit() ? k582Codigo : QStringLiteral("Descripcion");
        m_maker->Filters.Add(k582Centros, campo)->Expression = t + u'*';
    }
    try {
        m_maker->Prepare();
    } catch (const std::exception&) {
        // The query stays closed, and AcceptRecord and Crear do nothing while it is.
        return;
    }
    m_maker->Open();
    if (m_primera) {
        m_primera = false;
        // Stand on the code passed in.
        TDataSet* ds = m_maker->GetQuery();
        // Compares the whole code, ignoring case, and leaves the cursor on the match; with no
        // match it returns to the first row.
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(k582Codigo)->AsString().compare(t, Qt::CaseInsensitive) == 0) return;
        ds->First();
    }
}

void TqzZEV582::AcceptRecord()
{
    TDataSet* ds = m_maker->GetQuery();
    // With no row to hand back the window stays open, as no modal result is set.
    if (!ds->Active() || ds->IsEmpty()) return;
    Link().ResultValue = ds->FieldByName(k582Codigo)->Value();
    Link().SetResultKind(QStringLiteral("PK"));
    SetModalResult(mrOk);
}

void TqzZEV582::Crear()
{
    TDataSet* ds = m_maker->GetQuery();
    if (!ds->Active()) return;
    TkxModuleForm* centros = CreateModule(QStringLiteral("TqzZEV581"));
    // An empty list still opens the window, with an empty value in place of a code.
    centros->Link().InputValue = ds->IsEmpty() ? Variant() : ds->FieldByName(k582Codigo)->Value();
    centros->Link().SetInputKind(QStringLiteral("PK"));
    centros->ShowModule();
}

} // namespace accounting
