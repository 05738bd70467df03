/*
 * Shows the texts of the document kind held in m_documento. OpenData takes the kind from the link,
 * and both the selection and the new-record handler use it.
 */
#include "masters/ui/qzGN046.h"

#include "framework/reports/kxTextoEmails.h"

namespace masters {

void TqzGN046::mfOnCreate()
{
    m_textos = CreateDataComponent<TdcTextoEmails>(this, Connection());
    // The handler reads m_documento when a row is added, so it can be installed before OpenData
    // sets the kind.
    m_textos->OnNewRecordHandler = [this](TkxDataComponent* dc) {
        dc->FieldByName(QStringLiteral("Documento"))->SetAsString(m_documento);
    };
    DataSets().Add(m_textos->Query());
    SetDataSet(m_textos->Query());
    SetDefaultColumns(QStringLiteral("Idioma;Asunto;Cuerpo;"));
    SetTitle(QStringLiteral("Tabla Texto Emails"));
}

void TqzGN046::OpenData()
{
    m_documento = Link().InputValue.ToString();
    if (m_textos->SelectWhere({QStringLiteral("Documento")}, 0, QStringLiteral("Idioma"), Variant(m_documento),
                              Variant(QStringLiteral("="))))
        return;
    // Without a kind there is nothing to give texts to.
    if (m_documento.isEmpty()) return;
    m_textos->AddDefaultTexts(m_documento);
    // Returns to the first text after the rows were added.
    m_textos->First();
}

} // namespace masters
