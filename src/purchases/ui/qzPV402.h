// "Factura Compras" (PV402): one purchase invoice with the lines of its
// delivery notes (read only), on a connection of its own. Opened on an
// invoice number it shows that invoice; without one, the invoice this user
// saw last ("MasterPos").
//
// The invoice is edited only after the edit check: a posted invoice (Estado
// 3) refuses with "No es psoible modificar facturas contabilizadas."; any
// other asks "¿Esta seguro que desea modificar esta Factura?" (default No)
// once per invoice. The remarks (Observaciones) are edited through their
// button without the check, posted invoices included. Deleting ("Borrar...
// ", for users with the restricted-area permission and the delete right)
// runs the delete check (only a reversed invoice, Estado 0, after
// "¿Seguro que desea borrar la factura?") and then the invoice component's
// own checks and audit row.
//
// "&Factura" opens the current line's delivery note (TqzPV302), the bills
// (TqzPV405, modal, the window re-read afterwards), the VAT rows (TqzPV403,
// modal, on this window's invoice component) and the journal entry
// (TqzZEV521, only in the company that holds it). "Acci&ones" posts the
// invoice (TqzPV402C, Ctrl+F, for Estado 1 and 2), reverses it
// (TpuRetrocederFactura, Alt+F9; the window closes afterwards), edits it,
// deletes it and prints it (TqzPV410). Opened by the invoicing in the link
// mode "Facturando", closing asks "¿Desea Contabilizar esta Factura?" for an
// invoice not yet posted.
#pragma once

#include "framework/windows/kxUMFData.h"

#include <functional>

class QMenu;
class TDataSet;
class TkxConnection;

namespace purchases {

class TdcFacturasCompras;
class TqcFacturasComprasLineas;

// The window's shipped design: the invoice's header fields at the top, the
// grid of its lines, its amounts, remarks and journal entry below; stored as
// TqzPV402's when the database has none.
QString DisenoPV402(TDataSet* factura, TDataSet* lineas);
QString ColumnasLineasPV402();

class TqzPV402 : public TkxMFData {
    Q_OBJECT
public:
    explicit TqzPV402(QObject* caller = nullptr, bool embedded = false);
    ~TqzPV402() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void UpdateEditActions() override;
    void Find() override;
    void GoTo() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;
    void DataReloaded() override;
    bool CloseQuery() override;

    // "&Factura".
    void VerAlbaran();
    void VerEfectos();
    void VerIVA();
    void VerAsiento();
    // "Acci&ones".
    void Contabilizar();
    void RetrocederFactura();
    void ModificarFactura();
    void BorrarFactura();
    void ImprimirFactura();
    // The button of Observaciones: the remarks in the text editor, saved
    // when they changed, without the edit check.
    void EditarObservaciones();

    bool HayFactura() const;
    QString Numero() const;
    int Estado() const;

    TdcFacturasCompras* dcFacturas = nullptr;
    TqcFacturasComprasLineas* qcLineas = nullptr;

    QMenu* maFactura = nullptr;
    QMenu* maAcciones = nullptr;
    QMenu* pmProveedor = nullptr;
    QAction* actAlbaranes = nullptr;
    QAction* actEfectos = nullptr;
    QAction* actIVA = nullptr;
    QAction* actAsiento = nullptr;
    QAction* actContabilizar = nullptr;
    QAction* actRetroceder = nullptr;
    QAction* actModificar = nullptr;
    QAction* actBorrar = nullptr;
    QAction* actImprimir = nullptr;

    // The warning of a move past the first or the last invoice (the system
    // beep; tests listen here).
    std::function<void()> Aviso;

private:
    void CrearMenus();
    void PrepararCampos();
    // The invoice's before-edit and before-delete handlers.
    void ComprobarEdicion();
    void ComprobarBorrado();
    void Abrir(const QString& clase, const Variant& valor);

    TkxConnection* m_conexion = nullptr;
    // The invoice whose editing the user confirmed last.
    QString m_confirmada;
    // The window's own update of Observaciones runs.
    bool m_observaciones = false;
    // The window closes after a reversal.
    bool m_cerrandoRetroceso = false;
};

} // namespace purchases
