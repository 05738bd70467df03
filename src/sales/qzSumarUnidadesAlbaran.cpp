/*
 * Adds up the units of one delivery note's lines with a single aggregate query, built in the
 * constructor and rerun by each Execute for the current company.
 */
#include "sales/qzSumarUnidadesAlbaran.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "sales/salesRules_p.h"

namespace sales {

TqzSumarUnidadesAlbaran::TqzSumarUnidadesAlbaran(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    // A connection made here is kept in m_own, which has to outlive the query.
    m_query->SetConnection(RuleConnection(connection, m_own));
    m_query->SetSQL({QStringLiteral("SELECT Sum(Unidades) AS Unidades"),
                     QStringLiteral("FROM AlbaranesVentasLin"),
                     QStringLiteral("WHERE"),
                     QStringLiteral("    (Empresa = :PARAM_EMPRESA) AND"),
                     QStringLiteral("    (Numero = :PARAM_ALBARAN)")});
}

TqzSumarUnidadesAlbaran::~TqzSumarUnidadesAlbaran()
{
    delete m_query; // before the connection it reads through
}

double TqzSumarUnidadesAlbaran::Execute(const QString& albaran)
{
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_ALBARAN")).SetAsString(albaran);
    RerunQuery(*m_query);
    // A sum without GROUP BY returns a row even for a note without lines, so that case passes this
    // test and reaches the field read with a NULL.
    if (m_query->IsEmpty()) return 0;
    return m_query->Fields().at(0)->AsFloat();
}

} // namespace sales
