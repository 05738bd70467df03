/*
 * Empties the company's tables one by one and then removes its Empresa record, inside a single
 * RunInTransaction call. Rights and the existence of the record are checked first, so a refusal
 * comes before any change. Progress goes out through two optional callbacks.
 */
#include "masters/qzEmpresaBorrar.h"

#include "masters/pcEditorEmpresa.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "masters/qzZEVEmpresas.h"

namespace masters {

TEmpresaBorrar::TEmpresaBorrar(TkxConnection* connection, QObject* owner) : QObject(owner), m_connection(connection)
{
    if (!m_connection) {
        // Made as a child of this object, which therefore destroys it; DeleteCompany opens it when
        // needed.
        m_connection = new TkxConnection(this);
        m_connection->SetCommandTimeout(0);
    }
}

void TEmpresaBorrar::DeleteCompany(int company)
{
    CheckCompanyAdministration();
    if (!m_connection->GetConnected()) m_connection->Open();
    TkxConnection& conn = *m_connection;
    {
        TkxConnection::Prepared& p = conn.Prepare(QStringLiteral("SELECT ID FROM Empresa WHERE ID = :ID"));
        p.Statement->Bind(0, Variant(company));
        p.Statement->Execute();
        const bool found = p.Statement->Next();
        // The statement is reset before the throw, so neither outcome leaves the query open on the
        // connection.
        p.Statement->Reset();
        if (!found) throw EkxDCRecordNotFound(QStringLiteral("La clave \"%1\" no existe en la tabla \"Empresa\".").arg(company));
    }
    const QList<TkxTableDecl> tables = CompanyTables();
    RunInTransaction(conn, [&] {
        if (OnPhase) OnPhase(QStringLiteral("Fase 1 de 2: Borrando Datos de la Empresa"), int(tables.size()));
        // Rows that reference others go first.
        for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
            if (OnStep) OnStep(it->Name);
            // The entry is written before the table is emptied, one per table even if it holds no
            // rows of the company. Without an audit writer the deletion goes on unlogged.
            if (TAuditComponent* writer = AuditWriter())
                writer->LogDataChange(company, CurrentUserNumber(), false, QStringLiteral("Vaciar Tabla"), QString(), it->Name, 2);
            // The error is rethrown with the table's name in front. It must still leave the
            // lambda: swallowing it would let the transaction go on with that table's rows in
            // place.
            try {
                TkxDuplicarTabla::DeleteCompanyRows(it->Name, company, conn);
            } catch (const EkxBase& e) {
                throw EkxException(QStringLiteral("ERROR Borrando datos en Tabla: ") + it->Name + QStringLiteral("\r\n\r\n") + e.Message());
            }
        }
        if (OnPhase) OnPhase(QStringLiteral("Fase 2 de 2: Borrando Empresa"), 0);
        if (OnStep) OnStep(QStringLiteral("Espere..."));
        // Last, once its dependent rows are gone, and in the same transaction, so a failure here
        // undoes the first phase too.
        TkxConnection::Prepared& p = conn.Prepare(QStringLiteral("DELETE FROM Empresa WHERE ID = :ID"));
        p.Statement->Bind(0, Variant(company));
        p.Statement->Execute();
        p.Statement->Reset();
    });
}

} // namespace masters
