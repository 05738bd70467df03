/*
 * Supports windows that show rows belonging to a customer. TDetalleCliente hooks the row
 * component's events: the customer is posted before a row is inserted or posted, and after the
 * post the row may become the customer's default. SeguirCliente adds the reload on a change of
 * customer, with m_leido remembering whose rows were last read. Two free functions decide whether
 * a customer may be shown and whether a stored link may be opened.
 */
#include "sales/pcClientesDetalle.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "sales/dmClientes.h"

#include <QRegularExpression>

#include <limits>

namespace sales {

bool ClienteVisible(const TkxDataComponent& clientes)
{
    if (!Session().CRMOwnCustomersOnly) return true;
    // With no customer loaded there is nothing to hide.
    if (!clientes.GetActive() || clientes.IsEmpty()) return true;
    return clientes.FieldByName(QStringLiteral("Vendedor"))->AsString().trimmed().compare(Session().UserSalesAgent.trimmed(),
                                                                                          Qt::CaseInsensitive) == 0;
}

bool AbrirVinculoCliente(int tipo, const QString& vinculo)
{
    const QString target = vinculo.trimmed();
    // Needs at least two characters before the colon, so "mailto:" matches and a path starting
    // with "C:" does not.
    const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    bool valid = true;
    if (tipo == 1) {
        // A drive letter ("C:") is a path, not a scheme.
        const QRegularExpressionMatch m = scheme.match(target);
        valid = !m.hasMatch() || m.captured(1).size() == 1 || m.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
    } else if (tipo == 3) {
        // A scheme of its own ("ftp://", "javascript:") must be http or
        // https; a host with a port ("www.example.com:8080") has none.
        const QRegularExpressionMatch m = scheme.match(target);
        const QString s = m.captured(1).toLower();
        // The text before the colon counts as a scheme when "//" follows it or when it has no dot;
        // otherwise it is read as a host name with its port.
        const bool own = m.hasMatch() && (target.mid(m.capturedEnd()).startsWith(QLatin1String("//")) || !s.contains(u'.'));
        valid = !own || s == QLatin1String("http") || s == QLatin1String("https");
    }
    if (!valid) {
        ShowWarning(QStringLiteral("Vínculo no válido: ") + target);
        return false;
    }
    ExecuteLink(tipo, target);
    return true;
}


TDetalleCliente::TDetalleCliente(TdcClientes* clientes, TkxDataComponent* detalle, bool compartido, const QString& defaultField)
    : QObject(detalle), m_clientes(clientes), m_detalle(detalle), m_compartido(compartido), m_defaultField(defaultField)
{
    // The handlers hold this object, which is a child of the row component that carries them. The
    // customer component is only pointed to and must live as long.
    const auto guardar = [this](TDataSet*) { GuardarCliente(); };
    detalle->Query()->BeforeInsert = guardar;
    detalle->Query()->BeforePost = guardar;
    detalle->Query()->AfterPost = [this](TDataSet*) { DespuesDeGrabar(); };
}

void TDetalleCliente::GuardarCliente()
{
    const TDataSetState state = m_clientes->GetState();
    if (state == TDataSetState::Insert || (state == TDataSetState::Edit && m_clientes->DataSet()->Modified())) m_clientes->Post();
}

int TDetalleCliente::CodigoCliente() const
{
    // Stands for "no customer", so that moving from a customer to none, or back, also counts as a
    // change of code.
    if (!m_clientes->GetActive() || m_clientes->IsEmpty()) return std::numeric_limits<int>::min();
    return m_clientes->FieldByName(QStringLiteral("Codigo"))->AsInteger();
}

void TDetalleCliente::SeguirCliente(std::function<void()> cargar)
{
    m_cargar = std::move(cargar);
    m_detalle->OnMasterChange = [this](TkxDataComponent*) {
        // m_leido is unset until the first load, so the first change of master reads in any case.
        if (m_leido && *m_leido == CodigoCliente()) return;
        Cargar();
    };
}

void TDetalleCliente::Cargar()
{
    // Noted before reading, so a change signalled for the same customer during the load does not
    // start another.
    m_leido = CodigoCliente();
    if (m_cargar) m_cargar();
}

void TDetalleCliente::DespuesDeGrabar()
{
    if (!m_compartido || m_defaultField.isEmpty() || !m_clientes->GetActive() || m_clientes->IsEmpty()) return;
    TField* f = m_clientes->FieldByName(m_defaultField);
    // A default already chosen is kept; only a blank one takes this row's code, which is why later
    // rows change nothing.
    if (!f->AsString().trimmed().isEmpty()) return;
    m_clientes->Edit();
    f->SetAsString(m_detalle->FieldByName(QStringLiteral("Codigo"))->AsString());
    m_clientes->Post();
}

} // namespace sales
