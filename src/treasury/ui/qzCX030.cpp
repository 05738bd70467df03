/*
 * Shows and registers the count of a cash desk, working on the data set of its TpcArqueoCaja.
 * mfOnCreate has to run first, since it creates that object and the other methods use it without a
 * test. OpenData shows the linked count or starts a new one, Registrar leaves the registration to
 * the rules, and DataChanged locks or frees the window by the count's state.
 */
#include "treasury/ui/qzCX030.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "portfolio/dmCajas.h"
#include "portfolio/qzCaja.h"
#include "treasury/pcCaja.h"

#include <QAction>
#include <QMenu>

namespace treasury {

TqzCX030::~TqzCX030() = default;

void TqzCX030::mfOnCreate()
{
    m_reglas = new TpcArqueoCaja(this, Connection());
    portfolio::TdcCajasMovimientosCierre& arqueos = m_reglas->Arqueos();
    DataSets().Add(arqueos.Query());
    SetDataSet(arqueos.Query());
    SetTitle(QStringLiteral("Arqueo Caja"));
    SetCaptionFields(QStringLiteral("Numero;Caja"));
    // F4 registers here: "Guardar y Cerrar" gives its key up.
    if (actSaveAndClose) actSaveAndClose->setShortcut(QKeySequence());
    QMenu* menu = AddMenu(QStringLiteral("Arqueo"), QStringLiteral("mnuArqueo"));
    AddAction(QStringLiteral("Nuevo Arqueo"), menu, 0, QStringLiteral("actNuevoArqueo"), QStringLiteral("F6"), [this] { NuevoArqueo(); });
    menu->addSeparator();
    actRegistrar = AddAction(QStringLiteral("Registrar"), menu, 0, QStringLiteral("actRegistrar"), QStringLiteral("F4"),
                             [this] { Registrar(); });
}

void TqzCX030::OpenData()
{
    portfolio::TdcCajasMovimientosCierre& arqueos = m_reglas->Arqueos();
    const Variant key = Link().InputValue;
    // A blank key, or one that SelectByPK does not find, falls through to a new count.
    if (!key.IsEmpty() && !key.ToString().trimmed().isEmpty() && arqueos.SelectByPK(key)) return;
    NuevoArqueo();
}

void TqzCX030::NuevoArqueo()
{
    portfolio::TdcCajasMovimientosCierre& arqueos = m_reglas->Arqueos();
    const TDataSetState state = arqueos.GetState();
    // Unsaved changes to the count on show are dropped before another is started.
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) arqueos.Cancel();
    arqueos.SelectByPK(Variant(QString()));
    arqueos.Append();
    QString caja;
    portfolio::TqzCajaParaUsuario(nullptr, Connection()).Execute(CurrentCompany(), caja);
    // Without a desk proposed for the user, the field stays as Append left it.
    if (!caja.isEmpty()) arqueos.FieldByName(QStringLiteral("Caja"))->SetAsString(caja);
}

void TqzCX030::Registrar()
{
    TkxHourglass reloj;
    m_reglas->Registrar();
    // Registering can change Estado, so the action and the read-only state are worked out again.
    DataChanged();
}

void TqzCX030::DataChanged()
{
    TkxMFData::DataChanged();
    portfolio::TdcCajasMovimientosCierre& arqueos = m_reglas->Arqueos();
    // The first two tests make sure there is a row before Estado is read; without one the window
    // counts as unregistered. Estado 0 leaves "Registrar" enabled, any other value disables it and
    // makes the window read-only.
    const bool registrado = arqueos.GetActive() && !arqueos.IsEmpty() &&
                            arqueos.FieldByName(QStringLiteral("Estado"))->AsInteger() != 0;
    if (actRegistrar) actRegistrar->setEnabled(!registrado);
    SetReadOnly(registrado ? 1 : 0);
}

void TqzCX030::Navigate(int kind)
{
    if (!m_reglas->Arqueos().Navigate(kind)) WarningBeep();
}

void TqzCX030::DataReloaded() { m_reglas->Arqueos().Refresh(); }

} // namespace treasury
