/*
 * Sums up what the company has with a customer, a document or a project as a list of rows, each
 * with a count, an amount and a latest date. Ejecutar checks the filters, lays out the rows and
 * then runs the summing steps, which share one TConsultaExplorador and one query: a step gets its
 * conditions from Lineas, opens the statement with Abrir and adds to a row by its code with Sumar.
 * Rows must therefore exist before the steps run. Summaries registered from outside run last.
 * Apertura later turns a row's code into the window to open, and Color rates its figures.
 */
#include "sales/pcExplorarClientes.h"

#include "accounting/nurSaldos.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmClientes.h"
#include "sales/pcCreditoClientes.h"

namespace sales {

namespace {

using T = TFieldType;

// The list is built on first use, so a registration made while other static objects are being
// initialised finds it ready, whatever the order.
QList<TSumarioExplorador>& Sumarios()
{
    static QList<TSumarioExplorador> list;
    return list;
}

// Abrir takes the column types as int and casts them back, so this cast and the one there belong
// together.
int Tipo(T t) { return static_cast<int>(t); }

// A SUM over no rows is NULL in SQL and counts as zero here. Columns are read by position, so the
// order of each SELECT list must match the indexes its caller uses.
Money ImporteDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? Money() : q.Fields()[column]->AsCurrency();
}

// A MAX over no rows is NULL as well; it becomes an invalid date, which Sumar ignores.
QDateTime FechaDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? QDateTime() : q.Fields()[column]->AsDateTime();
}

qint64 RegistrosDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? 0 : q.Fields()[column]->Value().ToInt64();
}

// Lineas writes these names into the SQL and Abrir binds by them. The statements below spell out
// :PAM_EMPRESA themselves, so a change of this one has to be made there too.
const QString kEmpresa = QStringLiteral("PAM_EMPRESA");
const QString kCliente = QStringLiteral("PAM_CLIENTE");
const QString kCuenta = QStringLiteral("PAN_CUENTA");
const QString kDocumento = QStringLiteral("PAM_DOCUMENTO");
const QString kProyecto = QStringLiteral("PAM_Proyecto");
const QString kVendedor = QStringLiteral("PAM_VENDEDOR");

// The kinds of the rows of sales.
enum : int {
    // Apertura calculates with these numbers: below 30 tells Presupuestos from Pedidos, a last
    // digit of 1 means pending, and 71 to 74 become an index by subtracting 71. New or changed
    // codes must respect that.
    kVentas = 10,
    kAlbaranesHistorico = 11,
    kPresupuestosPdtes = 21,
    kPresupuestosHistorico = 22,
    kPedidosPdtes = 31,
    kPedidosHistorico = 32,
    kAlbaranesPdtes = 41,
    kFacturasNeto = 51,
    kFacturasTotal = 52,
    kContabilidad = 60,
    kSaldo = 63,
    kCartera = 70,
    kEfectosPdtes = 71,
    kImpagados = 72,
    kAbonos = 73,
    kACuenta = 74,
    kCredito = 75,
};

// No step adds to code -1. The single space also keeps Color from treating the line as a row of
// figures, which starts with two.
void AddBlank(QList<TFilaExplorador>& filas) { filas.append({-1, QStringLiteral(" ")}); }

} // namespace

// The list does not look for duplicates: a summary registered twice adds its figures twice.
void RegisterSumarioExplorador(const TSumarioExplorador& sumario) { Sumarios().append(sumario); }

// ------------------------------------------------------------ one run

QStringList TConsultaExplorador::Lineas(const QString& tabla, const QString& documento, const QString& proyecto,
                                        const QString& cliente, bool clienteEsCuenta) const
{
    // The arguments name the columns to filter on. An empty name means that the statement has no
    // use for that filter, and no condition is written for it.
    QStringList lines;
    // LIKE is chosen when the value holds a %, which is also what Ejecutar makes of a *. So "A12*"
    // gives LIKE with "A12%" bound, and "A123" gives a plain equality.
    if (!documento.isEmpty() && ConDocumento())
        lines << QStringLiteral("AND ") + documento +
                     (m_documento.contains(u'%') ? QStringLiteral(" LIKE :") : QStringLiteral(" = :")) + kDocumento;
    if (!proyecto.isEmpty() && ConProyecto())
        lines << QStringLiteral("AND ") + proyecto +
                     (m_proyecto.contains(u'%') ? QStringLiteral(" LIKE :") : QStringLiteral(" = :")) + kProyecto;
    if (cliente.isEmpty()) return lines;
    if (ConCliente()) {
        // Accounting entries and bills are matched by the customer's account, the sales tables by
        // its numeric code; the flag picks the parameter that fits the column.
        lines << QStringLiteral("AND ") + cliente + QStringLiteral(" = :") + (clienteEsCuenta ? kCuenta : kCliente);
    } else if (Session().CRMOwnCustomersOnly) {
        // Without a customer, the rows of the user's own agent's customers.
        const QString column = cliente.contains(u'.') ? cliente : tabla + u'.' + cliente;
        const TkxDialect& dialect = m_query->RequireConnection().Dialect();
        // For the bills this reads CV.Empresa = Efectos.Empresa AND CV.CuentaContable =
        // Efectos.Cuenta. A bare column is prefixed with the table first, because inside the
        // subquery an unqualified name is looked up in Clientes before the outer statement.
        // `tabla` must be the name used in the outer FROM.
        lines << QStringLiteral("AND EXISTS (SELECT 1 FROM Clientes CV WHERE CV.Empresa = %1.Empresa AND %2 = %3 AND ")
                         .arg(tabla, clienteEsCuenta ? QStringLiteral("CV.CuentaContable") : QStringLiteral("CV.Codigo"),
                              column) +
                     dialect.EqualsCI(QStringLiteral("CV.Vendedor"), u':' + kVendedor) + u')';
    }
    return lines;
}

QString TConsultaExplorador::Suma(const QString& expr) const
{
    return m_query->RequireConnection().Dialect().SumMoney(expr);
}

// Runs a statement on the one shared query and returns that same query. Each call closes the
// previous result, so a caller must copy the figures it needs before it calls again. `tipos` gives
// the type of each selected column, in SELECT order.
TkxQuery& TConsultaExplorador::Abrir(const QStringList& sql, const QList<int>& tipos)
{
    m_query->Close();
    m_query->SetSQL(sql);
    std::vector<TFieldType> types;
    for (int t : tipos) types.push_back(static_cast<TFieldType>(t));
    m_query->SetColumnTypes(types);
    TkxParams& params = m_query->Params();
    // A statement holds only the parameters its conditions call for. Names it lacks are skipped,
    // so the full set can be offered every time.
    const auto bind = [&params](const QString& name, const Variant& value) {
        if (TkxParam* p = params.FindParam(name)) p->SetValue(value);
    };
    bind(kEmpresa, Variant(CurrentCompany()));
    // Without a customer the text converts to 0, but then Lineas writes no condition with this
    // parameter.
    bind(kCliente, Variant(m_filtros.Cliente.toInt()));
    bind(kCuenta, Variant(m_cuenta));
    bind(kDocumento, Variant(m_documento));
    bind(kProyecto, Variant(m_proyecto));
    bind(kVendedor, Variant(Session().UserSalesAgent));
    m_query->Open();
    return *m_query;
}

// Adds to a row instead of setting it, so that one row can be fed in parts: SumarDocumentos may
// first add 3 records with no amount and later 0 records with 150, which leaves 3 and 150. The
// date kept is the latest valid one.
void TConsultaExplorador::Sumar(int codigo, qint64 registros, Money importe, const QDateTime& fecha)
{
    for (TFilaExplorador& fila : *m_filas) {
        if (fila.Codigo != codigo) continue;
        fila.Registros += registros;
        fila.Importe = fila.Importe + importe;
        if (fecha.isValid() && (!fila.Fecha.isValid() || fecha > fila.Fecha)) fila.Fecha = fecha;
        return;
    }
    // A code without a row gives a notice rather than an exception, so the remaining steps still
    // run.
    m_avisos->append(QStringLiteral("No se ha definido el Origen: ") + QString::number(codigo));
}

void TConsultaExplorador::Renombrar(int codigo, const QString& descripcion)
{
    for (TFilaExplorador& fila : *m_filas)
        if (fila.Codigo == codigo) fila.Descripcion = descripcion;
}

// ------------------------------------------------------------ the explorer

TExploradorClientes::TExploradorClientes(QObject* owner, TkxConnection* connection)
    : QObject(owner),
      m_connection(connection),
      m_query(new TkxQuery(this)),
      m_clientes(CreateDataComponent<TdcClientes>(this, connection))
{
    if (connection) m_query->SetConnection(connection);
}

// The pointer leads into m_filas and holds only until the next Ejecutar, which rebuilds the list.
// An unknown code gives null.
const TFilaExplorador* TExploradorClientes::Fila(int codigo) const
{
    for (const TFilaExplorador& fila : m_filas)
        if (fila.Codigo == codigo) return &fila;
    return nullptr;
}

void TExploradorClientes::Ejecutar(const TFiltrosExplorador& dados)
{
    TFiltrosExplorador filtros{dados.Cliente.trimmed(), dados.Documento.trimmed(), dados.Proyecto.trimmed()};
    // The previous result is cleared before the filters are checked, so a refused run leaves an
    // empty list instead of old figures.
    m_filas.clear();
    m_avisos.clear();
    m_nombre.clear();
    m_cuenta.clear();
    m_facturaASiMismo = false;
    m_limite = Money();
    if (filtros.Cliente.isEmpty() && filtros.Documento.isEmpty() && filtros.Proyecto.isEmpty())
        throw EkxException(QString::fromUtf8(kExploradorSinFiltros));
    m_filtros = filtros;
    if (!filtros.Cliente.isEmpty()) {
        bool numero = false;
        const int codigo = filtros.Cliente.toInt(&numero);
        // A code that is no number is not found either.
        if (!numero)
            throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".")
                                          .arg(filtros.Cliente, m_clientes->GetCaption()));
        m_clientes->SelectByPKOrRaise(Variant(codigo));
        const QString vendedor = m_clientes->FieldByName(QStringLiteral("Vendedor"))->AsString().trimmed();
        // Agents are compared without outer blanks or case. The check comes before the name and
        // account are copied, so a refusal leaves both empty.
        if (Session().CRMOwnCustomersOnly && vendedor.compare(Session().UserSalesAgent.trimmed(), Qt::CaseInsensitive) != 0)
            throw EStop(QStringLiteral("No Tiene Permiso para Ver este Cliente o Prospecto"));
        m_nombre = m_clientes->FieldByName(QStringLiteral("Nombre"))->AsString();
        m_cuenta = m_clientes->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed();
        const TField* facturarA = m_clientes->FieldByName(QStringLiteral("FacturarA"));
        // SumarCredito works only for a customer that is invoiced to itself; an empty FacturarA
        // does not count as such.
        m_facturaASiMismo = !facturarA->IsNull() && facturarA->AsInteger() == codigo;
        m_limite = m_clientes->FieldByName(QStringLiteral("LimiteCredito"))->AsCurrency();
    }
    const bool doc = !filtros.Documento.isEmpty();
    const bool proy = !filtros.Proyecto.isEmpty();
    // With a customer whose account is 43000012 the heading reads " CARTERA (43000012)"; without a
    // customer nothing is added.
    const QString cuentaSufijo = filtros.Cliente.isEmpty() ? QString() : QStringLiteral(" (") + m_cuenta + u')';

    // The indent is more than layout: Color takes a description that starts with two spaces for a
    // row of figures, and one with a single space for a heading.
    const QString d = QStringLiteral("     ");
    m_filas = {{kVentas, QStringLiteral(" VENTAS")},
               {kPresupuestosPdtes, d + QStringLiteral("Presupuestos Pdtes.")},
               {kPedidosPdtes, d + QStringLiteral("Pedidos Pdtes.")},
               {kAlbaranesPdtes, d + QStringLiteral("Albaranes Pdtes. Facturar")},
               {kFacturasNeto, d + QStringLiteral("Facturas (Importe Neto)")},
               {kFacturasTotal, d + QStringLiteral("Facturas Total (con Impuestos)")}};
    // These rows go with the steps that fill them: SumarAlbaranesHistorico runs under the same
    // condition, and SumarDocumentos yields historical codes only when filtered. If the two drift
    // apart, Sumar finds no row and adds a notice.
    if (doc || proy) {
        AddBlank(m_filas);
        m_filas.append({kPresupuestosHistorico, d + QString::fromUtf8("Presupuestos Histórico")});
        m_filas.append({kPedidosHistorico, d + QString::fromUtf8("Pedidos Histórico")});
        m_filas.append({kAlbaranesHistorico, d + QString::fromUtf8("Albaranes Histórico")});
    }
    AddBlank(m_filas);
    m_filas.append({kContabilidad, QStringLiteral(" CONTABILIDAD") + cuentaSufijo});
    m_filas.append({kSaldo, d + QStringLiteral("Saldo")});
    // SumarEfectos has no project column to filter on, so a project filter removes both this block
    // and its step.
    if (!proy) {
        AddBlank(m_filas);
        m_filas.append({kCartera, QStringLiteral(" CARTERA") + cuentaSufijo});
        m_filas.append({kEfectosPdtes, d + QStringLiteral("Efectos Pdtes.")});
        m_filas.append({kImpagados, d + QStringLiteral("Impagados Pdtes.")});
        m_filas.append({kAbonos, d + QStringLiteral("Abonos Pdtes.")});
        // The row has no text until SumarEfectos meets bills of situation 3 and names it; until
        // then it shows as an empty line.
        m_filas.append({kACuenta, QString()});
    }
    // The row is laid out even when SumarCredito then returns without a figure; its count stays 0
    // and Color leaves it plain.
    if (!proy && !doc) m_filas.append({kCredito, QString::fromUtf8(" CRÉDITO DISPONIBLE")});
    if (!proy) {
        AddBlank(m_filas);
        // None of this class's own steps adds to the codes from 80 to 103. They are filled by
        // registered summaries, and without one they stay at zero.
        m_filas.append({80, QStringLiteral(" CRM")});
        m_filas.append({81, d + QStringLiteral("Actividades Pdtes.")});
        m_filas.append({82, d + QStringLiteral("Actividades Finalizadas")});
        AddBlank(m_filas);
        m_filas.append({90, QStringLiteral(" TALLER")});
        m_filas.append({91, d + QStringLiteral("Citas Pdtes.")});
        m_filas.append({92, d + QStringLiteral("Presupuestos Pdtes.")});
        m_filas.append({93, d + QStringLiteral("O.T. Abiertas")});
        m_filas.append({94, d + QStringLiteral("O.T. Cerradas")});
    }
    AddBlank(m_filas);
    m_filas.append({100, QStringLiteral(" ALQUILERES")});
    m_filas.append({101, d + QStringLiteral("Presupuestos Pdtes.")});
    m_filas.append({102, d + QStringLiteral("Contratos Vigentes")});
    m_filas.append({103, d + QString::fromUtf8("Contratos Históricos")});

    // Lives for this run only and borrows the query, the rows and the notices by pointer, so a
    // registered summary must not keep a reference to it.
    TConsultaExplorador c;
    c.m_filtros = filtros;
    // Only the queries get the % form. m_filtros keeps the * as typed, and Apertura hands that
    // text to the windows.
    c.m_documento = QString(filtros.Documento).replace(u'*', u'%');
    c.m_proyecto = QString(filtros.Proyecto).replace(u'*', u'%');
    c.m_cuenta = m_cuenta;
    c.m_query = m_query;
    c.m_filas = &m_filas;
    c.m_avisos = &m_avisos;

    SumarAlbaranesPdtes(c);
    SumarSaldo(c);
    SumarDocumentos(c);
    SumarFacturas(c);
    if (doc || proy) SumarAlbaranesHistorico(c);
    if (!proy) {
        SumarEfectos(c);
        if (!doc) SumarCredito(c);
    }
    // Called whatever the filters are, so each summary has to test them itself. With a project
    // filter, for example, rows 81 and 91 do not exist and adding to them only produces notices.
    for (const TSumarioExplorador& s : Sumarios())
        if (s.Sumar) s.Sumar(c);
    m_query->Close();
}

// Uses two statements, because joining the lines would count a note once per line: the first takes
// count and date from the headers alone, the second only the amount.
void TExploradorClientes::SumarAlbaranesPdtes(TConsultaExplorador& c)
{
    const QString cab = QStringLiteral("AlbaranesVentasCab");
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT COUNT(*), MAX(Fecha)"), QStringLiteral("FROM  AlbaranesVentasCab"),
                                      QStringLiteral("WHERE Empresa = :PAM_EMPRESA"), QStringLiteral(" AND Estado < 2")} +
                              c.Lineas(cab, QStringLiteral("AlbaranesVentasCab.Numero"),
                                       QStringLiteral("AlbaranesVentasCab.Proyecto"), QStringLiteral("VenCliente")),
                          {Tipo(T::Largeint), Tipo(T::DateTime)});
    // Copied now because `q` is the shared query, which the next Abrir refills.
    const qint64 registros = RegistrosDe(q, 0);
    const QDateTime fecha = FechaDe(q, 1);
    if (!c.ConDocumento() && !c.ConProyecto()) {
        // The empty column names make Lineas leave out the document and project conditions; that
        // fits only because this branch runs when neither filter is set.
        c.Abrir(QStringList{QStringLiteral("SELECT ") + c.Suma(QStringLiteral("Importe")), QStringLiteral("FROM  VistaAlbaranesVentasClientes"),
                            QStringLiteral("WHERE Empresa = :PAM_EMPRESA")} +
                    c.Lineas(QStringLiteral("VistaAlbaranesVentasClientes"), QString(), QString(), QStringLiteral("VenCliente")) +
                    QStringList{QStringLiteral("AND Estado < 2")},
                {Tipo(T::BCD)});
    } else {
        c.Abrir(QStringList{QStringLiteral("SELECT ") + c.Suma(QStringLiteral("AlbaranesVentasLin.Importe")), QStringLiteral("FROM  AlbaranesVentasCab"),
                            QStringLiteral("LEFT JOIN AlbaranesVentasLin ON (AlbaranesVentasCab.Empresa = AlbaranesVentasLin.Empresa "
                                           "AND AlbaranesVentasCab.Numero = AlbaranesVentasLin.Numero)"),
                            QStringLiteral("WHERE AlbaranesVentasCab.Empresa = :PAM_EMPRESA"),
                            QStringLiteral(" AND AlbaranesVentasCab.Estado < 2")} +
                    c.Lineas(cab, QStringLiteral("AlbaranesVentasCab.Numero"), QStringLiteral("AlbaranesVentasCab.Proyecto"),
                             QStringLiteral("AlbaranesVentasCab.VenCliente")),
                {Tipo(T::BCD)});
    }
    // The count and date come from the first statement; the query now holds the amount of the
    // second.
    c.Sumar(kAlbaranesPdtes, registros, ImporteDe(*m_query, 0), fecha);
}

void TExploradorClientes::SumarAlbaranesHistorico(TConsultaExplorador& c)
{
    // The join repeats a note for each of its lines, so DISTINCT counts a note with three lines
    // once. The left join keeps notes without lines in the count. Numbers alone suffice for
    // DISTINCT because the statement is limited to one company.
    TkxQuery& q = c.Abrir(
        QStringList{QStringLiteral("SELECT COUNT(DISTINCT AlbaranesVentasCab.Numero), %1, Max(AlbaranesVentasCab.Fecha)")
                        .arg(c.Suma(QStringLiteral("AlbaranesVentasLin.Importe"))),
                    QStringLiteral("FROM  AlbaranesVentasCab"),
                    QStringLiteral("LEFT JOIN AlbaranesVentasLin ON (AlbaranesVentasCab.Empresa = AlbaranesVentasLin.Empresa "
                                   "AND AlbaranesVentasCab.Numero = AlbaranesVentasLin.Numero)"),
                    QStringLiteral("WHERE AlbaranesVentasCab.Empresa = :PAM_EMPRESA"),
                    QStringLiteral(" AND AlbaranesVentasCab.Estado >= 2")} +
            c.Lineas(QStringLiteral("AlbaranesVentasCab"), QStringLiteral("AlbaranesVentasCab.Numero"),
                     QStringLiteral("AlbaranesVentasCab.Proyecto"), QStringLiteral("AlbaranesVentasCab.VenCliente")),
        {Tipo(T::Largeint), Tipo(T::BCD), Tipo(T::DateTime)});
    c.Sumar(kAlbaranesHistorico, RegistrosDe(q, 0), ImporteDe(q, 1), FechaDe(q, 2));
}

// Counts and dates come from a first statement on the headers, amounts from a second one, since
// joined lines would inflate the count. Both passes meet in the same rows through Sumar.
void TExploradorClientes::SumarDocumentos(TConsultaExplorador& c)
{
    const bool filtrado = c.ConDocumento() || c.ConProyecto();
    const QString cab = QStringLiteral("DocumentosVentasCab");
    // Finds the row for a document's type and state; 0 means that there is none and ends the
    // matter in the tests below. Type 2 with state 1 gives 32 when filtered and 0 otherwise, as
    // the historical rows are then not laid out.
    const auto fila = [filtrado](int tipo, int estado) -> int {
        if (tipo == 1) return estado == 0 ? kPresupuestosPdtes : (filtrado ? kPresupuestosHistorico : 0);
        if (tipo == 2) return estado == 0 ? kPedidosPdtes : (filtrado ? kPedidosHistorico : 0);
        return 0;
    };
    const QStringList lineas = c.Lineas(cab, QStringLiteral("DocumentosVentasCab.Numero"),
                                        QStringLiteral("DocumentosVentasCab.Proyecto"), QStringLiteral("VenCliente"));
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT TipoDoc, Estado, COUNT(*), Max(Fecha)"),
                                      QStringLiteral("FROM  DocumentosVentasCab"), QStringLiteral("WHERE Empresa = :PAM_EMPRESA")} +
                              lineas + (filtrado ? QStringList() : QStringList{QStringLiteral("AND Estado < 1")}) +
                              QStringList{QStringLiteral("GROUP BY TipoDoc, Estado")},
                          {Tipo(T::Integer), Tipo(T::Integer), Tipo(T::Largeint), Tipo(T::DateTime)});
    // Several states can share a row: states 1 and 2 of one type are separate groups here, and
    // Sumar adds them together in the historical row.
    for (q.First(); !q.Eof(); q.Next())
        if (const int k = fila(q.Fields()[0]->AsInteger(), q.Fields()[1]->AsInteger()))
            c.Sumar(k, RegistrosDe(q, 2), Money(), FechaDe(q, 3));
    if (filtrado) {
        c.Abrir(QStringList{QStringLiteral("SELECT DocumentosVentasLin.TipoDoc, DocumentosVentasCab.Estado, ") +
                                c.Suma(QStringLiteral("DocumentosVentasLin.Importe")),
                            QStringLiteral("FROM  DocumentosVentasCab"),
                            QStringLiteral("LEFT JOIN DocumentosVentasLin ON (DocumentosVentasCab.Empresa = "
                                           "DocumentosVentasLin.Empresa AND DocumentosVentasCab.Numero = "
                                           "DocumentosVentasLin.Numero AND DocumentosVentasCab.TipoDoc = "
                                           "DocumentosVentasLin.TipoDoc)"),
                            QStringLiteral("WHERE DocumentosVentasCab.Empresa = :PAM_EMPRESA")} +
                    c.Lineas(cab, QStringLiteral("DocumentosVentasCab.Numero"), QStringLiteral("DocumentosVentasCab.Proyecto"),
                             QStringLiteral("DocumentosVentasCab.VenCliente")) +
                    QStringList{QStringLiteral("GROUP BY DocumentosVentasLin.TipoDoc, DocumentosVentasCab.Estado")},
                {Tipo(T::Integer), Tipo(T::Integer), Tipo(T::BCD)});
    } else {
        // The view's rows are read without summing in SQL; the loop below adds them up one by one.
        c.Abrir(QStringList{QStringLiteral("SELECT TipoDoc, Estado, Importe"),
                            QStringLiteral("FROM  VistaDocumentosVentasClientes"), QStringLiteral("WHERE Empresa = :PAM_EMPRESA")} +
                    c.Lineas(QStringLiteral("VistaDocumentosVentasClientes"), QString(), QString(), QStringLiteral("VenCliente")) +
                    QStringList{QStringLiteral("AND Estado < 1")},
                {Tipo(T::Integer), Tipo(T::Integer), Tipo(T::BCD)});
    }
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        // A document without lines has no kind on the lines' side.
        if (m_query->Fields()[0]->IsNull()) continue;
        // Count 0 and no date, because the first pass has already added both.
        if (const int k = fila(m_query->Fields()[0]->AsInteger(), m_query->Fields()[1]->AsInteger()))
            c.Sumar(k, 0, ImporteDe(*m_query, 2), QDateTime());
    }
}

void TExploradorClientes::SumarFacturas(TConsultaExplorador& c)
{
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT COUNT(*) AS Registros, %1 AS Total, Max(Fecha) AS Fecha, %2 AS Neto")
                                          .arg(c.Suma(QStringLiteral("TotalFactura")), c.Suma(QStringLiteral("ImporteNeto"))),
                                      QStringLiteral("FROM  FacturasVentas"), QStringLiteral("WHERE Empresa = :PAM_EMPRESA")} +
                              c.Lineas(QStringLiteral("FacturasVentas"), QStringLiteral("Numero"), QStringLiteral("Proyecto"),
                                       QStringLiteral("Cliente")),
                          {Tipo(T::Largeint), Tipo(T::BCD), Tipo(T::DateTime), Tipo(T::BCD)});
    const qint64 registros = RegistrosDe(q, 0);
    if (registros == 0) return;
    // The SELECT has the total in column 1 and the net amount in column 3. Both rows share the
    // count and the date.
    c.Sumar(kFacturasNeto, registros, ImporteDe(q, 3), FechaDe(q, 2));
    c.Sumar(kFacturasTotal, registros, ImporteDe(q, 1), FechaDe(q, 2));
}

void TExploradorClientes::SumarSaldo(TConsultaExplorador& c)
{
    // With a customer as the only filter, the balance is asked for by account instead of summing
    // the entries. It brings no count or date, so the row can hold an amount with 0 records.
    if (c.ConCliente() && !m_cuenta.isEmpty() && !c.ConDocumento() && !c.ConProyecto()) {
        accounting::TNURSaldoActualSubCuenta saldo(nullptr, m_connection);
        Money debe, haber;
        saldo.GetSaldo(CurrentCompany(), m_cuenta, debe, haber);
        c.Sumar(kSaldo, 0, debe - haber, QDateTime());
        return;
    }
    TkxQuery& q = c.Abrir(
        QStringList{QStringLiteral("SELECT COUNT(*) AS Registros, %1 AS Debe, %2 AS Haber, Max(Fecha) AS Fecha")
                        .arg(c.Suma(QStringLiteral("Debe")), c.Suma(QStringLiteral("Haber"))),
                    QStringLiteral("FROM  ZEVAsientosLin"),
                    QStringLiteral("LEFT JOIN ZEVAsientosCab ON (ZEVAsientosLin.Empresa = ZEVAsientosCab.Empresa AND "
                                   "ZEVAsientosLin.Ejercicio = ZEVAsientosCab.Ejercicio AND ZEVAsientosLin.Numero = "
                                   "ZEVAsientosCab.Numero)"),
                    QStringLiteral("WHERE"), QStringLiteral("    ZEVAsientosLin.Empresa = :PAM_EMPRESA"),
                    QStringLiteral("AND Estado = 1")} +
            c.Lineas(QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVAsientosLin.Documento"),
                     QStringLiteral("ZEVAsientosLin.Proyecto"), QStringLiteral("ZEVAsientosLin.Cuenta"), true),
        {Tipo(T::Largeint), Tipo(T::BCD), Tipo(T::BCD), Tipo(T::DateTime)});
    // Debit less credit, as in the branch above: Debe 1200 and Haber 500 give 700, and the
    // opposite case gives a negative balance.
    c.Sumar(kSaldo, RegistrosDe(q, 0), ImporteDe(q, 1) - ImporteDe(q, 2), FechaDe(q, 3));
}

void TExploradorClientes::SumarEfectos(TConsultaExplorador& c)
{
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT COUNT(*), %1, Max(FechaFra), Situacion").arg(c.Suma(QStringLiteral("ImportePdte"))),
                                      QStringLiteral("FROM  Efectos"), QStringLiteral("WHERE Empresa = :PAM_EMPRESA")} +
                              c.Lineas(QStringLiteral("Efectos"), QStringLiteral("Efectos.Documento"), QString(),
                                       QStringLiteral("Efectos.Cuenta"), true) +
                              QStringList{QStringLiteral("AND Cartera = 0"), QStringLiteral("  AND Cancelado = 0 "),
                                          QStringLiteral("GROUP BY Situacion")},
                          {Tipo(T::Largeint), Tipo(T::BCD), Tipo(T::DateTime), Tipo(T::Integer)});
    for (q.First(); !q.Eof(); q.Next()) {
        // Each group goes to the row of its situation. Values other than 1, 2 and 3 fall to the
        // pending bills, so a new situation would be counted there unless it gets its own case.
        int k = kEfectosPdtes;
        switch (q.Fields()[3]->AsInteger()) {
        case 1: k = kImpagados; break;
        case 2: k = kAbonos; break;
        case 3:
            k = kACuenta;
            c.Renombrar(kACuenta, QStringLiteral("     a Cuenta"));
            break;
        default: break;
        }
        c.Sumar(k, RegistrosDe(q, 0), ImporteDe(q, 1), FechaDe(q, 2));
    }
}

void TExploradorClientes::SumarCredito(TConsultaExplorador& c)
{
    // A limit of zero is treated as no limit set: the row then keeps its zero count instead of
    // showing a credit.
    if (!c.ConCliente() || !m_facturaASiMismo || m_limite == Money()) return;
    // Created on first need and kept for later runs, which is why it is reset before each use.
    if (!m_credito) m_credito = new TcCreditoDisponibleCliente(this, m_connection);
    m_credito->Reset();
    const Money disponible = m_credito->GetCreditoDisponible(c.Filtros().Cliente.toInt());
    // The count of 1 marks the credit as calculated, so that Color can tell a credit of zero from
    // one that was never worked out.
    c.Sumar(kCredito, 1, RoundCurr(masters::RegistroEmpresaActiva().Decimales, disponible), QDateTime());
}

// ------------------------------------------------------------ colours and windows

TColorFilaExplorador TExploradorClientes::Color(const TFilaExplorador& fila, const QDate& hoy, int diasCirculante)
{
    using C = TColorFilaExplorador;
    // Tested before the indent, since this description starts with a single space and would
    // otherwise be taken for a heading. A calculated credit of exactly zero is red.
    if (fila.Codigo == kCredito) {
        if (fila.Registros == 0) return C::Normal;
        return fila.Importe > Money() ? C::Verde : C::Rojo;
    }
    // Headings, blank lines and the still unnamed row of kACuenta end here.
    if (!fila.Descripcion.startsWith(QStringLiteral("  "))) return C::Normal;
    // Either figure is enough: a balance may have an amount without records.
    const bool conCifras = fila.Registros != 0 || fila.Importe != Money();
    if (!conCifras) return C::Gris;
    // The row keeps the newest invoice date, so it turns red only when even that one is too old.
    // With a limit of 90 days and today 2024-06-30, a newest date of 2024-03-01 is 121 days back
    // and gives red; exactly 90 days does not.
    if (fila.Codigo == kEfectosPdtes && fila.Fecha.isValid() && fila.Fecha.date().daysTo(hoy) > diasCirculante)
        return C::Rojo;
    // Reached only with figures present, as a row without any has already returned grey.
    if (fila.Codigo == kImpagados) return C::Rojo;
    return C::Normal;
}

// Describes the window behind a row: its module, and either filters or a single value. Codes that
// neither the switch nor a registered summary handles give nullopt. It relies on the filters and
// account left by the last Ejecutar, and raises EStop when the accounting module is not permitted.
std::optional<TAperturaExplorador> TExploradorClientes::Apertura(
    int codigo, const std::function<bool(const QString&)>& moduloPermitido) const
{
    const TFiltrosExplorador& f = m_filtros;
    TAperturaExplorador a;
    // An empty filter adds nothing.
    const auto add = [&a](const QString& tabla, const QString& campo, const QString& expresion) {
        if (!expresion.isEmpty()) a.Filtros.append({tabla, campo, expresion});
    };
    const auto documentos = [&](const QString& tabla, const QString& cliente, bool proyecto) {
        add(tabla, cliente, f.Cliente);
        add(tabla, QStringLiteral("Numero"), f.Documento);
        if (proyecto) add(tabla, QStringLiteral("Proyecto"), f.Proyecto);
    };
    const QString alb = QStringLiteral("AlbaranesVentasCab");
    const QString doc = QStringLiteral("DocumentosVentasCab");
    switch (codigo) {
    case kAlbaranesHistorico:
    case kAlbaranesPdtes:
        a.Modulo = QStringLiteral("TqzVE301");
        documentos(alb, QStringLiteral("Vencliente"), true);
        // The state goes out as filter text, not as a number. It has to select the same notes the
        // row counted: Estado below 2 for the pending row, 2 and above for the historical one.
        add(alb, QStringLiteral("Estado"),
            codigo == kAlbaranesHistorico ? QStringLiteral(">Impreso") : QStringLiteral("<Facturado"));
        return a;
    case kPresupuestosPdtes:
    case kPresupuestosHistorico:
    case kPedidosPdtes:
    case kPedidosHistorico:
        // Both choices come from the code itself: 31 is not below 30 and ends in 1, giving
        // TqzVE201 with "Edición"; 22 gives TqzVE101 with "Histórico".
        a.Modulo = codigo < 30 ? QStringLiteral("TqzVE101") : QStringLiteral("TqzVE201");
        documentos(doc, QStringLiteral("Vencliente"), true);
        add(doc, QStringLiteral("Estado"),
            codigo % 10 == 1 ? QString::fromUtf8("Edición") : QString::fromUtf8("Histórico"));
        return a;
    case kFacturasNeto:
    case kFacturasTotal:
        a.Modulo = QStringLiteral("TqzVE401");
        documentos(QStringLiteral("FacturasVentas"), QStringLiteral("Cliente"), true);
        return a;
    // Ejecutar lays out no rows 61 and 62; a caller that passes them gets the same window as for
    // the balance.
    case 61:
    case 62:
    case kSaldo:
        // An empty function object counts as no permission; calling it would throw
        // std::bad_function_call.
        if (!moduloPermitido || !moduloPermitido(QStringLiteral("ZEV531")))
            throw EStop(QString::fromUtf8(kExploradorSinPermisoContable));
        // With only a customer the window gets the account as its value; a document or project
        // leads to the window of entries, narrowed by filters.
        if (f.Documento.isEmpty() && f.Proyecto.isEmpty()) {
            a.Modulo = QStringLiteral("TqzZEV531D");
            a.Valor = m_cuenta;
        } else {
            a.Modulo = QStringLiteral("TqzZEV541D");
            if (!f.Cliente.isEmpty()) add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"), m_cuenta);
            add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Documento"), f.Documento);
            add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Proyecto"), f.Proyecto);
        }
        return a;
    case kEfectosPdtes:
    case kImpagados:
    case kAbonos:
    case kACuenta: {
        // The texts follow the order of codes 71 to 74: 73 - 71 = 2 picks "Abono". The first is a
        // space and not an empty string, because `add` drops empty expressions and the pending
        // bills would open without a condition on Situacion.
        static const char* const situaciones[] = {" ", "Impagado", "Abono", "A Cuenta"};
        a.Modulo = QStringLiteral("TqzCA602");
        const QString efectos = QStringLiteral("Efectos");
        if (!f.Cliente.isEmpty()) add(efectos, QStringLiteral("Cuenta"), m_cuenta);
        add(efectos, QStringLiteral("Documento"), f.Documento);
        add(efectos, QStringLiteral("Cancelado"), QStringLiteral("No"));
        add(efectos, QStringLiteral("Situacion"), QString::fromLatin1(situaciones[codigo - kEfectosPdtes]));
        return a;
    }
    case kCredito:
        if (f.Cliente.isEmpty()) return std::nullopt;
        a.Modulo = QStringLiteral("TqzVE002E");
        a.Valor = f.Cliente;
        a.Modal = true;
        return a;
    default: break;
    }
    // Asked in order of registration, and the first that accepts the code wins. All of them are
    // handed the same `a`, so one that declines should leave it untouched for the next.
    for (const TSumarioExplorador& s : Sumarios())
        if (s.Abrir && s.Abrir(codigo, f, a)) return a;
    return std::nullopt;
}

} // namespace sales
