/*
 * Governs the editing of a treasury bill and its collection, payment and dishonour. Handlers hung
 * on the dataset set defaults, bring in bank and mandate data from the ledger account, and check a
 * row before it is edited or posted. Two guards keep these apart from the class's own work:
 * m_escribiendo marks field writes made through Escribir, and a TInterna raises m_interna during
 * an operation. Liquidar and Impagar post pending edits first, ask through callbacks, run the
 * operation in a transaction, then refresh the caller and open the resulting entry.
 */
#include "treasury/pcEdicionEfectos.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliares.h"
#include "portfolio/dmBancos.h"
#include "treasury/qzAsientoCarteraPagos.h"
#include "treasury/qzAsientoCarteraVentas.h"
#include "treasury/qzOperacionesEfectos.h"

namespace treasury {

// Shown by Liquidar when a cancelled bill has no entry number of its own but belongs to a
// remittance.
const QString kEfectoRemesadoSinAsiento =
    QStringLiteral("Efecto Remesado. Si desea Anular el Cobro o el Pago del efecto debera borrar la Remesa");
const QString kEfectoConAsiento =
    QStringLiteral("Efecto Cobrado/Pagado. Si desea Anular el Cobro o el Pago del efecto debera borrar el asiento "
                   "vinculado. ¿Desea ver el Asiento?");
const QString kFaltaBancoCobro = QStringLiteral("Debe indicar un \"Banco\" para Contabilizar el Efecto");
const QString kFaltaBancoImpago = QStringLiteral("Debe indicar un \"Banco\" si desea Contabilizar el Efecto");

namespace {

// The operation flag raised while the object lives.
class TInterna {
public:
    // A count rather than a bool lets operations nest; a copy would lower it once more than it was
    // raised.
    explicit TInterna(int& contador) : m_contador(contador) { ++m_contador; }
    ~TInterna() { --m_contador; }
    TInterna(const TInterna&) = delete;
    TInterna& operator=(const TInterna&) = delete;

private:
    int& m_contador;
};

} // namespace

// A null connection falls back to MainConnection(). The handlers installed here capture this, so
// the object has to live as long as the dataset may fire them.
TpcEdicionEfectos::TpcEdicionEfectos(QObject* owner, TkxConnection* connection, portfolio::TdcEfectos* efectos)
    : TkxProcedureComponent(owner), m_connection(connection ? connection : MainConnection()), m_efectos(efectos)
{
    Instalar();
}

TpcEdicionEfectos::~TpcEdicionEfectos() = default;

void TpcEdicionEfectos::Instalar()
{
    TDataSet* ds = m_efectos->DataSet();
    ds->OnNewRecord = [this](TDataSet*) {
        const auto f = [this](const char* campo) { return m_efectos->FieldByName(QString::fromLatin1(campo)); };
        const QDateTime hoy(CurrentDateTime().date(), QTime(0, 0));
        f("NumeroVto")->SetAsInteger(1);
        f("Serie")->SetAsInteger(1);
        f("Cancelado")->SetAsInteger(0);
        f("FechaFra")->SetAsDateTime(hoy);
        f("FechaVto")->SetAsDateTime(hoy);
    };
    TField* cuenta = m_efectos->FieldByName(QStringLiteral("Cuenta"));
    // Blank text becomes NULL, which OnValidate accepts; other text is expanded to a sub-account
    // first.
    cuenta->OnSetText = [](TField* f, const QString& text) {
        const QString t = text.trimmed();
        if (t.isEmpty()) f->Clear();
        else f->SetAsString(masters::ExpandirSubcuenta(t));
    };
    cuenta->OnValidate = [this](TField* f) {
        // Values written through Escribir and blank accounts pass unchecked; any other account
        // must exist in the chart or the select raises.
        if (m_escribiendo || f->IsNull() || f->AsString().trimmed().isEmpty()) return;
        if (!m_cuentas) m_cuentas = CreateDataComponent<accounting::TdcZEVCuentas>(this, m_connection);
        m_cuentas->SelectByPKOrRaise(Variant(f->AsString().trimmed()));
    };
    cuenta->OnChange = [this](TField*) {
        if (!m_escribiendo) CuentaCambiada();
    };
    TField* ccc = m_efectos->FieldByName(QStringLiteral("CCC"));
    // Exactly 20 characters that form a valid CCC are stored behind the IBAN prefix from
    // CalcularDigitosIBAN. Other text is stored as typed, outer spaces included, and left for
    // CCCValidado to judge.
    ccc->OnSetText = [](TField* f, const QString& text) {
        const QString code = text.trimmed();
        if (code.size() == 20 && IsValidCCC(code)) f->SetAsString(CalcularDigitosIBAN(QStringLiteral("ES"), code) + code);
        else f->SetAsString(text);
    };
    ccc->OnValidate = [this](TField* f) {
        if (!m_escribiendo) CCCValidado(f);
    };
    ds->BeforeEdit = [this](TDataSet*) { AntesDeEditar(); };
    ds->BeforePost = [this](TDataSet*) { AntesDeGuardar(); };
}

// Sets a field with m_escribiendo raised. The earlier value is put back, also when SetValue
// throws, so a nested call does not lower the flag too soon and an error does not leave the
// handlers switched off.
void TpcEdicionEfectos::Escribir(const char* campo, const Variant& valor)
{
    const bool antes = m_escribiendo;
    m_escribiendo = true;
    try {
        m_efectos->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    } catch (...) {
        m_escribiendo = antes;
        throw;
    }
    m_escribiendo = antes;
}

// Data comes in layers, later ones overwriting earlier: the ledger account's own values, the code
// of its customer or supplier, then that party's default payment account. A missing step ends the
// method and leaves what was already written. Escribir keeps the copied CCC from raising the
// warning and the BIC lookup meant for typed values.
void TpcEdicionEfectos::CuentaCambiada()
{
    const QString cuenta = m_efectos->FieldByName(QStringLiteral("Cuenta"))->AsString().trimmed();
    if (cuenta.isEmpty()) return;
    if (!m_cuentas) m_cuentas = CreateDataComponent<accounting::TdcZEVCuentas>(this, m_connection);
    if (!m_cuentas->SelectByPK(Variant(cuenta))) return;
    const auto deCuenta = [this](const char* campo) { return m_cuentas->FieldByName(QString::fromLatin1(campo))->Value(); };
    Escribir("Nombre", deCuenta("Titulo"));
    Escribir("CCC", deCuenta("CuentaBanco"));
    Escribir("Swift", deCuenta("Swift"));
    Escribir("SEPA_TipoMandato", deCuenta("SEPA_TipoMandato"));
    Escribir("SEPA_ReferenciaMandato", deCuenta("SEPA_ReferenciaMandato"));
    if (!deCuenta("SEPA_FechaFirmaMandato").IsNull()) Escribir("SEPA_FechaFirmaMandato", deCuenta("SEPA_FechaFirmaMandato"));
    Escribir("SEPA_Sufijo", deCuenta("SEPA_Sufijo"));

    // The customer or supplier of the ledger account, and its default
    // payment account.
    const bool cobros = m_efectos->GetTipoCartera() == portfolio::TCartera::Cobro;
    const QHash<QString, Variant> deFicha{{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CUENTA"), Variant(cuenta)}};
    // Should several parties share the ledger account, the one with the lowest Codigo is taken.
    const QList<VariantList> fichas = KxPreparedRows(
        *m_connection,
        QStringLiteral("SELECT Codigo, CtaPago FROM %1 WHERE Empresa = :EMPRESA AND CuentaContable = :CUENTA ORDER BY Codigo")
            .arg(cobros ? QStringLiteral("Clientes") : QStringLiteral("Proveedores")),
        deFicha);
    if (fichas.isEmpty()) return;
    const Variant codigo = fichas.first().at(0);
    Escribir("ClienteProveedor", codigo);
    const QString ctaPago = fichas.first().at(1).IsNull() ? QString() : fichas.first().at(1).ToString().trimmed();
    if (ctaPago.isEmpty()) return;
    const QList<VariantList> pagos = KxPreparedRows(
        *m_connection,
        cobros ? QStringLiteral("SELECT NumeroCuenta, Swift, SEPA_TipoMandato, SEPA_ReferenciaMandato, SEPA_FechaFirmaMandato, "
                                "SEPA_Sufijo FROM ClientesCtaPago WHERE Empresa = :EMPRESA AND Cliente = :CODIGO AND Codigo = :CTA")
               : QStringLiteral("SELECT NumeroCuenta, Swift FROM ProveedoresCtaPago WHERE Empresa = :EMPRESA AND Proveedor = :CODIGO "
                                "AND Codigo = :CTA"),
        {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CODIGO"), codigo}, {QStringLiteral("CTA"), Variant(ctaPago)}});
    if (pagos.isEmpty()) return;
    const VariantList& pago = pagos.first();
    Escribir("CCC", pago.at(0));
    Escribir("Swift", pago.at(1));
    // The supplier query selects two columns only, so pago.at(2) and beyond exist for collections
    // alone.
    if (!cobros) return;
    Escribir("SEPA_TipoMandato", pago.at(2));
    Escribir("SEPA_ReferenciaMandato", pago.at(3));
    if (!pago.at(4).IsNull()) Escribir("SEPA_FechaFirmaMandato", pago.at(4));
    Escribir("SEPA_Sufijo", pago.at(5));
}

// An empty value passes without a warning and leaves Swift alone. In a Spanish IBAN the bank code
// follows ES and two check digits: for a value starting ES001234, mid(4, 4) gives 1234. Swift
// takes the first BIC of that bank, or is cleared when the table has none; for other countries it
// stays as it is.
void TpcEdicionEfectos::CCCValidado(TField* field)
{
    const QString valor = field->AsString();
    if (!valor.isEmpty() && !IsValidIBAN(valor)) ConfirmFieldWarning(field, QStringLiteral("Valor Incorrecto"), 1);
    if (!valor.startsWith(QLatin1String("ES"))) return;
    const QList<VariantList> bic =
        KxPreparedRows(*m_connection, QStringLiteral("SELECT CodigoBIC FROM BancosBIC WHERE CodigoEntidadEs = :ENTIDAD ORDER BY CodigoBIC"),
                       {{QStringLiteral("ENTIDAD"), Variant(valor.mid(4, 4))}});
    if (bic.isEmpty()) Escribir("Swift", Variant());
    else Escribir("Swift", Variant(bic.first().first().ToString().trimmed()));
}

// A false answer from ConfirmarModificarEfecto aborts the edit; edits made by the operations
// themselves go through without it.
void TpcEdicionEfectos::AntesDeEditar()
{
    if (OperacionInterna()) return;
    if (!ConfirmarModificarEfecto(*m_efectos, QStringLiteral("¿Desea Modificarlo?"))) throw EAbort(QString());
}

void TpcEdicionEfectos::AntesDeGuardar()
{
    const auto f = [this](const char* campo) { return m_efectos->FieldByName(QString::fromLatin1(campo)); };
    // Sign and situation must agree both ways: -50 is accepted only as Abono, while 50 or 0 is
    // refused as Abono.
    const bool negativo = f("ImportePdte")->AsCurrency() < Money();
    const bool abono = f("Situacion")->AsInteger() == static_cast<int>(portfolio::TSituacionEfecto::Abono);
    if (negativo && !abono) throw EStop(QStringLiteral("El campo situación debe ser Abono si el importe es negativo"));
    if (abono && !negativo) throw EStop(QStringLiteral("El Importe debe ser negativo si la situación es Abono"));
    // FechaCancel follows Cancelado: a date already given is kept, a missing one becomes today,
    // and a bill that is not cancelled loses it.
    TField* fechaCancel = f("FechaCancel");
    if (f("Cancelado")->AsInteger() == 1) {
        if (fechaCancel->IsNull()) fechaCancel->SetAsDateTime(QDateTime(CurrentDateTime().date(), QTime(0, 0)));
    } else if (!fechaCancel->IsNull()) {
        fechaCancel->Clear();
    }
}

// Posting runs AntesDeGuardar, so its EStop can end Liquidar or Impagar before anything is done.
void TpcEdicionEfectos::GuardarPendiente()
{
    if (m_efectos->GetState() == TDataSetState::Edit || m_efectos->GetState() == TDataSetState::Insert) m_efectos->Post();
}

// With no current bill only the caption is filled in. Impagado needs a cancelled bill to collect
// that has no dishonour entry yet; a NULL number and 0 both count as none.
TEstadoAccionesEfecto TpcEdicionEfectos::EstadoAcciones() const
{
    TEstadoAccionesEfecto estado;
    const bool pagos = m_efectos->GetTipoCartera() == portfolio::TCartera::Pago;
    const bool hay = m_efectos->GetActive() && !m_efectos->IsEmpty();
    const bool cancelado = hay && m_efectos->FieldByName(QStringLiteral("Cancelado"))->AsInteger() == 1;
    estado.Liquidar = cancelado ? QStringLiteral("Descancelar")
                      : pagos   ? QStringLiteral("Pagar / Cancelar")
                                : QStringLiteral("Cobrar / Cancelar");
    if (!hay) return estado;
    estado.VerRemesa = !RemesaDeEfecto(*m_efectos).isEmpty();
    const TField* impago = m_efectos->FieldByName(QStringLiteral("ImpagoAsientoNumero"));
    estado.Impagado = !pagos && cancelado && (impago->IsNull() || impago->AsInteger() == 0);
    return estado;
}

// Works in both directions. A cancelled bill goes back to pending only when it has neither an
// entry nor a remittance; with an entry the user is offered a look at it, with just a remittance a
// message is shown. A pending bill is refused while in a remittance, otherwise it is collected or
// paid with the date and bank asked for.
void TpcEdicionEfectos::Liquidar()
{
    GuardarPendiente();
    if (!m_efectos->GetActive() || m_efectos->IsEmpty()) return;
    ComprobarDerechoEfecto(*m_efectos);
    const auto f = [this](const char* campo) { return m_efectos->FieldByName(QString::fromLatin1(campo)); };
    const QString remesa = RemesaDeEfecto(*m_efectos);
    const bool remesado = !remesa.isEmpty();

    if (f("Cancelado")->AsInteger() == 1) {
        const TField* asiento = f("CancelacionAsientoNumero");
        if (asiento->IsNull() || asiento->AsInteger() == 0) {
            if (remesado) {
                ShowMessageKind(kEfectoRemesadoSinAsiento, QString(), TMsgDlgType::mtInformation);
                return;
            }
            TInterna interna(m_interna);
            if (DejarEfectoPendiente(*m_efectos) && Refrescar) Refrescar();
            return;
        }
        if (ConfirmYesNo(kEfectoConAsiento) && AbrirAsiento)
            AbrirAsiento(f("CancelacionAsientoEjercicio")->AsInteger(), asiento->AsInteger());
        return;
    }

    if (remesado) throw EStop(kEfectoEnRemesa + remesa);
    if (!PedirCobroPago) return;
    const QString titulo = QStringLiteral("Cobrar / Pagar Efecto: ") + f("Documento")->AsString();
    QDate fecha = CurrentDateTime().date();
    QString banco = f("Banco")->AsString().trimmed();
    // Each round hands the dialog the last date and bank again, until a bank is given or the user
    // cancels.
    for (;;) {
        if (!PedirCobroPago(titulo, fecha, banco)) return;
        if (!banco.trimmed().isEmpty()) break;
        ShowMessageKind(kFaltaBancoCobro, QString(), TMsgDlgType::mtInformation);
    }
    int numero = 0;
    {
        // The inner block ends before Refrescar and AbrirAsiento run, so edits started from there
        // are no longer taken as internal.
        TInterna interna(m_interna);
        const bool pagos = m_efectos->GetTipoCartera() == portfolio::TCartera::Pago;
        // The entry objects are made on first use and kept for later bills.
        if (pagos && !m_pago) m_pago = std::make_unique<TAsientoPago>(nullptr, m_connection);
        if (!pagos && !m_cobro) m_cobro = std::make_unique<TAsientoCobro>(nullptr, m_connection);
        RunInTransaction(*m_connection, [&] {
            numero = pagos ? PagarEfecto(*m_connection, *m_efectos, banco.trimmed(), fecha, m_pago.get())
                           : CobrarEfecto(*m_connection, *m_efectos, banco.trimmed(), fecha, m_cobro.get());
        });
    }
    if (Refrescar) Refrescar();
    if (numero > 0 && AbrirAsiento) AbrirAsiento(f("CancelacionAsientoEjercicio")->AsInteger(), numero);
}

// The state is worked out again after the pending edits are posted, so the command does not depend
// on what a window last showed as enabled.
void TpcEdicionEfectos::Impagar()
{
    GuardarPendiente();
    if (!m_efectos->GetActive() || m_efectos->IsEmpty() || !EstadoAcciones().Impagado) return;
    ComprobarDerechoEfecto(*m_efectos);
    if (!PedirImpago) return;
    const auto f = [this](const char* campo) { return m_efectos->FieldByName(QString::fromLatin1(campo)); };
    TImpagoEfecto impago;
    impago.Fecha = CurrentDateTime().date();
    impago.Banco = f("Banco")->AsString().trimmed();
    const QString titulo = QStringLiteral("Impago del Efecto: ") + f("Documento")->AsString();
    for (;;) {
        if (!PedirImpago(titulo, impago)) return;
        if (!impago.Banco.trimmed().isEmpty()) break;
        ShowMessageKind(kFaltaBancoImpago, QString(), TMsgDlgType::mtInformation);
    }
    impago.Banco = impago.Banco.trimmed();
    int nuevo = 0;
    {
        TInterna interna(m_interna);
        if (!m_impago) m_impago = std::make_unique<TAsientoImpagoCobro>(nullptr, m_connection);
        RunInTransaction(*m_connection, [&] { nuevo = ImpagarEfecto(*m_connection, *m_efectos, impago, m_impago.get()); });
    }
    // Read while the dishonoured bill is still current: SelectByPKOrRaise below moves to the bill
    // whose key ImpagarEfecto returned.
    const int ejercicio = f("ImpagoAsientoEjercicio")->AsInteger();
    const int asiento = f("ImpagoAsientoNumero")->AsInteger();
    if (Refrescar) Refrescar();
    if (asiento > 0 && AbrirAsiento) AbrirAsiento(ejercicio, asiento);
    m_efectos->SelectByPKOrRaise(Variant(nuevo));
    // Refreshed a second time because the current bill has changed since the first.
    if (Refrescar) Refrescar();
}

} // namespace treasury
