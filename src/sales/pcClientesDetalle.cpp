#include "sales/pcClientesDetalle.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "sales/dmClientes.h"

namespace sales {

bool ClienteVisible(const TkxDataComponent& clientes)
{
    if (!Session().CRMOwnCustomersOnly) return true;
    if (!clientes.GetActive() || clientes.IsEmpty()) return true;
    return clientes.FieldByName(QStringLiteral("Vendedor"))->AsString().trimmed().compare(Session().UserSalesAgent.trimmed(),
                                                                                          Qt::CaseInsensitive) == 0;
}

bool ClientesSoloLectura() { return Session().UserCustomersRight == 1; }

TDetalleCliente::TDetalleCliente(TdcClientes* clientes, TkxDataComponent* detalle, bool compartido, const QString& defaultField)
    : QObject(detalle), m_clientes(clientes), m_detalle(detalle), m_compartido(compartido), m_defaultField(defaultField)
{
    const auto guardar = [this](TDataSet*) { GuardarCliente(); };
    detalle->Query()->BeforeInsert = guardar;
    detalle->Query()->BeforePost = guardar;
    detalle->Query()->AfterPost = [this](TDataSet*) { DespuesDeGrabar(); };
}

void TDetalleCliente::GuardarCliente()
{
    const TDataSetState state = m_clientes->GetState();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert) m_clientes->Post();
}

void TDetalleCliente::DespuesDeGrabar()
{
    if (!m_compartido || m_defaultField.isEmpty() || !m_clientes->GetActive() || m_clientes->IsEmpty()) return;
    TField* f = m_clientes->FieldByName(m_defaultField);
    if (!f->AsString().trimmed().isEmpty()) return;
    m_clientes->Edit();
    f->SetAsString(m_detalle->FieldByName(QStringLiteral("Codigo"))->AsString());
    m_clientes->Post();
}

} // namespace sales
