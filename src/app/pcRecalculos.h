// The recalculations of the administration: rebuilds of the summary views
// and recalculations of stored columns, by name. The views belong to the
// libraries that own their tables, which register their rebuilds here
// (RegisterRecalculation) when they join the program; a rebuild no library
// has registered does nothing (its tables are not part of this program).
// The two recalculations of stored columns live here and run on the tables
// of theirs that the registered libraries declare.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TkxConnection;

namespace app {

using TkxRecalculation = std::function<void(TkxConnection& connection)>;

// A view that a registered library declares needs no registration: its
// rebuild is "Rebuild" + the view's name, which drops and creates it in one
// transaction (a failure keeps the old view and reaches the caller), with
// "Regenerar " + the name in the status meanwhile.
// Registers (or replaces) the operation of a name; an empty one removes it.
void RegisterRecalculation(const QString& name, TkxRecalculation operation);
// Registers under the name the rebuild of declared views, in order, with
// its own status text meanwhile (a view no registered library declares is
// passed over): a library's rebuild of a row of the window that is not one
// view of the same name, or that shows a text of its own.
void RegisterViewsRebuild(const QString& name, const QStringList& views, const QString& status);
bool IsRecalculationRegistered(const QString& name);
// Runs the operation of the name on the connection; nothing when none is
// registered.
void RunRecalculation(const QString& name, TkxConnection& connection);

// The rows of the recalculation window, in order: caption, row name and the
// operations it runs, in order.
struct TkxRecalculationRow {
    QString Caption;
    QString Name;
    QStringList Operations;
};
const QList<TkxRecalculationRow>& RecalculationRows();
// True when running the row would change something in this program: one of
// its operations is registered and, for a recalculation of stored columns,
// one of the tables it works on is declared.
bool RecalculationRowHasWork(const TkxRecalculationRow& row);

// The operations RegenerateAllViews runs on the shared connection, in order
// (RegenerarVistasSaldos and RegenerarVistaSaldosBancos follow on the given
// connection).
const QStringList& RegenerateAllViewsOrder();

// Every rebuild, in RegenerateAllViewsOrder on the program's shared
// connection (the given one when there is none), then RegenerarVistasSaldos
// and RegenerarVistaSaldosBancos on the given connection. The VAT-inclusive amounts are not recalculated.
void RegenerateAllViews(TkxConnection& connection);

// TotalFactura of every purchase and then every sales invoice.
void RecalculateInvoiceTotals(TkxConnection& connection);
// The VAT-inclusive price where it is missing or zero, and the
// VAT-inclusive amount of every quote, order and delivery-note line.
void RecalculateVatInclusiveAmounts(TkxConnection& connection);

// What the recalculations report doing (the windows show it in the status
// bar); empty: nothing is shown.
std::function<void(const QString& text)>& RecalculationStatusHook();

} // namespace app
