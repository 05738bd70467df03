/*
 * Finds out whether another customer of the current company already has a given NIF and can offer
 * to show the matches, through a window-opening function kept in one shared hook.
 */
#include "sales/qzBuscarNIFDuplicado.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"

namespace sales {

TShowFilteredModuleHook& ShowFilteredModuleHook()
{
    // Built empty on the first call and returned by reference, so a function assigned through it
    // is seen by later callers.
    static TShowFilteredModuleHook hook;
    return hook;
}

TqzBuscarNIFDuplicado::TqzBuscarNIFDuplicado(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(connection ? connection : MainConnection());
    m_query->SetSQL({QStringLiteral("SELECT Codigo"),
                     QStringLiteral("FROM Clientes"),
                     QStringLiteral("WHERE Empresa = :PARAM_EMPRESA AND NIF = :PARAM_NIF")});
}

TqzBuscarNIFDuplicado::~TqzBuscarNIFDuplicado() = default;

bool TqzBuscarNIFDuplicado::Execute(const QString& nif, int ignorar, bool ofrecer)
{
    if (nif.trimmed().isEmpty()) return false;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_NIF")).SetAsString(nif);
    RerunQuery(*m_query);
    bool otro = false;
    // Stops at the first other customer: with ignorar 7, codes read as 7 and 12 give false, then
    // true.
    for (m_query->First(); !m_query->Eof() && !otro; m_query->Next())
        otro = m_query->Fields().at(0)->AsInteger() != ignorar;
    if (otro && ofrecer &&
        WarningYesNo(QStringLiteral("Ya Existen otros Registros con este mismo número de NIF ¿Desea verlos?"), QString(), 1) &&
        ShowFilteredModuleHook())
        ShowFilteredModuleHook()(QStringLiteral("TqzVE010"), QStringLiteral("Clientes"), QStringLiteral("NIF"), nif);
    // The user's answer to the question does not change the result.
    return otro;
}

} // namespace sales
