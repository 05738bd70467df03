// "Factura Ventas" (VE402): one issued sales invoice, shown read only.
// Invoices are made by invoicing delivery notes, never typed here: the
// invoice's row refuses every edit and delete silently unless the window
// itself writes it (its remarks, the fiscal data of a cash-customer
// invoice), and the lines (the invoice's delivery notes with their lines)
// are a read-only query. Opened on an invoice number it shows that invoice
// (none when it does not exist); without one, the invoice this user saw
// last ("MasterPos").
//
// "&Factura" shows the invoice's journal entry (TqzZEV521, only in the
// company that holds it), the delivery note of the current line (TqzVE302),
// its receivables (TqzVE405, modal, the window re-read afterwards), VAT
// (TqzVE403) and commissions (TqzVE404), those two following this window.
// "&Acciones" prints it (TqzVE402C, not once reversed), makes a rectifying
// or a duplicate delivery note of it in a series asked in TqzVE402S
// (pcAlbaranDesdeFactura.h; the note opens in the delivery-note window, or
// in the point-of-sale screen TqzTP303 when that screen opened this
// window), corrects the fiscal data of a cash-customer invoice in
// TqzVE402DF (pcDatosFiscalesFactura.h) and reverses it (TpuRetrocederFactura;
// only for a user with the restricted-area permission to whom the reversal
// wizard VE412 is allowed, as it stood when the window opened).
#pragma once

#include "framework/windows/kxUMFData.h"

#include <functional>

class QMenu;
class TDataSet;

namespace sales {

class TdcFacturasVentas;
class TqcFacturasVentasLineas;
class TpcAlbaranDesdeFactura;
class TpcDatosFiscalesFactura;

// The window's shipped design: the invoice's header fields at the top, the
// grid of its lines, its amounts, remarks and journal entry below; stored as
// TqzVE402's when the database has none.
QString DisenoVE402(TDataSet* factura, TDataSet* lineas);
QString ColumnasLineasVE402();

class TqzVE402 : public TkxMFData {
    Q_OBJECT
public:
    explicit TqzVE402(QObject* caller = nullptr, bool embedded = false);
    ~TqzVE402() override;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void UpdateEditActions() override;
    void Find() override;
    void GoTo() override;
    void OpenData() override;
    void DataChanged() override;
    void Navigate(int kind) override;
    void DataReloaded() override;

    // "&Factura".
    void VerAsiento();
    void VerAlbaran();
    void VerEfectos();
    void VerIVA();
    void VerComisiones();
    // "&Acciones".
    void ImprimirFactura();
    void CrearRectificativa();
    void DuplicarFactura();
    void ModificarDatosFiscales();
    void RetrocederFactura();
    // The button of Observaciones: the remarks in the memo editor, saved
    // when they changed other than in letter case.
    void EditarObservaciones();

    // The invoice shown: its Numero (empty when none) and Estado.
    bool HayFactura() const;
    QString Numero() const;
    int Estado() const;

    // The window's own writes of the invoice: while an object of this class
    // lives, the invoice's row may be edited; the flag is down again on
    // every way out.
    class TEdicionInterna {
    public:
        explicit TEdicionInterna(TqzVE402& window) : m_window(window) { m_window.m_edicionInterna = true; }
        ~TEdicionInterna() { m_window.m_edicionInterna = false; }
        TEdicionInterna(const TEdicionInterna&) = delete;
        TEdicionInterna& operator=(const TEdicionInterna&) = delete;

    private:
        TqzVE402& m_window;
    };
    bool EdicionInterna() const { return m_edicionInterna; }

    TdcFacturasVentas* dcFacturas = nullptr;
    TqcFacturasVentasLineas* qcLineas = nullptr;

    QMenu* maFactura = nullptr;
    QMenu* maAcciones = nullptr;
    QMenu* pmCliente = nullptr;
    QMenu* pmProyecto = nullptr;
    QAction* actAsiento = nullptr;
    QAction* actAlbaran = nullptr;
    QAction* actEfectos = nullptr;
    QAction* actIVA = nullptr;
    QAction* actComisiones = nullptr;
    QAction* actImprimirFactura = nullptr;
    QAction* actCrearRectificativa = nullptr;
    QAction* actDuplicarFactura = nullptr;
    QAction* actModificarDatosFiscales = nullptr;
    QAction* actRetroceder = nullptr;

    // The warning of a move past the first or the last invoice (the system
    // beep; tests listen here).
    std::function<void()> Aviso;

private:
    void CrearMenus();
    void PrepararCampos();
    // The silent refusal of an edit or delete of the invoice from outside.
    void ComprobarEdicionInterna();
    // Opens a window by class name on a value, apart from this one.
    void Abrir(const QString& clase, const Variant& valor);
    // The series asked in "Serie Factura" with that caption and preset;
    // -1 when cancelled.
    int PedirSerie(const QString& titulo, int serie);
    void CrearAlbaranDesdeFactura(int serie, bool rectificativa);

    bool m_edicionInterna = false;
    TpcAlbaranDesdeFactura* m_albaranDesdeFactura = nullptr;
    TpcDatosFiscalesFactura* m_datosFiscales = nullptr;
};

} // namespace sales
