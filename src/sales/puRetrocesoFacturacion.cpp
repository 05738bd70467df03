#include "sales/puRetrocesoFacturacion.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

#include "accounting/dmZEVFacturas.h"
#include "accounting/qzAsiento.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "accounting/zevSubcuentasSaldos.h"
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
QDate RfFecha(const TkxDataComponent* dc, const char* campo)
{
    const TField* f = RfF(dc, campo);
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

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

struct TpuRetrocesoFacturacion::Private {
    TdcAlbaranesVentasCab* albaranes = nullptr;
    masters::TdcContadores* contadores = nullptr;
    TdcFacturasVentas* facturas = nullptr;
    TdcFacturasVentasIVA* facturasIVA = nullptr;
    TdcFacturasVentasComi* facturasComi = nullptr;
    TdcClientesCtaPago* ctaPago = nullptr;
    portfolio::TdcEfectos* efectos = nullptr;
    accounting::TqzBorrarAsiento* borrarAsiento = nullptr;
    TqzGetUltimoNumeroFactura* ultimoNumero = nullptr;
    masters::TdcProyectos* proyectos = nullptr; // on first need

    // The receivables of an invoice: state, remittance, situation,
    // cancellation; and its collections at a cash desk.
    TkxQuery* efectosFactura = nullptr;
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
    TkxQuery* borrarEfectos = nullptr;
    TkxQuery* borrarComi = nullptr;
    TkxQuery* borrarIVA = nullptr;
    // The balance sums of the entries the run deletes, kept aside from its
    // first deletion and applied once per account and period before the
    // commit.
    std::optional<accounting::TSaldosAplazados> saldos;
    // The uses of the mandates whose expiry the run gives back: per
    // customer and mandate reference, the invoice date of each bill not
    // compensated and its invoice, newest first. The bills carry no index
    // by customer, so each read walks the company's bills: the first few
    // mandates of a run are read one by one, and after them every mandate
    // of the company at once. The bills the run deletes are skipped by
    // their invoice, in `borradas`.
    struct TUsoMandato {
        QDate fecha;
        QString factura;
    };
    QHash<QPair<int, QString>, std::vector<TUsoMandato>> usosMandato;
    int mandatosLeidos = 0;
    bool usosTodos = false;
    QSet<QString> borradas;

    void Olvidar()
    {
        usosMandato.clear();
        mandatosLeidos = 0;
        usosTodos = false;
        borradas.clear();
    }
    // The latest invoice date of the mandate's bills other than the
    // invoice's and those the run deleted; null when none.
    QDate UltimoUso(TkxConnection& c, int cliente, const QString& referencia, const QString& factura);
};

namespace {

// The mandates read one by one in a run before all of them are read.
constexpr int kRfMandatosSueltos = 4;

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
        const bool todos = ++mandatosLeidos > kRfMandatosSueltos;
        QString sql = QStringLiteral("SELECT ClienteProveedor, SEPA_ReferenciaMandato, FechaFra, Factura FROM Efectos "
                                     "WHERE Empresa = :EMPRESA AND Cartera = 0 AND (Situacion IS NULL OR Situacion <> 2) "
                                     "AND FechaFra IS NOT NULL AND ");
        sql += todos ? QStringLiteral("ClienteProveedor IS NOT NULL AND SEPA_ReferenciaMandato IS NOT NULL")
                     : QStringLiteral("ClienteProveedor = :CLIENTE AND SEPA_ReferenciaMandato = :REFERENCIA");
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

TpuRetrocesoFacturacion::TpuRetrocesoFacturacion(QObject* owner, TkxConnection* como)
    : TkxProcessUnit(owner), d(std::make_unique<Private>())
{
    ProcessName = QStringLiteral("Retroceso Facturación");
    TkxConnection* modelo = como ? como : MainConnection();
    if (!modelo) throw EkxException(kxProcessConnectionNilText);
    ProcessConnection = NewConnectionLike(*modelo, this);

    // The undo writes rows that the editing rules would refuse.
    d->albaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, ProcessConnection);
    RfSinControles(d->albaranes);
    d->albaranes->StampOnPost = false;
    d->contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    d->facturas = CreateDataComponent<TdcFacturasVentas>(this, ProcessConnection);
    RfSinControles(d->facturas);
    d->facturasIVA = CreateDataComponent<TdcFacturasVentasIVA>(this, ProcessConnection);
    RfSinControles(d->facturasIVA);
    d->facturasComi = CreateDataComponent<TdcFacturasVentasComi>(this, ProcessConnection);
    RfSinControles(d->facturasComi);
    d->ctaPago = CreateDataComponent<TdcClientesCtaPago>(this, ProcessConnection);
    d->efectos = CreateDataComponent<portfolio::TdcEfectos>(this, ProcessConnection);
    RfSinControles(d->efectos);
    d->borrarAsiento = new accounting::TqzBorrarAsiento(this, ProcessConnection);
    d->ultimoNumero = new TqzGetUltimoNumeroFactura(this, ProcessConnection);

    const QString deLaFactura = QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND Cartera = 0 AND Factura = :PARAM_FACTURA");
    // Sorted here into the bills' order: an ORDER BY would lead the embedded
    // database to walk every bill of the company by number. With them, in
    // one statement, how many collections of the invoice a cash desk holds
    // (one row with empty bill fields when it has no bills).
    d->efectosFactura = RfSentencia(
        this, ProcessConnection,
        {QStringLiteral("SELECT (SELECT COUNT(*) FROM CajasMovimientosDocumentos WHERE Empresa = :PARAM_EMPRESA2"),
         QStringLiteral("        AND TipoMovimiento = 0 AND TipoDocumento = 2 AND Documento = :PARAM_FACTURA2) AS Caja,"),
         QStringLiteral("       e.Numero, e.Estado, e.Remesa, e.Situacion, e.Cancelado"),
         QStringLiteral("FROM (SELECT 1 AS Uno) u LEFT JOIN Efectos e"),
         QStringLiteral("  ON e.Empresa = :PARAM_EMPRESA AND e.Cartera = 0 AND e.Factura = :PARAM_FACTURA")});
    d->primerEfecto = RfSentencia(this, ProcessConnection,
                                  {QStringLiteral("SELECT MIN(Numero) FROM Efectos"), deLaFactura});
    const QString delNumero = QStringLiteral("WHERE Empresa = :PARAM_EMPRESA%1 AND Numero = :PARAM_FACTURA%1");
    if (ProcessConnection->Backend() == TkxBackend::PostgreSQL) {
        // The invoice's bills, commissions and VAT rows in one round trip.
        d->borrarEfectos = RfSentencia(this, ProcessConnection,
                                       {QStringLiteral("WITH e AS (DELETE FROM Efectos"), deLaFactura + u')',
                                        QStringLiteral(", c AS (DELETE FROM FacturasVentasComi ") + delNumero.arg(2) + u')',
                                        QStringLiteral("DELETE FROM FacturasVentasIVA ") + delNumero.arg(3)});
    } else {
        d->borrarEfectos = RfSentencia(this, ProcessConnection, {QStringLiteral("DELETE FROM Efectos"), deLaFactura});
        d->borrarComi = RfSentencia(this, ProcessConnection, {QStringLiteral("DELETE FROM FacturasVentasComi ") + delNumero.arg(QString())});
        d->borrarIVA = RfSentencia(this, ProcessConnection, {QStringLiteral("DELETE FROM FacturasVentasIVA ") + delNumero.arg(QString())});
    }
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
// given back in the run are written once, at its end.
void TpuRetrocesoFacturacion::BeforeProcess()
{
    if (Session().UserLoggedIn && !Session().UserCanDelete) RaiseStop(kxNoPermissionMessage);
    if (!RestrictedAreaOpen()) RaiseStop(kxNoPermissionMessage);
    d->ultimas.clear();
    d->debajo.clear();
    d->liquidacionLeida = false;
    d->Olvidar();
    d->contadores->BeginDeferredDraws();
}
void TpuRetrocesoFacturacion::BeforeCommit()
{
    if (d->saldos) d->saldos->Terminar();
    d->contadores->WriteDeferredDraws();
}
void TpuRetrocesoFacturacion::AfterProcess()
{
    d->ultimas.clear();
    d->debajo.clear();
    d->Olvidar();
    d->contadores->EndDeferredDraws();
    d->saldos.reset();
}

void TpuRetrocesoFacturacion::ProcessStep()
{
    const QString n = NumFactura;
    TkxBusyStatus status(QStringLiteral("Retrocediendo Factura: ") + n);
    TkxIncidenceCollection& incidencias = Incidences();
    TdcFacturasVentas* factura = d->facturas;

    if (!factura->SelectByPK(Variant(n))) {
        incidencias.Add(n + QStringLiteral(" Número de factura inexistente"), kxIncidenceError);
        return;
    }
    const QDate fecha = RfFecha(factura, "Fecha");
    CheckBlockedPeriod(fecha);
    const int estado = RfI(factura, "Estado");
    if (estado == 0) {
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
    if (!RfF(factura, "EDIFechaEnvio")->IsNull())
        incidencias.Add(n + QStringLiteral(" AVISO: Esta factura ya ha sido enviada a EDI"), kxIncidenceWarning);

    // The receivables: printed ones are only mentioned; remitted or
    // cancelled ones (each checked, printed or not) stop the undo; then a
    // collection at a cash desk stops it. The bills not compensated count
    // the uses of the mandate this invoice took.
    int usosMandato = 0;
    {
        TkxQuery& q = RfDeFactura(d->efectosFactura, n);
        q.ParamByName(QStringLiteral("PARAM_EMPRESA2")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_FACTURA2")).SetAsString(n);
        RerunQuery(q);
        struct TEfecto {
            int Numero, Estado, Remesa, Situacion, Cancelado;
        };
        std::vector<TEfecto> efectos;
        int enCaja = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            enCaja = q.FieldByName(QStringLiteral("Caja"))->AsInteger();
            if (q.FieldByName(QStringLiteral("Numero"))->IsNull()) continue;
            const auto valor = [&q](const char* campo) { return q.FieldByName(QString::fromLatin1(campo))->AsInteger(); };
            // The remittance's number is a text, blank when none.
            const bool remesado = !q.FieldByName(QStringLiteral("Remesa"))->AsString().trimmed().isEmpty();
            efectos.push_back({valor("Numero"), valor("Estado"), remesado ? 1 : 0, valor("Situacion"), valor("Cancelado")});
        }
        q.Close();
        std::sort(efectos.begin(), efectos.end(), [](const TEfecto& a, const TEfecto& b) { return a.Numero < b.Numero; });
        usosMandato = static_cast<int>(std::count_if(efectos.begin(), efectos.end(), [](const TEfecto& e) { return e.Situacion != 2; }));
        for (const TEfecto& e : efectos) {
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
        if (enCaja > 0) {
            incidencias.Add(n + QStringLiteral(" No es posible retroceder esta factura porque tiene movimientos de caja"),
                            kxIncidenceError);
            return;
        }
    }

    const int serie = RfI(factura, "Serie");
    DevolverMandato(n, usosMandato);

    if (d->borrarComi) {
        RfDeFactura(d->borrarEfectos, n).ExecSQL();
        RfDeFactura(d->borrarComi, n).ExecSQL();
        RfDeFactura(d->borrarIVA, n).ExecSQL();
    } else {
        TkxQuery& q = RfDeFactura(d->borrarEfectos, n);
        for (const char* i : {"2", "3"}) {
            q.ParamByName(QStringLiteral("PARAM_EMPRESA") + QLatin1String(i)).SetAsInteger(CurrentCompany());
            q.ParamByName(QStringLiteral("PARAM_FACTURA") + QLatin1String(i)).SetAsString(n);
        }
        q.ExecSQL();
    }
    d->borradas.insert(n);

    // The last invoice of its series gives its number back and goes.
    if (!d->ultimas.contains(serie)) d->ultimas.insert(serie, d->ultimoNumero->Execute(serie));
    const bool borrar = d->ultimas.value(serie) == n && d->contadores->ReturnNumber(kRfContadorFacturas, serie, fecha, n);

    LiberarAlbaranes(n, borrar);
    ReabrirAbono(RfS(factura, "FacturaAbonada"));
    DevolverCertificacion();

    // The journal entry. Its record in the issued book stays emptied while
    // the invoice stays; an invoice deleted takes it (and any record an
    // earlier undo left of it) with it.
    // An invoice never posted looks for such a record in its own company.
    const int asiento = RfI(factura, "AsientoNumero");
    const bool contabilizada = RfI(factura, "Estado") == 3 || asiento != 0;
    const int empresaContable = contabilizada ? accounting::GetEmpresaContable(serie) : CurrentCompany();
    const QStringList cuentasLibro = borrar ? CuentasLibro(empresaContable, RfI(factura, "AsientoEjercicio"), asiento) : QStringList();
    if (contabilizada) {
        QString nota = QStringLiteral("Factura Contabilizada. Debera borrar manualmente el asiento contable de esta factura.");
        if (asiento != 0 && !d->saldos) d->saldos.emplace(*ProcessConnection);
        if (asiento != 0 && d->borrarAsiento->Borrar(empresaContable, RfI(factura, "AsientoEjercicio"), n, asiento))
            nota = QStringLiteral(" El Asiento Contable de la factura ha sido Borrado");
        incidencias.Add(n + u' ' + nota, kxIncidenceText);
    }
    for (const QString& cuenta : cuentasLibro) accounting::QuitarRegistrosVaciados(*ProcessConnection, empresaContable, cuenta, n);

    const bool impresa = !RfF(factura, "FechaPrimeraImpr")->IsNull();
    const QString nombre = RfS(factura, "Nombre");
    if (borrar) {
        const QString orden = RfS(factura, "NumeroOrden");
        factura->Delete();
        incidencias.Add(n + QStringLiteral(" La Factura ha sido Borrada.") + (impresa ? kRfImpresa : QString()), kxIncidenceText);
        // The counter's last date is the date of the series' new last
        // invoice, the highest below the one deleted.
        QDate fechaUltima;
        if (orden.isEmpty()) d->debajo.remove(serie);
        const QString ultima = orden.isEmpty() ? d->ultimoNumero->Execute(serie, &fechaUltima)
                                               : d->UltimaDebajo(*ProcessConnection, serie, n, orden, fechaUltima);
        d->ultimas.insert(serie, ultima);
        if (!ultima.isEmpty()) d->contadores->SetLastUsedDate(kRfContadorFacturas, serie, fechaUltima);
    } else {
        incidencias.Add(n + QStringLiteral(" La Factura ha sido Retrocedida") + (impresa ? kRfImpresa : QString()),
                        kxIncidenceText);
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
    UltimoNombre = nombre;
    DoProgress();
}

// The accounts under which the issued book may hold the invoice's record:
// those of the records its entry links (read before the entry goes) and
// its customer's ledger account.
QStringList TpuRetrocesoFacturacion::CuentasLibro(int empresa, int ejercicio, int asiento)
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
    for (const VariantList& fila : KxPreparedRows(*ProcessConnection,
                                                  QStringLiteral("SELECT CuentaContable FROM Clientes WHERE Empresa = :EMPRESA "
                                                                 "AND Codigo = :CLIENTE"),
                                                  {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                                   {QStringLiteral("CLIENTE"), Variant(RfI(d->facturas, "Cliente"))}}))
        cuentas << fila.at(0).ToString();
    cuentas.removeAll(QString());
    cuentas.removeDuplicates();
    return cuentas;
}

// The debit account's mandate gets back one use for each receivable the
// invoice charged to it, and a one-off mandate is usable again; the expiry
// that the invoice's use set goes back to the one of the mandate's latest
// other use (that invoice's date + 36 months), or to none when no other
// receivable uses it.
void TpuRetrocesoFacturacion::DevolverMandato(const QString& n, int usos)
{
    TdcFacturasVentas* factura = d->facturas;
    const QString cuenta = RfS(factura, "CtaPago").trimmed();
    if (cuenta.isEmpty()) return;
    TdcClientesCtaPago* ctaPago = d->ctaPago;
    if (!ctaPago->SelectByPK(Variant(VariantList{Variant(RfI(factura, "Cliente")), Variant(cuenta)}))) return;
    if (RfS(ctaPago, "SEPA_ReferenciaMandato").trimmed().isEmpty()) return;
    // The expiry this invoice's use set (its date + 36 months) goes back to
    // the one the mandate's latest other use set, or to none.
    const QDate caducidad = RfFecha(ctaPago, "SEPA_FechaCaducidadMandato");
    const QDate fecha = RfFecha(factura, "Fecha");
    const bool caducidadDeLaFactura = caducidad.isValid() && fecha.isValid() && caducidad == fecha.addMonths(36);
    QDate anterior;
    if (caducidadDeLaFactura) {
        const QDate ultimo = d->UltimoUso(*ProcessConnection, RfI(factura, "Cliente"), RfS(ctaPago, "SEPA_ReferenciaMandato"), n);
        if (ultimo.isValid()) anterior = ultimo.addMonths(36);
    }
    ctaPago->Edit();
    RfF(ctaPago, "ContadorUsada")->SetAsInteger(std::max(0, RfI(ctaPago, "ContadorUsada") - usos));
    if (RfI(ctaPago, "SEPA_TipoPago") == 1) RfF(ctaPago, "Cancelada")->SetAsInteger(0);
    if (caducidadDeLaFactura) {
        if (anterior.isValid()) RfF(ctaPago, "SEPA_FechaCaducidadMandato")->SetAsDateTime(QDateTime(anterior, QTime(0, 0)));
        else RfF(ctaPago, "SEPA_FechaCaducidadMandato")->Clear();
    }
    ctaPago->Post();
}

// The invoice's notes back to printed; a receipt collected on account that
// the invoice took is pending again.
void TpuRetrocesoFacturacion::LiberarAlbaranes(const QString& n, bool borrar)
{
    // The notes of the invoice's list, read in one statement.
    TdcAlbaranesVentasCab* albaran = d->albaranes;
    const QString sql = QStringLiteral("Select * From AlbaranesVentasCab Where Empresa = :PARAM_EMPRESA AND Numero IN "
                                       "(SELECT NumAlbaran FROM FacturasVentasAlba WHERE Empresa = :PARAM_EMPRESA2 "
                                       "AND Numero = :PARAM_FACTURA) ORDER BY Numero");
    if (albaran->Query()->SQLText() != sql) albaran->Query()->SetSQLText(sql);
    albaran->Query()->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    albaran->Query()->ParamByName(QStringLiteral("PARAM_EMPRESA2")).SetAsInteger(CurrentCompany());
    albaran->Query()->ParamByName(QStringLiteral("PARAM_FACTURA")).SetAsString(n);
    albaran->SelectSQL(sql);
    for (albaran->First(); !albaran->Eof(); albaran->Next()) {
        const QString nota = RfS(albaran, "Numero");
        albaran->Edit();
        RfF(albaran, "Estado")->SetAsInteger(1);
        RfF(albaran, "ImporteCobrado")->SetAsCurrency(Money());
        if (borrar) RfF(albaran, "NumFactura")->Clear();
        albaran->Post();

        const int recibo = RfI(albaran, "ReciboACuenta");
        if (recibo == 0 || !d->efectos->SelectByPK(Variant(recibo)) || RfS(d->efectos, "CanceladoEnFactura") != n) continue;
        if (RfI(d->efectos, "Situacion") == 3 && RfI(d->efectos, "Cancelado") == 1) {
            d->efectos->Edit();
            RfF(d->efectos, "Cancelado")->SetAsInteger(0);
            RfF(d->efectos, "CanceladoEnFactura")->Clear();
            d->efectos->Post();
        } else {
            Incidences().Add(QStringLiteral("El Recibo a Cuenta del Albarán: ") + nota + QStringLiteral(" No es correcto"),
                             kxIncidenceWarning);
        }
    }
}

// The credit that the invoice compensated is pending again.
void TpuRetrocesoFacturacion::ReabrirAbono(const QString& abonada)
{
    if (abonada.isEmpty()) return;
    TkxQuery& q = RfDeFactura(d->primerEfecto, abonada);
    RerunQuery(q);
    const bool hay = !q.Fields()[0]->IsNull();
    const int numero = q.Fields()[0]->AsInteger();
    q.Close();
    if (!hay || !d->efectos->SelectByPK(Variant(numero))) return;
    d->efectos->Edit();
    RfF(d->efectos, "Cancelado")->SetAsInteger(0);
    RfF(d->efectos, "FechaCancel")->Clear();
    RfF(d->efectos, "Comentario")->Clear();
    RfF(d->efectos, "CanceladoEnFactura")->Clear();
    d->efectos->Post();
}

// The project's last certification is the one before the invoice's again.
void TpuRetrocesoFacturacion::DevolverCertificacion()
{
    TdcFacturasVentas* factura = d->facturas;
    const QString proyecto = RfS(factura, "Proyecto");
    if (proyecto.isEmpty() || RfI(factura, "MetodoFacturacion") != 1) return;
    if (!d->proyectos) d->proyectos = CreateDataComponent<masters::TdcProyectos>(this, ProcessConnection);
    d->proyectos->SelectByPKOrRaise(Variant(proyecto));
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
    if (!m_proceso) {
        m_numero = numero;
        m_proceso = new TpuRetrocesoFacturacion(this, m_como);
        m_proceso->ShowIncidencesAtEnd = false;
        m_proceso->OnNextItem = [this](TkxProcessUnit*, bool& done) {
            done = !m_pendiente;
            if (m_pendiente) m_proceso->NumFactura = m_numero;
            m_pendiente = false;
        };
        m_proceso->OnProgress = [](TkxProcessUnit*) {};
    }
    if (m_proceso->Execute(false)) return true;
    m_proceso->ShowIncidences();
    return false;
}

} // namespace sales
