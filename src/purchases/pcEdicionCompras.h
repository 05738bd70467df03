// What the editing components of purchase documents share (quotes and
// orders, TpcEdicionDocumentosCompras; delivery notes,
// TpcEdicionAlbaranesCompras), on documents' editing frame: the supplier's
// data, the master data read on first use, the header's centre, series,
// supplier, currency, tax number and comment rules; of the lines the
// product typed by code or barcode and its data, the VAT type by regime,
// the supplier's tariff applied in full or at a quantity's break, the unit
// change, the supplier's reference (with the offer to create the product),
// the variant check, the purchasing data after a stored line, and the line
// tools (product search, variants, earlier prices, batch counter, menus).
// Each side keeps its quantities, its states and what it alone checks.
#pragma once

#include "documents/pcEdicionDocumentos.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"
#include "products/dmVariantes.h"
#include "purchases/qzPreciosHistoricosCompra.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace masters {
class TdcCentros;
} // namespace masters
namespace products {
class TqzExisteVariante;
} // namespace products
namespace stock {
class TqzBuscarPorEAN;
} // namespace stock

namespace purchases {

class TComunDocumentosCompras;
class TdcProveedores;
struct TLineaCompraGuardada;
struct TTarifaCompra;
using documents::ItemMenuDocumento;
using documents::TGuardaDocumento;
using documents::TItemMenuDocumento;

// A regime whose lines carry no VAT type: exempt, intra-community, import.
inline bool RegimenSinTipoIVA(int regimen) { return regimen == 2 || regimen == 4 || regimen == 5; }

// The supplier's record copied into a purchase document's header (address,
// buyer, discount, currency, group, VAT regime, payment, transport, free
// fields, tax number, the shipping block from the address, the supplier's
// series while inserting, Intrastat, the supplier to invoice).
void CopiarDatosProveedor(TkxDataComponent& cab, const TkxDataComponent& proveedor);

class TpcEdicionCompras : public documents::TpcEdicionDocumentos {
public:
    ~TpcEdicionCompras() override;

    TComunDocumentosCompras* Comun() const { return m_comun; }
    TdcProveedores* GetProveedores();

    // The menus the windows copy (the items run the component's rules); the
    // first entry of each is its default.
    // Numero: "Asignar Automático", "Contadores...".
    QList<TItemMenuDocumento> MenuNumero();
    // ComProveedor: "Ficha", "Explorar", "Estadísticas", "Histórico".
    QList<TItemMenuDocumento> MenuProveedor();
    // Producto: "Ficha", "Explorar", "Extracto" (F3), a separator, "Stocks",
    // "Tarifas Proveedores", "Histórico".
    QList<TItemMenuDocumento> MenuProducto();
    // Cantidad and Unidades: "Stocks".
    QList<TItemMenuDocumento> MenuCantidades();
    // The line's batch: "Asignar Automático" (the next number of counter
    // 23 for the header's series and date; a batch already typed is
    // replaced only when the user confirms) and "Contadores...".
    QList<TItemMenuDocumento> MenuNumeroSerie();
    void AsignarNumeroSerie();
    // The line's project: "Ficha" (the project window on it).
    QList<TItemMenuDocumento> MenuProyecto();

    // ===== hooks the screen sets (the tests answer them) ==================
    // Besides the frame's:
    // The product finder (TqzPR010) from the line's code: the codes chosen
    // (one, or several with `varios`); false when closed without a choice.
    std::function<bool(const QString& texto, QStringList& codigos, bool& varios)> ElegirProductos;
    // The variant selector (TqzPR002VU) of the product, preset with the
    // line's attributes and quantity: the variants chosen with their
    // quantities; false when closed without a choice.
    std::function<bool(const QString& producto, const products::TVarianteSeleccionada& linea,
                       QList<products::TVarianteSeleccionada>& variantes)>
        ElegirVariantes;
    // The supplier's earlier prices of the product (TqzPV302H): the price
    // and discounts of the line chosen; false when closed without one.
    std::function<bool(int proveedor, const QString& producto, TPrecioHistoricoCompra& precio)> ElegirHistoricoPrecios;
    // A new product of the supplier's reference, made by the product card
    // (TqzPR002): its code, empty when none was made.
    std::function<QString(int proveedor, const QString& referencia)> CrearProductoProveedor;

    // ===== the header =====================================================
    // The counter kind of the document's numbers.
    virtual int GetClaseContador() const = 0;
    void AsignarNumero();
    void VerContadores();
    bool AsignarAutomaticoActivo() const;
    // The comment in the memo editor (stored when changed, the header's
    // checks skipped).
    void EditarComentario();

    // ===== the lines ======================================================
    // The field button of Producto: one product chosen goes into the line
    // and the grid to the next column; several become a line each with
    // quantity 1.
    void BuscarProducto();
    // The button of Cantidad and Unidades: the stock window of a product
    // without variants; for a product with variants, on a new line or the
    // last one, the variant selector, each variant given a quantity
    // becoming a line (a warning on any other line).
    void SeleccionarVariantes();
    // "Históricos" (also the button of PrecioCompra): the line takes the
    // price and discounts of the supplier's earlier line chosen.
    void ElegirPrecioHistorico();

protected:
    // On the program's shared connection (MainConnection()) unless one is
    // given; `omitirBaseUltimoCoste` as TComunDocumentosCompras takes it.
    TpcEdicionCompras(QObject* owner, TkxConnection* connection, bool omitirBaseUltimoCoste);

    // The side's header and lines bound (EnlazarDocumento), then the user's
    // centre read, the totals record "SumaImportes" made, the read-only
    // centre and warehouse of a user without the right, and the rules this
    // class keeps hooked on the fields they share.
    void EnlazarCompras(TkxDataComponent* cab, TkxDataComponent* lin, const QString& camposMaestro);

    // The side's amounts of the current line.
    virtual void CalcularLinea() = 0;
    // A header change the rules make themselves (the header's checks
    // skipped): the header edited, the change made, the header stored.
    virtual void EditarCabeceraPropia(const std::function<void()>& cambio) = 0;

    // ----- the header -----------------------------------------------------
    // The header rules both sides hook alike: the centre's change, the
    // series, the date and currency's rate, the buyer, the currency, the
    // withholding type, the tax number and the comment's button.
    void InstalarReglasCabeceraCompra();
    // The supplier of the header loaded and copied in (on failure the
    // header cancelled, a fresh one appended when it was being inserted,
    // and the error goes on); `anterior` becomes the new supplier. True
    // when it replaced another supplier of a document with lines.
    bool CargarProveedorCabecera(int& anterior);
    void ValidarCentro(TField* centro);
    void CambiarCentro(TField* centro);
    void ValidarSerie();
    void ValidarProveedor(TField* campo);
    void AsignarCotizacion();
    void TextoNIF(TField* campo, const QString& texto);
    // IntrastatDeclarar from the regime (4 with IntrastatCompras).
    void MarcarIntrastat();
    void CalcularSumaImportes();

    // ----- the lines ------------------------------------------------------
    stock::TqzBuscarPorEAN* BuscadorEAN();
    void CargarProductoYStock(const QString& producto, const QString& almacen);
    // Text typed into Producto: the reader's prefix, a barcode, a weight
    // barcode (its product, the barcode, the side's quantities from the
    // weight, the line posted and another begun) or a product code.
    void TextoProductoCompra(TField* campo, const QString& texto,
                             const std::function<void(const QString& codigo, Money peso)>& cantidadesPeso);
    // The product's data copied into the line (its description, barcode,
    // reference, attributes or variant dimensions, free fields, purchase
    // unit, VAT type, group, levy, weights, Intrastat), when it is another
    // product than the line had.
    void CopiarDatosProducto();
    void AsignarTipoIVA();
    void CambioTipoIVA();
    // Whether m_tiposIVA holds the row of that VAT type.
    bool TiposIVAEn(const QString& tipo) const;
    // The supplier's tariff for the line: in full (a product loaded), or
    // at a quantity change only when the tariff has breaks. The result.
    TTarifaCompra BuscarPrecio(bool completa);
    void CambioUnidadMedida(const std::function<void()>& cargarProducto);
    void ValidarReferencia(TField* campo);
    void CambioReferencia(TField* campo);
    // The variant check of a line before it is stored: attributes needed
    // and an existing variant (field errors on Producto, key Linea).
    void ComprobarVariante();
    // The line as stored, for ActualizarDatosCompra.
    TLineaCompraGuardada LineaGuardada() const;
    // The line rules both sides hook alike: the VAT type, the warehouse's
    // stock row, the project, the reference, the buttons of the product,
    // quantities, price and description.
    void InstalarReglasLineasCompra();

    TComunDocumentosCompras* m_comun = nullptr;
    TdcProveedores* m_proveedores = nullptr;
    masters::TdcCentros* m_centros = nullptr;
    stock::TqzBuscarPorEAN* m_buscarEAN = nullptr;
    products::TqzExisteVariante* m_existeVariante = nullptr;

    QString m_centroUsuario;
    int m_serieCentro = 1;
    QString m_almacenCentro;
    QString m_productoAnterior;
    // The VAT type m_tiposIVA was just read on (the line's field checked
    // it): its change uses that row instead of reading it again. While a
    // header change rewrites every line it stands for the whole run.
    QString m_tipoIVALeido;
    // The last tariff's minimum when it has one row (0: none).
    Money m_cantMinimaTarifa;

    // Guards (TGuardaDocumento): a rule that finds its guard set does nothing.
    bool m_recalculando = false;       // a header change applied to every line
    bool m_copiandoProveedor = false;  // the supplier being copied in
    bool m_aplicandoProducto = false, m_validandoProducto = false, m_anadiendoPorCodigo = false;
    bool m_buscandoPrecio = false, m_cambiandoUnidadUsuario = false, m_copiandoDtoCabecera = false;
    bool m_cambiandoCantidad = false;
};

} // namespace purchases
