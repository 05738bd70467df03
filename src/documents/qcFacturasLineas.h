// The delivery-note lines of one invoice, whichever side issued it: the
// invoice's note links joined with the notes' lines, a row per invoiced
// note and line and one for a note without lines too, read only (edits are
// refused silently). Each column takes the caption and width of the column
// of that name of the note links, or else of the note lines.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class TkxConnection;
class TkxDataComponent;
class TkxQuery;

namespace documents {

class TqcFacturasLineasDocumento : public QObject {
public:
    // `tablaAlbaranes` holds the invoice's notes (Empresa, Numero,
    // NumAlbaran), `tablaLineas` the notes' lines (Empresa, Numero).
    TqcFacturasLineasDocumento(QObject* owner, TkxConnection* connection, const QString& tablaAlbaranes,
                               const QString& tablaLineas);
    ~TqcFacturasLineasDocumento() override;
    TkxQuery* GetQuery() const { return m_query; }
    // The lines of the invoice, in the company fixed by FijarEmpresa or
    // else the one current when it is opened.
    void Open(const QString& numero);

protected:
    // The side's components whose columns lend their captions.
    void Origenes(const TkxDataComponent* albaranes, const TkxDataComponent* lineas);
    void FijarEmpresa(int empresa) { m_empresa = empresa; }

private:
    TkxQuery* m_query;
    const TkxDataComponent* m_albaranes = nullptr;
    const TkxDataComponent* m_lineas = nullptr;
    std::optional<int> m_empresa;
};

} // namespace documents
