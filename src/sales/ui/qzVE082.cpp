/*
 * Shows a promotion's detail rows in a grid under the promotion itself, and lets customers be
 * added or removed. SetUp either follows the caller's promotion or creates its own, and links the
 * detail component to it; a change of promotion then reloads the rows through LoadRows. The
 * customer window supplies its component before calling SetUp, and its actions go through the
 * current promotion's code.
 */
#include "sales/ui/qzVE082.h"

#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedModule.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxHourglass.h"
#include "sales/dmPromociones.h"

#include <QAction>
#include <QMenu>

namespace sales {

// ------------------------------------------------------------ what both grids share

void TqzPromocionGrid::SetUp(TkxDataComponent* dc, const QString& title, const QString& columns)
{
    // The cast gives null when there is no caller or it is of another type, and the grid then owns
    // its promotion. A borrowed promotion is marked as shared below.
    dcPromociones = dynamic_cast<TdcPromociones*>(Link().Caller.data());
    m_ownMaster = dcPromociones == nullptr;
    if (m_ownMaster) dcPromociones = CreateDataComponent<TdcPromociones>(this, Connection());
    dc->SetMasterDataSet(dcPromociones->Query());
    dc->OnMasterChange = [this](TkxDataComponent*) { LoadRows(Codigo()); };
    DataSets().Add(dcPromociones->Query());
    DataSets().Add(dc->Query());
    SetDataSet(dcPromociones->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dc->Query());
    SetTitle(title);
    SetDefaultColumns(columns);
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));
}

void TqzPromocionGrid::OpenData()
{
    // Only an owned promotion is positioned from the link; a shared one stays where its caller has
    // it. The rows are loaded in both cases.
    if (m_ownMaster) dcPromociones->SelectByPK(Link().InputValue);
    LoadRows(Codigo());
}

void TqzPromocionGrid::Navigate(int kind)
{
    if (!dcPromociones->Navigate(kind)) WarningBeep();
}

QString TqzPromocionGrid::Codigo() const
{
    // An empty code stands for no current promotion; the customer actions test for it before
    // changing anything.
    if (!dcPromociones->GetActive() || dcPromociones->IsEmpty()) return QString();
    return dcPromociones->FieldByName(QStringLiteral("Codigo"))->AsString();
}

// ------------------------------------------------------------ customers

void TqzVE082::mfOnCreate()
{
    dcClientes = CreateDataComponent<TdcPromocionesClientes>(this, Connection());
    // The component must exist before SetUp, which attaches it to the promotion and the grid.
    SetUp(dcClientes, QStringLiteral("Promoción a Clientes"), QStringLiteral("Cliente;ClienteNombre"));
    GetFieldAnnex(dcClientes->FieldByName(QStringLiteral("Cliente")))->OnEditButton = [this](TkxFieldAnnex*) {
        AgregarClientes();
    };
    QMenu* menu = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Incluir Grupo de Clientes"), menu, 0, QStringLiteral("actIncluirGrupo"), QString(),
              [this] { IncluirGrupo(); });
    menu->addSeparator();
    AddAction(QStringLiteral("Excluir todos los Clientes"), menu, 0, QStringLiteral("actExcluirTodos"), QString(),
              [this] { ExcluirTodos(); });
}

void TqzVE082::LoadRows(const QString& codigo) { dcClientes->SelectOfPromocion(codigo); }

void TqzVE082::Add(const QStringList& keys)
{
    QList<int> clientes;
    for (const QString& k : keys) clientes << k.trimmed().toInt();
    // Nothing picked or no promotion ends here, before the wait cursor appears.
    if (clientes.isEmpty() || Codigo().isEmpty()) return;
    TkxHourglass hourglass;
    dcClientes->AgregarClientes(Codigo(), clientes);
}

void TqzVE082::AgregarClientes() { Add(PickKeys(QStringLiteral("TqzVE010"))); }

void TqzVE082::IncluirGrupo() { Add(PickKeys(QStringLiteral("TqzVE012"))); }

void TqzVE082::ExcluirTodos()
{
    if (Codigo().isEmpty()) return;
    if (!ConfirmYesNo(QStringLiteral("¿Excluir a todos los clientes de la promoción?"))) return;
    dcClientes->ExcluirTodos(Codigo());
}

} // namespace sales
