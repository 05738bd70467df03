/*
 * Records cash-desk movements and cash counts and registers them. A movement has a header,
 * document lines to settle and money lines, tied together by the header's number, so the header is
 * posted before its lines are written. TpcMovimientoCaja checks the stored lines, totals, account
 * and count state before it hands the movement to the register object inside a transaction.
 * TpcArqueoCaja compares the counted money with the desk's balance and books a difference as a
 * movement of its own, using the data components of a TpcMovimientoCaja. Both leave an already
 * registered record untouched when asked to register it again.
 */
#include "treasury/pcCaja.h"

#include <QScopedValueRollback>

#include "accounting/dmZEVCuentas.h"
#include "accounting/nurSaldos.h"
#include "accounting/qmZEV.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmEfectos.h"
#include "portfolio/qzCaja.h"
#include "sales/dmClientes.h"
#include "sales/dmFacturasVentas.h"

namespace treasury {

using namespace portfolio;

namespace {

// The counter to which Borrar gives back the number of a deleted movement.
constexpr uint8_t kContadorCaja = 48;

TField* F(const TkxDataComponent& dc, const char* name) { return dc.FieldByName(QString::fromLatin1(name)); }

// A count's difference is stored as a positive amount, with its direction kept apart in
// TipoOperacion.
Money Abs(Money m) { return m < Money() ? -m : m; }

// The active test comes first, so a closed component counts as not being edited.
bool EnEdicion(const TkxDataComponent& dc)
{
    return dc.GetActive() && (dc.GetState() == TDataSetState::Edit || dc.GetState() == TDataSetState::Insert);
}

// Does nothing when no edit is pending, so error paths can call it without knowing how far the
// work got.
void CancelarEdicion(TkxDataComponent& dc)
{
    if (EnEdicion(dc)) dc.Cancel();
}

// Runs the work in one transaction of the connection; any error rolls it
// back and reaches the caller.
template <class Work>
void EnTransaccion(TkxConnection& connection, Work work)
{
    // Stands outside the try: if the transaction cannot begin there is nothing to roll back. A
    // commit that fails is rolled back like any other error.
    connection.BeginTrans();
    try {
        work();
        connection.CommitTrans();
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
}

// The work with the component's controls disabled (enabled again whatever
// happens); on an error its pending edit is cancelled and its record read
// again.
template <class Work>
void SinControles(TkxDataComponent& dc, Work work)
{
    dc.DisableControls();
    try {
        work();
    } catch (...) {
        // The edit is cancelled before the record is read again. When the work is a transaction,
        // it has been rolled back by now, so the refresh brings back the values that are really
        // stored.
        CancelarEdicion(dc);
        dc.Refresh();
        dc.EnableControls();
        throw;
    }
    dc.EnableControls();
}

template <class T>
std::unique_ptr<T> Crear(TkxConnection* connection)
{
    // Created without an owner, so the unique_ptr alone deletes it. Its controls stay disabled for
    // its whole life, as it serves for lookups made by the process itself.
    std::unique_ptr<T> dc(CreateDataComponent<T>(nullptr, connection));
    dc->DisableControls();
    return dc;
}

} // namespace

// ------------------------------------------------------------ movements

struct TpcMovimientoCaja::TDatos {
    // Not owned; it must outlive the components created on it.
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcCajasMovimientos> Movimientos;
    std::unique_ptr<TdcCajasMovimientosDocumentos> Documentos;
    std::unique_ptr<TdcCajasMovimientosFormasPago> Dinero;
    std::unique_ptr<TdcCajas> Cajas;
    std::unique_ptr<TdcCajasFormasPago> Metodos;
    std::unique_ptr<TdcEfectos> Efectos;
    std::unique_ptr<masters::TdcContadores> Contadores;
    std::unique_ptr<TqzGetTotalesDocumentosALiquidar> TotalDocumentos;
    std::unique_ptr<TqzGetTotalesFormasPago> TotalDinero;
    std::unique_ptr<TqzHayArqueosSinRegistrar> Abiertos;
    std::unique_ptr<TqzHayArqueosRegistrados> Registrados;
    std::unique_ptr<TqzUsuarioConPermisoParaCaja> Permiso;
    std::unique_ptr<TRegistroMovimientoCaja> Registro;
    // This and Saldo stay null until ReglasLineas creates them, as only its handlers use them.
    std::unique_ptr<accounting::TdcZEVCuentas> Cuentas;
    std::unique_ptr<accounting::TNURSaldoActualSubCuenta> Saldo;
    // The program fills a line (from a bill or an invoice): its account is
    // not the user's input.
    bool Rellenando = false;
    // True only while Borrar deletes the header; Borrando() shows it to the outside.
    bool Borrando = false;

    QString Numero() const { return F(*Movimientos, "Numero")->AsString(); }
    // Reads both line sets again for the current movement, documents by line number and money by
    // payment method.
    void Lineas()
    {
        const Variant numero(Numero());
        Documentos->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), numero, Variant(QStringLiteral("=")));
        Dinero->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), numero, Variant(QStringLiteral("=")));
    }
};

TpcMovimientoCaja::TpcMovimientoCaja(QObject* owner, TkxConnection* connection, TTipoMovimientoCaja tipo)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    // A null connection means the main one.
    d->Connection = connection ? connection : MainConnection();
    TkxConnection* c = d->Connection;
    // This and the two line components are made without Crear, so their controls stay enabled: the
    // accessors below hand them out.
    d->Movimientos.reset(CreateDataComponent<TdcCajasMovimientos>(nullptr, c));
    d->Movimientos->SetTipoMovimiento(tipo);
    d->Documentos.reset(CreateDataComponent<TdcCajasMovimientosDocumentos>(nullptr, c));
    d->Dinero.reset(CreateDataComponent<TdcCajasMovimientosFormasPago>(nullptr, c));
    d->Cajas = Crear<TdcCajas>(c);
    d->Metodos = Crear<TdcCajasFormasPago>(c);
    d->Efectos = Crear<TdcEfectos>(c);
    // Kinds other than Pago, the count differences among them, get the collections portfolio.
    d->Efectos->SetTipoCartera(tipo == TTipoMovimientoCaja::Pago ? TCartera::Pago : TCartera::Cobro);
    d->Contadores = Crear<masters::TdcContadores>(c);
    d->TotalDocumentos = std::make_unique<TqzGetTotalesDocumentosALiquidar>(nullptr, c);
    d->TotalDinero = std::make_unique<TqzGetTotalesFormasPago>(nullptr, c);
    d->Abiertos = std::make_unique<TqzHayArqueosSinRegistrar>(nullptr, c);
    d->Registrados = std::make_unique<TqzHayArqueosRegistrados>(nullptr, c);
    d->Permiso = std::make_unique<TqzUsuarioConPermisoParaCaja>(nullptr, c);
    d->Registro = CrearRegistroCaja(c);
}

// Defined here, where TDatos is complete, as the pointer needs that to delete it.
TpcMovimientoCaja::~TpcMovimientoCaja() = default;

TdcCajasMovimientos& TpcMovimientoCaja::Movimientos() { return *d->Movimientos; }
TdcCajasMovimientosDocumentos& TpcMovimientoCaja::Documentos() { return *d->Documentos; }
TdcCajasMovimientosFormasPago& TpcMovimientoCaja::FormasPago() { return *d->Dinero; }

// The queries receive only the company and the number, so lines still being edited do not count
// until posted. 120 delivered for 100 gives a Cambio of 20; a negative Cambio is money still
// missing. Without a current movement all three are zero.
TpcMovimientoCaja::TTotales TpcMovimientoCaja::Totales()
{
    TTotales t;
    if (!d->Movimientos->GetActive() || d->Movimientos->IsEmpty()) return t;
    t.Total = d->TotalDocumentos->Execute(CurrentCompany(), d->Numero());
    t.Entregado = d->TotalDinero->Execute(CurrentCompany(), d->Numero());
    t.Cambio = t.Entregado - t.Total;
    return t;
}

// An open count is looked for first, so a desk whose first count is still unregistered reports
// ArqueoSinRegistrar and not SinArqueoInicial. The number is filled only in that case. A blank
// desk passes as Listo, which is why Registrar checks for one beforehand.
TEstadoArqueoCaja TpcMovimientoCaja::EstadoArqueo(const QString& caja, QString& numero)
{
    numero.clear();
    if (caja.trimmed().isEmpty()) return TEstadoArqueoCaja::Listo;
    if (d->Abiertos->Execute(CurrentCompany(), caja, numero)) return TEstadoArqueoCaja::ArqueoSinRegistrar;
    if (!d->Registrados->Execute(CurrentCompany(), caja)) return TEstadoArqueoCaja::SinArqueoInicial;
    return TEstadoArqueoCaja::Listo;
}

// The text serves both as a question and as the message Registrar throws. Listo has nothing to ask
// and gives an empty text.
QString TpcMovimientoCaja::PreguntaArqueo(TEstadoArqueoCaja estado, const QString& caja, const QString& numero)
{
    switch (estado) {
    case TEstadoArqueoCaja::ArqueoSinRegistrar:
        return QStringLiteral("No es posible continuar con este movimiento de la caja \"") + caja +
               QStringLiteral("\" porque tiene el Arqueo: ") + numero +
               QStringLiteral(" pendiente de registrar. ¿Desea ver el Arqueo?");
    case TEstadoArqueoCaja::SinArqueoInicial:
        return QStringLiteral("Antes de poder realizar movimientos en la caja de \"") + caja +
               QStringLiteral("\" primero debe efectuar el Arqueo Inicial. ¿Desea realizar el Arqueo Inicial ahora?");
    case TEstadoArqueoCaja::Listo: break;
    }
    return QString();
}

// Any Estado other than 0 counts as registered. Without a current movement the answer is false, so
// false does not mean that there is one.
bool TpcMovimientoCaja::Registrado()
{
    return d->Movimientos->GetActive() && !d->Movimientos->IsEmpty() && F(*d->Movimientos, "Estado")->AsInteger() != 0;
}

void TpcMovimientoCaja::Borrar()
{
    TdcCajasMovimientos& m = *d->Movimientos;
    if (Registrado()) throw EStop(QStringLiteral("No es posible modificar/borrar un movimiento registrado"));
    // A movement not yet posted is only cancelled; there are no stored rows to delete.
    if (m.GetState() == TDataSetState::Insert) {
        m.Cancel();
        return;
    }
    // Read before the delete, because afterwards the header's current record is no longer this
    // one.
    const QString numero = d->Numero();
    if (numero.isEmpty()) return;
    // Lines, header and number go together: if one step fails, the movement stays whole and its
    // number is not given out again.
    EnTransaccion(*d->Connection, [&] {
        const QHash<QString, Variant> params{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())},
                                             {QStringLiteral("NUMERO"), Variant(numero)}};
        for (const char* tabla : {"CajasMovimientosDocumentos", "CajasMovimientosFormasPago"})
            KxPreparedExecute(*d->Connection,
                              QStringLiteral("DELETE FROM %1 WHERE Empresa = :EMPRESA AND Numero = :NUMERO").arg(QLatin1String(tabla)),
                              params);
        {
            // Goes back to its earlier value even if the delete throws.
            const QScopedValueRollback<bool> borrando(d->Borrando, true);
            m.Delete();
        }
        d->Contadores->ReturnNumber(kContadorCaja, 0, CurrentDateTime().date(), numero);
    });
}

bool TpcMovimientoCaja::Borrando() const { return d->Borrando; }

// A limit of zero means no limit, and an amount equal to the limit passes: with 1000, 1000 is
// accepted and 1000.01 is refused. A blank method is not checked, while an unknown one raises an
// error.
void TpcMovimientoCaja::ComprobarLimite(const QString& formaPago, Money importe)
{
    if (formaPago.trimmed().isEmpty()) return;
    d->Metodos->SelectByPKOrRaise(Variant(formaPago));
    const Money limite = F(*d->Metodos, "Limite")->AsCurrency();
    if (!limite.IsZero() && limite < importe)
        throw EStop(QStringLiteral("El límite para ") + formaPago + QStringLiteral(" es de ") + F(*d->Metodos, "Limite")->DisplayText());
}

// The checks run from cheap to final: desk, cash account, lines, totals, count state and
// permission. Only then does the transaction start, so a refused movement never reaches the
// register object.
void TpcMovimientoCaja::Registrar()
{
    TdcCajasMovimientos& m = *d->Movimientos;
    // Posted first, since the totals and the line sets are read back by the stored number.
    if (EnEdicion(m)) m.Post();
    if (Registrado()) return;
    const QString caja = F(m, "Caja")->AsString().trimmed();
    if (caja.isEmpty()) throw EStop(F(m, "Caja")->DisplayLabel() + QStringLiteral(": No puede quedarse sin rellenar."));
    const QString cuentaCaja = F(m, "CuentaCaja")->AsString().trimmed();
    QString titulo;
    if (!accounting::TNURExisteCuenta(nullptr, d->Connection).Existe(cuentaCaja, titulo))
        throw EStop(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(cuentaCaja, QStringLiteral("Cuentas")));
    d->Lineas();
    if (d->Documentos->IsEmpty()) throw EStop(QStringLiteral("No hay líneas a liquidar"));
    d->Documentos->First();
    const QString cuenta = F(*d->Documentos, "Cuenta")->AsString();
    // Compares each line with the first one, as a movement settles documents of a single account.
    for (; !d->Documentos->Eof(); d->Documentos->Next())
        if (F(*d->Documentos, "Cuenta")->AsString() != cuenta)
            throw EStop(QStringLiteral("Todas las línieas deben tener el mismo número de cuenta"));
    const TTotales t = Totales();
    if (t.Total > t.Entregado)
        throw EStop(QStringLiteral("El total de importe entregado no puede ser inferior al total del importe a liquidar.  "
                                   "Si es necesario puede modificar el \"Importe a Liquidar\" de los Documentos"));
    // Money above the total is accepted only as a single payment row, where it is change to give
    // back. With two or more rows there is no telling which one to reduce, so the movement is
    // refused.
    if (t.Entregado > t.Total) {
        int filas = 0;
        for (d->Dinero->First(); !d->Dinero->Eof(); d->Dinero->Next()) ++filas;
        if (filas > 1)
            throw EStop(QStringLiteral("El importe entregado no puede ser superior al importe a liquidar con esta(s) forma(s) de pago"));
        d->Dinero->First();
        // The row is cut to what stays in the desk: 100 delivered for a total of 85 is stored as
        // 85. Rows with another TipoOperacion are left alone.
        if (filas == 1 && F(*d->Dinero, "TipoOperacion")->AsInteger() == 0) {
            d->Dinero->Edit();
            F(*d->Dinero, "Importe")->SetAsCurrency(t.Total);
            d->Dinero->Post();
        }
    }
    QString arqueo;
    const TEstadoArqueoCaja estado = EstadoArqueo(caja, arqueo);
    if (estado != TEstadoArqueoCaja::Listo) throw EStop(PreguntaArqueo(estado, caja, arqueo));
    d->Permiso->Execute(CurrentCompany(), caja, CurrentUserNumber());

    // The transaction is inside, so an error is rolled back before SinControles reads the header
    // again.
    SinControles(m, [&] {
        EnTransaccion(*d->Connection, [&] {
            d->Cajas->SelectByPKOrRaise(Variant(caja));
            d->Registro->Registrar(F(*d->Cajas, "Contabilizar")->AsInteger() == 1, m, *d->Efectos, *d->Dinero, *d->Documentos);
        });
    });
}

// Installs the handlers that number, fill and check the document lines. They capture this object,
// so the document component must not be used through them once it is gone.
void TpcMovimientoCaja::ReglasLineas()
{
    TdcCajasMovimientosDocumentos& docs = *d->Documentos;
    // Created once; calling the method again only sets the handlers anew.
    if (!d->Cuentas) {
        d->Cuentas = Crear<accounting::TdcZEVCuentas>(d->Connection);
        d->Saldo = std::make_unique<accounting::TNURSaldoActualSubCuenta>(nullptr, d->Connection);
    }
    docs.SaldoDeCuenta = [this](const QString& cuenta) {
        Money debe, haber;
        d->Saldo->GetSaldo(CurrentCompany(), cuenta, debe, haber);
        return debe - haber;
    };
    TDataSet* ds = docs.DataSet();
    ds->OnNewRecord = [this](TDataSet* l) {
        const QString numero = d->Numero();
        const QList<VariantList> filas = KxPreparedRows(
            *d->Connection, QStringLiteral("SELECT MAX(Linea) FROM CajasMovimientosDocumentos WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), Variant(numero)}});
        // The first line gets 10000 and the next 20000. The highest number is read from the table,
        // so a line counts only once it is posted.
        const int ultima = filas.isEmpty() || filas.first().first().IsNull() ? 0 : filas.first().first().ToInt();
        l->FieldByName(QStringLiteral("Numero"))->SetAsString(numero);
        l->FieldByName(QStringLiteral("Linea"))->SetAsInteger(ultima + 10000);
        l->FieldByName(QStringLiteral("TipoMovimiento"))->SetAsInteger(F(*d->Movimientos, "TipoMovimiento")->AsInteger());
        l->FieldByName(QStringLiteral("TipoDocumento"))->SetAsInteger(static_cast<int>(TTipoDocumentoCaja::Efecto));
        l->FieldByName(QStringLiteral("ImporteALiquidar"))->SetAsCurrency(Money());
    };
    ds->BeforePost = [](TDataSet* l) {
        TField* liquidar = l->FieldByName(QStringLiteral("ImporteALiquidar"));
        TField* pendiente = l->FieldByName(QStringLiteral("ImportePdte"));
        // The bound holds only for lines with a bill: with 100 pending, 120 is refused. A line
        // without one has no pending bill amount to compare with.
        if (l->FieldByName(QStringLiteral("Efecto"))->AsInteger() != 0 && pendiente->AsCurrency() < liquidar->AsCurrency())
            throw EStop(liquidar->DisplayLabel() + QStringLiteral(" no puede ser superior a ") + pendiente->DisplayLabel());
    };
    F(docs, "Efecto")->OnChange = [this](TField* efecto) {
        TDataSet* l = efecto->DataSet();
        // Only a change made while the line is being edited fetches the bill.
        if (l->State() != TDataSetState::Edit && l->State() != TDataSetState::Insert) return;
        const auto campo = [l](const char* nombre) { return l->FieldByName(QString::fromLatin1(nombre)); };
        const int numero = efecto->AsInteger();
        // Keeps the Cuenta handlers from asking the user about an account that comes from the
        // bill. The earlier value returns at the end of the scope, so this also works inside a
        // caller that has already set it.
        const QScopedValueRollback<bool> rellenando(d->Rellenando, true);
        // Removing the bill empties what had been copied from it, so the line keeps no data of a
        // bill it no longer names.
        if (numero == 0) {
            for (const char* c : {"Documento", "Cuenta", "Nombre"}) campo(c)->Clear();
            for (const char* c : {"ImportePdte", "ImporteALiquidar"}) campo(c)->SetAsCurrency(Money());
            campo("Serie")->SetAsInteger(0);
            return;
        }
        // The bill of either portfolio, checked against the movement's kind.
        const QList<VariantList> filas = KxPreparedRows(
            *d->Connection,
            QStringLiteral("SELECT Cartera, Cancelado, Documento, Cuenta, Nombre, ImportePdte, Serie FROM Efectos "
                           "WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("NUMERO"), Variant(numero)}});
        if (filas.isEmpty()) throw EStop(QStringLiteral("No existe el efecto ") + QString::number(numero));
        const VariantList& e = filas.first();
        if (e[1].ToInt() == 1) throw EStop(QStringLiteral("Este efecto esta Cancelado"));
        const int tipo = F(*d->Movimientos, "TipoMovimiento")->AsInteger();
        // Portfolio 0 goes only with movement kind 0 and portfolio 1 only with kind 1, so a
        // movement of another kind takes bills of neither.
        if ((e[0].ToInt() == 0 && tipo != 0) || (e[0].ToInt() == 1 && tipo != 1))
            throw EStop(QStringLiteral("Este Efecto no es correcto para este movimiento"));
        // The indexes follow the column order of the SELECT above; a column added in the middle
        // would shift them.
        campo("Documento")->SetValue(e[2]);
        campo("Cuenta")->SetValue(e[3]);
        campo("Nombre")->SetValue(e[4]);
        campo("Serie")->SetValue(e[6]);
        campo("ImportePdte")->SetAsCurrency(e[5].ToMoney());
        campo("ImporteALiquidar")->SetAsCurrency(e[5].ToMoney());
    };
    // A new pending amount proposes settling all of it and replaces an amount entered earlier. The
    // user can lower it afterwards.
    F(docs, "ImportePdte")->OnChange = [](TField* f) {
        f->DataSet()->FieldByName(QStringLiteral("ImporteALiquidar"))->SetAsCurrency(f->AsCurrency());
    };
    TField* cuenta = F(docs, "Cuenta");
    // Text starting with a digit is expanded to a subaccount and taken if it reaches the company's
    // subaccount length. Shorter codes and names go to the BuscarSubcuenta search.
    cuenta->OnSetText = [this](TField* f, const QString& texto) {
        const QString t = texto.trimmed();
        if (t.isEmpty()) {
            f->Clear();
            return;
        }
        if (t.at(0).isDigit()) {
            const QString codigo = masters::ExpandirSubcuenta(t);
            if (codigo.length() >= masters::RegistroEmpresaActiva().ContableSubcuentasLong) {
                f->SetAsString(codigo);
                return;
            }
        }
        QString elegida;
        // With no search installed, or no account chosen, the input is abandoned before the field
        // is written.
        if (!BuscarSubcuenta || !BuscarSubcuenta(t, elegida)) throw EAbort(QString());
        f->SetAsString(elegida);
    };
    // Runs on the value before it is accepted. Kind 0 expects a customer account and kind 1 a
    // supplier account; another group needs the user's confirmation, and other kinds skip the
    // question. Confirming does not waive the last two checks: the code must be a subaccount and
    // must exist.
    cuenta->OnValidate = [this](TField* f) {
        const QString codigo = f->AsString().trimmed();
        if (codigo.isEmpty() || d->Rellenando) return;
        const int tipo = F(*d->Movimientos, "TipoMovimiento")->AsInteger();
        if ((tipo == 0 && !accounting::IsCuentaCliente(codigo)) || (tipo == 1 && !accounting::IsCuentaProveedor(codigo))) {
            const QString clase = F(*d->Movimientos, "TipoMovimiento")->DisplayText();
            if (!ConfirmYesNo(QStringLiteral("La Cuenta: ") + codigo + QStringLiteral(" no pertenece al grupo previsto para ") + clase +
                                  QStringLiteral(". ¿Confirma la Cuenta?"),
                              QString(), 2))
                throw EAbort(QString());
        }
        if (!masters::IsSubcuenta(codigo)) throw EStop(QStringLiteral("Cuenta Incorrecta"));
        d->Cuentas->SelectByPKOrRaise(Variant(codigo));
    };
    cuenta->OnChange = [this](TField* f) {
        const QString codigo = f->AsString().trimmed();
        if (codigo.isEmpty() || d->Rellenando) return;
        // An account that is not found leaves the name as it was.
        if (d->Cuentas->SelectByPK(Variant(codigo)))
            f->DataSet()->FieldByName(QStringLiteral("Nombre"))->SetAsString(F(*d->Cuentas, "Titulo")->AsString());
    };
}

// Adds one document line per bill. The header is posted first because the lines carry its number.
// Each bill is posted by itself, so a refused one ends the loop with the earlier ones already
// added.
void TpcMovimientoCaja::AnadirEfectos(const QList<int>& efectos)
{
    TdcCajasMovimientos& m = *d->Movimientos;
    if (Registrado()) throw EStop(QStringLiteral("No es posible modificar/borrar un movimiento registrado"));
    if (EnEdicion(m)) m.Post();
    TdcCajasMovimientosDocumentos& docs = *d->Documentos;
    for (int efecto : efectos) {
        if (!EnEdicion(docs)) {
            // A current line without a bill is filled in and not left behind empty; otherwise a
            // new line is added. A line already in edit without a bill is used as it is.
            if (!docs.IsEmpty() && F(docs, "Efecto")->AsInteger() == 0) docs.Edit();
            else docs.Append();
        } else if (F(docs, "Efecto")->AsInteger() != 0) {
            docs.Post();
            docs.Append();
        }
        // With the handlers of ReglasLineas installed, this write also copies the bill's data and
        // throws if the bill does not fit the movement.
        F(docs, "Efecto")->SetAsInteger(efecto);
        F(docs, "TipoDocumento")->SetAsInteger(static_cast<int>(TTipoDocumentoCaja::Efecto));
        docs.Post();
    }
}

// Starts a collection from a sales invoice: posts the header, adds one document line and, when the
// payment method allows it, one money line for the same amount.
void TpcMovimientoCaja::IniciarDocumento(const QString& documento, const QString& vendedor, const QString& formaPago)
{
    TdcCajasMovimientos& m = *d->Movimientos;
    if (!EnEdicion(m)) {
        m.SelectByPK(Variant(QString()));
        m.Append();
    }
    if (!vendedor.trimmed().isEmpty()) F(m, "Vendedor")->SetAsString(vendedor);
    m.Post();
    // Taken after the post, since both kinds of line are stored under it.
    const QString numero = d->Numero();
    TdcCajasMovimientosDocumentos& docs = *d->Documentos;
    docs.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(numero), Variant(QStringLiteral("=")));
    // Lasts to the end of the method, so the account written below raises no question to the user.
    const QScopedValueRollback<bool> rellenando(d->Rellenando, true);
    docs.Append();
    F(docs, "Numero")->SetAsString(numero);
    F(docs, "Linea")->SetAsInteger(10000);
    F(docs, "TipoMovimiento")->SetAsInteger(F(m, "TipoMovimiento")->AsInteger());
    const QList<VariantList> efectos = KxPreparedRows(
        *d->Connection,
        QStringLiteral("SELECT Numero, Cuenta, Nombre, ImportePdte, Serie FROM Efectos WHERE Empresa = :EMPRESA AND Cartera = 0 "
                       "AND Factura = :FACTURA AND Cancelado = 0 ORDER BY Numero"),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("FACTURA"), Variant(documento)}});
    try {
        if (!efectos.isEmpty()) {
            // Only the open bill with the lowest number is used, even if the invoice has several.
            const VariantList& e = efectos.first();
            // Efecto goes first and ImportePdte before ImporteALiquidar: with the ReglasLineas
            // handlers installed, each of these writes changes the fields that follow, and the
            // later values must win.
            F(docs, "Efecto")->SetAsInteger(e[0].ToInt());
            F(docs, "Documento")->SetAsString(documento);
            F(docs, "TipoDocumento")->SetAsInteger(static_cast<int>(TTipoDocumentoCaja::Efecto));
            F(docs, "Cuenta")->SetValue(e[1]);
            F(docs, "Nombre")->SetValue(e[2]);
            F(docs, "ImportePdte")->SetAsCurrency(e[3].ToMoney());
            F(docs, "ImporteALiquidar")->SetAsCurrency(e[3].ToMoney());
        } else {
            std::unique_ptr<sales::TdcFacturasVentas> facturas(CreateDataComponent<sales::TdcFacturasVentas>(nullptr, d->Connection));
            facturas->SelectByPKOrRaise(Variant(documento));
            std::unique_ptr<sales::TdcClientes> clientes(CreateDataComponent<sales::TdcClientes>(nullptr, d->Connection));
            clientes->SelectByPKOrRaise(F(*facturas, "Cliente")->Value());
            // With no open bill the line settles the invoice itself for its full total, on the
            // customer's account. No bill number is set, so the bound on the pending amount does
            // not apply.
            F(docs, "TipoDocumento")->SetAsInteger(static_cast<int>(TTipoDocumentoCaja::Factura));
            F(docs, "Documento")->SetAsString(documento);
            F(docs, "Cuenta")->SetAsString(F(*clientes, "CuentaContable")->AsString());
            F(docs, "Nombre")->SetAsString(F(*facturas, "Nombre")->AsString());
            F(docs, "ImporteALiquidar")->SetAsCurrency(F(*facturas, "CALImporteTotal")->AsCurrency());
            F(docs, "Serie")->SetAsInteger(F(*facturas, "Serie")->AsInteger());
        }
        docs.Post();
    } catch (...) {
        CancelarEdicion(docs);
        throw;
    }
    // A blank or unknown method ends here without an error: the document line stands and the money
    // is left to be entered.
    if (formaPago.trimmed().isEmpty() || !d->Metodos->SelectByPK(Variant(formaPago))) return;
    const Money importe = F(docs, "ImporteALiquidar")->AsCurrency();
    const Money limite = F(*d->Metodos, "Limite")->AsCurrency();
    // The sign is dropped for the comparison, so with a limit of 300 an amount of -500 is held
    // back just like 500. No money line is proposed then.
    if (!limite.IsZero() && Abs(importe) > limite) return;
    TdcCajasMovimientosFormasPago& dinero = *d->Dinero;
    dinero.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), Variant(numero), Variant(QStringLiteral("=")));
    dinero.Append();
    F(dinero, "Numero")->SetAsString(numero);
    F(dinero, "FormaPago")->SetAsString(formaPago);
    F(dinero, "Importe")->SetAsCurrency(importe);
    const QString propia = F(*d->Metodos, "Cuenta")->AsString().trimmed();
    // A method with an account of its own books there, and the others use the desk's cash account.
    // This matters for counts, as SaldoCaja adds only rows on the desk's account.
    F(dinero, "Cuenta")->SetAsString(propia.isEmpty() ? F(m, "CuentaCaja")->AsString() : propia);
    F(dinero, "TipoOperacion")->SetAsInteger(0);
    try {
        dinero.Post();
    } catch (...) {
        CancelarEdicion(dinero);
        throw;
    }
}

// ------------------------------------------------------------ counts

struct TpcArqueoCaja::TDatos {
    TkxConnection* Connection = nullptr;
    std::unique_ptr<TdcCajasMovimientosCierre> Arqueos;
    std::unique_ptr<TdcCajas> Cajas;
    std::unique_ptr<TdcCajasFormasPago> Metodos;
    // Created with the first difference found and used again for later ones.
    std::unique_ptr<TpcMovimientoCaja> Diferencia;
};

TpcArqueoCaja::TpcArqueoCaja(QObject* owner, TkxConnection* connection) : QObject(owner), d(std::make_unique<TDatos>())
{
    d->Connection = connection ? connection : MainConnection();
    d->Arqueos.reset(CreateDataComponent<TdcCajasMovimientosCierre>(nullptr, d->Connection));
    d->Cajas = Crear<TdcCajas>(d->Connection);
    d->Metodos = Crear<TdcCajasFormasPago>(d->Connection);
}

TpcArqueoCaja::~TpcArqueoCaja() = default;

TdcCajasMovimientosCierre& TpcArqueoCaja::Arqueos() { return *d->Arqueos; }

// Adds the registered money rows on the desk's own account; TipoOperacion 0 counts as money in and
// any other value as money out. Rows of 200 in and 50 out give 150. Money booked on another
// account, such as a method's own, is left out.
Money TpcArqueoCaja::SaldoCaja(const QString& caja)
{
    const TkxDialect& dialect = d->Connection->Dialect();
    const QList<VariantList> filas = KxPreparedRows(
        *d->Connection,
        QStringLiteral("SELECT %1 FROM CajasMovimientosFormasPago f JOIN CajasMovimientos m ON m.Empresa = f.Empresa AND "
                       "m.Numero = f.Numero JOIN Cajas c ON c.Empresa = m.Empresa AND c.Codigo = m.Caja "
                       "WHERE m.Empresa = :EMPRESA AND m.Caja = :CAJA AND m.Estado = 1 AND f.Cuenta = c.CuentaCaja")
            .arg(dialect.SumMoney(QStringLiteral("CASE f.TipoOperacion WHEN 0 THEN f.Importe ELSE -f.Importe END"))),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CAJA"), Variant(caja)}});
    // A sum over no rows is null, which here means a balance of zero.
    return filas.isEmpty() || filas.first().first().IsNull() ? Money() : filas.first().first().ToMoney();
}

// Registers the count in one transaction, together with the movement for its difference. A count
// already registered, or no count at all, ends quietly.
void TpcArqueoCaja::Registrar()
{
    TdcCajasMovimientosCierre& a = *d->Arqueos;
    if (EnEdicion(a)) {
        if (F(a, "Numero")->AsString().trimmed().isEmpty()) {
            const QList<VariantList> filas = KxPreparedRows(
                *d->Connection, QStringLiteral("SELECT MAX(Numero) FROM CajasMovimientosCierre WHERE Empresa = :EMPRESA"),
                {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}});
            const qint64 ultimo = filas.isEmpty() || filas.first().first().IsNull() ? 0 : filas.first().first().ToString().toLongLong();
            // The number after the highest is padded to nine digits: 000000041 is followed by
            // 000000042, and the first is 000000001. The equal width keeps text order the same as
            // numeric order, on which MAX over a text depends.
            F(a, "Numero")->SetAsString(QStringLiteral("%1").arg(ultimo + 1, 9, 10, QChar(u'0')));
        }
        a.Post();
    }
    if (a.IsEmpty() || F(a, "Estado")->AsInteger() != 0) return;
    const QString caja = F(a, "Caja")->AsString().trimmed();
    if (caja.isEmpty()) throw EStop(F(a, "Caja")->DisplayLabel() + QStringLiteral(": No puede quedarse sin rellenar."));
    SinControles(a, [&] {
        EnTransaccion(*d->Connection, [&] {
            d->Cajas->SelectByPKOrRaise(Variant(caja));
            // Read before the difference is booked, so the count and the movement both keep the
            // balance as it stood when the money was counted.
            const Money saldo = SaldoCaja(caja);
            // Counted 480 against a balance of 500 gives -20: operation 1, money out, for 20. Once
            // that is registered, the balance is 480 and agrees with the count.
            const Money diferencia = F(a, "ImporteContado")->AsCurrency() - saldo;
            QString movimientoDiferencia;
            if (!diferencia.IsZero()) {
                // The difference goes in (or out of) the cash account against
                // the differences account, as a registered movement of kind 4.
                if (!d->Diferencia)
                    d->Diferencia = std::make_unique<TpcMovimientoCaja>(nullptr, d->Connection, TTipoMovimientoCaja::DiferenciasArqueo);
                TdcCajasMovimientos& m = d->Diferencia->Movimientos();
                const int operacion = diferencia < Money() ? 1 : 0;
                const QString numero = F(a, "Numero")->AsString();
                m.SelectByPK(Variant(QString()));
                m.Append();
                F(m, "Caja")->SetAsString(caja);
                F(m, "CuentaCaja")->SetAsString(F(*d->Cajas, "CuentaCaja")->AsString());
                F(m, "Centro")->SetValue(F(*d->Cajas, "Centro")->Value());
                F(m, "NumeroCierre")->SetAsString(numero);
                F(m, "TipoOperacion")->SetAsInteger(operacion);
                F(m, "CodOperacion")->SetAsString(QStringLiteral("ARQUEO"));
                F(m, "SaldoArqueo")->SetAsCurrency(saldo);
                // The header is posted before the lines, which need its number.
                m.Post();
                const QString movimiento = F(m, "Numero")->AsString();
                TdcCajasMovimientosDocumentos& doc = d->Diferencia->Documentos();
                doc.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(movimiento), Variant(QStringLiteral("=")));
                doc.Append();
                F(doc, "Numero")->SetAsString(movimiento);
                F(doc, "Linea")->SetAsInteger(10000);
                F(doc, "TipoMovimiento")->SetAsInteger(static_cast<int>(TTipoMovimientoCaja::DiferenciasArqueo));
                // The document is the count's own number, which ties the line back to the count.
                F(doc, "Documento")->SetAsString(numero);
                F(doc, "Cuenta")->SetAsString(F(*d->Cajas, "CuentaDiferencias")->AsString());
                F(doc, "Nombre")->SetAsString(QStringLiteral("DIFERENCIA ARQUEO ") + numero);
                F(doc, "ImporteALiquidar")->SetAsCurrency(Abs(diferencia));
                doc.Post();
                // The desk's cash method takes the money.
                QString efectivo;
                // The first cash method listed is kept; the fixed code below serves only when
                // there is none.
                for (const TFormaPagoCaja& f : d->Metodos->FormasPago())
                    if (f.Tipo == TTipoFormaPagoCaja::Efectivo && efectivo.isEmpty()) efectivo = f.Codigo;
                TdcCajasMovimientosFormasPago& dinero = d->Diferencia->FormasPago();
                dinero.SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), Variant(movimiento), Variant(QStringLiteral("=")));
                dinero.Append();
                F(dinero, "Numero")->SetAsString(movimiento);
                F(dinero, "FormaPago")->SetAsString(efectivo.isEmpty() ? QStringLiteral("EFECTIVO") : efectivo);
                F(dinero, "Importe")->SetAsCurrency(Abs(diferencia));
                // Must be the desk's cash account, or SaldoCaja would not count this row and the
                // difference would show up again.
                F(dinero, "Cuenta")->SetAsString(F(*d->Cajas, "CuentaCaja")->AsString());
                F(dinero, "TipoOperacion")->SetAsInteger(operacion);
                dinero.Post();
                // No bill is settled here; the component is there because the register object
                // takes one.
                std::unique_ptr<TdcEfectos> efectos(CreateDataComponent<TdcEfectos>(nullptr, d->Connection));
                // Goes straight to the register object and not through
                // TpcMovimientoCaja::Registrar, which refuses a desk with an unregistered count:
                // this count stays unregistered until the lines below. The surrounding transaction
                // is already open as well.
                CrearRegistroCaja(d->Connection)->Registrar(F(*d->Cajas, "Contabilizar")->AsInteger() == 1, m, *efectos, dinero, doc);
                movimientoDiferencia = movimiento;
            }
            // The count is closed last, once its movement is registered. If anything here fails,
            // the transaction undoes both and SinControles cancels this edit.
            a.Edit();
            F(a, "SaldoCaja")->SetAsCurrency(saldo);
            F(a, "Diferencia")->SetAsCurrency(diferencia);
            // Left as it was when the count matches the balance, as no movement was made.
            if (!movimientoDiferencia.isEmpty()) F(a, "MovimientoDiferencia")->SetAsString(movimientoDiferencia);
            F(a, "Estado")->SetAsInteger(1);
            a.Post();
        });
    });
}

} // namespace treasury
