/*
 * Turns the query window into one whose result rows are edited in the grid. LoadComponentQuery
 * takes the filters and order of the design, writes them as SQL into a data component's own query
 * and binds that component's data set. Pending edits guard the way out: SetResultDataSet(nullptr)
 * asks through AskSaveChanges and throws EAbort on Cancel, which stops the inherited
 * ShowFilterPage before it changes anything, and LeaveResult swallows the exception. The cell
 * editor stays open, so key handling has to deal with focus both on the grid and inside its
 * editor.
 */
#include "framework/windows/kxModulQryBrowse.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSQL.h"
#include "framework/data/kxSQLParams.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModuls_p.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>

const QString kxModulQryBrowse::SaveChangesQuestion = QStringLiteral("¿Desea guardar los cambios pendientes?");

namespace {
bool Editing(const TDataSet* ds)
{
    // SetKey counts as pending too, so leaving in that state also brings up the question.
    const TDataSetState s = ds->State();
    return s == TDataSetState::Edit || s == TDataSetState::Insert || s == TDataSetState::SetKey;
}
} // namespace

TkxModuleQueryBrowse::TkxModuleQueryBrowse(QObject* caller, bool embedded) : TkxModuleQuery(caller, embedded)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE9, 0xE9, 0xE9));
    setPalette(p);
    // No "Selecciona" and no saved column set here.
    btnSelect->hide();
    // actions() returns a copy of the list, so removing from the grid inside the loop does not
    // disturb the iteration.
    for (QAction* a : gridQuery->actions())
        if (a->objectName() == QStringLiteral("actShowColumns")) gridQuery->removeAction(a);
    gridQuery->setContextMenuPolicy(Qt::DefaultContextMenu);
    // An editing grid.
    gridQuery->SetReadOnly(false);
    // Adds to the options already set, keeping those the base window chose.
    gridQuery->SetOptions(gridQuery->Options() | dgEditing | dgAlwaysShowEditor | dgColLines | dgRowLines);
    gridQuery->SetFixedColor(QColor(0xE9, 0xE9, 0xE9));
    gridQuery->CurrentRowColor = Qt::white;
    QPalette gp = gridQuery->palette();
    gp.setColor(QPalette::Base, Qt::white);
    gridQuery->setPalette(gp);
    m_constructor = new TkxSQLQueryConstructor(this);
    // "< &Atras" asks first; Cancel keeps the result page without a message.
    disconnect(btnFiltros, &QPushButton::clicked, nullptr, nullptr);
    // The inherited connection has to go first. Otherwise one click would run both slots, and the
    // inherited one would let the EAbort of a Cancel escape into Qt.
    connect(btnFiltros, &QPushButton::clicked, this, [this] { LeaveResult(); });
}

void TkxModuleQueryBrowse::LeaveResult()
{
    try {
        ShowFilterPage();
    } catch (const EAbort&) {
    }
}

TkxModuleQueryBrowse::~TkxModuleQueryBrowse() = default;

TDataSet* TkxModuleQueryBrowse::ResultDataSet() const { return gridQuery->DataSet(); }

// ------------------------------------------------------------ result

bool TkxModuleQueryBrowse::AskSaveChanges()
{
    // Returns true when the caller may go on: nothing pending, changes posted or changes dropped.
    // Cancel, or an answer other than yes or no, returns false and leaves the record in edit.
    TDataSet* ds = ResultDataSet();
    if (!ds || !Editing(ds)) return true;
    const int answer = ShowMessageDlgEx(kxModulQryBrowse::SaveChangesQuestion, Title(), TMsgDlgType::mtConfirmation,
                                        mbYesNoCancel, 1, false, 0);
    if (answer == mrYes) {
        ds->Post();
        return true;
    }
    if (answer == mrNo) {
        ds->Cancel();
        return true;
    }
    return false;
}

bool TkxModuleQueryBrowse::CloseQuery() { return AskSaveChanges(); }

void TkxModuleQueryBrowse::SetResultDataSet(TDataSet* dataSet)
{
    // Asks only when a bound set is about to be released. It throws before the grid or its columns
    // are touched, so after Cancel the edit continues where it was.
    if (!dataSet && ResultDataSet() && !AskSaveChanges()) throw EAbort(QString());
    auto& columns = gridQuery->Columns();
    // Fewer than two columns counts as no layout: one column per field is created, aligned like
    // its field. A layout with two or more columns is kept and only trimmed below.
    if (dataSet && columns.Count() < 2) {
        columns.Clear();
        for (TField* field : dataSet->Fields()) {
            TColumn* c = columns.Add();
            c->SetFieldName(field->FieldName());
            c->Title().SetAlignment(field->Alignment());
        }
    }
    TkxModuleQuery::SetResultDataSet(dataSet);
    if (dataSet) {
        // Columns of fields the set does not have go, from the last to the first.
        for (int i = columns.Count() - 1; i >= 0; --i)
            if (!dataSet->FindField(columns.Item(i)->FieldName())) columns.Delete(i);
    }
    // The base method has just enabled the button for a bound set; here it stays unused.
    btnSelect->setEnabled(false);
    if (dataSet) gridQuery->SetEditorMode(true);
}

void TkxModuleQueryBrowse::ExecuteQuery()
{
    // Unlike the base version, this binds no set itself. BuildQuery has to do it, for instance
    // through LoadComponentQuery.
    ReadSheet();
    {
        kxModuls::THourglass wait;
        QueryMaker()->Close();
        QueryMaker()->Clear();
        BuildQuery();
    }
    ShowResultPage();
}

void TkxModuleQueryBrowse::LoadComponentQuery(TkxDataComponent* component)
{
    TkxQueryMaker* from = DesignQueryMaker();
    TkxQueryMaker* to = QueryMaker();
    // Adds to the working maker without clearing it, so it relies on the Clear in ExecuteQuery; a
    // second call without one would repeat sources, filters and order.
    for (int i = 0; i < from->Sources.Count(); ++i) {
        const TkxQuerySource* s = from->Sources.Items(i);
        to->Sources.Add(s->DataComponent(), s->Caption);
    }
    for (int i = 0; i < from->Filters.Count(); ++i) {
        const TkxQueryFilter* f = from->Filters.Items(i);
        // Add takes only the table and field names; Assign then copies the rest of the filter,
        // such as its value.
        to->Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
    for (int i = 0; i < from->Order.Count(); ++i) {
        const TkxQueryOrderItem* o = from->Order.Items(i);
        to->Order.Add(o->TableName, o->FieldName, o->Descendent)->Assign(*o);
    }
    // WhereText writes the condition and collects its values in params, so it must run before
    // ApplyTo. Both end up in the same query: the text through SetSQLText, the values through its
    // Params.
    TkxSQLParamList params;
    const QString where = to->WhereText(params);
    const QString order = to->OrderByText();
    // The constructor object is reused for each search, so the clauses of the last one are removed
    // first.
    m_constructor->Clear();
    m_constructor->AddSelect(QStringLiteral("*"));
    m_constructor->AddFrom(component->Connection()->Dialect().QuoteIdentifier(component->TableName()));
    m_constructor->AddWhere(where, QStringLiteral("AND"));
    m_constructor->AddOrderBy(order);
    TkxDataQuery* q = component->Query();
    // Closed before its text is replaced, and opened only once the parameter values are in place.
    q->Close();
    q->SetSQLText(m_constructor->GetSQL());
    params.ApplyTo(q->Params());
    q->Open();
    SetResultDataSet(component->DataSet());
}

void TkxModuleQueryBrowse::ShowFilterPage()
{
    TkxModuleQuery::ShowFilterPage();
    btnSelect->hide();
}

void TkxModuleQueryBrowse::ShowResultPage()
{
    TkxModuleQuery::ShowResultPage();
    // The base method made this button the default. It is hidden here, so it gives that role up,
    // and the grid takes the focus again afterwards.
    btnSelect->hide();
    btnSelect->setDefault(false);
    gridQuery->setFocus();
}

void TkxModuleQueryBrowse::RefreshResult()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active()) return;
    kxModuls::THourglass wait;
    // Refreshes the bound set itself, not the working query maker, which in this window only
    // supplies the conditions.
    ds->Refresh();
    gridQuery->SetEditorMode(true);
}

void TkxModuleQueryBrowse::LoadViewUserData()
{
    TkxModuleQuery::LoadViewUserData();
    // No stored layout (a stored layout of one column counts as none): the
    // default columns, in their order (an empty list leaves none).
    if (gridQuery->Columns().FollowsDataSet() || gridQuery->Columns().Count() <= 1)
        SetGridColumns(m_defaultColumns, gridQuery);
}

void TkxModuleQueryBrowse::ExecuteCommand(uint8_t kind)
{
    // Save; the rest as the query window.
    if (kind != 1) {
        TkxModuleQuery::ExecuteCommand(kind);
        return;
    }
    // Kind 1 without an open result does nothing. A set that is open but not in an editing state
    // is not posted.
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active()) return;
    ds->UpdateRecord();
    if (Editing(ds)) ds->Post();
}

void TkxModuleQueryBrowse::Find()
{
    // The grid keeps its cell editor open: the focus may be in the editor.
    QWidget* focus = QApplication::focusWidget();
    // With the focus outside the grid, for example on a button, the command is ignored.
    if (!focus || !(focus == gridQuery || gridQuery->isAncestorOf(focus))) return;
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active()) return;
    if (!m_search) {
        m_search = new TkxDBSearch(this);
        m_search->IgnoreCase = true;
        m_search->SetOwnerForm(this);
    }
    // The search object is created once and kept, but set and grid are assigned each time because
    // another search may have bound a different set.
    m_search->DataSet = ds;
    m_search->Grid = gridQuery;
    m_search->Execute();
}

bool TkxModuleQueryBrowse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridQuery && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Escape) {
            // Goes through LeaveResult, so a Cancel in the question ends quietly instead of
            // throwing out of an event filter.
            LeaveResult();
            return true;
        }
        const QString text = e->text();
        // Ctrl+B can arrive as the control character 2 or as the key with its modifier; both are
        // accepted.
        if ((text.size() == 1 && text[0].unicode() == 2) ||
            (e->key() == Qt::Key_B && (e->modifiers() & Qt::ControlModifier))) {
            Find();
            return true;
        }
        // Every other key is the grid's (and its editor's).
        return TkxModuleStoreForm::eventFilter(watched, event);
    }
    return TkxModuleQuery::eventFilter(watched, event);
}

void TkxModuleQueryBrowse::keyPressEvent(QKeyEvent* event)
{
    // Escape in the grid's cell editor is Escape on the grid.
    QWidget* focus = QApplication::focusWidget();
    // A key pressed in the editor is not watched by eventFilter, which compares with the grid
    // itself, but Qt passes it up to the window if the editor leaves it unhandled. isAncestorOf is
    // false for the grid itself, so the two paths do not overlap.
    if (event->key() == Qt::Key_Escape && focus && gridQuery->isAncestorOf(focus)) {
        LeaveResult();
        return;
    }
    TkxModuleQuery::keyPressEvent(event);
}
