/*
 * Runs one query that joins an invoice's note links with the lines of those notes, then gives the
 * result columns the look of the side's own components. The table names are fixed at construction;
 * company and invoice number are bound again at each Open. A derived class calls Origenes, and
 * FijarEmpresa if it needs to, before Open.
 */
#include "documents/qcFacturasLineas.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

namespace documents {

TqcFacturasLineasDocumento::TqcFacturasLineasDocumento(QObject* owner, TkxConnection* connection,
                                                       const QString& tablaAlbaranes, const QString& tablaLineas)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->setObjectName(QStringLiteral("DSFacturasLineas"));
    if (connection) m_query->SetConnection(connection);
    // In the links table Numero is the invoice and NumAlbaran the note, so the join pairs
    // NumAlbaran with the lines' Numero.
    m_query->SetSQL({QStringLiteral("Select %1.*, %2.*").arg(tablaAlbaranes, tablaLineas), QStringLiteral("from %1").arg(tablaAlbaranes),
                     QStringLiteral("left join %2 on (%1.Empresa = %2.Empresa and %1.NumAlbaran = %2.Numero )")
                         .arg(tablaAlbaranes, tablaLineas),
                     QStringLiteral("where %1.Empresa = :PARAM_EMPRESA and %1.Numero = :Numero").arg(tablaAlbaranes)});
    const auto refuse = [](TDataSet*) { throw EAbort(QString()); };
    m_query->BeforeInsert = refuse;
    m_query->BeforeEdit = refuse;
    m_query->BeforeDelete = refuse;
    m_query->BeforePost = refuse;
}

TqcFacturasLineasDocumento::~TqcFacturasLineasDocumento() = default;

void TqcFacturasLineasDocumento::Origenes(const TkxDataComponent* albaranes, const TkxDataComponent* lineas)
{
    // Only the pointers are kept, so both components must outlive later calls of Open.
    m_albaranes = albaranes;
    m_lineas = lineas;
}

void TqcFacturasLineasDocumento::Open(const QString& numero)
{
    m_query->DisableControls();
    try {
        // Without a fixed company the current one is asked for at each Open, so a change of
        // company shows at the next one.
        m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(m_empresa.value_or(CurrentCompany()));
        m_query->ParamByName(QStringLiteral("Numero")).SetAsString(numero);
        RerunQuery(*m_query);
        for (TField* f : m_query->Fields()) {
            // For a name found in both components, such as Empresa, the note links win.
            const TField* source = m_albaranes ? m_albaranes->FindField(f->FieldName()) : nullptr;
            if (!source && m_lineas) source = m_lineas->FindField(f->FieldName());
            if (source) CopyFieldLook(f, source);
        }
    } catch (...) {
        m_query->EnableControls();
        throw;
    }
    m_query->EnableControls();
}

} // namespace documents
