// What the two selection wizards over purchase invoices share (the
// reversal PV412 and the posting PV413): the invoices read on a connection
// of the window's own, the design's first columns and filters, the query
// with the wizard's fixed filter on the state whatever the user chose, the
// ticked invoices read before a run and handed to it one a step.
#pragma once

#include "framework/windows/kxModulQryWizard.h"

#include <QStringList>

class TkxConnection;

namespace purchases {

class TdcFacturasCompras;

class TqzFacturasComprasAsistente : public TkxModuleQueryWizard {
    Q_OBJECT
public:
    using TkxModuleQueryWizard::TkxModuleQueryWizard;
    ~TqzFacturasComprasAsistente() override;

    void BuildQuery() override;

    // The invoices of the last run, in the selection's order.
    const QStringList& Facturas() const { return m_facturas; }
    TkxConnection* WizardConnection() const { return m_connection; }

protected:
    // The title, the fixed filter on Estado (a filter text of the user's
    // syntax: its values are bound like his own) and the design's columns
    // when it has none stored.
    void PrepararAsistente(const QString& titulo, const QString& estados, const QStringList& columnas);
    // The ticked invoices, read and the query closed (the run rewrites the
    // rows it read: on the embedded database an open read would hold them);
    // the steps start again from the first.
    void LeerMarcadas();
    // The next invoice of the run into `numero`; false after the last.
    bool SiguienteFactura(QString& numero);
    // The invoice window on the row's invoice; as the link result when
    // `comoSelector`.
    void AbrirFactura(bool comoSelector);

private:
    TkxConnection* m_connection = nullptr;
    TdcFacturasCompras* m_dcFacturas = nullptr;
    QString m_estados;
    QStringList m_facturas;
    int m_posicion = 0;
};

} // namespace purchases
