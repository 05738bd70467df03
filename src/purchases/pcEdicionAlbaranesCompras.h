// The editing rules of a purchase delivery note (goods received from a
// supplier), without a widget, on documents' editing frame: the header with
// the centre's series and warehouse, numbering from counter kind 5, the
// supplier copied in (its VAT regime and discount rewritten on every line
// in one transaction, never the prices), the currency rate, the invoiced
// note refused unless the right to change it was granted for its number,
// the series change that moves the whole note; the lines typed by code,
// barcode, the reader's prefix, a weight barcode or the supplier's
// reference, priced from the supplier's tariff (TComunDocumentosCompras
// with the sale-price review of last-cost products), their units, packages
// and purchase unit following each other, the quality discounts (humidity,
// impurities, acidity), the checks and the stock entry check before a line
// is stored, the purchasing data updated after, and the running sum
// "SumaImportes" in "Variables". The delivery-note window (TqzPV302) owns
// one component and answers its hooks; the tests and the benchmarks answer
// the same hooks.
#pragma once

#include "purchases/pcEdicionCompras.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TDataSet;
class TkxConnection;

namespace purchases {

class TdcAlbaranesComprasCab;
class TdcAlbaranesComprasLin;
class TdcFacturasCompras;
class TqzHayStockPdtRecibirProveedor;

// The right to change a note already invoiced: a hidden module of the
// catalogue ("Compras › Albaranes") that the rights editor gives to groups.
extern const QString kPermisoModificarAlbaranFacturado; // "PV302MF"
// Whether the logged-in user holds it: before a login (the program working
// on its own) and for administrators always; otherwise when the catalogue
// gives the module to his group.
bool PuedeModificarAlbaranFacturado();

// The message of an invoiced note that is not to be changed.
extern const QString kAlbaranFacturado;

// Moves or copies a whole note (header, lines and their analyses) to a new
// number of the series, in the caller's transaction; with borrarAnterior
// the old note goes whole. False when the old note does not exist.
bool RenumerarAlbaran(TkxConnection& connection, const QString& numeroAnterior, int serie, bool borrarAnterior,
                      const QString& numeroNuevo);

class TpcEdicionAlbaranesCompras : public TpcEdicionCompras {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given.
    explicit TpcEdicionAlbaranesCompras(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionAlbaranesCompras() override;

    // ===== what the window binds ==========================================
    TdcAlbaranesComprasCab* Cab() const { return m_cab; }
    TdcAlbaranesComprasLin* Lin() const { return m_lin; }
    // The totals record (Variables()): SumaImportes. The product, stock
    // and master data are the frame's (GetProductos(), ProductosStocks()).
    // The note's invoice, for display.
    TdcFacturasCompras* GetFacturas() const { return m_facturas; }

    // The menus the window copies are the purchase documents'
    // (MenuNumero, MenuProveedor, MenuProducto, MenuCantidades,
    // MenuNumeroSerie, MenuProyecto) and:
    // PrecioCompra: "Históricos".
    QList<TItemMenuDocumento> MenuPrecioCompra();

    // ===== hooks the window sets (the tests answer them) ==================
    // Besides the purchase documents' (product finder, variant selector,
    // "Precios Históricos", the product card of a supplier's reference) and
    // the frame's (information bar, status bar, saving, refreshing, opening
    // windows by class, the lines grid's column, the number's control, the
    // batch picker, the memo editor):
    // "Productos en Pedidos Pendientes" (TqzPV302P), modal, preset with the
    // note, the supplier, the warehouse and the product; it stores the lines
    // received itself. True when it closed with OK.
    std::function<bool(const QString& albaran, int proveedor, const QString& almacen, const QString& producto)>
        RecibirPendientes;
    // The choice of a new series ("Canviar la Serie"): the options, the one
    // preselected; the index chosen, -1 when cancelled. Unset: AskOptions.
    std::function<int(const QString& mensaje, const QString& titulo, const QStringList& opciones, int preseleccionada)>
        ElegirSerie;
    // "Facturar Albarán Compras" (TqzPV302C): preset with the supplier's
    // invoice number and date; false when cancelled.
    std::function<bool(QString& numeroFactura, QDate& fechaFactura)> PedirDatosFactura;
    // The purchase invoice window (TqzPV402) modally on the invoice made,
    // in the link mode "Facturando".
    std::function<void(const QString& numFactura)> AbrirFacturaCreada;
    // The line window (TqzPV302D) modally on the line component.
    std::function<void()> AbrirVentanaLinea;
    // The freight-rate picker (TqzGN002S) of the carrier to the postcode:
    // the rate chosen; false when cancelled.
    std::function<bool(const QString& transportista, const QString& codigoPostal, double& precio)> ElegirPrecioPortes;
    // The warning beep of a refused delete (WarningBeep).
    std::function<void()> AvisoSonoro;

    // ===== loading ========================================================
    // key: the note's number, or [Numero, Linea] (the lines go to that line
    // and the grid to its Producto).
    void AbrirAlbaran(const Variant& clave);
    void OpenAlbaran(const Variant& clave) { AbrirAlbaran(clave); }
    // The current note read again by its key with its lines.
    void RecargarAlbaran();
    void RefreshAlbaran() { RecargarAlbaran(); }
    // The current note's lines read again.
    void RecargarLineas();
    void ReloadLineas() { RecargarLineas(); }
    // The lines of a note (ordered by Linea), SumaImportes over them and the
    // note's invoice for display.
    void SeleccionarLineasAlbaran(const Variant& numero);
    // The window's delete question: a note not in Estado 0 beeps and stops;
    // the header's counts the lines; a line: "¿Borrar Línea?".
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);

    // ===== the header =====================================================
    // Counter kind 5.
    int GetClaseContador() const override;
    // The checks before the header goes into edit (the invoiced note).
    void CheckModificable();
    // The action codes of AplicarALineas.
    enum TAccionLineas : int { kAccionTipoIVA = 1, kAccionDtoProveedor = 3, kAccionAlmacen = 6 };
    // The header's change applied to every line in one transaction: each
    // line edited, the actions in order, its amounts, stored, without the
    // line checks nor the purchasing data. On failure the note is as it
    // was stored and the error names the line ("Línea <n>: ...").
    void AplicarALineas(const QList<int>& acciones);
    // Asks the new series and moves the note to it; true when it changed.
    bool CambiarSerie();
    // Moves the note whole to a new number of the series in one
    // transaction; true when it was moved.
    bool CambiarSerieA(int serie);
    // Grants the change of this invoiced note while the header keeps its
    // number (the right kPermisoModificarAlbaranFacturado checked, the use
    // recorded in the audit) and puts the header in edit.
    void PermitirModificarFacturado();
    void ModificarAlbaranFacturado() { PermitirModificarFacturado(); }
    // Invoices the note at once: the supplier's invoice number and date
    // (PedirDatosFactura), the purchase invoicing unit by class name
    // (kClaseFacturarCompras), then the invoice window and the note read
    // again.
    void Facturar();
    void FacturarAlbaran() { Facturar(); }

    // ===== the lines ======================================================
    // A line between the previous and the current one; the note is read
    // again and the lines go to the new one.
    void InsertarLinea();
    // The line window on the current line (the CALDetalle button).
    void EditarLinea();
    // The product's data and the supplier's tariff into the line.
    void CargarDatosProducto();

    // ===== state ===========================================================
    bool AplicandoALineas() const { return m_recalculando; }
    bool EdicionInterna() const { return m_edicionInterna; }
    bool ModificarFacturado() const { return m_modificarFacturado; }

protected:
    void SeleccionarLineas() override;
    void CalcularLinea() override;
    void EditarCabeceraPropia(const std::function<void()>& cambio) override;

private:
    void InstalarEventosCabecera();
    void InstalarReglasCabecera();
    void InstalarEventosLineas();
    void InstalarReglasLineas();
    void InstalarReglasAnalisis();

    // header
    void CambiarProveedor();
    void CambiarRegimen();
    void ValidarProvAlbaran(TField* campo);
    // The note read again as stored (its pending changes cancelled).
    void RestaurarAlbaran(const Variant& numero);

    // lines
    void TextoProductoLinea(TField* campo, const QString& texto);
    void ValidarProducto(const QString& codigo, bool pendientes);
    void AplicarTarifaCompra(bool soloCantidad);
    void CambioCantidad();
    void CambioUnidades();
    void CambioEnvases();
    void CantidadesIntrastat();
    void LinBeforePost();
    void NumerarTrasLaUltima();
    void GuardarCabecera();
    void LinAfterPost();
    void LinAfterInsert();
    void LinAfterEdit();
    void LinBeforeDelete();
    void LinAfterDelete();

    TdcAlbaranesComprasCab* m_cab = nullptr;
    TdcAlbaranesComprasCab* m_cabBusqueda = nullptr;
    TdcAlbaranesComprasLin* m_lin = nullptr;
    TdcFacturasCompras* m_facturas = nullptr;
    TqzHayStockPdtRecibirProveedor* m_pendientes = nullptr;

    int m_proveedorAnterior = 0;
    Money m_importeAntes;
    Money m_ultimoCoste;
    QString m_productoAsociado;
    Money m_unidadesAsociado;
    QString m_productoBorrado;

    bool m_edicionInterna = false;
    bool m_modificarFacturado = false;
    QString m_numeroFacturadoPermitido;
    // Guards of the header and of the analyses.
    bool m_validandoProveedor = false, m_guardandoCabecera = false, m_cambiandoCentroPropio = false;
    bool m_calculandoImportes = false, m_calculandoAnalisis = false;
};

} // namespace purchases
