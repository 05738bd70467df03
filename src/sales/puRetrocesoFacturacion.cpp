#include "sales/puRetrocesoFacturacion.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "accounting/dmZEVFacturas.h"
#include "accounting/qzAsiento.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "framework/data/kxAuditBatch.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/dmContadores.h"
#include "masters/dmProyectos.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmCajas.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmFacturasVentas.h"

namespace sales {

namespace {

// The document counter of sales invoices.
constexpr uint8_t kRfContadorFacturas = 10;

const QString kRfImpresa = QStringLiteral(" Por favor destruya todas las copias impresas de esta factura.");

TField* RfF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
QString RfS(const TkxDataComponent* dc, const char* campo) { return RfF(dc, campo)->AsString(); }
int RfI(const TkxDataComponent* dc, const char* campo) { return RfF(dc, campo)->AsInteger(); }

// The component writes rows as the undo leaves them: its record checks and
// required fields are off.
void RfSinControles(TkxDataComponent* dc)
{
    dc->SkipValidation = true;
    for (TField* f : dc->DataSet()->Fields()) f->SetRequired(false);
}

// A statement of the process's own, prepared once and run again with new
// values of its parameters.
TkxQuery* RfSentencia(QObject* owner, TkxConnection* connection, const QStringList& sql)
{
    auto* q = new TkxQuery(owner);
    q->SetConnection(connection);
    q->SetSQL(sql);
    return q;
}

} // namespace

// What a step reads of its invoice.
struct TpuRetrocesoFacturacion::TCabecera {
    QDate fecha;
    int estado = 0;
    bool enviadaEDI = false;
    int serie = 0;
    QString ctaPago;
    int cliente = 0;
    QString abonada;
    QString proyecto;
    int metodo = 0;
    int asiento = 0;
    int ejercicio = 0;
    bool impresa = false;
    QString nombre;
    QString orden;
};

struct TpuRetrocesoFacturacion::TLeida {
    TCabecera cab;
    // The invoice's receivables (none read: to be read again, since the run
    // changed one of them); and how many of its collections a cash desk holds.
    struct TEfecto {
        int Numero, Estado, Remesa, Situacion, Cancelado;
    };
    std::optional<std::vector<TEfecto>> efectos;
    int enCaja = 0;
    // Its notes, in order, with their receipts collected on account.
    QList<QPair<QString, int>> notas;
};

struct TpuRetrocesoFacturacion::Private {
    masters::TdcContadores* contadores = nullptr;
    TdcFacturasVentas* facturas = nullptr;
    // The bills' component and the entries' deletion, made on first need:
    // most runs change no bill one by one and delete no entry.
    portfolio::TdcEfectos* efectos = nullptr;
    accounting::TqzBorrarAsiento* borrarAsiento = nullptr;
    portfolio::TdcEfectos* Efectos(QObject* owner, TkxConnection* c)
    {
        if (!efectos) {
            efectos = CreateDataComponent<portfolio::TdcEfectos>(owner, c);
            RfSinControles(efectos);
        }
        return efectos;
    }
    accounting::TqzBorrarAsiento* BorrarAsiento(QObject* owner, TkxConnection* c)
    {
        if (!borrarAsiento) borrarAsiento = new accounting::TqzBorrarAsiento(owner, c);
        return borrarAsiento;
    }
    TqzGetUltimoNumeroFactura* ultimoNumero = nullptr;
    masters::TdcProyectos* proyectos = nullptr; // on first need

    // The last invoice of each series the run touched, followed in memory
    // while the run deletes from the top: the series' counter stays locked
    // by the run, so no invoice of it comes meanwhile. Reading it again
    // would walk every invoice the run deleted, on the server.
    QHash<int, QString> ultimas;
    // Below the last invoice of each series the run touched, the next ones
    // down, highest first, read a few at a time: the run deletes from the
    // top, so each deletion's new last invoice is the first of them, and
    // one read serves many deletions.
    struct TDebajo {
        QString numero;
        QDate fecha;
    };
    struct TSerieDebajo {
        std::vector<TDebajo> filas; // lowest first: the next is at the back
        bool todas = false;         // nothing below the last one read
        int siguiente = 8;          // how many the next read asks for
    };
    QHash<int, TSerieDebajo> debajo;
    // The series' last invoice once invoice `numero`, ordered at `orden`,
    // its last until now, is gone.
    QString UltimaDebajo(TkxConnection& c, int serie, const QString& numero, const QString& orden, QDate& fecha);
    // The date up to which VAT is settled, read once a run.
    QDate liquidacion;
    bool liquidacionLeida = false;
    // The first receivable of an invoice.
    TkxQuery* primerEfecto = nullptr;
    // The balance sums of the entries the run deletes, kept aside from its
    // first deletion and applied once per account and period before the
    // commit.
    std::optional<accounting::TSaldosAplazados> saldos;
    // The uses of the mandates whose expiry the run gives back: per
    // customer and mandate reference, the latest invoice date of the bills
    // not compensated of each invoice (those of none together) and the
    // invoice, newest first. The bills carry no index
    // by customer, so each read walks the company's bills: the first few
    // mandates of a run are read one by one, and after them (or from the
    // first, when the invoices read ahead charge more) every mandate of the
    // company at once. The bills the run deletes are skipped by
    // their invoice, in `borradas`.
    struct TUsoMandato {
        QDate fecha;
        QString factura;
    };
    QHash<QPair<int, QString>, std::vector<TUsoMandato>> usosMandato;
    int mandatosLeidos = 0;
    bool usosTodos = false;
    QSet<QString> borradas;

    // The rows read ahead of the steps that take them, by invoice.
    QHash<QString, TLeida> leidas;
    qsizetype siguienteLectura = 0; // where FacturasDelProceso's next batch starts
    // The debit accounts of the customers read so far, as the run leaves
    // them, written once a run.
    struct TCuentaPago {
        int cliente = 0;
        QString codigo; // as stored
        QString referencia;
        QDate caducidad;
        int usos = 0;
        int tipoPago = 0;
        int cancelada = 0;
        bool cambiada = false;
    };
    QHash<QPair<int, QString>, TCuentaPago> cuentas;
    QSet<int> clientesLeidos;
    QHash<int, QString> cuentaContable; // the customers' ledger accounts
    // What the steps left to write: the invoices whose bills, commissions
    // and VAT rows go; those whose header goes too (its note links with it,
    // by a cascading key), and the run's deleted ones; the notes back to
    // printed, with or without their invoice; the emptied book records of
    // invoices never posted, by account and invoice.
    QStringList porVaciar;
    QStringList porBorrar;
    QSet<QString> eliminadas;
    QStringList notasConFactura, notasSinFactura;
    QList<QPair<QString, QString>> registros;
    std::unique_ptr<TkxBulkUpdater> liberarConFactura, liberarSinFactura;
    // With data changes audited, the trail is written on the run's own
    // connection while it runs, and the rows the batch deletes or changes
    // get the rows of these components (made on first need).
    TkxAuditOnConnection auditoria;
    struct TAuditoria {
        TdcAlbaranesVentasCab* albaranes = nullptr;
        portfolio::TdcEfectos* efectos = nullptr;
        TdcFacturasVentasComi* comisiones = nullptr;
        TdcFacturasVentasIVA* iva = nullptr;
        TdcClientesCtaPago* cuentas = nullptr;
    };
    std::optional<TAuditoria> auditadas;
    const TAuditoria* Auditadas(QObject* owner, TkxConnection* c);

    void Olvidar()
    {
        usosMandato.clear();
        mandatosLeidos = 0;
        usosTodos = false;
        borradas.clear();
        leidas.clear();
        siguienteLectura = 0;
        cuentas.clear();
        clientesLeidos.clear();
        cuentaContable.clear();
        porVaciar.clear();
        porBorrar.clear();
        eliminadas.clear();
        notasConFactura.clear();
        notasSinFactura.clear();
        registros.clear();
        if (liberarConFactura) liberarConFactura->Clear();
        if (liberarSinFactura) liberarSinFactura->Clear();
    }
    // The latest invoice date of the mandate's bills other than the
    // invoice's and those the run deleted; null when none.
    QDate UltimoUso(TkxConnection& c, int cliente, const QString& referencia, const QString& factura);
    // How many mandates not read yet the invoices read ahead charge.
    int MandatosPorLeer() const;
};

namespace {

// The mandates read one by one in a run before all of them are read: a
// run whose invoices read ahead charge more reads them all at its first.
constexpr int kRfMandatosSueltos = 4;
// The invoices read ahead in one statement of each table, and undone before
// their rows are written.
constexpr int kRfFacturasPorLectura = 200;
constexpr int kRfFacturasPorEscritura = 200;

} // namespace

QString TpuRetrocesoFacturacion::Private::UltimaDebajo(TkxConnection& c, int serie, const QString& numero,
                                                       const QString& orden, QDate& fecha)
{
    TSerieDebajo& d = debajo[serie];
    if (!d.filas.empty() && d.filas.back().numero == numero) d.filas.pop_back();
    if (d.filas.empty() && !d.todas) {
        // Ordered as the series' numbers are (the invoices' NumeroOrden).
        const QList<VariantList> filas = KxPreparedRows(
            c,
            QStringLiteral("SELECT Numero, Fecha FROM FacturasVentas WHERE Empresa = :EMPRESA AND Serie = :SERIE "
                           "AND NumeroOrden < :TOPE ORDER BY NumeroOrden DESC") +
                c.Dialect().Limit(d.siguiente),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
             {QStringLiteral("SERIE"), Variant(serie)},
             {QStringLiteral("TOPE"), Variant(orden)}});
        d.todas = filas.size() < d.siguiente;
        d.siguiente = std::min(d.siguiente * 4, 512);
        for (auto it = filas.crbegin(); it != filas.crend(); ++it)
            d.filas.push_back({it->at(0).ToString(), it->at(1).IsNull() ? QDate() : it->at(1).ToDateTime().date()});
    }
    if (d.filas.empty()) {
        fecha = QDate();
        return QString();
    }
    fecha = d.filas.back().fecha;
    return d.filas.back().numero;
}

QDate TpuRetrocesoFacturacion::Private::UltimoUso(TkxConnection& c, int cliente, const QString& referencia,
                                                  const QString& factura)
{
    const QPair<int, QString> clave(cliente, referencia);
    if (!usosTodos && !usosMandato.contains(clave)) {
        // This mandate is among those ahead when its invoice was read ahead.
        const bool todos = mandatosLeidos + std::max(MandatosPorLeer(), 1) > kRfMandatosSueltos;
        ++mandatosLeidos;
        // A use counts or not by its invoice: each invoice's latest is enough.
        QString sql = QStringLiteral("SELECT ClienteProveedor, SEPA_ReferenciaMandato, MAX(FechaFra), Factura FROM Efectos "
                                     "WHERE Empresa = :EMPRESA AND Cartera = 0 AND (Situacion IS NULL OR Situacion <> 2) "
                                     "AND FechaFra IS NOT NULL AND ");
        sql += todos ? QStringLiteral("ClienteProveedor IS NOT NULL AND SEPA_ReferenciaMandato IS NOT NULL")
                     : QStringLiteral("ClienteProveedor = :CLIENTE AND SEPA_ReferenciaMandato = :REFERENCIA");
        sql += QStringLiteral(" GROUP BY ClienteProveedor, SEPA_ReferenciaMandato, Factura");
        const QList<VariantList> filas = KxPreparedRows(c, sql,
                                                        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                                         {QStringLiteral("CLIENTE"), Variant(cliente)},
                                                         {QStringLiteral("REFERENCIA"), Variant(referencia)}});
        if (todos) {
            usosMandato.clear();
            usosTodos = true;
        }
        usosMandato[clave]; // read, even without uses
        for (const VariantList& f : filas)
            usosMandato[{f.at(0).ToInt(), f.at(1).ToString()}].push_back(
                {f.at(2).ToDateTime().date(), f.at(3).IsNull() ? QString() : f.at(3).ToString()});
        for (std::vector<TUsoMandato>& usos : usosMandato)
            std::sort(usos.begin(), usos.end(), [](const TUsoMandato& a, const TUsoMandato& b) { return a.fecha > b.fecha; });
    }
    const auto it = usosMandato.constFind(clave);
    if (it == usosMandato.constEnd()) return QDate();
    for (const TUsoMandato& u : *it)
        if (u.factura.isNull() || (u.factura != factura && !borradas.contains(u.factura))) return u.fecha;
    return QDate();
}

int TpuRetrocesoFacturacion::Private::MandatosPorLeer() const
{
    QSet<QPair<int, QString>> mandatos;
    for (const TLeida& l : leidas) {
        const auto it = cuentas.constFind({l.cab.cliente, l.cab.ctaPago.trimmed()});
        if (it == cuentas.constEnd() || it->referencia.trimmed().isEmpty()) continue;
        const QPair<int, QString> clave(l.cab.cliente, it->referencia);
        if (!usosMandato.contains(clave)) mandatos.insert(clave);
    }
    return static_cast<int>(mandatos.size());
}

TpuRetrocesoFacturacion::TpuRetrocesoFacturacion(QObject* owner, TkxConnection* como)
    : TkxProcessUnit(owner), d(std::make_unique<Private>())
{
    ProcessName = QStringLiteral("Retroceso Facturación");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);

    // The undo writes rows that the editing rules would refuse.
    d->contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    d->facturas = CreateDataComponent<TdcFacturasVentas>(this, ProcessConnection);
    RfSinControles(d->facturas);
    d->ultimoNumero = new TqzGetUltimoNumeroFactura(this, ProcessConnection);

    d->primerEfecto = RfSentencia(this, ProcessConnection,
                                  {QStringLiteral("SELECT MIN(Numero) FROM Efectos"),
                                   QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cartera = 0 AND Factura = :PARAM_FACTURA")});
}

TpuRetrocesoFacturacion::~TpuRetrocesoFacturacion() = default;

namespace {

// Binds the company and the invoice of a statement of the invoice's rows.
TkxQuery& RfDeFactura(TkxQuery* q, const QString& factura)
{
    q->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q->ParamByName(QStringLiteral("PARAM_FACTURA")).SetAsString(factura);
    return *q;
}

} // namespace

// The rights of the undo, the ones its windows ask for, checked before
// anything is read: the delete right and the restricted area (the user's
// permission, or a window's unlock by one who has it). The invoice counters
// given back in the run are written once, at its end, with the debit
// accounts and what is left of the rows to write.
void TpuRetrocesoFacturacion::BeforeProcess()
{
    if (Session().UserLoggedIn && !Session().UserCanDelete) RaiseStop(kxNoPermissionMessage);
    if (!RestrictedAreaOpen()) RaiseStop(kxNoPermissionMessage);
    d->auditoria.Start(ProcessConnection);
    d->ultimas.clear();
    d->debajo.clear();
    d->liquidacionLeida = false;
    d->Olvidar();
    d->contadores->BeginDeferredDraws();
}
void TpuRetrocesoFacturacion::BeforeCommit()
{
    EscribirPendientes();
    EscribirCuentas();
    if (d->saldos) d->saldos->Terminar();
    d->contadores->WriteDeferredDraws();
}
void TpuRetrocesoFacturacion::AfterProcess()
{
    d->auditoria.Stop();
    d->ultimas.clear();
    d->debajo.clear();
    d->Olvidar();
    d->contadores->EndDeferredDraws();
    d->saldos.reset();
}

TpuRetrocesoFacturacion::TLeida* TpuRetrocesoFacturacion::Leer(const QString& n)
{
    if (d->eliminadas.contains(n)) return nullptr;
    if (auto it = d->leidas.find(n); it != d->leidas.end()) return &*it;
    // The batch: this invoice and the next ones of the run not read yet.
    QStringList lote{n};
    QSet<QString> enLote{n};
    const qsizetype i = FacturasDelProceso.indexOf(n, d->siguienteLectura);
    if (i >= 0) {
        for (qsizetype j = i + 1; j < FacturasDelProceso.size() && lote.size() < kRfFacturasPorLectura; ++j) {
            const QString& otra = FacturasDelProceso.at(j);
            if (!d->leidas.contains(otra) && !d->eliminadas.contains(otra) && !enLote.contains(otra)) {
                lote << otra;
                enLote.insert(otra);
            }
        }
        d->siguienteLectura = i + 1;
    }
    TkxConnection& c = *ProcessConnection;
    const TkxDialect& dialecto = c.Dialect();
    const Variant empresa(CurrentCompany());
    const Variant lista(dialecto.TextListValue(lote));
    const auto deLaLista = [&](const QString& sql) {
        return KxPreparedRows(c, sql.arg(dialecto.InTextList(QStringLiteral("Numero"), QStringLiteral(":LISTA"))),
                              {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("LISTA"), lista}});
    };
    const auto texto = [](const Variant& v) { return v.IsNull() ? QString() : v.ToString(); };
    const auto dia = [](const Variant& v) { return v.IsNull() ? QDate() : v.ToDateTime().date(); };

    for (const VariantList& f :
         deLaLista(QStringLiteral("SELECT Numero, Fecha, Estado, EDIFechaEnvio, Serie, CtaPago, Cliente, FacturaAbonada, Proyecto, "
                                  "MetodoFacturacion, AsientoNumero, AsientoEjercicio, FechaPrimeraImpr, Nombre, NumeroOrden "
                                  "FROM FacturasVentas WHERE Empresa = :EMPRESA AND %1"))) {
        TLeida& l = d->leidas[f.at(0).ToString()];
        l.cab = {dia(f.at(1)),       f.at(2).ToInt(), !f.at(3).IsNull(), f.at(4).ToInt(), texto(f.at(5)),
                 f.at(6).ToInt(),    texto(f.at(7)),  texto(f.at(8)),    f.at(9).ToInt(), f.at(10).ToInt(),
                 f.at(11).ToInt(),   !f.at(12).IsNull(), texto(f.at(13)), texto(f.at(14))};
    }
    LeerEfectos(lote);
    for (const VariantList& f : KxPreparedRows(
             c,
             QStringLiteral("SELECT Documento, COUNT(*) FROM CajasMovimientosDocumentos WHERE Empresa = :EMPRESA AND TipoMovimiento = 0 "
                            "AND TipoDocumento = 2 AND ") +
                 dialecto.InTextList(QStringLiteral("Documento"), QStringLiteral(":LISTA")) + QStringLiteral(" GROUP BY Documento"),
             {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("LISTA"), lista}}))
        if (const auto it = d->leidas.find(f.at(0).ToString()); it != d->leidas.end()) it->enCaja = f.at(1).ToInt();
    for (const VariantList& f : KxPreparedRows(
             c,
             QStringLiteral("SELECT fa.Numero, a.Numero, a.ReciboACuenta FROM FacturasVentasAlba fa JOIN AlbaranesVentasCab a "
                            "ON a.Empresa = fa.Empresa AND a.Numero = fa.NumAlbaran WHERE fa.Empresa = :EMPRESA AND ") +
                 dialecto.InTextList(QStringLiteral("fa.Numero"), QStringLiteral(":LISTA")) + QStringLiteral(" ORDER BY fa.Numero, a.Numero"),
             {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("LISTA"), lista}}))
        if (const auto it = d->leidas.find(f.at(0).ToString()); it != d->leidas.end())
            it->notas.append({f.at(1).ToString(), f.at(2).ToInt()});
    // The batch's customers not read before: their debit accounts and their
    // ledger account.
    QSet<int> nuevos;
    for (const QString& f : std::as_const(lote))
        if (const auto it = d->leidas.constFind(f); it != d->leidas.constEnd() && !d->clientesLeidos.contains(it->cab.cliente))
            nuevos.insert(it->cab.cliente);
    if (!nuevos.isEmpty()) {
        const QString clientes = QStringLiteral(" IN (SELECT Cliente FROM FacturasVentas WHERE Empresa = :EMPRESA AND %1)");
        for (const VariantList& f : deLaLista(QStringLiteral("SELECT Cliente, Codigo, SEPA_ReferenciaMandato, SEPA_FechaCaducidadMandato, "
                                                             "ContadorUsada, SEPA_TipoPago, Cancelada FROM ClientesCtaPago "
                                                             "WHERE Empresa = :EMPRESA AND Cliente") +
                                              clientes)) {
            const int cliente = f.at(0).ToInt();
            if (!nuevos.contains(cliente)) continue;
            Private::TCuentaPago cuenta{cliente, texto(f.at(1)), texto(f.at(2)), dia(f.at(3)), f.at(4).ToInt(), f.at(5).ToInt(), f.at(6).ToInt()};
            d->cuentas.insert({cliente, cuenta.codigo.trimmed()}, cuenta);
        }
        for (const VariantList& f :
             deLaLista(QStringLiteral("SELECT Codigo, CuentaContable FROM Clientes WHERE Empresa = :EMPRESA AND Codigo") + clientes))
            if (nuevos.contains(f.at(0).ToInt())) d->cuentaContable.insert(f.at(0).ToInt(), texto(f.at(1)));
        d->clientesLeidos.unite(nuevos);
    }
    const auto it = d->leidas.find(n);
    return it == d->leidas.end() ? nullptr : &*it;
}

// The receivables of the invoices read: state, remittance (a text, blank
// when none), situation, cancellation. Sorted here into the bills' order:
// an ORDER BY would lead the embedded database to walk every bill of the
// company by number.
void TpuRetrocesoFacturacion::LeerEfectos(const QStringList& facturas)
{
    const QSet<QString> estas(facturas.cbegin(), facturas.cend());
    for (const QString& f : facturas)
        if (const auto it = d->leidas.find(f); it != d->leidas.end()) it->efectos.emplace();
    for (const VariantList& f : KxPreparedRows(
             *ProcessConnection,
             QStringLiteral("SELECT Factura, Numero, Estado, Remesa, Situacion, Cancelado FROM Efectos WHERE Empresa = :EMPRESA "
                            "AND Cartera = 0 AND ") +
                 ProcessConnection->Dialect().InTextList(QStringLiteral("Factura"), QStringLiteral(":LISTA")),
             {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
              {QStringLiteral("LISTA"), Variant(ProcessConnection->Dialect().TextListValue(facturas))}})) {
        const auto it = d->leidas.find(f.at(0).ToString());
        if (it == d->leidas.end() || !estas.contains(it.key())) continue;
        const bool remesado = !f.at(3).IsNull() && !f.at(3).ToString().trimmed().isEmpty();
        it->efectos->push_back({f.at(1).ToInt(), f.at(2).ToInt(), remesado ? 1 : 0, f.at(4).ToInt(), f.at(5).ToInt()});
    }
    for (const QString& f : facturas)
        if (const auto it = d->leidas.find(f); it != d->leidas.end())
            std::sort(it->efectos->begin(), it->efectos->end(),
                      [](const TLeida::TEfecto& a, const TLeida::TEfecto& b) { return a.Numero < b.Numero; });
}

void TpuRetrocesoFacturacion::ProcessStep()
{
    const QString n = NumFactura;
    TkxBusyStatus status(QStringLiteral("Retrocediendo Factura: ") + n);
    TkxIncidenceCollection& incidencias = Incidences();
    TdcFacturasVentas* factura = d->facturas;

    TLeida* leida = Leer(n);
    if (!leida) {
        incidencias.Add(n + QStringLiteral(" Número de factura inexistente"), kxIncidenceError);
        return;
    }
    // Read again when a step takes the invoice again.
    struct TOlvidar {
        QHash<QString, TLeida>& leidas;
        const QString& n;
        ~TOlvidar() { leidas.remove(n); }
    } olvidar{d->leidas, n};
    const TCabecera cab = leida->cab;
    const QDate fecha = cab.fecha;
    CheckBlockedPeriod(fecha);
    if (cab.estado == 0) {
        incidencias.Add(n + QStringLiteral(" Esta Factura ya estaba Retrocedida."), kxIncidenceError);
        return;
    }
    if (!d->liquidacionLeida) {
        d->liquidacion = masters::GetLiquidacionIVAHastaFecha(ProcessConnection, CurrentCompany()).date();
        d->liquidacionLeida = true;
    }
    const QDate liquidacion = d->liquidacion;
    if (liquidacion.isValid() && fecha.isValid() && fecha <= liquidacion) {
        incidencias.Add(accounting::MensajePeriodoCerrado(liquidacion), kxIncidenceError);
        return;
    }
    if (cab.enviadaEDI) incidencias.Add(n + QStringLiteral(" AVISO: Esta factura ya ha sido enviada a EDI"), kxIncidenceWarning);

    // The receivables: printed ones are only mentioned; remitted or
    // cancelled ones (each checked, printed or not) stop the undo; then a
    // collection at a cash desk stops it. The bills not compensated count
    // the uses of the mandate this invoice took.
    if (!leida->efectos) LeerEfectos({n});
    const std::vector<TLeida::TEfecto>& efectos = *leida->efectos;
    const int usosMandato =
        static_cast<int>(std::count_if(efectos.begin(), efectos.end(), [](const TLeida::TEfecto& e) { return e.Situacion != 2; }));
    for (const TLeida::TEfecto& e : efectos) {
        if (e.Estado == 1) incidencias.Add(n + QStringLiteral(" Efectos Impresos."), kxIncidenceWarning);
        QString error;
        if (e.Remesa != 0) error = QStringLiteral(" Factura con Efectos Remesados.");
        else if (e.Cancelado == 1 && e.Situacion == 2) error = QStringLiteral(" Factura Abono cancelada por otra factura");
        else if (e.Cancelado == 1) error = QStringLiteral(" Factura con Efectos Cancelados.");
        if (!error.isEmpty()) {
            incidencias.Add(n + error, kxIncidenceError);
            return;
        }
    }
    if (leida->enCaja > 0) {
        incidencias.Add(n + QStringLiteral(" No es posible retroceder esta factura porque tiene movimientos de caja"),
                        kxIncidenceError);
        return;
    }

    const int serie = cab.serie;
    DevolverMandato(n, cab, usosMandato);
    // The invoice's bills, commissions and VAT rows go with the batch.
    d->porVaciar << n;
    d->borradas.insert(n);

    // The last invoice of its series gives its number back and goes.
    if (!d->ultimas.contains(serie)) d->ultimas.insert(serie, d->ultimoNumero->Execute(serie));
    const bool borrar = d->ultimas.value(serie) == n && d->contadores->ReturnNumber(kRfContadorFacturas, serie, fecha, n);

    LiberarAlbaranes(n, borrar, *leida);
    ReabrirAbono(cab.abonada);
    DevolverCertificacion(n, cab);

    // The journal entry. Its record in the issued book stays emptied while
    // the invoice stays; an invoice deleted takes it (and any record an
    // earlier undo left of it) with it.
    // An invoice never posted looks for such a record in its own company,
    // with the batch; a posted one after the rows the run left to write,
    // in the order of the steps.
    const int asiento = cab.asiento;
    const bool contabilizada = cab.estado == 3 || asiento != 0;
    if (contabilizada) {
        EscribirPendientes();
        const int empresaContable = accounting::GetEmpresaContable(serie);
        const QStringList cuentasLibro = borrar ? CuentasLibro(empresaContable, cab.ejercicio, asiento, cab.cliente) : QStringList();
        QString nota = QStringLiteral("Factura Contabilizada. Debera borrar manualmente el asiento contable de esta factura.");
        if (asiento != 0 && !d->saldos) d->saldos.emplace(*ProcessConnection);
        if (asiento != 0 && d->BorrarAsiento(this, ProcessConnection)->Borrar(empresaContable, cab.ejercicio, n, asiento))
            nota = QStringLiteral(" El Asiento Contable de la factura ha sido Borrado");
        incidencias.Add(n + u' ' + nota, kxIncidenceText);
        for (const QString& cuenta : cuentasLibro) accounting::QuitarRegistrosVaciados(*ProcessConnection, empresaContable, cuenta, n);
    } else if (borrar) {
        const QString cuenta = d->cuentaContable.value(cab.cliente);
        if (!cuenta.isEmpty()) d->registros.append({cuenta, n});
    }

    if (borrar) {
        // The batch deletes the header with a statement of its own: the
        // audit trail gets the row the component's own deletion writes.
        KxAuditRow(*factura, Variant(n), 2);
        d->porBorrar << n;
        d->eliminadas.insert(n);
        incidencias.Add(n + QStringLiteral(" La Factura ha sido Borrada.") + (cab.impresa ? kRfImpresa : QString()), kxIncidenceText);
        // The counter's last date is the date of the series' new last
        // invoice, the highest below the one deleted.
        QDate fechaUltima;
        QString ultima;
        if (cab.orden.isEmpty()) {
            d->debajo.remove(serie);
            EscribirPendientes();
            ultima = d->ultimoNumero->Execute(serie, &fechaUltima);
        } else {
            ultima = d->UltimaDebajo(*ProcessConnection, serie, n, cab.orden, fechaUltima);
        }
        d->ultimas.insert(serie, ultima);
        if (!ultima.isEmpty()) d->contadores->SetLastUsedDate(kRfContadorFacturas, serie, fechaUltima);
    } else {
        incidencias.Add(n + QStringLiteral(" La Factura ha sido Retrocedida") + (cab.impresa ? kRfImpresa : QString()),
                        kxIncidenceText);
        factura->SelectByPKOrRaise(Variant(n));
        factura->Edit();
        RfF(factura, "Estado")->SetAsInteger(0);
        RfF(factura, "FechaActualizado")->SetAsDateTime(CurrentDateTime());
        for (const char* campo : {"ImporteDtos", "ImporteNeto", "ImporteIVA", "PorcFinan", "ImporteFinan", "PorcIRPF", "ImporteIRPF",
                                  "ImporteSuplidos", "ImporteIPV", "ImporteCobrado", "ImporteCobradoACuenta", "CosteDL", "Comision",
                                  "ImporteAbonado", "TotalFactura"})
            RfF(factura, campo)->SetAsCurrency(Money());
        for (const char* campo : {"CalculoIRPF", "GrupoIRPF", "AsientoEjercicio", "AsientoNumero"}) RfF(factura, campo)->SetAsInteger(0);
        for (const char* campo : {"TipoIRPF", "FacturaAbonada", "Proyecto"}) RfF(factura, campo)->Clear();
        factura->Post();
    }

    UltimaFactura = n;
    UltimoNombre = cab.nombre;
    if (d->porVaciar.size() >= kRfFacturasPorEscritura) EscribirPendientes();
    DoProgress();
}

// With data changes audited, the components whose audit rows the rows the
// batch deletes or changes get (none otherwise).
const TpuRetrocesoFacturacion::Private::TAuditoria* TpuRetrocesoFacturacion::Private::Auditadas(QObject* owner, TkxConnection* c)
{
    if (!Session().AuditDataChanges) return nullptr;
    if (!auditadas) {
        TAuditoria& a = auditadas.emplace();
        a.albaranes = CreateDataComponent<TdcAlbaranesVentasCab>(owner, c);
        a.efectos = CreateDataComponent<portfolio::TdcEfectos>(owner, c);
        a.comisiones = CreateDataComponent<TdcFacturasVentasComi>(owner, c);
        a.iva = CreateDataComponent<TdcFacturasVentasIVA>(owner, c);
        a.cuentas = CreateDataComponent<TdcClientesCtaPago>(owner, c);
        for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{a.albaranes, a.efectos, a.comisiones, a.iva, a.cuentas})
            KxAuditOnly(dc);
    }
    return &*auditadas;
}

// The rows the steps left: the undone invoices' bills, commissions and VAT
// rows, one statement per table (one for the three on PostgreSQL); their
// notes back to printed; the emptied book records of the deleted invoices
// never posted; the deleted invoices' headers, their note links with them.
void TpuRetrocesoFacturacion::EscribirPendientes()
{
    if (d->porVaciar.isEmpty() && d->porBorrar.isEmpty()) return;
    TkxConnection& c = *ProcessConnection;
    const TkxDialect& dialecto = c.Dialect();
    const Variant empresa(CurrentCompany());
    const QStringList porVaciar = std::exchange(d->porVaciar, {});
    const QStringList porBorrar = std::exchange(d->porBorrar, {});
    const QStringList conFactura = std::exchange(d->notasConFactura, {});
    const QStringList sinFactura = std::exchange(d->notasSinFactura, {});
    const QList<QPair<QString, QString>> registros = std::exchange(d->registros, {});
    const auto en = [&](const char* columna, const char* param) {
        return dialecto.InTextList(QString::fromLatin1(columna), u':' + QString::fromLatin1(param));
    };

    const Private::TAuditoria* auditadas = d->Auditadas(this, ProcessConnection);
    if (!porVaciar.isEmpty()) {
        // Audited, each row the statements delete gets the row of its own
        // deletion.
        if (auditadas)
            for (const QString& factura : porVaciar) {
                KxAuditRowsWhere(*auditadas->efectos, {QStringLiteral("Cartera"), QStringLiteral("Factura")},
                                 VarArrayOf({Variant(0), Variant(factura)}), 2);
                KxAuditRowsWhere(*auditadas->comisiones, {QStringLiteral("Numero")}, Variant(factura), 2);
                KxAuditRowsWhere(*auditadas->iva, {QStringLiteral("Numero")}, Variant(factura), 2);
            }
        const Variant lista(dialecto.TextListValue(porVaciar));
        const QString efectos = QStringLiteral("DELETE FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = 0 AND ") + en("Factura", "LISTA");
        const QString comisiones = QStringLiteral("DELETE FROM FacturasVentasComi WHERE Empresa = :EMPRESA2 AND ") + en("Numero", "LISTA2");
        const QString iva = QStringLiteral("DELETE FROM FacturasVentasIVA WHERE Empresa = :EMPRESA3 AND ") + en("Numero", "LISTA3");
        const QHash<QString, Variant> p{{QStringLiteral("EMPRESA"), empresa},  {QStringLiteral("LISTA"), lista},
                                        {QStringLiteral("EMPRESA2"), empresa}, {QStringLiteral("LISTA2"), lista},
                                        {QStringLiteral("EMPRESA3"), empresa}, {QStringLiteral("LISTA3"), lista}};
        if (c.Backend() == TkxBackend::PostgreSQL) {
            KxPreparedExecute(c, QStringLiteral("WITH e AS (") + efectos + QStringLiteral("), c AS (") + comisiones + QStringLiteral(") ") + iva, p);
        } else {
            KxPreparedExecute(c, efectos, p);
            KxPreparedExecute(c, comisiones, p);
            KxPreparedExecute(c, iva, p);
        }
    }
    // The notes' modification stamps stay as they were.
    const auto liberar = [&](std::unique_ptr<TkxBulkUpdater>& u, const QStringList& notas, bool quitarFactura) {
        if (notas.isEmpty()) return;
        if (!u) {
            QStringList columnas{QStringLiteral("Estado"), QStringLiteral("ImporteCobrado")};
            if (quitarFactura) columnas << QStringLiteral("NumFactura");
            u = std::make_unique<TkxBulkUpdater>(c, QStringLiteral("AlbaranesVentasCab"),
                                                 QStringList{QStringLiteral("Empresa"), QStringLiteral("Numero")}, columnas);
        }
        // Audited, each note gets the row its own change would write.
        if (auditadas)
            for (const QString& nota : notas)
                KxAuditChange(*auditadas->albaranes, Variant(nota), [quitarFactura](TkxDataComponent& albaran) {
                    RfF(&albaran, "Estado")->SetAsInteger(1);
                    RfF(&albaran, "ImporteCobrado")->SetAsCurrency(Money());
                    if (quitarFactura) RfF(&albaran, "NumFactura")->Clear();
                });
        for (const QString& nota : notas) {
            VariantList fila{empresa, Variant(nota), Variant(1), Variant(Money())};
            if (quitarFactura) fila << Variant::Null();
            u->Add(fila);
        }
        u->Flush();
    };
    liberar(d->liberarConFactura, conFactura, false);
    liberar(d->liberarSinFactura, sinFactura, true);

    if (!registros.isEmpty()) {
        QStringList cuentas, documentos;
        QSet<QString> vistas;
        for (const auto& [cuenta, documento] : registros) {
            if (!vistas.contains(cuenta)) {
                cuentas << cuenta;
                vistas.insert(cuenta);
            }
            documentos << documento;
        }
        QSet<QPair<QString, QString>> vaciados;
        for (const VariantList& f : KxPreparedRows(
                 c,
                 QStringLiteral("SELECT Cuenta, Documento FROM ZEVFacturasCab WHERE Empresa = :EMPRESA AND ") + en("Cuenta", "CUENTAS") +
                     QStringLiteral(" AND Libro = 1 AND ") + en("Documento", "DOCUMENTOS") +
                     QStringLiteral(" AND Asiento IS NULL AND ImporteFactura = 0"),
                 {{QStringLiteral("EMPRESA"), empresa},
                  {QStringLiteral("CUENTAS"), Variant(dialecto.TextListValue(cuentas))},
                  {QStringLiteral("DOCUMENTOS"), Variant(dialecto.TextListValue(documentos))}}))
            vaciados.insert({f.at(0).ToString(), f.at(1).ToString()});
        for (const auto& r : registros)
            if (vaciados.contains(r)) accounting::QuitarRegistrosVaciados(c, CurrentCompany(), r.first, r.second);
    }

    if (!porBorrar.isEmpty())
        KxPreparedExecute(c, QStringLiteral("DELETE FROM FacturasVentas WHERE Empresa = :EMPRESA AND ") + en("Numero", "LISTA"),
                          {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("LISTA"), Variant(dialecto.TextListValue(porBorrar))}});
}

// Each debit account the run gave uses back to, as the run leaves it,
// stamped as a save of the account stamps it.
void TpuRetrocesoFacturacion::EscribirCuentas()
{
    std::optional<TkxBulkUpdater> cuentas;
    for (Private::TCuentaPago& cuenta : d->cuentas) {
        if (!cuenta.cambiada) continue;
        // Taken by each account as its save takes it, just before its
        // audit row (which leaves out a stamp of the second it is written).
        const QDateTime ahora = QDateTime::currentDateTime();
        if (!cuentas)
            cuentas.emplace(*ProcessConnection, QStringLiteral("ClientesCtaPago"),
                            QStringList{QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")},
                            QStringList{QStringLiteral("ContadorUsada"), QStringLiteral("Cancelada"),
                                        QStringLiteral("SEPA_FechaCaducidadMandato"), QStringLiteral("Actualizado"),
                                        QStringLiteral("Operador")});
        if (const Private::TAuditoria* auditadas = d->Auditadas(this, ProcessConnection))
            KxAuditChange(*auditadas->cuentas, VarArrayOf({Variant(cuenta.cliente), Variant(cuenta.codigo)}),
                          [&](TkxDataComponent& c) {
                              RfF(&c, "ContadorUsada")->SetAsInteger(cuenta.usos);
                              RfF(&c, "Cancelada")->SetAsInteger(cuenta.cancelada);
                              if (cuenta.caducidad.isValid()) RfF(&c, "SEPA_FechaCaducidadMandato")->SetAsDateTime(cuenta.caducidad.startOfDay());
                              else RfF(&c, "SEPA_FechaCaducidadMandato")->Clear();
                              RfF(&c, "Actualizado")->SetAsDateTime(ahora);
                              RfF(&c, "Operador")->SetAsInteger(CurrentUserNumber());
                          });
        cuentas->Add({Variant(CurrentCompany()), Variant(cuenta.cliente), Variant(cuenta.codigo), Variant(cuenta.usos),
                      Variant(cuenta.cancelada), cuenta.caducidad.isValid() ? Variant(cuenta.caducidad) : Variant::Null(),
                      Variant(ahora), Variant(CurrentUserNumber())});
        cuenta.cambiada = false;
    }
    if (cuentas) cuentas->Flush();
}

// The accounts under which the issued book may hold the invoice's record:
// those of the records its entry links (read before the entry goes) and
// its customer's ledger account.
QStringList TpuRetrocesoFacturacion::CuentasLibro(int empresa, int ejercicio, int asiento, int cliente)
{
    QStringList cuentas;
    if (asiento != 0)
        for (const VariantList& fila :
             KxPreparedRows(*ProcessConnection,
                            QStringLiteral("SELECT DISTINCT f.Cuenta FROM ZEVAsientosLin l JOIN ZEVFacturasCab f ON f.Empresa = l.Empresa "
                                           "AND f.Ejercicio = l.Ejercicio AND f.Libro = 1 AND f.Numero = l.FacturaNumero "
                                           "WHERE l.Empresa = :EMPRESA AND l.Ejercicio = :EJERCICIO AND l.Numero = :ASIENTO "
                                           "AND l.FacturaLibro = 2"),
                            {{QStringLiteral("EMPRESA"), Variant(empresa)},
                             {QStringLiteral("EJERCICIO"), Variant(ejercicio)},
                             {QStringLiteral("ASIENTO"), Variant(asiento)}}))
            cuentas << fila.at(0).ToString();
    cuentas << d->cuentaContable.value(cliente);
    cuentas.removeAll(QString());
    cuentas.removeDuplicates();
    return cuentas;
}

// The debit account's mandate gets back one use for each receivable the
// invoice charged to it, and a one-off mandate is usable again; the expiry
// that the invoice's use set goes back to the one of the mandate's latest
// other use (that invoice's date + 36 months), or to none when no other
// receivable uses it. The account is written with the run's others.
void TpuRetrocesoFacturacion::DevolverMandato(const QString& n, const TCabecera& cab, int usos)
{
    const QString codigo = cab.ctaPago.trimmed();
    if (codigo.isEmpty()) return;
    const auto it = d->cuentas.find({cab.cliente, codigo});
    if (it == d->cuentas.end()) return;
    Private::TCuentaPago& cuenta = *it;
    if (cuenta.referencia.trimmed().isEmpty()) return;
    // The expiry this invoice's use set (its date + 36 months) goes back to
    // the one the mandate's latest other use set, or to none.
    const QDate caducidad = cuenta.caducidad;
    const QDate fecha = cab.fecha;
    const bool caducidadDeLaFactura = caducidad.isValid() && fecha.isValid() && caducidad == fecha.addMonths(36);
    QDate anterior;
    if (caducidadDeLaFactura) {
        const QDate ultimo = d->UltimoUso(*ProcessConnection, cab.cliente, cuenta.referencia, n);
        if (ultimo.isValid()) anterior = ultimo.addMonths(36);
    }
    cuenta.usos = std::max(0, cuenta.usos - usos);
    if (cuenta.tipoPago == 1) cuenta.cancelada = 0;
    if (caducidadDeLaFactura) cuenta.caducidad = anterior;
    cuenta.cambiada = true;
}

// The invoice's notes back to printed, with the batch; a receipt collected
// on account that the invoice took is pending again.
void TpuRetrocesoFacturacion::LiberarAlbaranes(const QString& n, bool borrar, const TLeida& leida)
{
    for (const auto& [nota, recibo] : leida.notas) {
        (borrar ? d->notasSinFactura : d->notasConFactura) << nota;
        // A receipt among the bills the run deletes goes with them.
        if (recibo == 0) continue;
        portfolio::TdcEfectos* efectos = d->Efectos(this, ProcessConnection);
        if (!efectos->SelectByPK(Variant(recibo)) || RfS(efectos, "CanceladoEnFactura") != n ||
            (RfI(efectos, "Cartera") == 0 && d->borradas.contains(RfS(efectos, "Factura"))))
            continue;
        if (RfI(efectos, "Situacion") == 3 && RfI(efectos, "Cancelado") == 1) {
            efectos->Edit();
            RfF(efectos, "Cancelado")->SetAsInteger(0);
            RfF(efectos, "CanceladoEnFactura")->Clear();
            efectos->Post();
            // Read again by the step that takes its invoice.
            if (const auto it = d->leidas.find(RfS(efectos, "Factura")); it != d->leidas.end()) it->efectos.reset();
        } else {
            Incidences().Add(QStringLiteral("El Recibo a Cuenta del Albarán: ") + nota + QStringLiteral(" No es correcto"),
                             kxIncidenceWarning);
        }
    }
}

// The credit that the invoice compensated is pending again (the bills of
// one the run undid went with it).
void TpuRetrocesoFacturacion::ReabrirAbono(const QString& abonada)
{
    if (abonada.isEmpty() || d->borradas.contains(abonada)) return;
    TkxQuery& q = RfDeFactura(d->primerEfecto, abonada);
    RerunQuery(q);
    const bool hay = !q.Fields()[0]->IsNull();
    const int numero = q.Fields()[0]->AsInteger();
    q.Close();
    if (!hay) return;
    portfolio::TdcEfectos* efectos = d->Efectos(this, ProcessConnection);
    if (!efectos->SelectByPK(Variant(numero))) return;
    efectos->Edit();
    RfF(efectos, "Cancelado")->SetAsInteger(0);
    RfF(efectos, "FechaCancel")->Clear();
    RfF(efectos, "Comentario")->Clear();
    RfF(efectos, "CanceladoEnFactura")->Clear();
    efectos->Post();
    // Read again by the step that takes the credit.
    if (const auto it = d->leidas.find(abonada); it != d->leidas.end()) it->efectos.reset();
}

// The project's last certification is the one before the invoice's again.
void TpuRetrocesoFacturacion::DevolverCertificacion(const QString& n, const TCabecera& cab)
{
    if (cab.proyecto.isEmpty() || cab.metodo != 1) return;
    TdcFacturasVentas* factura = d->facturas;
    factura->SelectByPKOrRaise(Variant(n));
    if (!d->proyectos) d->proyectos = CreateDataComponent<masters::TdcProyectos>(this, ProcessConnection);
    d->proyectos->SelectByPKOrRaise(Variant(cab.proyecto));
    const int certificacion = RfI(factura, "CertificacionNum");
    if (RfI(d->proyectos, "UltimaCertificacion") == certificacion) {
        d->proyectos->Edit();
        RfF(d->proyectos, "UltimaCertificacion")->SetAsInteger(certificacion - 1);
        d->proyectos->Post();
    }
    factura->Edit();
    RfF(factura, "MetodoFacturacion")->SetAsInteger(0);
    RfF(factura, "CertificacionNum")->SetAsInteger(0);
    RfF(factura, "CertificacionTexto")->Clear();
    factura->Post();
}

TpuRetrocederFactura::TpuRetrocederFactura(QObject* owner, TkxConnection* como) : QObject(owner), m_como(como) {}

TpuRetrocederFactura::~TpuRetrocederFactura() = default;

bool TpuRetrocederFactura::Ejecutar(const QString& numero)
{
    // Every call reverses its number in a run of a unit of its own: a
    // second one on the same object runs again rather than answering done
    // without work (a unit keeps what one run read until it ends).
    delete m_proceso;
    m_numero = numero;
    m_pendiente = true;
    m_proceso = new TpuRetrocesoFacturacion(this, m_como);
    m_proceso->ShowIncidencesAtEnd = false;
    m_proceso->OnNextItem = [this](TkxProcessUnit*, bool& done) {
        done = !m_pendiente;
        if (m_pendiente) m_proceso->NumFactura = m_numero;
        m_pendiente = false;
    };
    m_proceso->OnProgress = [](TkxProcessUnit*) {};
    if (m_proceso->Execute(false)) return true;
    m_proceso->ShowIncidences();
    return false;
}

} // namespace sales
