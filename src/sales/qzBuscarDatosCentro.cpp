/*
 * Loads the sales defaults of one centre: the caller sets Centro, calls Execute and reads the
 * results through the getters, which hold them until the next Execute.
 */
#include "sales/qzBuscarDatosCentro.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "masters/dmAuxiliaresComercial.h"
#include "sales/salesRules_p.h"

namespace sales {

TqzBuscarDatosCentro::TqzBuscarDatosCentro(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_centros(CreateDataComponent<masters::TdcCentros>(this, RuleConnection(connection, m_own)))
{
}

TqzBuscarDatosCentro::~TqzBuscarDatosCentro()
{
    // As a child it would otherwise be deleted by QObject, after m_own.
    delete m_centros; // before the connection it reads through
}

bool TqzBuscarDatosCentro::Execute(bool avisarSiNoExiste)
{
    // Cleared before any exit, so a failed lookup cannot leave the previous centre's values
    // behind.
    m_serie = 0;
    m_almacen.clear();
    m_umbral = Money();
    m_tarifa.clear();
    // An empty code returns false without a warning, even when avisarSiNoExiste is true.
    if (Centro.isEmpty()) return false;
    if (!m_centros->SelectByPK(Variant(Centro))) {
        if (avisarSiNoExiste) {
            ShowWarning(QStringLiteral("La clave \"%1\" no existe en la tabla \"%2\".").arg(Centro, m_centros->GetCaption()));
            throw EAbort(QString());
        }
        return false;
    }
    m_serie = m_centros->FieldByName(QStringLiteral("Serie"))->AsInteger();
    m_almacen = m_centros->FieldByName(QStringLiteral("Almacen"))->AsString();
    m_umbral = m_centros->FieldByName(QStringLiteral("CambioTarifaSiTotalUnidadesEsSuperiorA"))->AsCurrency();
    m_tarifa = m_centros->FieldByName(QStringLiteral("CambioTarifaNombre"))->AsString();
    return true;
}

} // namespace sales
