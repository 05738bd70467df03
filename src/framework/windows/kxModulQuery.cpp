/*
 * Lists the rows of a query that is defined in one query maker and run in another. BuildQuery
 * copies the definition into the running maker, opens it and hands its result set to the grid
 * through one data source. The first show and command 4 both go through it, so changes to the
 * definition reach the grid only then. A double click and the Enter key take separate paths, a
 * grid handler and the event filter, but both end in OpenSelectedRow.
 */
#include "framework/windows/kxModulQuery.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxQuery.h"
#include "framework/windows/kxGrids.h"

#include <QKeyEvent>
#include <QVBoxLayout>

struct TkxModuleQuery::Private {
    TkxQueryMaker* def = nullptr;
    TkxQueryMaker* running = nullptr;
    TkxDBGrid* grid = nullptr;
    TDataSource* source = nullptr;
    // Set at the first show, so that showing the window again keeps the rows instead of running
    // the query again.
    bool built = false;
};

TkxModuleQuery::TkxModuleQuery(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    d->def = new TkxQueryMaker(this);
    d->running = new TkxQueryMaker(this);
    d->def->SetConnection(Connection());
    d->running->SetConnection(Connection());
    d->source = new TDataSource(this);
    d->grid = new TkxDBGrid(ClientArea());
    d->grid->setObjectName(QStringLiteral("Grid"));
    d->grid->EnterAsTab = false;
    d->grid->SetDataSource(d->source);
    d->grid->OnDblClick = [this](TkxCustomDBGrid*) { OpenSelectedRow(); };
    d->grid->installEventFilter(this);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->grid);
}

TkxModuleQuery::~TkxModuleQuery()
{
    // The grid belongs to the client area, not to d, so it is still alive after this body ends.
    d->grid->removeEventFilter(this);
}

TkxQueryMaker* TkxModuleQuery::DefQueryMaker() const { return d->def; }
TkxQueryMaker* TkxModuleQuery::QueryMaker() const { return d->running; }
TkxDBGrid* TkxModuleQuery::Grid() const { return d->grid; }
TDataSource* TkxModuleQuery::GridDataSource() const { return d->source; }

void TkxModuleQuery::CopyDefinition()
{
    TkxQueryMaker* from = d->def;
    TkxQueryMaker* to = d->running;
    // Without the clear, each refresh would append to the last build: three columns would become
    // six.
    to->Clear();
    to->Top = from->Top;
    for (int i = 0; i < from->Sources.Count(); ++i) {
        const TkxQuerySource* s = from->Sources.Items(i);
        to->Sources.Add(s->DataComponent(), s->Caption);
    }
    for (int i = 0; i < from->Filters.Count(); ++i) {
        const TkxQueryFilter* f = from->Filters.Items(i);
        to->Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
    for (int i = 0; i < from->Columns.Count(); ++i) {
        const TkxQueryCol* c = from->Columns.Items(i);
        // An expression column has no table and field to be added by, so it is created from its
        // expression; Assign then copies the other settings in both cases.
        TkxQueryCol* copy = c->ColType() == TkxQueryColType::qcExpression
                                ? to->Columns.AddExpression(c->FieldName, c->Expression())
                                : to->Columns.Add(c->TableName, c->FieldName);
        copy->Assign(*c);
    }
    for (int i = 0; i < from->Order.Count(); ++i) {
        const TkxQueryOrderItem* o = from->Order.Items(i);
        to->Order.Add(o->TableName, o->FieldName, o->Descendent)->Assign(*o);
    }
}

void TkxModuleQuery::BuildQuery()
{
    d->running->Close();
    CopyDefinition();
    d->running->Prepare();
    d->running->Open();
    d->source->SetDataSet(d->running->GetQuery());
}

void TkxModuleQuery::ExecuteCommand(uint8_t kind)
{
    if (kind == 4) {
        BuildQuery();
        return;
    }
    TkxModuleStoreForm::ExecuteCommand(kind);
}

void TkxModuleQuery::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    if (d->built) return;
    // Set before the build, so a query that fails to open is not tried again at each show; command
    // 4 still runs it.
    d->built = true;
    BuildQuery();
}

bool TkxModuleQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            OpenSelectedRow();
            // The key stops here, so the grid does not act on it as well.
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
