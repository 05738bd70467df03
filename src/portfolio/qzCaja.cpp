/*
 * Records the collection of a sale at a cash desk, settles the bills of a cash movement, and
 * answers a desk's questions about users, totals and closings. TqzCaja::Registrar checks the
 * payments against the bill, posts a movement with its document and payment lines, and hands those
 * same components to a TRegistroMovimientoCaja. That object reads the lines again by movement
 * number, settles the bills, feeds the accounting entry and closes the movement, so the lines must
 * be posted before it runs. Another class can take its place through RegisterRegistroCaja, but
 * only for a TqzCaja built afterwards. No transaction is opened here; the caller's one holds the
 * steps together.
 */
#include "portfolio/qzCaja.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmCajas.h"
#include "portfolio/dmEfectos.h"

#include <QDateTime>

namespace portfolio {

namespace {

constexpr int kPasoLinea = 10000;

const QString kImporteNoCorresponde = QStringLiteral(
    "Error al Registrar el Cobro en Caja: El Importe pendiente del efecto no corresponde al total de caja");

TField* F(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

Money Abs(Money m) { return m < Money() ? -m : m; }

// One payment method of the collection with what it hands over.
struct TPagoCaja {
    // The code as stored in the payment methods table, not as the sale wrote it.
    QString FormaPago;
    TTipoFormaPagoCaja Tipo = TTipoFormaPagoCaja::Otro;
    QString Cuenta;
    Money Importe;
};

// Cancels a pending edit of the component, whatever failed.
void CancelarEdicion(TkxDataComponent& dc)
{
    // An inactive or merely browsing component is left alone, so this can be called on a component
    // whatever point the work had reached.
    if (dc.GetActive() && (dc.GetState() == TDataSetState::Edit || dc.GetState() == TDataSetState::Insert)) dc.Cancel();
}

} // namespace

// ------------------------------------------------------------ registration

namespace {

TCrearRegistroCaja& CreadorRegistro()
{
    // Built at the first call, so a registration made during program start-up finds it ready
    // whatever the order of initialisation.
    static TCrearRegistroCaja crear;
    return crear;
}

} // namespace

// The last registration wins, and an empty one brings back the plain TRegistroMovimientoCaja.
void RegisterRegistroCaja(TCrearRegistroCaja crear) { CreadorRegistro() = std::move(crear); }

std::unique_ptr<TRegistroMovimientoCaja> CrearRegistroCaja(TkxConnection* connection)
{
    if (const TCrearRegistroCaja& crear = CreadorRegistro()) return crear(connection);
    return std::make_unique<TRegistroMovimientoCaja>();
}

TRegistroMovimientoCaja::~TRegistroMovimientoCaja() = default;

// Goes over the documents twice: first for the total, then to settle each bill and hand its line
// to the entry. Money lines and booking follow, and the movement is posted last. An exception
// midway leaves earlier bills already posted, so undoing them falls to the caller's transaction.
bool TRegistroMovimientoCaja::Registrar(bool contabilizar, TdcCajasMovimientos& movimiento, TdcEfectos& efectos,
                                        TdcCajasMovimientosFormasPago& dinero, TdcCajasMovimientosDocumentos& documentos)
{
    // The entry keeps the movement's date; the movement takes the
    // registration's date and time.
    const QDate fechaAsiento = F(movimiento, "Fecha")->AsDateTime().date();
    // The entry is begun before any line is handed over, with the date read ahead of the change to
    // Fecha below.
    EmpezarAsiento(fechaAsiento);
    const QString numero = F(movimiento, "Numero")->AsString();
    const QString centro = F(movimiento, "CentroContable")->AsString();
    const bool ingreso = F(movimiento, "TipoOperacion")->AsInteger() == 0;
    documentos.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Documento"), Variant(numero),
                           Variant(QStringLiteral("=")));
    Money total;
    int lineas = 0;
    // The total has to be known before the second pass, since entry lines are made only when it is
    // not zero. Documents of 50 and -50 still settle their bills but give no entry.
    for (documentos.First(); !documentos.Eof(); documentos.Next()) {
        total += F(documentos, "ImporteALiquidar")->AsCurrency();
        ++lineas;
    }

    // The movement stays in edit from here to the Post at the end; the entry number and the
    // summary fields are written into this same edit.
    movimiento.Edit();
    // Date and time come from one reading of the clock, so they cannot fall on different sides of
    // midnight.
    const QDateTime ahora = CurrentDateTime();
    F(movimiento, "Fecha")->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
    F(movimiento, "Hora")->SetAsDateTime(ahora);

    QString cuenta, nombre, lista, unNombre, unDocumento;
    int serie = 0;
    bool primero = true;
    QList<int> liquidados;
    for (documentos.First(); !documentos.Eof(); documentos.Next()) {
        // A document with no bill (0) settles nothing, but still counts in the total and gets its
        // entry line with a zero iva.
        const int efecto = F(documentos, "Efecto")->AsInteger();
        Money iva;
        if (efecto != 0) {
            // Read again with its row locked until the caller's transaction
            // ends: a program settling it meanwhile waits, and then finds it
            // settled (SQLite's write transaction holds the whole database).
            TkxConnection& connection = *efectos.Connection();
            const QString bloqueo = connection.Dialect().ForUpdate();
            // The rows of this query are not used, only its lock; a dialect without such a clause
            // skips it.
            if (!bloqueo.isEmpty())
                KxPreparedRows(connection,
                               QStringLiteral("SELECT Numero FROM Efectos WHERE Empresa = :EMPRESA AND Numero = :NUMERO") + bloqueo,
                               {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), Variant(efecto)}});
            // Read only once the lock is held; read earlier, the pending amount could be out of
            // date when it is checked.
            efectos.SelectByPKOrRaise(Variant(efecto));
            const Money pendiente = F(efectos, "ImportePdte")->AsCurrency();
            // The document keeps the pending amount seen when it was written. If that was 100 and
            // the bill now has 60 pending, someone else collected 40 in between, and the
            // registration stops.
            if (F(efectos, "Cancelado")->AsInteger() == 1 || pendiente != F(documentos, "ImportePdte")->AsCurrency())
                throw EStop(kEfectoCanceladoOtroUsuario);
            const Money liquidar = F(documentos, "ImporteALiquidar")->AsCurrency();
            efectos.Edit();
            // Paid in full, the bill is marked as settled and ImportePdte keeps its last value: a
            // bill of 100 paid with 100 still reads 100.
            if (pendiente <= liquidar) {
                F(efectos, "Cancelado")->SetAsInteger(1);
                F(efectos, "Estado")->SetAsInteger(static_cast<int>(TEstadoEfecto::Contabilizado));
            } else {
                // A part payment lowers the pending amount and keeps the first one. A bill of 100
                // paid with 40 gets ImporteInicial 100 and ImportePdte 60; a further 20 leaves 40
                // pending and ImporteInicial still at 100.
                if (F(efectos, "ImporteInicial")->AsCurrency().IsZero()) F(efectos, "ImporteInicial")->SetAsCurrency(pendiente);
                F(efectos, "ImportePdte")->SetAsCurrency(pendiente - liquidar);
            }
            F(efectos, "MedioCobroPago")->SetAsInteger(2);
            F(efectos, "FechaCobroPago")->SetAsDateTime(QDateTime(fechaAsiento, QTime(0, 0)));
            efectos.Post();
            // Part-paid bills are listed too; the loop after the booking sorts them out.
            liquidados << efecto;
            // Done after the bill is posted; the amount returned goes with this document's entry
            // line.
            if (F(efectos, "FraContableNumero")->AsInteger() != 0) iva = RegistrarIVACaja(efectos);
        }
        // Overwritten at each turn, so Contabilizar gets the series of the last document.
        serie = F(documentos, "Serie")->AsInteger();
        const QString docCuenta = F(documentos, "Cuenta")->AsString();
        const QString docNombre = F(documentos, "Nombre")->AsString();
        const QString docNumero = F(documentos, "Documento")->AsString();
        // Gathers the summary written to the movement at the end. Documents A1 and A2 of one
        // account but with two names keep the account, give "VARIOS" as the name and "A1/A2" as
        // the list.
        if (primero) {
            cuenta = docCuenta;
            nombre = docNombre;
            lista = docNumero;
            unNombre = docNombre;
            unDocumento = docNumero;
            primero = false;
        } else {
            if (docCuenta != cuenta) cuenta = QStringLiteral("VARIAS");
            if (docNombre != nombre) nombre = QStringLiteral("VARIOS");
            if (docNumero != lista) lista += u'/' + docNumero;
        }
        if (!total.IsZero())
            LineaDocumento(docCuenta, centro, docNombre, docNumero, ingreso,
                           F(documentos, "ImporteALiquidar")->AsCurrency(), iva);
    }

    if (!total.IsZero()) {
        dinero.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), Variant(numero),
                           Variant(QStringLiteral("=")));
        // With a single document the money lines carry its name and number; with several, the
        // movement's number and no document.
        const QString concepto = lineas == 1 ? unNombre : QStringLiteral("MOVIMIENTO CAJA Nº ") + numero;
        const QString documento = lineas == 1 ? unDocumento : QString();
        for (dinero.First(); !dinero.Eof(); dinero.Next()) {
            const QString destino = F(dinero, "Cuenta")->AsString();
            // Credit hands over no money, so it has no line in the entry.
            if (destino == QLatin1String(kCuentaCredito)) continue;
            LineaDinero(destino, centro, concepto, documento, ingreso, F(dinero, "Importe")->AsCurrency());
        }
        int ejercicio = 0;
        int asiento = 0;
        // Without `contabilizar` the call is not made at all, though the lines were already handed
        // over. The year and entry number are used only when it returns true.
        if (contabilizar && Contabilizar(serie, numero, ejercicio, asiento)) {
            F(movimiento, "AsientoEjercicio")->SetAsInteger(ejercicio);
            F(movimiento, "AsientoNumero")->SetAsInteger(asiento);
            // The entry number exists only now, so the settled bills are opened a second time to
            // receive it.
            for (int efecto : liquidados) {
                efectos.SelectByPKOrRaise(Variant(efecto));
                // Passes over bills paid only in part and those that already carry a cancellation
                // entry, whose number must not be overwritten.
                if (F(efectos, "Cancelado")->AsInteger() != 1 || F(efectos, "Estado")->AsInteger() != 3 ||
                    F(efectos, "CancelacionAsientoNumero")->AsInteger() != 0)
                    continue;
                efectos.Edit();
                F(efectos, "CancelacionAsientoEjercicio")->SetAsInteger(ejercicio);
                F(efectos, "CancelacionAsientoNumero")->SetAsInteger(asiento);
                efectos.Post();
            }
        }
    }

    // Reached with or without an entry: a zero total or a desk that does not book also ends with
    // the movement at Estado 1.
    F(movimiento, "Estado")->SetAsInteger(1);
    F(movimiento, "CuentaContrapartida")->SetAsString(cuenta);
    F(movimiento, "DescripcionOperacion")->SetAsString(nombre);
    F(movimiento, "Documento")->SetAsString(lista);
    movimiento.Post();
    return true;
}

// ------------------------------------------------------------ collection at a sale

struct TqzCaja::TPrivate {
    // Not owned; it must outlive the components below, which work on it.
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcCajas> Cajas;
    std::unique_ptr<TdcCajasFormasPago> FormasPago;
    std::unique_ptr<TdcCajasMovimientos> Movimientos;
    std::unique_ptr<TdcCajasMovimientosDocumentos> Documentos;
    std::unique_ptr<TdcCajasMovimientosFormasPago> Pagos;
    std::unique_ptr<masters::TdcContadores> Contadores;
    std::unique_ptr<TdcEfectos> Efectos;
    std::unique_ptr<TRegistroMovimientoCaja> Registro;

    QList<TPagoCaja> LeerPagos(const TcxRegistroCaja& registro);
};

TqzCaja::TqzCaja(QObject* owner, TkxConnection* connection) : QObject(owner), d(std::make_unique<TPrivate>())
{
    d->Connection = connection ? connection : MainConnection();
    // The class to create is taken from the unique_ptr passed in, so one lambda serves components
    // of different types. Controls are disabled because these components work without a window.
    const auto crear = [this](auto& component) {
        using T = typename std::remove_reference_t<decltype(component)>::element_type;
        component.reset(CreateDataComponent<T>(nullptr, d->Connection));
        component->DisableControls();
    };
    crear(d->Cajas);
    crear(d->FormasPago);
    crear(d->Movimientos);
    crear(d->Documentos);
    crear(d->Pagos);
    crear(d->Contadores);
    crear(d->Efectos);
    // A sale is collected, not paid, so the kind is fixed once, ahead of the selects in Registrar.
    d->Efectos->SetTipoCartera(TCartera::Cobro);
    d->Registro = CrearRegistroCaja(d->Connection);
}

TqzCaja::~TqzCaja() = default;

// The lines of the record by payment method (lines of one method added
// up), each with the method's kind and account; cash beyond the total is
// the change and is left out.
QList<TPagoCaja> TqzCaja::TPrivate::LeerPagos(const TcxRegistroCaja& registro)
{
    QList<TPagoCaja> pagos;
    for (const TcxRegistroCajaPago& linea : registro.Pagos) {
        // Skipped before the lookup, which would raise on a blank code.
        if (linea.FormaPago.trimmed().isEmpty() || linea.Importe.IsZero()) continue;
        // Case does not matter: lines "efe" and "EFE" are added up as one method.
        auto it = std::find_if(pagos.begin(), pagos.end(), [&](const TPagoCaja& p) {
            return p.FormaPago.compare(linea.FormaPago, Qt::CaseInsensitive) == 0;
        });
        if (it == pagos.end()) {
            // An unknown method raises here, before Registrar has written anything.
            FormasPago->SelectByPKOrRaise(Variant(linea.FormaPago));
            TPagoCaja pago;
            pago.FormaPago = F(*FormasPago, "Codigo")->AsString();
            pago.Tipo = static_cast<TTipoFormaPagoCaja>(F(*FormasPago, "Tipo")->AsInteger());
            pago.Cuenta = F(*FormasPago, "Cuenta")->AsString().trimmed();
            pagos << pago;
            // Taken again because appending can move the list's storage and leave the old iterator
            // invalid.
            it = std::prev(pagos.end());
        }
        it->Importe += linea.Importe;
    }
    // Runs after the adding up, so cash in several lines is cut as a whole: 50 and 50 against a
    // total of 80 become 80. Absolute values make it work for refunds too, where cash of -50
    // against -30 becomes -30. Cash is compared on its own, without the other methods.
    for (TPagoCaja& pago : pagos)
        if (pago.Tipo == TTipoFormaPagoCaja::Efectivo && Abs(pago.Importe) > Abs(registro.Total)) pago.Importe = registro.Total;
    return pagos;
}

// Returns the number of the new movement. Payments, desk and bill are read and checked first, so a
// refusal at that point leaves nothing written.
QString TqzCaja::Registrar(const TcxRegistroCaja& registro)
{
    try {
        const QList<TPagoCaja> pagos = d->LeerPagos(registro);
        Money credito;
        Money entregado;
        // Credit is kept apart because it counts in the check against the bill but settles none of
        // it.
        for (const TPagoCaja& pago : pagos) (pago.Tipo == TTipoFormaPagoCaja::Credito ? credito : entregado) += pago.Importe;

        d->Cajas->SelectByPKOrRaise(Variant(registro.Caja));
        const QString cuentaCaja = F(*d->Cajas, "CuentaCaja")->AsString();
        TdcEfectos& efecto = *d->Efectos;
        efecto.SelectByPKOrRaise(Variant(registro.Efecto));
        const Money pendiente = F(efecto, "ImportePdte")->AsCurrency();
        // The payments must add up exactly to what is pending. For a bill of 100, credit of 40 and
        // cash of 60 pass; 60 is then settled and 40 stays pending.
        if (pendiente != credito + entregado) throw EStop(kImporteNoCorresponde);

        TdcCajasMovimientos& movimiento = *d->Movimientos;
        movimiento.AppendRecord();
        F(movimiento, "Caja")->SetAsString(F(*d->Cajas, "Codigo")->AsString());
        // A blank centre or seller is not written, so the field keeps what AppendRecord left in
        // it.
        if (!registro.Centro.trimmed().isEmpty()) F(movimiento, "Centro")->SetAsString(registro.Centro);
        F(movimiento, "CuentaCaja")->SetAsString(cuentaCaja);
        if (!registro.Vendedor.trimmed().isEmpty()) F(movimiento, "Vendedor")->SetAsString(registro.Vendedor);
        movimiento.Post();
        // Read after the post; the document and payment lines are tied to the movement by this
        // number.
        const QString numero = F(movimiento, "Numero")->AsString();

        TdcCajasMovimientosDocumentos& documento = *d->Documentos;
        // Places the component on this movement's lines before one is appended, as it may still
        // hold those of an earlier collection.
        documento.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(numero), Variant(QStringLiteral("=")));
        documento.Append();
        F(documento, "Numero")->SetAsString(numero);
        F(documento, "Linea")->SetAsInteger(kPasoLinea);
        F(documento, "TipoMovimiento")->SetAsInteger(static_cast<int>(TTipoMovimientoCaja::Cobro));
        F(documento, "TipoDocumento")->SetAsInteger(static_cast<int>(TTipoDocumentoCaja::Efecto));
        F(documento, "Efecto")->SetAsInteger(F(efecto, "Numero")->AsInteger());
        F(documento, "Documento")->SetAsString(F(efecto, "Documento")->AsString());
        F(documento, "Cuenta")->SetAsString(F(efecto, "Cuenta")->AsString());
        F(documento, "Nombre")->SetAsString(F(efecto, "Nombre")->AsString());
        F(documento, "Serie")->SetValue(F(efecto, "Serie")->Value());
        // The registration compares this amount with the bill again after locking it.
        F(documento, "ImportePdte")->SetAsCurrency(pendiente);
        // Without the credit part. A sale wholly on credit writes 0 here, so its bill keeps the
        // full pending amount and no entry lines are made.
        F(documento, "ImporteALiquidar")->SetAsCurrency(entregado);
        documento.Post();

        TdcCajasMovimientosFormasPago& dinero = *d->Pagos;
        dinero.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), Variant(numero),
                           Variant(QStringLiteral("=")));
        for (const TPagoCaja& pago : pagos) {
            // A method can come to zero when its lines cancel out, such as 20 and -20.
            if (pago.Importe.IsZero() || pago.Tipo == TTipoFormaPagoCaja::Credito) continue;
            dinero.Append();
            F(dinero, "Numero")->SetAsString(numero);
            F(dinero, "FormaPago")->SetAsString(pago.FormaPago);
            F(dinero, "Importe")->SetAsCurrency(pago.Importe);
            // A method with no account of its own goes to the desk's account.
            F(dinero, "Cuenta")->SetAsString(pago.Cuenta.isEmpty() ? cuentaCaja : pago.Cuenta);
            F(dinero, "TipoOperacion")->SetAsInteger(0);
            dinero.Post();
        }

        // The desk decides whether the movement is booked; its bills are settled either way.
        d->Registro->Registrar(F(*d->Cajas, "Contabilizar")->AsInteger() == 1, movimiento, efecto, dinero, documento);
        return numero;
    } catch (...) {
        // The components live as long as this object, so an edit left open would still be pending
        // at the next call. Cajas and FormasPago are only read and need no cancel. Rows already
        // posted are not undone here.
        for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{
                 d->Movimientos.get(), d->Documentos.get(), d->Pagos.get(), d->Efectos.get()})
            CancelarEdicion(*dc);
        throw;
    }
}

// ------------------------------------------------------------ users of a desk

TqzUsuarioConPermisoParaCaja::TqzUsuarioConPermisoParaCaja(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

// Returning quietly means the user may work with the desk. A blank desk is not checked, and a desk
// with no users listed is open to everyone. With users 3 and 7 listed, 7 passes and 5 raises
// EStop.
void TqzUsuarioConPermisoParaCaja::Execute(int empresa, const QString& caja, int usuario)
{
    if (caja.trimmed().isEmpty()) return;
    const QList<VariantList> filas =
        KxPreparedRows(*m_connection,
                       QStringLiteral("SELECT Usuario FROM CajasUsuarios WHERE Empresa = :PARAM_EMPRESA AND Caja = :PARAM_CAJA"),
                       {{QStringLiteral("PARAM_EMPRESA"), Variant(empresa)}, {QStringLiteral("PARAM_CAJA"), Variant(caja)}});
    if (filas.isEmpty()) return;
    for (const VariantList& fila : filas)
        if (!fila.isEmpty() && fila.first().ToInt() == usuario) return;
    throw EStop(QStringLiteral("El Usuario: ") + CurrentUserLogin() + QStringLiteral(" no tiene permiso para operar con la caja: ") +
                caja);
}

// ------------------------------------------------------------ the desk's queries

namespace {

// The second name must match the placeholder in the caller's SQL, PARAM_NUMERO or PARAM_CAJA.
QHash<QString, Variant> Parametros(int empresa, const char* nombre, const QString& valor)
{
    return {{QStringLiteral("PARAM_EMPRESA"), Variant(empresa)}, {QString::fromLatin1(nombre), Variant(valor)}};
}

// The sum must be the first column of the query. A movement without lines gives a null sum, which
// comes back as zero, as does a blank number without asking the database.
Money Suma(TkxConnection& connection, const QString& sql, int empresa, const QString& numero)
{
    if (numero.trimmed().isEmpty()) return {};
    const QList<VariantList> filas = KxPreparedRows(connection, sql, Parametros(empresa, "PARAM_NUMERO", numero));
    return filas.isEmpty() || filas.first().isEmpty() || filas.first().first().IsNull() ? Money()
                                                                                         : filas.first().first().ToMoney();
}

} // namespace

TqzCajaParaUsuario::TqzCajaParaUsuario(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

// Gives a desk only when there is no choice to make; otherwise `caja` comes back empty.
void TqzCajaParaUsuario::Execute(int empresa, QString& caja)
{
    caja.clear();
    const QHash<QString, Variant> params{{QStringLiteral("PARAM_EMPRESA"), Variant(empresa)}};
    // Two rows are enough to tell a single desk from several.
    const QString limite = m_connection->Dialect().Limit(2);
    QList<VariantList> filas =
        KxPreparedRows(*m_connection, QStringLiteral("SELECT Codigo FROM Cajas WHERE Empresa = :PARAM_EMPRESA") + limite, params);
    // Tried both with no desk and with more than one. If the company has desks A and B but
    // CajasUsuarios names only A, the answer is A.
    if (filas.size() != 1)
        filas = KxPreparedRows(*m_connection,
                               QStringLiteral("SELECT DISTINCT Caja FROM CajasUsuarios WHERE Empresa = :PARAM_EMPRESA") + limite,
                               params);
    if (filas.size() == 1) caja = filas.first().first().ToString();
}

TqzGetTotalesDocumentosALiquidar::TqzGetTotalesDocumentosALiquidar(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

Money TqzGetTotalesDocumentosALiquidar::Execute(int empresa, const QString& numero)
{
    return Suma(*m_connection,
                QStringLiteral("SELECT %1 FROM CajasMovimientosDocumentos WHERE Empresa = :PARAM_EMPRESA AND Numero = :PARAM_NUMERO")
                    .arg(m_connection->Dialect().SumMoney(QStringLiteral("ImporteALiquidar"))),
                empresa, numero);
}

TqzGetTotalesFormasPago::TqzGetTotalesFormasPago(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

// Adds up the money handed over, leaving credit out. COALESCE is needed because a null account
// compared with <> gives null, and the row would drop out of the sum.
Money TqzGetTotalesFormasPago::Execute(int empresa, const QString& numero)
{
    return Suma(*m_connection,
                QStringLiteral("SELECT %1 FROM CajasMovimientosFormasPago WHERE Empresa = :PARAM_EMPRESA AND "
                               "Numero = :PARAM_NUMERO AND COALESCE(Cuenta, '') <> 'CREDITO'")
                    .arg(m_connection->Dialect().SumMoney(QStringLiteral("Importe"))),
                empresa, numero);
}

TqzHayArqueosSinRegistrar::TqzHayArqueosSinRegistrar(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

// `numero` goes in as the closing to ignore and comes out as another one still open. With 5 and 8
// open, "5" becomes "8" and the result is true; with only 5 open, it stays "5" and the result is
// false.
bool TqzHayArqueosSinRegistrar::Execute(int empresa, const QString& caja, QString& numero)
{
    if (caja.trimmed().isEmpty()) return false;
    const QList<VariantList> filas =
        KxPreparedRows(*m_connection,
                       QStringLiteral("SELECT Numero FROM CajasMovimientosCierre WHERE Empresa = :PARAM_EMPRESA AND "
                                      "Caja = :PARAM_CAJA AND Estado < 1 ORDER BY Numero"),
                       Parametros(empresa, "PARAM_CAJA", caja));
    // The rows come ordered by number, so the first that differs is the lowest other open closing.
    for (const VariantList& fila : filas) {
        const QString cierre = fila.first().ToString();
        if (cierre != numero) {
            numero = cierre;
            return true;
        }
    }
    return false;
}

TqzHayArqueosRegistrados::TqzHayArqueosRegistrados(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
}

// Only whether a row exists matters, so one is enough. Estado 1 is the registered state here,
// where the query for open closings takes those below 1.
bool TqzHayArqueosRegistrados::Execute(int empresa, const QString& caja)
{
    if (caja.trimmed().isEmpty()) return false;
    return !KxPreparedRows(*m_connection,
                           QStringLiteral("SELECT Numero FROM CajasMovimientosCierre WHERE Empresa = :PARAM_EMPRESA AND "
                                          "Estado = 1 AND Caja = :PARAM_CAJA") +
                               m_connection->Dialect().Limit(1),
                           Parametros(empresa, "PARAM_CAJA", caja))
                .isEmpty();
}

} // namespace portfolio
