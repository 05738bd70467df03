/*
 * Lists the bills of one account in a grid whose main dataset is the accounts and whose rows come
 * from a separate bills component. Opening, refreshing, changing the filter and moving to another
 * account all end in Recargar, which marks the menu, sets the title and selects the bills.
 * m_cuentaListada remembers the account last listed, so that a data change relists only when the
 * account differs.
 */
#include "accounting/ui/qzZEV511R.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmBancos.h"

#include <QAction>
#include <QMenu>

namespace accounting {

namespace {
// Kept in the order of TFiltroEfectos, because mfOnCreate casts the index of each caption to that
// type.
const char* const kFiltrosZEV511R[] = {"Solo Pendientes", "solo Cancelados", "Todos"};
} // namespace

void TqzZEV511R::mfOnCreate()
{
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, Connection());
    dcEfectos->SetTipoCartera(portfolio::TCartera::Cobro);
    // A caller that is itself an accounts component is used directly, so both windows stand on the
    // same account. With any other caller, or none, the window creates its own and OpenData
    // selects the account passed in the link.
    dcCuentas = dynamic_cast<TdcZEVCuentas*>(Link().Caller.data());
    m_compartida = dcCuentas != nullptr;
    if (!dcCuentas) dcCuentas = CreateDataComponent<TdcZEVCuentas>(this, Connection());
    DataSets().Add(dcCuentas->Query());
    SetDataSet(dcCuentas->Query());
    if (m_compartida) SetSharedDataSet(true);
    SetGridDataSet(dcEfectos->Query());
    SetDefaultColumns(ColumnasEfectos());
    SetGridMode(1);
    SetCaptionFields(QStringLiteral("Cuenta;Titulo"));
    SetTitle(TituloEfectosCuenta(m_filtro));

    CrearMenuEfectos();
    QMenu* filtrar = AddMenu(QStringLiteral("Filtrar"), QStringLiteral("mnuFiltrar"));
    for (int i = 0; i < 3; ++i) {
        actFiltro[i] = AddAction(QString::fromLatin1(kFiltrosZEV511R[i]), filtrar, i, QStringLiteral("actFiltro%1").arg(i), QString(),
                                 [this, i] { Filtrar(static_cast<TFiltroEfectos>(i)); });
        actFiltro[i]->setCheckable(true);
    }
    actFiltro[0]->setChecked(true);
}

QString TqzZEV511R::ColumnasEfectos() const
{
    return QStringLiteral("Documento;FechaFra;FechaVto;TipoEfecto;ImportePdte;Estado;");
}

void TqzZEV511R::CrearMenuEfectos()
{
    QMenu* efectos = AddMenu(QStringLiteral("Efectos"), QStringLiteral("mnuEfectos"));
    actVer = AddAction(QStringLiteral("Ver"), efectos, 0, QStringLiteral("actVer"), QString(), [this] { OpenRecord(); });
}

QString TqzZEV511R::CuentaMostrada() const
{
    if (!dcCuentas->GetActive() || dcCuentas->IsEmpty()) return QString();
    return dcCuentas->FieldByName(QStringLiteral("Cuenta"))->AsString();
}

void TqzZEV511R::OpenData()
{
    if (!m_compartida) dcCuentas->SelectByPK(Link().InputValue);
    Recargar();
}

void TqzZEV511R::ReloadData()
{
    // Only the window's own accounts are refreshed here; shared ones are left to the window that
    // lent them.
    if (!m_compartida && dcCuentas->GetActive()) dcCuentas->Refresh();
    Recargar();
}

// The guards ignore a change that arrives while mfOnCreate is still building the window: Recargar
// touches the three filter actions, and actFiltro[2] is the last one made.
void TqzZEV511R::MainDataChange()
{
    // Another account shown: its bills.
    if (dcEfectos && actFiltro[2] && CuentaMostrada() != m_cuentaListada) Recargar();
}

void TqzZEV511R::Filtrar(TFiltroEfectos filtro)
{
    m_filtro = filtro;
    Recargar();
}

void TqzZEV511R::Recargar()
{
    // Each action is set explicitly because a checkable action toggles itself when clicked:
    // choosing the current filter again would otherwise leave it unmarked.
    for (int i = 0; i < 3; ++i) actFiltro[i]->setChecked(i == static_cast<int>(m_filtro));
    SetTitle(TituloEfectosCuenta(m_filtro));
    UpdateCaption();
    TkxHourglass hourglass;
    // Noted before the selection, so a data change arriving meanwhile finds the same account and
    // does not list again.
    m_cuentaListada = CuentaMostrada();
    SeleccionarEfectosCuenta(*dcEfectos, m_cuentaListada, m_filtro);
}

void TqzZEV511R::OpenRecord()
{
    PostPendingChanges();
    if (!dcEfectos->GetActive() || dcEfectos->IsEmpty()) return;
    // The number is taken before the modal window opens, because the list is read again afterwards
    // and the current row may be another.
    const Variant numero = dcEfectos->FieldByName(QStringLiteral("Numero"))->Value();
    const bool pagos = dcEfectos->FieldByName(QStringLiteral("Cartera"))->AsInteger() != 0;
    ShowModuleModalWithKey(pagos ? QStringLiteral("TqzCA401") : QStringLiteral("TqzCA601"), numero, this);
    // Back to the bill opened.
    VolverAEfecto(numero.ToInt());
}

void TqzZEV511R::VolverAEfecto(int numero)
{
    RefreshData();
    TDataSet* q = dcEfectos->Query();
    // Controls are off during the walk from the first row, so the grid does not follow each step.
    q->DisableControls();
    q->First();
    while (!q->Eof() && q->FieldByName(QStringLiteral("Numero"))->AsInteger() != numero) q->Next();
    q->EnableControls();
}

// Moves through the accounts, not the bills; the list follows through MainDataChange. It beeps
// when there is no account to move to.
void TqzZEV511R::Navigate(int kind)
{
    if (!dcCuentas->Navigate(kind)) WarningBeep();
}

} // namespace accounting
