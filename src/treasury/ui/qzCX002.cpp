/*
 * Shows the desks' grid with a second grid docked below it for the current desk's users. The
 * desks' window creates the users' module with itself as caller, and the module takes the desks'
 * component from there as its master. Each change of desk reloads the users, and a new user row is
 * tied to the desk current at that moment.
 */
#include "treasury/ui/qzCX002.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxModulsFactory.h"

#include <QVBoxLayout>

namespace treasury {

using namespace portfolio;

void TqzCX002::mfOnCreate()
{
    TqzCXTabla::mfOnCreate();
    m_panelUsuarios = new QWidget(ClientArea());
    m_panelUsuarios->setObjectName(QStringLiteral("PanelUsuarios"));
    m_panelUsuarios->setFixedHeight(150);
    ClientArea()->layout()->addWidget(m_panelUsuarios);
}

void TqzCX002::ModuleShown()
{
    TqzCXTabla::ModuleShown();
    // The window can be shown more than once, but the users' grid is created and docked a single
    // time.
    if (m_usuarios || !m_panelUsuarios) return;
    m_usuarios = CreateModule(QStringLiteral("TqzCX002U"), this, true);
    if (!m_usuarios) return;
    m_usuarios->HostWindow = this;
    ShowModuleDocked(m_usuarios, m_panelUsuarios);
}

void TqzCX002U::mfOnCreate()
{
    // The caller supplies the master table, so the module can't work when opened from elsewhere
    // and stops here.
    auto* desks = dynamic_cast<TqzCX002*>(Link().Caller.data());
    if (!desks) throw EStop(QStringLiteral("Los usuarios se editan desde la ventana de las Cajas"));
    m_cajas = desks->Tabla();
    m_usuarios = CreateDataComponent<TdcCajasUsuarios>(this, Connection());
    m_usuarios->SetMasterDataSet(m_cajas->Query());
    m_usuarios->OnMasterChange = [this](TkxDataComponent*) { OpenData(); };
    DataSets().Add(m_usuarios->Query());
    SetDataSet(m_usuarios->Query());
    SetGridDataSet(m_usuarios->Query());
    SetDefaultColumns(QStringLiteral("Usuario;"));
    SetTitle(QStringLiteral("Usuarios de la Caja"));
    TDataSet* ds = m_usuarios->DataSet();
    // A desk still being typed is posted first, so that its code is stored before a user row
    // refers to it. With no current desk the insertion is aborted, with an empty message.
    ds->BeforeInsert = [this](TDataSet*) {
        const TDataSetState estado = m_cajas->GetState();
        if (estado == TDataSetState::Edit || estado == TDataSetState::Insert) m_cajas->Post();
        if (!m_cajas->GetActive() || m_cajas->IsEmpty()) throw EAbort(QString());
    };
    // Fills in the link to the desk, as Caja is not among the default columns.
    ds->OnNewRecord = [this](TDataSet* u) {
        u->FieldByName(QStringLiteral("Caja"))->SetAsString(m_cajas->FieldByName(QStringLiteral("Codigo"))->AsString());
    };
}

void TqzCX002U::OpenData()
{
    // Codigo is read only when there is a current desk; the select below runs in either case.
    const QString caja =
        m_cajas->GetActive() && !m_cajas->IsEmpty() ? m_cajas->FieldByName(QStringLiteral("Codigo"))->AsString() : QString();
    m_usuarios->SelectWhere({QStringLiteral("Caja")}, 0, QStringLiteral("Usuario"), Variant(caja), Variant(QStringLiteral("=")));
}

} // namespace treasury
