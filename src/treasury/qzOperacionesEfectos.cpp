/*
 * Carries a bill through collection, payment, unpaid return and back to pending, keeping its
 * record and its journal entry in step. Collecting and paying share Liquidar, which checks the
 * bill, posts it as settled, has the entry built and writes the entry's number back. ImpagarEfecto
 * follows a similar path and then creates the bill that replaces the returned one. The writes go
 * through several posts, so an error midway leaves earlier ones in place until the caller rolls
 * back its transaction.
 */
#include "treasury/qzOperacionesEfectos.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "portfolio/dmBancos.h"
#include "sales/dmClientes.h"
#include "treasury/qzAsientoCarteraPagos.h"
#include "treasury/qzAsientoCarteraVentas.h"

#include <QSet>
#include <memory>

namespace treasury {

const QString kEfectoEnRemesa = QStringLiteral("No es posible cancelar este Efecto porque esta en la Remesa: ");
const QString kEfectoYaCancelado = QStringLiteral("El efecto ha sido cancelado por otro usuario");
const QString kEfectoNoCancelado = QStringLiteral("El efecto ya no está cancelado");

namespace {

TField* F(const portfolio::TdcEfectos& efectos, const char* campo)
{
    return efectos.FieldByName(QString::fromLatin1(campo));
}

int Numero(const portfolio::TdcEfectos& efectos) { return F(efectos, "Numero")->AsInteger(); }

// The bill's own company comes first; the current company stands in when there is no company field
// or it is null.
int Empresa(const portfolio::TdcEfectos& efectos)
{
    const TField* empresa = efectos.GetCompanyField();
    return empresa && !empresa->IsNull() ? empresa->AsInteger() : CurrentCompany();
}

// The bill read again inside the caller's transaction, its row locked until
// the transaction ends (on SQLite the write transaction holds the whole
// database from its start: nothing to lock).
void Releer(TkxConnection& connection, portfolio::TdcEfectos& efectos, int numero)
{
    const QString bloqueo = connection.Dialect().ForUpdate();
    // The row read here is discarded, as the query is run for its lock alone. The bill is loaded
    // afterwards, so its values are those found once the lock is held.
    if (!bloqueo.isEmpty())
        KxPreparedRows(connection, QStringLiteral("SELECT Numero FROM Efectos WHERE Empresa = :EMPRESA AND Numero = :NUMERO") + bloqueo,
                       {{QStringLiteral("EMPRESA"), Variant(Empresa(efectos))}, {QStringLiteral("NUMERO"), Variant(numero)}});
    efectos.SelectByPKOrRaise(Variant(numero));
}

// Read again and pending, not in a remittance: what collect and pay need.
void ReleerPendiente(TkxConnection& connection, portfolio::TdcEfectos& efectos)
{
    // The right is checked before anything is locked, and the two state tests come after Releer
    // because the values held until then may be out of date. A bill both remitted and settled is
    // refused for its remittance, which is tested first.
    ComprobarDerechoEfecto(efectos);
    Releer(connection, efectos, Numero(efectos));
    const QString remesa = RemesaDeEfecto(efectos);
    if (!remesa.isEmpty()) throw EStop(kEfectoEnRemesa + remesa);
    if (F(efectos, "Cancelado")->AsInteger() == 1) throw EStop(kEfectoYaCancelado);
}

// The bill edited, changed and posted; the edit cancelled when anything fails.
void Cambiar(portfolio::TdcEfectos& efectos, const std::function<void()>& cambios)
{
    efectos.Edit();
    try {
        cambios();
        efectos.Post();
    } catch (...) {
        // Cancel is called just when the record is still being edited, whether the changes or the
        // post failed. The exception goes on to the caller, who needs it to roll back.
        if (efectos.GetState() == TDataSetState::Edit || efectos.GetState() == TDataSetState::Insert) efectos.Cancel();
        throw;
    }
}

// The entry's year and number on the bill, read again after the entry.
void AnotarAsiento(portfolio::TdcEfectos& efectos, int numero, const accounting::TAsientoContabilizado& asiento,
                   const char* ejercicio, const char* campoNumero)
{
    // The record is loaded afresh so that the edit starts from the stored bill, wherever the
    // building of the entry left the component.
    efectos.SelectByPKOrRaise(Variant(numero));
    Cambiar(efectos, [&] {
        F(efectos, ejercicio)->SetAsInteger(asiento.Ejercicio);
        F(efectos, campoNumero)->SetAsInteger(asiento.Numero);
    });
}

// The builder given, or one of the operation's own in `propio`.
template <class TAsientoT>
TAsientoT& Constructor(TkxConnection& connection, TAsientoT* dado, std::unique_ptr<TAsientoT>& propio)
{
    // The result refers either to the caller's builder or to the object in propio, so propio must
    // live as long as the reference is used.
    if (dado) return *dado;
    propio = std::make_unique<TAsientoT>(nullptr, &connection);
    return *propio;
}

// Collect and pay: the bill settled, posted, the entry, its number back.
template <class TAsientoT>
int Liquidar(TkxConnection& connection, portfolio::TdcEfectos& efectos, const QString& banco, const QDate& fecha,
             const QDateTime& fechaCancel, TAsientoT* dado)
{
    ReleerPendiente(connection, efectos);
    const int numero = Numero(efectos);
    // The settlement is posted before the entry is built, because the cash-basis VAT takes its
    // date from FechaCobroPago. Posting it later would leave the VAT without the new date.
    Cambiar(efectos, [&] {
        F(efectos, "Cancelado")->SetAsInteger(1);
        F(efectos, "FechaCancel")->SetAsDateTime(fechaCancel);
        F(efectos, "Banco")->SetAsString(banco);
        F(efectos, "FechaCobroPago")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
        F(efectos, "Estado")->SetAsInteger(static_cast<int>(portfolio::TEstadoEfecto::Contabilizado));
    });
    std::unique_ptr<TAsientoT> propio;
    TAsientoT& asiento = Constructor(connection, dado, propio);
    asiento.Fecha = fecha;
    asiento.Banco = banco;
    asiento.Efectos = QStringList{QString::number(numero)};
    // These two fields exist in the collection builder and not in the payment one, hence the
    // compile-time test. Descuento is set to false because a builder given by the caller may be
    // used for several bills.
    if constexpr (std::is_same_v<TAsientoT, TAsientoCobro>) {
        asiento.FechaRemesa = fecha;
        asiento.Descuento = false;
    }
    asiento.Contabilizar();
    // With no entry number there is nothing to write back, but the bill is still loaded again, so
    // both paths end with the component on the stored, settled bill.
    if (asiento.Resultado.Numero > 0)
        AnotarAsiento(efectos, numero, asiento.Resultado, "CancelacionAsientoEjercicio", "CancelacionAsientoNumero");
    else
        efectos.SelectByPKOrRaise(Variant(numero));
    return asiento.Resultado.Numero;
}

// The fields a new bill of a return unpaid does not take from the returned
// one: they keep their new-record values.
const QSet<QString>& NoCopiados()
{
    // Built once, on the first call, and then shared. A new stored field of the bill is copied to
    // the replacement unless its name is added here.
    static const QSet<QString> campos{
        QStringLiteral("Numero"),
        QStringLiteral("Cancelado"),
        QStringLiteral("FechaCancel"),
        QStringLiteral("CanceladoEnFactura"),
        QStringLiteral("Remesa"),
        QStringLiteral("FechaCobroPago"),
        QStringLiteral("FechaImpago"),
        QStringLiteral("MotivoImpago"),
        QStringLiteral("GastosImpago"),
        QStringLiteral("FechaReclamacion"),
        QStringLiteral("ModelReclamacion"),
        QStringLiteral("Estado"),
        QStringLiteral("Situacion"),
        QStringLiteral("CancelacionAsientoEjercicio"),
        QStringLiteral("CancelacionAsientoNumero"),
        QStringLiteral("ImpagoAsientoEjercicio"),
        QStringLiteral("ImpagoAsientoNumero"),
        QStringLiteral("ImpagoNuevoEfecto"),
        QStringLiteral("ImpagoAnteriorEfecto"),
        // Worked out when read, never stored.
        QStringLiteral("DiasVto"),
    };
    return campos;
}

} // namespace

QString RemesaDeEfecto(const portfolio::TdcEfectos& efectos)
{
    const TField* remesa = F(efectos, "Remesa");
    // A null, a blank text and "0" all mean no remittance and give an empty string; " 25 " gives
    // "25".
    if (remesa->IsNull()) return QString();
    const QString texto = remesa->AsString().trimmed();
    return texto == QLatin1String("0") ? QString() : texto;
}

void ComprobarDerechoEfecto(const portfolio::TdcEfectos& efectos)
{
    CheckDataAction(TkxDataAction::Edit, efectos.DataSet(), Empresa(efectos));
}

int CobrarEfecto(TkxConnection& connection, portfolio::TdcEfectos& efectos, const QString& banco, const QDate& fecha,
                 TAsientoCobro* asiento)
{
    // FechaCancel gets the collection date at midnight, while PagarEfecto passes the current date
    // and time and keeps the given date for FechaCobroPago.
    return Liquidar<TAsientoCobro>(connection, efectos, banco, fecha, QDateTime(fecha, QTime(0, 0)), asiento);
}

int PagarEfecto(TkxConnection& connection, portfolio::TdcEfectos& efectos, const QString& banco, const QDate& fecha,
                TAsientoPago* asiento)
{
    return Liquidar<TAsientoPago>(connection, efectos, banco, fecha, CurrentDateTime(), asiento);
}

int ImpagarEfecto(TkxConnection& connection, portfolio::TdcEfectos& efectos, const TImpagoEfecto& impago,
                  TAsientoImpagoCobro* dado)
{
    ComprobarDerechoEfecto(efectos);
    const int numero = Numero(efectos);
    Releer(connection, efectos, numero);
    // Both refusals rely on the values just read under the lock: the bill must be settled, and it
    // must not carry the entry of an earlier return. A second return of the same bill therefore
    // stops here, before anything is written.
    if (F(efectos, "Cancelado")->AsInteger() != 1) throw EStop(kEfectoNoCancelado);
    const TField* impagado = F(efectos, "ImpagoAsientoNumero");
    if (!impagado->IsNull() && impagado->AsInteger() != 0)
        throw EStop(QStringLiteral("Error: Apunte con efecto relacionado con un Impagado en el Asiento: ") +
                    QString::number(impagado->AsInteger()));

    // 1. The bill returned.
    Cambiar(efectos, [&] {
        F(efectos, "FechaImpago")->SetAsDateTime(QDateTime(impago.Fecha, QTime(0, 0)));
        F(efectos, "Situacion")->SetAsInteger(static_cast<int>(portfolio::TSituacionEfecto::Impagado));
    });

    // 2. Its entry.
    std::unique_ptr<TAsientoImpagoCobro> propio;
    TAsientoImpagoCobro& asiento = Constructor(connection, dado, propio);
    asiento.Fecha = impago.Fecha;
    asiento.Banco = impago.Banco;
    asiento.Efecto = numero;
    asiento.GastosImpago = impago.Gastos;
    asiento.CuentaGastos = impago.CuentaGastos;
    asiento.GastosACliente = impago.CargarGastosCliente;
    asiento.Contabilizar();
    AnotarAsiento(efectos, numero, asiento.Resultado, "ImpagoAsientoEjercicio", "ImpagoAsientoNumero");

    // 3. The new bill, a copy of the returned one but its life.
    std::unique_ptr<portfolio::TdcEfectos> nuevo(CreateDataComponent<portfolio::TdcEfectos>(nullptr, &connection));
    // The new component takes the portfolio type of the returned bill before its record is
    // appended, so that the new bill belongs to the same side.
    nuevo->SetTipoCartera(efectos.GetTipoCartera());
    nuevo->DisableControls();
    nuevo->AppendRecord();
    try {
        for (TField* origen : efectos.DataSet()->Fields()) {
            // Calculated and other non-stored fields are passed over along with the excluded ones,
            // which keep what AppendRecord gave them. A field that the new component lacks is
            // skipped below without error.
            if (origen->FieldKind() != TFieldKind::Data || NoCopiados().contains(origen->FieldName())) continue;
            if (TField* destino = nuevo->DataSet()->FindField(origen->FieldName())) destino->SetValue(origen->Value());
        }
        F(*nuevo, "ImpagoAnteriorEfecto")->SetAsInteger(numero);
        F(*nuevo, "Situacion")->SetAsInteger(static_cast<int>(portfolio::TSituacionEfecto::Impagado));
        // The loop has already copied the pending amount, so it is replaced just when the customer
        // bears the expenses: 100 pending and 5 of expenses make a new bill of 105.
        if (impago.CargarGastosCliente)
            F(*nuevo, "ImportePdte")->SetAsCurrency(F(efectos, "ImportePdte")->AsCurrency() + impago.Gastos);
        nuevo->Post();
    } catch (...) {
        if (nuevo->GetState() == TDataSetState::Insert) nuevo->Cancel();
        throw;
    }
    // Numero is not among the copied fields, so this is the new record's own number, read once it
    // has been posted.
    const int numeroNuevo = Numero(*nuevo);

    // 4. The returned bill points at it.
    efectos.SelectByPKOrRaise(Variant(numero));
    // This closes the link in both directions: if bill 40 is replaced by 57, bill 40 gets
    // ImpagoNuevoEfecto 57 and bill 57 already has ImpagoAnteriorEfecto 40.
    Cambiar(efectos, [&] { F(efectos, "ImpagoNuevoEfecto")->SetAsInteger(numeroNuevo); });
    return numeroNuevo;
}

bool ConfirmarModificarEfecto(portfolio::TdcEfectos& efectos, const QString& pregunta)
{
    const bool cancelado = F(efectos, "Cancelado")->AsInteger() == 1;
    const int estado = F(efectos, "Estado")->AsInteger();
    // Settlement and state are tested separately, as a bill can be settled without having passed
    // the printed state, and such a bill needs the question too.
    if (!cancelado && estado < static_cast<int>(portfolio::TEstadoEfecto::Remesado)) return true;
    QString texto = QStringLiteral("Efecto ");
    QString deEstado;
    // The state is named just when it is above Impreso. A posted and settled bill reads "Efecto
    // Contabilizado y Cancelado", while a printed and settled one reads "Efecto Cancelado".
    if (estado > static_cast<int>(portfolio::TEstadoEfecto::Impreso))
        deEstado = GetOptionText(estado, F(efectos, "Estado")->DisplayFormat());
    texto += deEstado;
    if (!deEstado.isEmpty() && cancelado) texto += QStringLiteral(" y ");
    if (cancelado) texto += QStringLiteral("Cancelado");
    TkxOptionsRequest request;
    request.message = texto + u' ' + pregunta;
    request.caption = QStringLiteral("Efecto : ") + F(efectos, "Documento")->AsString();
    request.kind = TMsgDlgType::mtConfirmation;
    request.options = {QStringLiteral("No"), QStringLiteral("Si")};
    request.optionIndex = 0;
    // The options are numbered from 0 in the order of the list, so 1 is "Si"; changing their order
    // means changing this test.
    return AskOptions(request) == 1;
}

bool DejarEfectoPendiente(portfolio::TdcEfectos& efectos)
{
    // The right comes before the question, so a user who may not edit the bill is refused without
    // being asked. Nothing is written until the answer is yes.
    ComprobarDerechoEfecto(efectos);
    if (!ConfirmarModificarEfecto(efectos, QStringLiteral("¿Desea volverlo ha dejar como Pendiente?"))) return false;
    Cambiar(efectos, [&] {
        F(efectos, "Cancelado")->SetAsInteger(0);
        F(efectos, "FechaCancel")->Clear();
        F(efectos, "Estado")->SetAsInteger(static_cast<int>(portfolio::TEstadoEfecto::Impreso));
        F(efectos, "Remesa")->Clear();
    });
    return true;
}

TMostrarEfectoACobrar& MostrarEfectoACobrarHook()
{
    // One hook serves the whole program. It is returned by reference so that it can be installed
    // by assignment, and it stays empty until then, which is why callers test it before the call.
    static TMostrarEfectoACobrar hook;
    return hook;
}

void ReciboACuenta(const QString& tipo, int& numeroEfecto, const QString& cuenta, sales::TdcClientes& clientes,
                   const QDate& fecha, const QString& documento)
{
    const TMostrarEfectoACobrar& mostrar = MostrarEfectoACobrarHook();
    if (numeroEfecto != 0) {
        if (!mostrar) return;
        // The caller's number is cleared when the bill was deleted in the window, so the next call
        // offers to create a new receipt instead of opening a bill that is gone.
        if (mostrar(numeroEfecto, {}).Borrado) numeroEfecto = 0;
        return;
    }
    TkxOptionsRequest request;
    request.message = QStringLiteral("¿Desea crear un Recibo a Cuenta?");
    request.caption = QStringLiteral("Recibo a Cuenta");
    request.kind = TMsgDlgType::mtInformation;
    request.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
    request.optionIndex = 0;
    // Here "&Si" is option 0, the reverse of the order in ConfirmarModificarEfecto.
    if (AskOptions(request) != 0 || !mostrar) return;
    const int cliente = clientes.FieldByName(QStringLiteral("Codigo"))->AsInteger();
    const QString nombre = clientes.FieldByName(QStringLiteral("Nombre"))->AsString();
    // The function captures local variables by reference, so the window must call it before
    // mostrar returns and must not keep it for later.
    const TVentanaEfecto ventana = mostrar(0, [&](portfolio::TdcEfectos& efectos) {
        F(efectos, "ClienteProveedor")->SetAsInteger(cliente);
        F(efectos, "Cuenta")->SetAsString(cuenta);
        F(efectos, "Nombre")->SetAsString(nombre);
        F(efectos, "NumeroVto")->SetAsInteger(1);
        F(efectos, "Documento")->SetAsString(documento);
        F(efectos, "FechaFra")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
        F(efectos, "FechaVto")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
        F(efectos, "Situacion")->SetAsInteger(static_cast<int>(portfolio::TSituacionEfecto::ACuenta));
        F(efectos, "Comentario")->SetAsString(QStringLiteral("Importe a Cuenta del ") + tipo + QStringLiteral(": ") +
                                             documento);
    });
    // A bill saved and then deleted in the same window counts as none, and numeroEfecto stays 0.
    if (ventana.Guardado && !ventana.Borrado) numeroEfecto = ventana.Numero;
}

} // namespace treasury
