/*
 * Shows the bills of an account in a grid where they can be added, cancelled and set back to
 * pending. MostrarParaCuenta hands over the account and the values for new bills, then opens the
 * window modally; Nuevo puts those values and the account's own data into an appended record. A
 * data link on the grid's source keeps the caption of the Cancelar action in step with the current
 * bill.
 */
#include "accounting/ui/qzZEV521E.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "portfolio/dmBancos.h"
#include "treasury/qzOperacionesEfectos.h"

#include <QAction>
#include <QMenu>

namespace accounting {

// Follows the bill shown, for the caption of "Cancelar".
struct TqzZEV521E::TEnlace : public TDataLink {
    std::function<void()> Cambio;

protected:
    void ActiveChanged() override { Cambio(); }
    void RecordChanged(TField*) override { Cambio(); }
};

TqzZEV521E::TqzZEV521E(QObject* caller, bool embedded) : TqzZEV511R(caller, embedded) {}
TqzZEV521E::~TqzZEV521E() = default;

void TqzZEV521E::mfOnCreate()
{
    TqzZEV511R::mfOnCreate();
    // New bills are typed in the grid.
    SetGridMode(0);
    m_enlace = std::make_unique<TEnlace>();
    // Set before the link gets its source, because attaching can already report a change and
    // calling an empty std::function throws.
    m_enlace->Cambio = [this] { ActualizarCancelar(); };
    m_enlace->SetDataSource(GridDataSource());
}

QString TqzZEV521E::ColumnasEfectos() const
{
    return QStringLiteral("Cartera;Documento;FechaFra;FechaVto;ImportePdte;TipoEfecto;Banco;CALEstado");
}

void TqzZEV521E::CrearMenuEfectos()
{
    QMenu* efectos = AddMenu(QStringLiteral("Efectos"), QStringLiteral("mnuEfectos"));
    actNuevo = AddAction(QStringLiteral("Nuevo"), efectos, 0, QStringLiteral("actNuevoEfecto"), QStringLiteral("F6"), [this] { Nuevo(); });
    actFicha = AddAction(QStringLiteral("Ficha"), efectos, 0, QStringLiteral("actFicha"), QString(), [this] { OpenRecord(); });
    actCancelar =
        AddAction(QStringLiteral("Cancelar"), efectos, 0, QStringLiteral("actCancelar"), QStringLiteral("F9"), [this] { Cancelar(); });
}

void TqzZEV521E::ActualizarCancelar()
{
    // The link can fire before the menu or the dataset exists. With no bill to show, the caption
    // falls back to "Cancelar".
    if (!actCancelar || !dcEfectos) return;
    const bool cancelado = dcEfectos->GetActive() && !dcEfectos->IsEmpty() &&
                           dcEfectos->FieldByName(QStringLiteral("Cancelado"))->AsInteger() == 1;
    actCancelar->setText(cancelado ? QStringLiteral("Descancelar") : QStringLiteral("Cancelar"));
}

void TqzZEV521E::SetDatosNuevoEfecto(const QString& documento, Money importe, const QDate& fecha)
{
    m_documento = documento;
    m_importe = importe;
    m_fecha = fecha;
}

int TqzZEV521E::MostrarParaCuenta(const QString& cuenta, const QString& documento, Money importe, const QDate& fecha)
{
    // Account and values go in first, since ShowModuleModal returns only when the window is
    // closed.
    Link().InputValue = Variant(cuenta);
    SetDatosNuevoEfecto(documento, importe, fecha);
    return ShowModuleModal();
}

void TqzZEV521E::Nuevo()
{
    const QString cuenta = CuentaMostrada();
    if (cuenta.isEmpty()) return;
    // Edits still open are posted before Append moves the dataset to a new record.
    PostPendingChanges();
    const auto deCuenta = [this](const char* campo) { return dcCuentas->FieldByName(QString::fromLatin1(campo))->Value(); };
    dcEfectos->Append();
    const auto campo = [this](const char* nombre) { return dcEfectos->FieldByName(QString::fromLatin1(nombre)); };
    // Any account that IsCuentaCliente doesn't accept gets a payment bill.
    campo("Cartera")->SetAsInteger(static_cast<int>(IsCuentaCliente(cuenta) ? portfolio::TCartera::Cobro : portfolio::TCartera::Pago));
    campo("Cuenta")->SetAsString(cuenta);
    campo("Nombre")->SetValue(deCuenta("NombreComercial"));
    campo("CCC")->SetValue(deCuenta("CuentaBanco"));
    campo("IBAN")->SetValue(deCuenta("IBAN"));
    campo("Swift")->SetValue(deCuenta("Swift"));
    // Document and date are written only when given, otherwise the new record keeps what Append
    // left there; the amount is always written. The record is not posted here, so the user can
    // complete it in the grid.
    if (!m_documento.isEmpty()) campo("Documento")->SetAsString(m_documento);
    if (m_fecha.isValid()) campo("FechaFra")->SetAsDateTime(QDateTime(m_fecha, QTime()));
    campo("ImportePdte")->SetAsCurrency(m_importe);
}

void TqzZEV521E::Cancelar()
{
    PostPendingChanges();
    if (!dcEfectos->GetActive() || dcEfectos->IsEmpty()) return;
    bool cambiado = false;
    if (dcEfectos->FieldByName(QStringLiteral("Cancelado"))->AsInteger() == 1) {
        // The helper's result decides whether the bill counts as changed; if it is false, or the
        // question below is declined, the cursor stays where it is.
        cambiado = treasury::DejarEfectoPendiente(*dcEfectos);
    } else if (ConfirmYesNo(QStringLiteral("¿Cancelar Efecto?"), QString(), 2)) {
        dcEfectos->Edit();
        dcEfectos->FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(1);
        dcEfectos->FieldByName(QStringLiteral("FechaCancel"))->SetAsDateTime(CurrentDateTime());
        dcEfectos->Post();
        cambiado = true;
    }
    if (!cambiado) return;
    // On to the bill that follows (the last one stays).
    dcEfectos->Next();
    // Numero is read after Next, so it is the following bill's: with bills 5, 6 and 7, cancelling
    // 5 passes 6, while cancelling 7 passes 7 again.
    VolverAEfecto(dcEfectos->FieldByName(QStringLiteral("Numero"))->AsInteger());
}

} // namespace accounting
