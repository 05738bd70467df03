// The editing rules of purchase quotes and orders, without a widget: one
// component for both kinds (TipoDoc 1 quote, 2 order, set on Cab() right
// after construction), on documents' editing frame. The header with its
// defaults, numbering (counter kind 3 quotes, 4 orders), series, centre,
// supplier (the lines take its VAT types and discount, never new prices),
// currency, delivery date carried to every line and the states "Edición",
// "Impreso" (asked once per opening before a change) and "Histórico"
// (refusing every change until it is stepped back); the lines typed by
// code, barcode, weight barcode or the supplier's reference, priced from
// the supplier's tariff (TComunDocumentosCompras), their units, packages
// and purchase unit following each other, the checks before a line is
// stored and the offer to update the tariff after; the running sum
// "SumaImportes". The quote window (TqzPV102) and the order window
// (TqzPV202) each own one component and answer its hooks; the tests and
// the benchmarks answer the same hooks.
//
// Quotes become orders and orders are received through the serving units
// of purchases (puServirDocumentosCompras).
#pragma once

#include "documents/pcEdicionDocumentos.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"
#include "products/dmVariantes.h"
#include "purchases/qzPreciosHistoricosCompra.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;

namespace masters {
class TdcCentros;
}
namespace products {
class TqzExisteVariante;
}
namespace stock {
class TqzBuscarPorEAN;
class TqzTienePedidosPendientes;
} // namespace stock

namespace purchases {

class TComunDocumentosCompras;
class TdcDocumentosComprasCab;
class TdcDocumentosComprasLin;
class TdcProveedores;
using documents::TGuardaDocumento;
using documents::ItemMenuDocumento;
using documents::TItemMenuDocumento;

// A regime whose lines carry no VAT type: exempt, intra-community, import.
inline bool RegimenSinTipoIVA(int regimen) { return regimen == 2 || regimen == 4 || regimen == 5; }

// The supplier's data copied into a purchase quote's or order's header
// (the header's series and, when it is being inserted, the supplier's own
// series; the delivery address is the supplier's).
void CopiarDatosProveedorDocumentoCompra(TkxDataComponent& cab, const TkxDataComponent& proveedor);

class TpcEdicionDocumentosCompras : public documents::TpcEdicionDocumentos {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given. The owner calls Cab()->SetTipoDoc(1 or 2) right after.
    explicit TpcEdicionDocumentosCompras(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionDocumentosCompras() override;

    int TipoDoc() const;
    TdcDocumentosComprasCab* Cab() const { return m_cab; }
    TdcDocumentosComprasLin* Lin() const { return m_lin; }
    TComunDocumentosCompras* Comun() const { return m_comun; }
    TdcProveedores* GetProveedores();

    // The menus the windows copy (the items run the component's rules).
    QList<TItemMenuDocumento> MenuNumero();
    QList<TItemMenuDocumento> MenuProveedor();
    QList<TItemMenuDocumento> MenuProducto();
    QList<TItemMenuDocumento> MenuCantidades();
    // The line's batch: "Asignar Automático" (the next number of counter
    // 23 for the header's series and date; a batch already typed is
    // replaced only when the user confirms) and "Contadores...".
    QList<TItemMenuDocumento> MenuNumeroSerie();
    void AsignarNumeroSerie();
    // The line's price: "Históricos" (ElegirPrecioHistorico) and
    // "Tarifas Proveedores".
    QList<TItemMenuDocumento> MenuPrecioCompra();
    // The line's project: "Ficha" (the project window on it).
    QList<TItemMenuDocumento> MenuProyecto();

    // ===== hooks the screen sets (the tests answer them) ==================
    // Besides the frame's: the supplier's note number and date of a receipt
    // (TqzPV202C); false: cancelled.
    std::function<bool(QString& albaran, QDate& fecha)> PedirAlbaranProveedor;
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
    // without showing it: its code, empty when none was made.
    std::function<QString(int proveedor, const QString& referencia)> CrearProductoProveedor;

    // ===== loading ========================================================
    // key: [TipoDoc, Numero] or [TipoDoc, Numero, Linea].
    void IrADocumento(const Variant& clave);
    void AbrirLineas(const Variant& clave);
    void AbrirLineasActuales();
    void Refrescar();
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);

    // ===== the header =====================================================
    // 3 quotes, 4 orders, 0 anything else.
    int GetClaseContador() const;
    void AsignarNumero();
    void VerContadores();
    bool AsignarAutomaticoActivo() const;
    // The steps of RecalcularLineas.
    enum TPaso : int { kPasoTipoIVA = 1, kPasoPrecios = 2, kPasoDtoProveedor = 3, kPasoAlmacen = 4 };
    // VAT type, prices (with conPrecios), supplier discount and warehouse
    // of every line.
    void RecalcularLineas(bool conPrecios);
    void ActualizarLineas(const QList<int>& pasos);
    void EditarComentario();

    // ===== states, conversions, prints ====================================
    void PasarAHistorico();
    void Retroceder();
    void ConvertirAPedido();
    void RecibirPedido();
    void ImprimirPresupuesto();
    void ImprimirPedido();

    // ===== the lines ======================================================
    void InsertarLinea();
    // The price search for the current line: the full one, or the quantity
    // breaks only.
    void BuscarPrecio(bool completa);
    void CambiarProducto();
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
    void SeleccionarLineas() override;

private:
    void InstalarEventosCabecera();
    void InstalarReglasCabecera();
    void InstalarEventosLineas();
    void InstalarReglasLineas();

    // header
    bool EnHistorico() const;
    void CambiarEstado(const QString& pregunta, int estado);
    void ValidarCentro(TField* centro);
    void CambiarCentro(TField* centro);
    void ValidarSerie();
    void ValidarProveedor(TField* campo);
    void CopiarProveedor();
    void CambiarFechaEntrega();
    void CambiarRegimen();
    void AsignarCotizacion();
    void TextoNIF(TField* campo, const QString& texto);
    void CalcularSumaImportes();

    // lines
    stock::TqzBuscarPorEAN* BuscadorEAN();
    void CargarProductoYStock(const QString& producto, const QString& almacen);
    void TextoProductoLinea(TField* campo, const QString& texto);
    void ValidarProducto(const QString& codigo);
    void AsignarTipoIVA();
    void CambioTipoIVA();
    void CambioCantidad();
    void CambioUnidades();
    void CambioEnvases();
    void CambioCantRecibida();
    void CambioEnvasesRecibidos();
    void CambioUnidadMedida();
    void CantidadesIntrastat();
    void CalcularLinea();
    void PrecioCambiado();
    void ValidarReferencia(TField* campo);
    void CambioReferencia(TField* campo);
    void LinBeforeInsert();
    void LinAfterInsert();
    void LinBeforeEdit();
    void LinAfterEdit();
    void LinBeforePost();
    void LinAfterPost();
    void LinBeforeDelete();
    void ComprobarLimitesCantidad();

    TdcDocumentosComprasCab* m_cab = nullptr;
    TdcDocumentosComprasCab* m_cabBusqueda = nullptr;
    TdcDocumentosComprasLin* m_lin = nullptr;
    TdcProveedores* m_proveedores = nullptr;
    TComunDocumentosCompras* m_comun = nullptr;
    masters::TdcCentros* m_centros = nullptr;
    stock::TqzTienePedidosPendientes* m_pendientes = nullptr;
    stock::TqzBuscarPorEAN* m_buscarEAN = nullptr;
    products::TqzExisteVariante* m_existeVariante = nullptr;

    QString m_centroUsuario;
    int m_serieCentro = 1;
    QString m_almacenCentro;
    int m_proveedorAnterior = 0;
    QString m_productoAnterior;
    Money m_unidadesAntes, m_importeAntes;
    Money m_cantMinimaTarifa;
    Money m_ultimoCoste;
    QString m_productoAsociado;
    Money m_unidadesAsociado;

    bool m_forzado = false;
    bool m_recienAbierto = false;
    bool m_recalculando = false;
    bool m_precioCambiado = false;
    bool m_copiandoProveedor = false, m_guardandoCabecera = false;
    bool m_aplicandoProducto = false, m_validandoProducto = false, m_anadiendoPorCodigo = false;
    bool m_buscandoPrecio = false, m_cambiandoUnidadUsuario = false, m_copiandoDtoCabecera = false;
    bool m_cambiandoCantidad = false, m_cambiandoEnvases = false;
    bool m_cambiandoFechas = false;
};

} // namespace purchases
