/*
 * Works out what a kit costs from its components, writes that cost into the kits above an element,
 * and wraps these and the stock procedures in components that call them by name. A kit component's
 * Execute goes through RunKitProcedure, which registers the two C++ procedures and runs one by
 * name; the procedure unpacks its parameters and calls the free function of the same purpose. Both
 * cost functions rest on TCostesConjuntos, built anew for each call, so no structure or cost read
 * here outlives a call. The stock components that use MakeProc keep one procedure object and
 * refill its parameters each time, so old values must be cleared or overwritten before ExecProc.
 */
#include "stock/spProductos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxUtils.h"
#include "products/dmProductos.h"
#include "products/dmProductosConjuntos.h"
#include "stock/spStock.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <mutex>
#include <vector>

namespace stock {

namespace {

// These names serve both for registering the procedures and for calling them, so the two sides
// cannot drift apart.
const QString kGetCoste = QStringLiteral("GetCosteActualConjunto");
const QString kRecalcular = QStringLiteral("RecalcularCosteConjuntosDelElemento");

// The kit costs of one company, over one reading of its kit structure and
// its products' net costs.
class TCostesConjuntos {
public:
    // The product query is set up once and CosteNeto then changes only its parameters. Its column
    // list comes from the products module because CosteNetoProducto reads the row by it; the two
    // must stay in step.
    TCostesConjuntos(TkxConnection& connection, int empresa) : m_structure(connection, empresa), m_empresa(empresa)
    {
        m_product.SetConnection(&connection);
        m_product.SetSQL({QStringLiteral("SELECT ") + products::kCosteNetoColumnas, QStringLiteral("FROM Productos"),
                          QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_PRODUCTO")});
    }

    // Lent out so that the caller ordering the kits and the costs computed afterwards work on the
    // same structure object.
    products::TKitStructure& Structure() { return m_structure; }

    // Every line of the kit and of the kits below it is visited once per way
    // it is reached, with the path of kits above it. A line's factor is its
    // quantity times the factor of the line that entered its kit (1 at the
    // top), 0 when it or a line above it counts in no cost. A component
    // that is entered adds through its own lines; one that is not (a plain
    // product, or a kit already on the path) adds factor × its net cost.
    double Of(const QString& conjunto)
    {
        // Example: a kit holds 2 of sub-kit S, and S holds 3 of P with a net cost of 1.50. The
        // line of S gives factors {1, 2} and adds nothing, being entered; the line of P gives {1,
        // 2, 6} and adds 6 × 1.50 = 9.00.
        double total = 0;
        std::vector<double> factors{1.0};
        m_structure.Walk(conjunto, [&](const QStringList& path, const products::TKitStructure::Line& line) {
            // The path holds at least the top kit, so depth is 1 or more and depth - 1 is a valid
            // index. The resize also drops the factors left by a deeper branch visited before.
            const size_t depth = static_cast<size_t>(path.size());
            factors.resize(depth + 1);
            const double factor = line.NoIncluirEnCoste ? 0.0 : factors[depth - 1] * line.Cantidad;
            // Stored before the early return below: the walk still visits the lines under an
            // excluded one, and they must find this 0 to come out as 0 themselves.
            factors[depth] = factor;
            if (factor == 0) return;
            // This has to match the walk's own choice of what it enters. A kit counted here and
            // entered too would be added twice, and one neither counted nor entered would be lost.
            // The path is searched with the upper-case code, so it relies on the path holding
            // codes in upper case.
            const bool entered = !path.contains(line.Elemento.toUpper()) && !m_structure.Lines(line.Elemento).isEmpty();
            if (!entered) total += factor * CosteNeto(line.Elemento);
        });
        return total;
    }

private:
    // Reads each product at most once per object, under its upper-case code, since a component may
    // be reached by many ways. A product not found costs 0, and that 0 is remembered as well.
    double CosteNeto(const QString& producto)
    {
        const QString key = producto.toUpper();
        auto it = m_costs.constFind(key);
        if (it != m_costs.constEnd()) return *it;
        m_product.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(m_empresa);
        m_product.ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
        RerunQuery(m_product);
        const double cost = m_product.IsEmpty() ? 0.0 : products::CosteNetoProducto(m_product).ToDouble();
        return *m_costs.insert(key, cost);
    }

    products::TKitStructure m_structure;
    int m_empresa;
    TkxQuery m_product;
    QHash<QString, double> m_costs;
};

// Adapts the cost function to the form TkxDBStoredProc::Register takes. The output is looked up
// with FindParam, so a call that declares no @Coste still runs and just gets no result.
void GetCosteActualConjuntoProc(TkxConnection& connection, TkxParams& params)
{
    const int empresa = params.ParamByName(QStringLiteral("@Empresa")).Value().ToInt();
    const QString conjunto = params.ParamByName(QStringLiteral("@Conjunto")).Value().ToString();
    const double coste = CosteActualConjunto(connection, empresa, conjunto);
    if (TkxParam* out = params.FindParam(QStringLiteral("@Coste"))) out->SetValue(coste);
}

void RecalcularCosteConjuntosDelElementoProc(TkxConnection& connection, TkxParams& params)
{
    RecalcularCosteConjuntosDelElemento(connection, params.ParamByName(QStringLiteral("@Empresa")).Value().ToInt(),
                                        params.ParamByName(QStringLiteral("@Elemento")).Value().ToString());
}

} // namespace

double CosteActualConjunto(TkxConnection& connection, int empresa, const QString& conjunto)
{
    return TCostesConjuntos(connection, empresa).Of(conjunto);
}

namespace {

// Works in two passes: first upwards through the parents query to collect the kits, then downwards
// through the structure to order them. The order matters to callers that want a sub-kit handled
// before the kits holding it.
QStringList OrdenConjuntos(TkxConnection& connection, int empresa, const QString& elemento,
                           products::TKitStructure& structure)
{
    // The kits above the element, each read once: a cycle ends here.
    TkxQuery parents;
    parents.SetConnection(&connection);
    parents.SetSQL({QStringLiteral("SELECT DISTINCT Conjunto FROM ProductosConjuntos"),
                    QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Elemento = :PARAM_ELEMENTO"),
                    QStringLiteral("ORDER BY Conjunto")});
    QStringList above;
    // Codes in upper case, so one kit written in two ways is taken once. The starting element is
    // not put in, so in a cycle it can turn up as a kit above itself and is then listed too.
    QSet<QString> seen;
    // A queue: each kit found is appended and later looked up as an element in its turn, which is
    // how the indirect holders are reached.
    QStringList pending{elemento.trimmed()};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        parents.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
        parents.ParamByName(QStringLiteral("PARAM_ELEMENTO")).SetAsString(current);
        RerunQuery(parents);
        for (parents.First(); !parents.Eof(); parents.Next()) {
            const QString kit = parents.Fields()[0]->AsString().trimmed();
            if (kit.isEmpty() || seen.contains(kit.toUpper())) continue;
            seen.insert(kit.toUpper());
            above << kit;
            pending << kit;
        }
    }
    // Innermost first: each kit after those of the list it holds, depth
    // first; a kit already being placed (a cycle) is not entered again.
    QStringList order;
    // placed holds the kits already in the order, placing those whose lines are being gone through
    // at this moment. With A holding B and B holding A, place(A) enters B, B finds A in placing
    // and skips it, and the order becomes B, A.
    QSet<QString> placed, placing;
    // A std::function rather than a plain lambda variable, because the body calls itself through
    // the captured reference.
    const std::function<void(const QString&)> place = [&](const QString& kit) {
        const QString key = kit.toUpper();
        if (placed.contains(key) || placing.contains(key)) return;
        placing.insert(key);
        // Only sub-kits that themselves hold the element are followed; other components need no
        // place in the list. Example: P is in S and in K, and S is in K. The first pass gives K,
        // S; placing K goes into S first, so the order is S, K.
        for (const products::TKitStructure::Line& line : structure.Lines(kit))
            if (seen.contains(line.Elemento.toUpper())) place(line.Elemento);
        placing.remove(key);
        placed.insert(key);
        order << kit;
    };
    for (const QString& kit : std::as_const(above)) place(kit);
    return order;
}

} // namespace

// For callers that want only the list; the structure made here lasts for this one call.
QStringList ConjuntosDelElemento(TkxConnection& connection, int empresa, const QString& elemento)
{
    products::TKitStructure structure(connection, empresa);
    return OrdenConjuntos(connection, empresa, elemento, structure);
}

// One TCostesConjuntos serves all the kits, so a component shared by several has its net cost read
// once. Of works down to the plain products and does not use the standard cost of a sub-kit it
// enters, so the costs already remembered for plain products stay valid while the kits are being
// written.
void RecalcularCosteConjuntosDelElemento(TkxConnection& connection, int empresa, const QString& elemento)
{
    TCostesConjuntos costes(connection, empresa);
    const QStringList kits = OrdenConjuntos(connection, empresa, elemento, costes.Structure());
    std::unique_ptr<products::TdcProductos> producto(CreateDataComponent<products::TdcProductos>(nullptr, &connection));
    for (const QString& kit : kits) {
        // A kit can be named in ProductosConjuntos without having a product record in the company;
        // it is passed over and the rest go on.
        if (!producto->SelectByPKForCompany(empresa, kit)) continue;
        producto->Edit();
        producto->FieldByName(QStringLiteral("TCCosteEstandard"))->SetAsCurrency(Money::FromDouble(costes.Of(kit)));
        producto->Post();
    }
}

void RegisterKitProcedures()
{
    // call_once lets this run before each procedure call, from any thread, while the registration
    // itself happens a single time.
    static std::once_flag once;
    std::call_once(once, [] {
        TkxDBStoredProc::Register(kGetCoste, GetCosteActualConjuntoProc);
        TkxDBStoredProc::Register(kRecalcular, RecalcularCosteConjuntosDelElementoProc);
    });
}

// ------------------------------------------------------------ the components

TspGetCosteActualConjunto::TspGetCosteActualConjunto(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

namespace {

// Runs the procedure of the name on the connection with the company and a
// product code (text of 20) under the name given, and the output
// parameters named; returns the procedure call for its outputs.
std::unique_ptr<TkxDBStoredProc> RunKitProcedure(TkxConnection* connection, const QString& name, int empresa,
                                                 const QString& codeName, const QString& code,
                                                 const QStringList& outputs = {})
{
    // Registered here as well, so the components work even if nothing has called
    // RegisterKitProcedures before.
    RegisterKitProcedures();
    auto proc = std::make_unique<TkxDBStoredProc>();
    proc->SetConnection(connection);
    proc->SetProcedureName(name);
    proc->AddParameter(QStringLiteral("@Empresa"), empresa);
    proc->AddParameter(codeName, code.left(20));
    for (const QString& output : outputs) proc->AddParameter(output);
    proc->ExecProc();
    return proc;
}

} // namespace

bool TspGetCosteActualConjunto::Execute()
{
    // Reset first, so that an empty output leaves 0 and not the cost of the previous run.
    Coste = 0;
    const auto proc = RunKitProcedure(m_connection, kGetCoste, Empresa, QStringLiteral("@Conjunto"), Conjunto,
                                      {QStringLiteral("@Coste")});
    // The value belongs to the procedure object, which is why proc is held in a variable until the
    // cost has been taken.
    const Variant& coste = proc->Parameters().ParamByName(QStringLiteral("@Coste")).Value();
    if (!coste.IsEmpty()) Coste = CleanFloat(15, coste.ToDouble());
    return true;
}

TspRecalcularCosteConjuntosDelElemento::TspRecalcularCosteConjuntosDelElemento(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

bool TspRecalcularCosteConjuntosDelElemento::Execute()
{
    // The returned procedure object is dropped at once, as this procedure has no outputs to read.
    RunKitProcedure(m_connection, kRecalcular, Empresa, QStringLiteral("@Elemento"), Elemento);
    return true;
}

// ------------------------------------------------------------ the stock procedures' components

namespace {

// A call of the procedure of the name on the connection, its parameters
// declared in order (inputs, then outputs).
TkxDBStoredProc* MakeProc(QObject* owner, TkxConnection* connection, const QString& name, const QStringList& params)
{
    // Must come before the procedure is run by name. The object made below is given the component
    // as owner, which is why callers keep a plain pointer and have no delete.
    RegisterStockProcedures();
    auto* proc = new TkxDBStoredProc(owner);
    proc->SetConnection(connection);
    proc->SetProcedureName(name);
    for (const QString& param : params) proc->AddParameter(param);
    return proc;
}

// The connection given, else one of the component's own with the program's
// settings.
TkxConnection* OwnUnlessGiven(QObject* owner, TkxConnection* connection)
{
    // A connection made here gets the component as owner, while one passed in stays the caller's
    // to manage. It is not opened here, so the Execute methods open it themselves.
    return connection ? connection : new TkxConnection(owner);
}

Money Abs(Money value) { return value < Money() ? -value : value; }

} // namespace

TspGetCosteVenta::TspGetCosteVenta(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_proc(MakeProc(this, connection ? connection : MainConnection(), QStringLiteral("GetCosteVenta"),
                      {QStringLiteral("@Empresa"), QStringLiteral("@Producto"), QStringLiteral("@Almacen"),
                       QStringLiteral("@CosteMedio"), QStringLiteral("@UltimoCoste")}))
{
}

TspGetCosteVenta::~TspGetCosteVenta() = default;

// Zero is tested after the conversion to Money, so an average that converts to zero also gives way
// to the last cost. Examples: average -2.50 gives 2.50 whatever the last cost; average 0 with last
// cost -3.10 gives 3.10.
Money CosteVenta(double costeMedio, const Money& ultimoCoste)
{
    const Money coste = Money::FromDouble(costeMedio);
    return !coste.IsZero() ? Abs(coste) : Abs(ultimoCoste);
}

Money TspGetCosteVenta::Execute(int empresa, const QString& producto, const QString& almacen)
{
    TkxParams& p = m_proc->Parameters();
    // The procedure object is reused between calls, so everything is cleared first; otherwise the
    // outputs of the previous product could be read as this one's.
    for (int i = 0; i < p.Count(); ++i) p.Item(i).Clear();
    p.ParamByName(QStringLiteral("@Empresa")).SetAsInteger(empresa);
    // The codes are cut to 20 and 12 characters, so a longer one is looked up by its beginning.
    p.ParamByName(QStringLiteral("@Producto")).SetAsString(producto.left(20));
    p.ParamByName(QStringLiteral("@Almacen")).SetAsString(almacen.left(12));
    m_proc->ExecProc();
    const Variant& medio = p.ParamByName(QStringLiteral("@CosteMedio")).Value();
    const Variant& ultimo = p.ParamByName(QStringLiteral("@UltimoCoste")).Value();
    // An empty output counts as 0: with both empty the sale cost is 0, with only the average empty
    // the last cost decides.
    return CosteVenta(medio.IsEmpty() ? 0.0 : medio.ToDouble(), ultimo.IsEmpty() ? Money() : ultimo.ToMoney());
}

TspRecalcularStocksYCostes::TspRecalcularStocksYCostes(QObject* owner, TkxConnection* connection)
    : TspRecalcularStocksYCostes(owner, connection, QStringLiteral("RecalcularGrupoStocksYCostes"))
{
}

// The constructor both variants end in; they differ only in the procedure name handed over here.
TspRecalcularStocksYCostes::TspRecalcularStocksYCostes(QObject* owner, TkxConnection* connection,
                                                       const QString& procedure)
    : QObject(owner), m_connection(OwnUnlessGiven(this, connection)), m_procedure(procedure)
{
    // Set on the connection and not on one command, so on a connection that was given it holds for
    // its other commands too.
    m_connection->SetCommandTimeout(0);
}

TspRecalcularStocksYCostes::~TspRecalcularStocksYCostes() = default;

// The procedure object is local, so each run starts with fresh parameters and reads Empresa as it
// stands at that moment.
bool TspRecalcularStocksYCostes::Execute()
{
    m_connection->Open();
    TkxDBStoredProc proc;
    RegisterStockProcedures();
    proc.SetConnection(m_connection);
    proc.SetProcedureName(m_procedure);
    proc.AddParameter(QStringLiteral("@Empresa"), Empresa);
    proc.ExecProc();
    return true;
}

TspRecalcularStocksYCostesPdtes::TspRecalcularStocksYCostesPdtes(QObject* owner, TkxConnection* connection)
    : TspRecalcularStocksYCostes(owner, connection, QStringLiteral("RecalcularGrupoStocksYCostesPdtes"))
{
}

// m_proc is built from m_connection, so m_connection must stay declared before it in the class:
// members are initialised in declaration order.
TspGetUnidadesPorMedida::TspGetUnidadesPorMedida(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(OwnUnlessGiven(this, connection)),
      m_proc(MakeProc(this, m_connection, QStringLiteral("GetProductoUnidadesPorMedida"),
                      {QStringLiteral("@Empresa"), QStringLiteral("@Producto"), QStringLiteral("@UnidadMedida"),
                       QStringLiteral("@Cantidad")}))
{
}

TspGetUnidadesPorMedida::~TspGetUnidadesPorMedida() = default;

Money TspGetUnidadesPorMedida::Execute(int empresa, const QString& producto, const QString& unidadMedida)
{
    m_connection->Open();
    TkxParams& p = m_proc->Parameters();
    // Only the output needs clearing, since the three inputs are overwritten below on each call.
    p.ParamByName(QStringLiteral("@Cantidad")).Clear();
    p.ParamByName(QStringLiteral("@Empresa")).SetAsInteger(empresa);
    p.ParamByName(QStringLiteral("@Producto")).SetAsString(producto.left(20));
    p.ParamByName(QStringLiteral("@UnidadMedida")).SetAsString(unidadMedida.left(12));
    m_proc->ExecProc();
    const Variant& cantidad = p.ParamByName(QStringLiteral("@Cantidad")).Value();
    return cantidad.IsEmpty() ? Money() : cantidad.ToMoney();
}

// Does not go through MakeProc: the call is left without name or parameters, and
// RegisterStockProcedures is not called here.
TspCambiarEstadoOP::TspCambiarEstadoOP(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_proc(new TkxDBStoredProc(this))
{
    m_proc->SetConnection(connection ? connection : MainConnection());
}

TspCambiarEstadoOP::~TspCambiarEstadoOP() = default;

} // namespace stock
