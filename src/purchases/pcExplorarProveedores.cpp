/*
 * Totals what a supplier, a document number or both have in orders, delivery notes, invoices,
 * accounting and pending effects, as a list of rows with count, amount and latest date. Ejecutar
 * checks the filters, lays out the rows and then runs the Sumar methods, which add their results
 * to the rows by code. All their statements run one after another on one shared query, so a result
 * must be read before the next is opened. Color and Apertura then work from the finished rows, and
 * Apertura also from the filters and account kept by the last run.
 */
#include "purchases/pcExplorarProveedores.h"

#include "accounting/nurSaldos.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {

using T = TFieldType;

// A SUM over no rows is NULL in SQL; it counts as zero here.
Money ImporteDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? Money() : q.Fields()[column]->AsCurrency();
}

// A MAX over no rows is NULL too and becomes an invalid date, which Sumar ignores.
QDateTime FechaDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? QDateTime() : q.Fields()[column]->AsDateTime();
}

// Counts are declared as Largeint, so they are read as 64-bit values.
qint64 RegistrosDe(const TkxQuery& q, int column)
{
    return q.Fields()[column]->IsNull() ? 0 : q.Fields()[column]->Value().ToInt64();
}

// The statements also write `:PAM_EMPRESA` out in their text. Changing the name here alone would
// leave that parameter without a value, since Abrir skips names it does not find.
const QString kEmpresa = QStringLiteral("PAM_EMPRESA");
const QString kProveedor = QStringLiteral("PAM_Proveedor");
const QString kCuenta = QStringLiteral("PAN_CUENTA");
const QString kDocumento = QStringLiteral("PAM_DOCUMENTO");

// The LEFT JOIN keeps a note that has no lines: it still counts, and its null amount adds nothing
// to the sum.
const QString kJoinAlbaranes = QStringLiteral(
    "LEFT JOIN AlbaranesComprasLin ON (AlbaranesComprasCab.Empresa = AlbaranesComprasLin.Empresa AND "
    "AlbaranesComprasCab.Numero = AlbaranesComprasLin.Numero)");

} // namespace

// One run's filters as the statements see them: the conditions on the
// supplier, its account and the document, every value bound.
struct TExploradorProveedores::TConsulta {
    // Borrowed from the explorer, which owns it.
    TkxQuery* Query = nullptr;
    // Whether the supplier conditions are written depends on this flag, not on Proveedor, which is
    // 0 when none was given.
    bool ConProveedor = false;
    bool ConDocumento = false;
    int Proveedor = 0;
    QString Cuenta;
    QString Documento; // "*" written "%"

    // "AND column = :PAM_DOCUMENTO", or LIKE for a pattern; nothing without
    // a document.
    QStringList PorDocumento(const QString& columna) const
    {
        // The empty list adds no text when the callers join the parts. "12*" arrives as "12%" and
        // gives LIKE, while "123" gives an equality; a "%" typed in the filter also gives LIKE.
        if (!ConDocumento) return {};
        return {QStringLiteral("AND ") + columna +
                (Documento.contains(u'%') ? QStringLiteral(" LIKE :") : QStringLiteral(" = :")) + kDocumento};
    }
    QStringList PorProveedor(const QString& columna) const
    {
        if (!ConProveedor) return {};
        return {QStringLiteral("AND ") + columna + QStringLiteral(" = :") + kProveedor};
    }
    // The condition depends on the supplier, not on the account's text. A supplier with an empty
    // account therefore keeps it, and the statement does not widen to every account.
    QStringList PorCuenta(const QString& columna) const
    {
        if (!ConProveedor) return {};
        return {QStringLiteral("AND ") + columna + QStringLiteral(" = :") + kCuenta};
    }
    QString Suma(const QString& expr) const { return Query->RequireConnection().Dialect().SumMoney(expr); }
    // Replaces whatever the shared query held. The reference returned is that same query, so
    // references from earlier calls show the new result as well. The types must follow the order
    // of the SELECT columns.
    TkxQuery& Abrir(const QStringList& sql, std::vector<TFieldType> tipos) const
    {
        Query->Close();
        Query->SetSQL(sql);
        Query->SetColumnTypes(std::move(tipos));
        TkxParams& params = Query->Params();
        const auto bind = [&params](const QString& name, const Variant& value) {
            // A parameter exists only when its condition was written into the statement, so a
            // missing one is passed over.
            if (TkxParam* p = params.FindParam(name)) p->SetValue(value);
        };
        bind(kEmpresa, Variant(CurrentCompany()));
        bind(kProveedor, Variant(Proveedor));
        bind(kCuenta, Variant(Cuenta));
        bind(kDocumento, Variant(Documento));
        Query->Open();
        return *Query;
    }
};

TExploradorProveedores::TExploradorProveedores(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection), m_query(new TkxQuery(this)),
      m_proveedores(CreateDataComponent<TdcProveedores>(this, connection))
{
    if (connection) m_query->SetConnection(connection);
}

// The pointer leads into the row list and is good only until the next Ejecutar rebuilds it. It is
// null when the last run had no such row, as with the history rows when no document was given.
const TFilaExploradorProveedores* TExploradorProveedores::Fila(int codigo) const
{
    for (const TFilaExploradorProveedores& fila : m_filas)
        if (fila.Codigo == codigo) return &fila;
    return nullptr;
}

// Adds to a row rather than setting it, so a row can be filled in several steps: first the count
// and date with a zero amount, then the amount with zero records. A count of 3 followed by 0 stays
// 3.
void TExploradorProveedores::Sumar(int codigo, qint64 registros, Money importe, const QDateTime& fecha)
{
    for (TFilaExploradorProveedores& fila : m_filas) {
        if (fila.Codigo != codigo) continue;
        fila.Registros += registros;
        fila.Importe += importe;
        // Keeps the latest date; an invalid one never replaces a date already there.
        if (fecha.isValid() && (!fila.Fecha.isValid() || fecha > fila.Fecha)) fila.Fecha = fecha;
        return;
    }
    // The row must have been laid out by Ejecutar; otherwise the figures go nowhere and only this
    // notice is kept.
    m_avisos.append(QStringLiteral("No se ha definido el Origen: ") + QString::number(codigo));
}

// Runs in a fixed order: clear the previous result, check the filters, find the supplier, lay out
// the rows, then add the figures. An exception from the checks or the supplier search leaves no
// rows, so figures of an earlier run cannot be taken for this one's.
void TExploradorProveedores::Ejecutar(const TFiltrosExploradorProveedor& dados)
{
    const TFiltrosExploradorProveedor filtros{dados.Proveedor.trimmed(), dados.Documento.trimmed()};
    m_filas.clear();
    m_avisos.clear();
    m_nombre.clear();
    m_cuenta.clear();
    // Kept as typed apart from the trimming, with any "*" still in it, because Apertura hands
    // these texts on as filters.
    m_filtros = filtros;
    if (filtros.Proveedor.isEmpty() && filtros.Documento.isEmpty())
        throw EStop(QString::fromUtf8(kExploradorProveedoresSinFiltros));
    const bool conProveedor = !filtros.Proveedor.isEmpty();
    const bool doc = !filtros.Documento.isEmpty();
    int codigo = 0;
    if (conProveedor) {
        bool numero = false;
        codigo = filtros.Proveedor.toInt(&numero);
        // A code that is no number is not found either.
        if (!numero)
            throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".")
                                          .arg(filtros.Proveedor, m_proveedores->GetCaption()));
        // The name and account below are read from the record selected here, so this call must
        // come first.
        m_proveedores->SelectByPKOrRaise(Variant(codigo));
        m_nombre = m_proveedores->FieldByName(QStringLiteral("Nombre"))->AsString();
        m_cuenta = m_proveedores->FieldByName(QStringLiteral("CuentaContable"))->AsString().trimmed();
    }
    const QString sufijo = conProveedor ? QStringLiteral(" (") + m_cuenta + u')' : QString();
    const QString d = QStringLiteral("     ");
    // Separators use the code -1, which no Sumar method adds to.
    const auto fila = [this](int c, const QString& texto) { m_filas.append({c, texto}); };
    // The leading spaces matter: headings start with one space and detail rows with five, and
    // Color tells them apart by looking for two.
    fila(kExpCompras, QStringLiteral(" COMPRAS"));
    fila(kExpPedidosPdtes, d + QStringLiteral("Pedidos Pdtes."));
    fila(kExpAlbaranesPdtes, d + QStringLiteral("Albaranes Pdtes. Facturar"));
    fila(kExpFacturasNeto, d + QStringLiteral("Facturas (Importe Neto)"));
    fila(kExpFacturasTotal, d + QStringLiteral("Facturas Total (con Impuestos)"));
    // The history rows exist under the same condition that lets figures reach them: SumarPedidos
    // checks ConDocumento and SumarAlbaranesHistorico is called only with a document. Loosening
    // one side alone would fill the notices.
    if (doc) {
        fila(-1, QStringLiteral(" "));
        fila(kExpPedidosHistorico, d + QString::fromUtf8("Pedidos Histórico"));
        fila(kExpAlbaranesHistorico, d + QString::fromUtf8("Albaranes Histórico"));
    }
    fila(-1, QStringLiteral(" "));
    fila(kExpContabilidad, QStringLiteral(" CONTABILIDAD") + sufijo);
    // The text is chosen from the filters alone; whether the supplier has an account does not
    // change it.
    fila(kExpApuntes, d + (conProveedor && !doc ? QStringLiteral("Saldo Contable") : QStringLiteral("Apuntes")));
    fila(-1, QStringLiteral(" "));
    fila(kExpCartera, QStringLiteral(" CARTERA") + sufijo);
    fila(kExpEfectosPdtes, d + QStringLiteral("Efectos Pdtes."));
    fila(kExpAbonosPdtes, d + QStringLiteral("Abonos Pdtes."));

    TConsulta c;
    c.Query = m_query;
    c.ConProveedor = conProveedor;
    c.ConDocumento = doc;
    c.Proveedor = codigo;
    c.Cuenta = m_cuenta;
    // Only this copy, meant for LIKE, gets the SQL wildcard.
    c.Documento = QString(filtros.Documento).replace(u'*', u'%');
    // Each of these calls adds to rows of its own, so their order does not affect the figures, but
    // all rows must exist by now.
    SumarAlbaranesPdtes(c);
    SumarContabilidad(c);
    SumarPedidos(c);
    SumarFacturas(c);
    if (doc) SumarAlbaranesHistorico(c);
    SumarEfectos(c);
    m_query->Close();
}

// Amounts summed from the lines are taken to the company currency at each
// note's and order's own rate, as the totals views do.
void TExploradorProveedores::SumarAlbaranesPdtes(TConsulta& c)
{
    const QString cab = QStringLiteral("AlbaranesComprasCab");
    // Counted on the headers alone: with the lines joined, COUNT(*) would count a note of three
    // lines three times.
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT COUNT(*) AS Registros, MAX(Fecha) AS Fecha"), QStringLiteral("FROM AlbaranesComprasCab"),
                                      QStringLiteral("WHERE Empresa = :PAM_EMPRESA AND Estado < 2")} +
                              c.PorProveedor(QStringLiteral("ComProveedor")) + c.PorDocumento(cab + QStringLiteral(".Numero")),
                          {T::Largeint, T::DateTime});
    // Count and date are copied now because `q` is the shared query, which the amount statement
    // below reopens.
    const qint64 registros = RegistrosDe(q, 0);
    const QDateTime fecha = FechaDe(q, 1);
    if (c.ConDocumento) {
        // Empresa and Numero exist in both joined tables, so the conditions name the table. Lines
        // of 100 and 50 in a note with rate 2 add 300.
        c.Abrir(QStringList{QStringLiteral("SELECT ") + c.Suma(QStringLiteral("AlbaranesComprasLin.Importe * AlbaranesComprasCab.Cotizacion")),
                            QStringLiteral("FROM AlbaranesComprasCab"), kJoinAlbaranes,
                            QStringLiteral("WHERE AlbaranesComprasCab.Empresa = :PAM_EMPRESA AND AlbaranesComprasCab.Estado < 2")} +
                    c.PorProveedor(cab + QStringLiteral(".ComProveedor")) + c.PorDocumento(cab + QStringLiteral(".Numero")),
                {T::BCD});
    } else {
        c.Abrir(QStringList{QStringLiteral("SELECT ") + c.Suma(QStringLiteral("Importe")),
                            QStringLiteral("FROM VistaAlbaranesComprasProveedores"),
                            QStringLiteral("WHERE Empresa = :PAM_EMPRESA AND Estado < 2")} +
                    c.PorProveedor(QStringLiteral("ComProveedor")),
                {T::BCD});
    }
    // The shared query now holds the amount statement, whose only column is the sum.
    Sumar(kExpAlbaranesPdtes, registros, ImporteDe(*m_query, 0), fecha);
}

void TExploradorProveedores::SumarContabilidad(TConsulta& c)
{
    // A supplier alone with an account gets its balance, debit less credit: 200 against 500 gives
    // -300. The record count stays 0, and Apertura relies on that to open the balance rather than
    // the list of entries.
    if (c.ConProveedor && !m_cuenta.isEmpty() && !c.ConDocumento) {
        accounting::TNURSaldoActualSubCuenta saldo(nullptr, m_connection);
        Money debe, haber;
        saldo.GetSaldo(CurrentCompany(), m_cuenta, debe, haber);
        Sumar(kExpApuntes, 0, debe - haber, QDateTime());
        return;
    }
    // Counts entry lines, not entries. The condition on the header's Estado also drops lines whose
    // header is not found, in spite of the LEFT JOIN.
    TkxQuery& q = c.Abrir(
        QStringList{QStringLiteral("SELECT COUNT(*) AS Registros, %1 AS Debe, %2 AS Haber, Max(ZEVAsientosCab.Fecha) AS Fecha")
                        .arg(c.Suma(QStringLiteral("ZEVAsientosLin.Debe")), c.Suma(QStringLiteral("ZEVAsientosLin.Haber"))),
                    QStringLiteral("FROM ZEVAsientosLin"),
                    QStringLiteral("LEFT JOIN ZEVAsientosCab ON (ZEVAsientosLin.Empresa = ZEVAsientosCab.Empresa AND "
                                   "ZEVAsientosLin.Ejercicio = ZEVAsientosCab.Ejercicio AND ZEVAsientosLin.Numero = "
                                   "ZEVAsientosCab.Numero)"),
                    QStringLiteral("WHERE ZEVAsientosLin.Empresa = :PAM_EMPRESA AND ZEVAsientosCab.Estado = 1")} +
            c.PorCuenta(QStringLiteral("ZEVAsientosLin.Cuenta")) + c.PorDocumento(QStringLiteral("ZEVAsientosLin.Documento")),
        {T::Largeint, T::BCD, T::BCD, T::DateTime});
    Sumar(kExpApuntes, RegistrosDe(q, 0), ImporteDe(q, 1) - ImporteDe(q, 2), FechaDe(q, 3));
}

void TExploradorProveedores::SumarPedidos(TConsulta& c)
{
    const QString cab = QStringLiteral("DocumentosComprasCab");
    // Orders only; a filed one (Estado 2 or more) is history, shown with a
    // document number only.
    const auto fila = [&c](int tipo, int estado) {
        // 0 means that no row takes the order, and both loops below skip it. The check on the kind
        // is needed for the view's rows, whose statement has no condition on TipoDoc.
        if (tipo != 2) return 0;
        if (estado > 1) return c.ConDocumento ? int(kExpPedidosHistorico) : 0;
        return int(kExpPedidosPdtes);
    };
    // The first statement gives counts and dates from the headers, and the second gives only
    // amounts, so joined lines cannot inflate the count.
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT TipoDoc, Estado, COUNT(*) AS Registros, Max(Fecha) AS Fecha"), QStringLiteral("FROM DocumentosComprasCab"),
                                      QStringLiteral("WHERE Empresa = :PAM_EMPRESA AND TipoDoc = 2")} +
                              c.PorProveedor(QStringLiteral("ComProveedor")) +
                              (c.ConDocumento ? QStringList() : QStringList{QStringLiteral("AND Estado < 2")}) +
                              c.PorDocumento(cab + QStringLiteral(".Numero")) + QStringList{QStringLiteral("GROUP BY TipoDoc, Estado")},
                          {T::Integer, T::Integer, T::Largeint, T::DateTime});
    // Several states can fall in one row: 3 orders with Estado 0 and 2 with Estado 1 make 5
    // pending orders.
    for (q.First(); !q.Eof(); q.Next())
        if (const int k = fila(q.Fields()[0]->AsInteger(), q.Fields()[1]->AsInteger())) Sumar(k, RegistrosDe(q, 2), Money(), FechaDe(q, 3));
    if (c.ConDocumento) {
        c.Abrir(QStringList{QStringLiteral("SELECT DocumentosComprasLin.TipoDoc, DocumentosComprasCab.Estado, ") +
                                c.Suma(QStringLiteral("DocumentosComprasLin.Importe * DocumentosComprasCab.Cotizacion")),
                            QStringLiteral("FROM DocumentosComprasCab"),
                            QStringLiteral("LEFT JOIN DocumentosComprasLin ON (DocumentosComprasCab.Empresa = DocumentosComprasLin.Empresa "
                                           "AND DocumentosComprasCab.Numero = DocumentosComprasLin.Numero AND "
                                           "DocumentosComprasCab.TipoDoc = DocumentosComprasLin.TipoDoc)"),
                            QStringLiteral("WHERE DocumentosComprasCab.Empresa = :PAM_EMPRESA AND DocumentosComprasCab.TipoDoc = 2")} +
                    c.PorProveedor(cab + QStringLiteral(".ComProveedor")) + c.PorDocumento(cab + QStringLiteral(".Numero")) +
                    QStringList{QStringLiteral("GROUP BY DocumentosComprasLin.TipoDoc, DocumentosComprasCab.Estado")},
                {T::Integer, T::Integer, T::BCD});
    } else {
        // The view's rows come one by one without grouping; Sumar adds them up.
        c.Abrir(QStringList{QStringLiteral("SELECT TipoDoc, Estado, Importe"), QStringLiteral("FROM VistaDocumentosComprasProveedores"),
                            QStringLiteral("WHERE Empresa = :PAM_EMPRESA AND Estado < 2")} +
                    c.PorProveedor(QStringLiteral("ComProveedor")),
                {T::Integer, T::Integer, T::BCD});
    }
    for (m_query->First(); !m_query->Eof(); m_query->Next()) {
        // An order without lines has no kind on the lines' side.
        if (m_query->Fields()[0]->IsNull()) continue;
        // Zero records are passed because the first loop has already counted these orders.
        if (const int k = fila(m_query->Fields()[0]->AsInteger(), m_query->Fields()[1]->AsInteger()))
            Sumar(k, 0, ImporteDe(*m_query, 2), QDateTime());
    }
}

void TExploradorProveedores::SumarFacturas(TConsulta& c)
{
    // One statement serves both invoice rows, which share count and date and differ only in the
    // amount. Neto is the last column, at position 3, after the date. Amounts are summed without a
    // rate, and no state is left out.
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT COUNT(*) AS Registros, %1 AS Total, Max(FechaFra) AS Fecha, %2 AS Neto")
                                          .arg(c.Suma(QStringLiteral("TotalFactura")), c.Suma(QStringLiteral("ImporteNeto"))),
                                      QStringLiteral("FROM FacturasCompras"), QStringLiteral("WHERE Empresa = :PAM_EMPRESA")} +
                              c.PorProveedor(QStringLiteral("Proveedor")) + c.PorDocumento(QStringLiteral("Numero")),
                          {T::Largeint, T::BCD, T::DateTime, T::BCD});
    const qint64 registros = RegistrosDe(q, 0);
    const QDateTime fecha = FechaDe(q, 2);
    Sumar(kExpFacturasNeto, registros, ImporteDe(q, 3), fecha);
    Sumar(kExpFacturasTotal, registros, ImporteDe(q, 1), fecha);
}

// The filed notes: each note counts once however many lines it has.
void TExploradorProveedores::SumarAlbaranesHistorico(TConsulta& c)
{
    const QString cab = QStringLiteral("AlbaranesComprasCab");
    // DISTINCT lets one statement give both figures: a note with three lines counts once while the
    // sum takes in all three.
    TkxQuery& q = c.Abrir(
        QStringList{QStringLiteral("SELECT COUNT(DISTINCT AlbaranesComprasCab.Numero) AS Registros, %1 AS Importe, MAX(AlbaranesComprasCab.Fecha) AS Fecha")
                        .arg(c.Suma(QStringLiteral("AlbaranesComprasLin.Importe * AlbaranesComprasCab.Cotizacion"))),
                    QStringLiteral("FROM AlbaranesComprasCab"), kJoinAlbaranes,
                    QStringLiteral("WHERE AlbaranesComprasCab.Empresa = :PAM_EMPRESA AND AlbaranesComprasCab.Estado >= 2")} +
            c.PorProveedor(cab + QStringLiteral(".ComProveedor")) + c.PorDocumento(cab + QStringLiteral(".Numero")),
        {T::Largeint, T::BCD, T::DateTime});
    Sumar(kExpAlbaranesHistorico, RegistrosDe(q, 0), ImporteDe(q, 1), FechaDe(q, 2));
}

void TExploradorProveedores::SumarEfectos(TConsulta& c)
{
    // Covers only rows with Cartera 1 and Cancelado 0, one group for each Situacion.
    TkxQuery& q = c.Abrir(QStringList{QStringLiteral("SELECT COUNT(*) AS Registros, %1 AS Importe, Max(FechaFra) AS Fecha, Situacion").arg(c.Suma(QStringLiteral("ImportePdte"))),
                                      QStringLiteral("FROM Efectos"), QStringLiteral("WHERE Empresa = :PAM_EMPRESA")} +
                              c.PorCuenta(QStringLiteral("Cuenta")) + c.PorDocumento(QStringLiteral("Documento")) +
                              QStringList{QStringLiteral("AND Cartera = 1 AND Cancelado = 0"), QStringLiteral("GROUP BY Situacion")},
                          {T::Largeint, T::BCD, T::DateTime, T::Integer});
    // Situacion 2 goes to the credits row; every other value, null included, goes to the effects
    // row, where the groups add up and the latest date stays.
    for (q.First(); !q.Eof(); q.Next())
        Sumar(!q.Fields()[3]->IsNull() && q.Fields()[3]->AsInteger() == 2 ? kExpAbonosPdtes : kExpEfectosPdtes, RegistrosDe(q, 0),
              ImporteDe(q, 1), FechaDe(q, 2));
}

TColorExploradorProveedores TExploradorProveedores::Color(const TFilaExploradorProveedores& fila, const QDate& hoy, int diasCirculante)
{
    using C = TColorExploradorProveedores;
    // Headings and separators start with a single space and keep the normal colour whatever they
    // hold.
    if (!fila.Descripcion.startsWith(QStringLiteral("  "))) return C::Normal;
    // Both must be zero: an account balance has no records but may have an amount, and then it is
    // not grey.
    if (fila.Registros == 0 && fila.Importe == Money()) return C::Gris;
    // The row holds its latest date, so red means even the newest is past the limit. With 60 days,
    // 61 is red and 60 is not.
    if (fila.Codigo == kExpEfectosPdtes && fila.Fecha.isValid() && fila.Fecha.date().daysTo(hoy) > diasCirculante) return C::Rojo;
    return C::Normal;
}

// Tells which module to open for a row and with which filters, using those of the last Ejecutar
// rather than whatever is on screen since. Headings, separators and unknown codes give no value.
std::optional<TAperturaExploradorProveedores> TExploradorProveedores::Apertura(
    int codigo, const std::function<bool(const QString&)>& moduloPermitido) const
{
    const TFiltrosExploradorProveedor& f = m_filtros;
    TAperturaExploradorProveedores a;
    // An empty value adds no condition.
    const auto add = [&a](const QString& tabla, const QString& campo, const QString& expresion) {
        if (!expresion.isEmpty()) a.Filtros.append({tabla, campo, expresion});
    };
    const auto documentos = [&](const QString& tabla, const QString& proveedor) {
        add(tabla, proveedor, f.Proveedor);
        add(tabla, QStringLiteral("Numero"), f.Documento);
    };
    switch (codigo) {
    // This module receives the supplier and document as plain values, not as conditions in the
    // filter list.
    case kExpAlbaranesHistorico:
        a.Modulo = QStringLiteral("TqzPV002H");
        a.Historico = true;
        a.Proveedor = f.Proveedor;
        a.Documento = f.Documento;
        return a;
    case kExpPedidosPdtes:
    case kExpPedidosHistorico: {
        const QString cab = QStringLiteral("DocumentosComprasCab");
        a.Modulo = QStringLiteral("TqzPV201");
        documentos(cab, QStringLiteral("ComProveedor"));
        add(cab, QStringLiteral("Estado"), codigo == kExpPedidosPdtes ? QStringLiteral("<=Impreso") : QString::fromUtf8("Histórico"));
        return a;
    }
    case kExpAlbaranesPdtes: {
        const QString cab = QStringLiteral("AlbaranesComprasCab");
        a.Modulo = QStringLiteral("TqzPV301");
        documentos(cab, QStringLiteral("ComProveedor"));
        add(cab, QStringLiteral("Estado"), QStringLiteral("<Facturado"));
        return a;
    }
    case kExpFacturasNeto:
    case kExpFacturasTotal:
        a.Modulo = QStringLiteral("TqzPV401");
        documentos(QStringLiteral("FacturasCompras"), QStringLiteral("Proveedor"));
        return a;
    case kExpApuntes: {
        // An empty function counts as no permission; calling it would raise an exception of
        // another kind.
        if (!moduloPermitido || !moduloPermitido(QStringLiteral("ZEV531")))
            throw EStop(QString::fromUtf8(kExploradorProveedoresSinPermisoContable));
        const TFilaExploradorProveedores* fila = Fila(kExpApuntes);
        // Records mean that entries were counted, so their list opens. With none, which includes
        // the balance case of SumarContabilidad, the account itself is opened.
        if (fila && fila->Registros != 0) {
            a.Modulo = QStringLiteral("TqzZEV541D");
            // The account stands in for the supplier, because entry lines are filtered by account.
            // An empty account adds no condition.
            if (!f.Proveedor.isEmpty()) add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Cuenta"), m_cuenta);
            add(QStringLiteral("ZEVAsientosLin"), QStringLiteral("Documento"), f.Documento);
        } else {
            a.Modulo = QStringLiteral("TqzZEV531D");
            a.Valor = m_cuenta;
        }
        return a;
    }
    case kExpEfectosPdtes:
    case kExpAbonosPdtes: {
        const QString efectos = QStringLiteral("Efectos");
        a.Modulo = QStringLiteral("TqzCA402");
        if (!f.Proveedor.isEmpty()) add(efectos, QStringLiteral("Cuenta"), m_cuenta);
        add(efectos, QStringLiteral("Documento"), f.Documento);
        add(efectos, QStringLiteral("Cancelado"), QStringLiteral("No"));
        // The single space is not an empty text, so `add` keeps it as a condition.
        add(efectos, QStringLiteral("Situacion"), codigo == kExpEfectosPdtes ? QStringLiteral(" ") : QStringLiteral("Abono"));
        return a;
    }
    default: return std::nullopt;
    }
}

} // namespace purchases
