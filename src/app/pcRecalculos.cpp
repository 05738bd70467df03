/*
 * Keeps a registry of named recalculations and runs them on a given connection. A name resolves
 * first to a registered operation and otherwise to a view that a library declares, whose name
 * follows "Rebuild"; a name that resolves to neither is silently passed over. The row table and
 * the overall order refer to operations by name only, so they may list work that the present
 * libraries do not supply. Two functions update stored columns with SQL instead of rebuilding
 * views. Progress texts go through one shared hook.
 */
#include "app/pcRecalculos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"

#include <QHash>

#include <optional>

namespace app {

namespace {

// Built on the first call, so a registration made during the static initialisation of another
// source file already finds it ready.
QHash<QString, TkxRecalculation>& Registry()
{
    static QHash<QString, TkxRecalculation> registry;
    return registry;
}

void Status(const QString& text)
{
    // The hook is optional: while nobody has set it, calling the empty function would throw
    // std::bad_function_call.
    if (RecalculationStatusHook()) RecalculationStatusHook()(text);
}

// A statement through the connection's query execution (its text and time
// go to the SQL trace).
void Execute(TkxConnection& connection, const QString& sql)
{
    TkxQuery query(nullptr);
    query.SetConnection(&connection);
    query.SetSQLText(sql);
    query.ExecSQL();
}

// The tables of the list that the program's libraries declare: the others
// belong to parts of the program not present, and the database lacks them.
QStringList DeclaredOf(const QStringList& tables)
{
    // Keeps the order of the given list, which is also the order in which the tables are updated.
    QStringList present;
    for (const QString& t : tables)
        if (FindDeclaredTable(t)) present << t;
    return present;
}

// The rebuild of a view that a registered library declares (its library's
// TkxLibrary::Views) is named "Rebuild" + the view's name: the library
// contributes it with the declaration.
const QString kRebuild = QStringLiteral("Rebuild");

std::optional<TkxViewDecl> DeclaredViewOf(const QString& operation)
{
    // The prefix must match exactly, while the rest matches a view name in any case:
    // "RebuildVistaOT_Clientes" looks for the view "VistaOT_Clientes". An operation without the
    // prefix, such as "RegenerarVistasSaldos", never resolves to a view here.
    if (!operation.startsWith(kRebuild)) return std::nullopt;
    const QString name = operation.mid(kRebuild.size());
    for (const TkxViewDecl& view : DeclaredViews())
        if (view.Name.compare(name, Qt::CaseInsensitive) == 0) return view;
    return std::nullopt;
}

// Drops each view and creates it again in one transaction, with the status
// text meanwhile: when a creation fails the old view stays and the error
// reaches the caller.
void RebuildDeclaredViews(TkxConnection& connection, const QList<TkxViewDecl>& views, const QString& status)
{
    Status(status);
    try {
        // The views are rebuilt one after another, and the first failure leaves the later ones as
        // they were.
        for (const TkxViewDecl& view : views) RebuildView(connection, view);
    } catch (...) {
        // Clears the status before passing the error on, or the text would go on announcing a
        // rebuild that has already stopped.
        Status(QString());
        throw;
    }
    Status(QString());
}

// These names are the keys that registrations, the rows and the overall order must share letter
// for letter, because the registry lookup is case-sensitive.
const QString kOT = QStringLiteral("RebuildVistaOT_Clientes");
const QString kSaldos = QStringLiteral("RegenerarVistasSaldos");
// The sums of the banks' movements, made again with the accounting's balances.
const QString kSaldosBancos = QStringLiteral("RegenerarVistaSaldosBancos");
const QString kInvoiceTotals = QStringLiteral("RecalculateInvoiceTotals");
const QString kVatAmounts = QStringLiteral("RecalculateVatInclusiveAmounts");
// The tables the two recalculations of stored columns work on.
const QStringList kInvoiceTables{QStringLiteral("FacturasCompras"), QStringLiteral("FacturasVentas")};
const QStringList kVatTables{QStringLiteral("DocumentosVentasLin"), QStringLiteral("AlbaranesVentasLin")};

} // namespace

std::function<void(const QString& text)>& RecalculationStatusHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void RegisterRecalculation(const QString& name, TkxRecalculation operation)
{
    // An empty function is never stored, so the presence of a key in the registry is enough to
    // know that there is something to run.
    if (operation) Registry().insert(name, std::move(operation));
    else Registry().remove(name);
}

void RegisterViewsRebuild(const QString& name, const QStringList& views, const QString& status)
{
    // The names and the text are captured by value because the operation outlives this call. The
    // views are looked up when it runs, not now, so a library may register the rebuild before its
    // views are declared.
    RegisterRecalculation(name, [views, status](TkxConnection& connection) {
        QList<TkxViewDecl> declared;
        // The prefix is added only because DeclaredViewOf expects an operation name and strips it
        // again.
        for (const QString& view : views)
            if (const auto decl = DeclaredViewOf(kRebuild + view)) declared << *decl;
        RebuildDeclaredViews(connection, declared, status);
    });
}

bool IsRecalculationRegistered(const QString& name)
{
    // Follows the same two sources as RunRecalculation; keep both in step, or a row could be
    // offered that does nothing when run.
    return Registry().contains(name) || DeclaredViewOf(name).has_value();
}

void RunRecalculation(const QString& name, TkxConnection& connection)
{
    // A copy: an operation may register others while it runs.
    const TkxRecalculation operation = Registry().value(name);
    // A registered operation wins over a declared view of the same name, which lets a library
    // replace the plain rebuild with its own. value() gives an empty function for an unknown name,
    // and the lookup then falls through to the views.
    if (operation) operation(connection);
    else if (const auto view = DeclaredViewOf(name))
        RebuildDeclaredViews(connection, {*view}, QStringLiteral("Regenerar ") + view->Name);
}

const QList<TkxRecalculationRow>& RecalculationRows()
{
    // An operation may belong to several rows, as kOT does under Ventas and Taller; running both
    // rows repeats the rebuild. Names that resolve to nothing may stay listed, since
    // RecalculationRowHasWork tells whether a row is of use.
    static const QList<TkxRecalculationRow> rows{
        {QStringLiteral("Stocks"), QStringLiteral("Stocks"),
         {QStringLiteral("RebuildVistaProductosStocks"), QStringLiteral("RebuildVistaProductosPdtServir"),
          QStringLiteral("RebuildVistaProductosPdtRecibir"), QStringLiteral("RebuildVistaMFSProductosStocks"),
          QStringLiteral("RebuildVistasOrdenesProduccion")}},
        {QStringLiteral("Compras"), QStringLiteral("Compras"),
         {QStringLiteral("RebuildVistaAlbaranesComprasTotales"), QStringLiteral("RebuildVistaAlbaranesComprasProveedores"),
          QStringLiteral("RebuildVistaDocumentosComprasTotales"), QStringLiteral("RebuildVistaDocumentosComprasProveedores")}},
        {QStringLiteral("Ventas"), QStringLiteral("Ventas"),
         {QStringLiteral("RebuildVistaAlbaranesVentasTotales"), QStringLiteral("RebuildVistaAlbaranesVentasClientes"),
          QStringLiteral("RebuildVistaDocumentosVentasTotales"), QStringLiteral("RebuildVistaDocumentosVentasClientes"), kOT}},
        {QStringLiteral("Taller"), QStringLiteral("Taller"), {kOT}},
        {QStringLiteral("Alquiler"), QStringLiteral("Alquiler"),
         {QStringLiteral("RebuildVistaALPresupuestosClientes"), QStringLiteral("RebuildVistaALContratosClientes"),
          QStringLiteral("RebuildVistaProductosStocksAlquiler")}},
        {QStringLiteral("Contable"), QStringLiteral("Saldos"), {kSaldos, kSaldosBancos}},
        {QStringLiteral("Total Facturas"), QStringLiteral("TotalFacturas"), {kInvoiceTotals}},
        {QStringLiteral("Importes con IVA"), QStringLiteral("ImportesConIVA"), {kVatAmounts}},
    };
    return rows;
}

bool RecalculationRowHasWork(const TkxRecalculationRow& row)
{
    for (const QString& operation : row.Operations) {
        // One useful operation is enough for the row. The two stored-column operations need a
        // second test, because they can be registered while none of their tables is declared, and
        // then they would update nothing.
        if (!IsRecalculationRegistered(operation)) continue;
        if (operation == kInvoiceTotals && DeclaredOf(kInvoiceTables).isEmpty()) continue;
        if (operation == kVatAmounts && DeclaredOf(kVatTables).isEmpty()) continue;
        return true;
    }
    return false;
}

const QStringList& RegenerateAllViewsOrder()
{
    // Leaves out the two balance operations, which RegenerateAllViews runs afterwards on another
    // connection, and kVatAmounts. The invoice totals take part through the registry like the
    // rest, so they are skipped when nothing is registered under that name.
    static const QStringList order{
        QStringLiteral("RebuildVistaProductosStocks"),          QStringLiteral("RebuildVistaProductosPdtServir"),
        QStringLiteral("RebuildVistaProductosPdtRecibir"),      QStringLiteral("RebuildVistaMFSProductosStocks"),
        QStringLiteral("RebuildVistasOrdenesProduccion"),       QStringLiteral("RebuildVistaAlbaranesComprasTotales"),
        QStringLiteral("RebuildVistaAlbaranesComprasProveedores"), QStringLiteral("RebuildVistaDocumentosComprasTotales"),
        QStringLiteral("RebuildVistaDocumentosComprasProveedores"), QStringLiteral("RebuildVistaAlbaranesVentasTotales"),
        QStringLiteral("RebuildVistaAlbaranesVentasClientes"),  QStringLiteral("RebuildVistaDocumentosVentasTotales"),
        QStringLiteral("RebuildVistaDocumentosVentasClientes"), kInvoiceTotals,
        QStringLiteral("RebuildVistaALPresupuestosClientes"),   QStringLiteral("RebuildVistaALContratosClientes"),
        QStringLiteral("RebuildVistaProductosStocksAlquiler"),  kOT,
    };
    return order;
}

void RegenerateAllViews(TkxConnection& connection)
{
    // The balances below always use the caller's connection, so the two parts may run on different
    // connections. An exception in any step ends the whole sequence.
    TkxConnection* shared = MainConnection() ? MainConnection() : &connection;
    for (const QString& name : RegenerateAllViewsOrder()) RunRecalculation(name, *shared);
    RunRecalculation(kSaldos, connection);
    RunRecalculation(kSaldosBancos, connection);
}

void RecalculateInvoiceTotals(TkxConnection& connection)
{
    Status(QStringLiteral("Recalculando Total Facturas "));
    // For ImporteNeto 1000, ImporteIVA 210, ImporteIRPF 150, ImporteFinan 0 and ImporteSuplidos 20
    // the total is 1080. There is no WHERE, so every row is rewritten, and a null in any of the
    // five columns makes the total null.
    for (const QString& table : DeclaredOf(kInvoiceTables))
        Execute(connection, QStringLiteral(" UPDATE ") + table +
                                QStringLiteral(" SET TotalFactura = (ImporteNeto + ImporteIVA - ImporteIRPF - ImporteFinan + "
                                               "ImporteSuplidos)"));
}

void RecalculateVatInclusiveAmounts(TkxConnection& connection)
{
    Status(QStringLiteral("Recalculando Importes con IVA "));
    // Divisions by 100.0 and rounding of exact numbers: the same result on
    // both backends whatever numeric type the columns hold (an integer
    // division would drop the fractions).
    for (const QString& table : DeclaredOf(kVatTables)) {
        // With PrecioVenta 100, IVA 21 and RE 5.2: (100 - 26.2) / 100.0 is 0.738, 1 - 0.738 is
        // 0.262, and the price becomes 126.2. Prices already filled in are kept. This must run
        // before the next statement, which multiplies the price it leaves.
        Execute(connection, QStringLiteral(" UPDATE ") + table +
                                QStringLiteral("    SET PrecioVentaConIVA = (PrecioVenta * (1+(1-((100-(IVA+RE))/100.0))))") +
                                QStringLiteral(" WHERE") +
                                QStringLiteral("    (PrecioVentaConIVA is null) or (PrecioVentaConIVA = 0  )"));
        // Rounds to cents after each discount instead of once at the end. A price of 12.10 by 3
        // gives 36.30; DtoLinea1 of 10 leaves 32.67; DtoLinea2 of 5 leaves 31.0365, which enters
        // the next step as 31.04. The casts are needed because PostgreSQL's two-argument round
        // accepts only numeric, not double precision. All rows are recalculated, whatever amount
        // they held.
        Execute(connection,
                QStringLiteral(" UPDATE ") + table + QStringLiteral("    SET ImporteConIVA =") +
                    QStringLiteral("      Round(CAST(") + QStringLiteral("        Round(CAST(") +
                    QStringLiteral("          Round(CAST(") + QStringLiteral("            Round(CAST(") +
                    QStringLiteral("              Round(CAST(") +
                    QStringLiteral("                Round(CAST(PrecioVentaConIVA * CantAFacturar AS NUMERIC), 2)") +
                    QStringLiteral("              * ((100 - DtoLinea1) / 100.0) AS NUMERIC), 2 )") +
                    QStringLiteral("            * ((100 - DtoLinea2) / 100.0) AS NUMERIC), 2)") +
                    QStringLiteral("          * ((100 - DtoLinea3) / 100.0) AS NUMERIC), 2)") +
                    QStringLiteral("        * ((100 - DtoCliente) / 100.0) AS NUMERIC), 2)") +
                    QStringLiteral("      * ((100 - DtoCliente) / 100.0) AS NUMERIC), 2)"));
    }
}

} // namespace app
