/*
 * Lets the user pick several active sub-accounts and returns their codes in one string.
 * DefineDefaultView sets the starting columns and filters, BuildQuery turns the passed value, the
 * typed text or the design filters into the running query, and Conforme collects the selected
 * rows. Whatever the source of the search, the status and length conditions are added on top, so
 * group accounts and inactive ones stay out.
 */
#include "accounting/ui/qzZEV512M.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/zevBuscarCuentas.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"

#include <QAction>
#include <QLineEdit>

namespace accounting {

namespace {
const QString k512MCuentas = QStringLiteral("ZEVCuentas");
const QString k512MCuenta = QStringLiteral("Cuenta");
const QString k512MPatron = QStringLiteral("zev512mpatron");
const QString k512MPrefijo = QStringLiteral("zev512mprefijo");
} // namespace

void TqzZEV512M::mfOnCreate()
{
    SetTitle(QStringLiteral("Seleccionar Subcuentas"));
    dcCuentas = CreateDataComponent<TdcZEVCuentas>(this, MainConnection());
    // Both makers need the source: the design one to define the view, the running one because
    // BuildQuery adds its columns and filters by hand.
    for (TkxQueryMaker* maker : {DesignQueryMaker(), QueryMaker()}) maker->Sources.Add(dcCuentas);
    QueryMaker()->SetConnection(MainConnection());
    SetMultiSelect(true);
    actConforme = AddSelectMenu();
    actConforme->setText(QStringLiteral("Conforme"));
    // F4 gathers the selection; the find window's own choice (Enter, a
    // double click) does nothing here.
    disconnect(actConforme, &QAction::triggered, this, nullptr);
    // Reconnected to this window's own method, so one click runs Conforme alone.
    connect(actConforme, &QAction::triggered, this, [this] { Conforme(); });
}

void TqzZEV512M::DefineDefaultView()
{
    TkxQueryMaker& design = *DesignQueryMaker();
    for (const char* f : {"Cuenta", "Titulo"}) {
        design.Columns.Add(k512MCuentas, QString::fromLatin1(f));
        design.Filters.Add(k512MCuentas, QString::fromLatin1(f));
    }
    design.Order.Add(k512MCuentas, k512MCuenta);
}

void TqzZEV512M::BuildQuery()
{
    TkxQueryMaker& q = *QueryMaker();
    const TkxQueryMaker& design = *DesignQueryMaker();
    q.Company = CurrentCompany();
    q.SQLParams.clear();
    const QString text = edtTexto->text().trimmed();
    const TkxDialect& dialect = q.Dialect();
    // The three sources exclude each other. A value from the caller wins, so a typed text is
    // ignored while it is set; next comes the typed text in simple mode, and last the filters of
    // the design.
    if (!LocateValue().IsEmpty()) {
        // The caller's value through the filter syntax ("572*", "a|b").
        q.Filters.Add(k512MCuentas, k512MCuenta)->Expression = LocateValue().ToString();
    } else if (SimpleMode()) {
        // Without a text no search condition is added, and the query lists all sub-accounts that
        // pass the two fixed conditions below.
        if (!text.isEmpty()) {
            TkxQueryFilter* f = q.Filters.Add(QString(), QString());
            f->ExpressionIsSQL = true;
            if (IsNumerico(text)) {
                f->Expression = k512MCuentas + QStringLiteral(".Cuenta LIKE :") + k512MPrefijo + QStringLiteral(" ESCAPE '\\'");
                // The code is expanded first, then escaped, and only then gets its %. Escaping
                // later would turn that wildcard into a plain character.
                q.SQLParams.append({k512MPrefijo, Variant(EscaparLike(ExpandirSubcuenta(text)) + u'%')});
            } else {
                QStringList parts;
                // The three columns share one named parameter, so the pattern is bound once.
                for (const char* c : {"Cuenta", "Titulo", "NombreComercial"})
                    parts << dialect.LikeCI(k512MCuentas + u'.' + QString::fromLatin1(c), u':' + k512MPatron) + QStringLiteral(" ESCAPE '\\'");
                // The brackets keep the OR inside this filter; without them the status and length
                // conditions would apply to only part of it.
                f->Expression = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
                q.SQLParams.append({k512MPatron, Variant(PatronBuscarCuenta(text, true))});
            }
        }
    } else {
        for (int i = 0; i < design.Filters.Count(); ++i) {
            const TkxQueryFilter* f = design.Filters.Items(i);
            q.Filters.Add(f->TableName, f->FieldName)->Expression = f->Expression;
        }
    }
    // Active sub-accounts only.
    q.Filters.Add(k512MCuentas, QStringLiteral("Estatus"))->Expression = QStringLiteral("0");
    TkxQueryFilter* longitud = q.Filters.Add(QString(), QString());
    longitud->ExpressionIsSQL = true;
    // With a sub-account length of 8 the condition reads LENGTH(ZEVCuentas.Cuenta) = 8, which
    // drops the shorter group codes.
    longitud->Expression = QStringLiteral("LENGTH(ZEVCuentas.Cuenta) = %1").arg(LongitudSubcuenta());
    // Columns and order are taken afresh from the design, so a repeated run doesn't list them
    // twice.
    q.Columns.Clear();
    q.Order.Clear();
    for (int i = 0; i < design.Columns.Count(); ++i) q.Columns.Add(design.Columns.Items(i)->TableName, design.Columns.Items(i)->FieldName);
    // Conforme reads this column, so it must be in the result even if the view hides it.
    if (!q.Columns.Find(k512MCuentas, k512MCuenta)) q.Columns.Add(k512MCuentas, k512MCuenta);
    for (int i = 0; i < design.Order.Count(); ++i)
        q.Order.Add(design.Order.Items(i)->TableName, design.Order.Items(i)->FieldName, design.Order.Items(i)->Descendent);
    q.ResultFields.Clear();
    q.ResultFields.Add(k512MCuentas, k512MCuenta);
    q.Prepare();
    q.Open();
}

void TqzZEV512M::Conforme()
{
    if (!ResultOpen()) return;
    TkxHourglass wait;
    TBookmarkList& selected = gridQuery->SelectedRows();
    // With nothing selected the window stays open and the link keeps its result.
    if (selected.Count() == 0) return;
    TDataSet* ds = ResultSource()->DataSet();
    QStringList cuentas;
    // Going to a bookmark moves the data set's current row, and the code is read from there. A row
    // that can't be reached any more is left out.
    for (int i = 0; i < selected.Count(); ++i)
        if (selected.GotoBookmark(selected.Item(i))) cuentas << ds->FieldByName(k512MCuenta)->AsString();
    // Two rows 57200001 and 57200002 give 57200001|57200002, the same form that BuildQuery accepts
    // as a starting value.
    Link().ResultValue = Variant(cuentas.join(u'|'));
    Link().SetResultKind(QStringLiteral("MS"));
    SetModalResult(mrOk);
}

} // namespace accounting
