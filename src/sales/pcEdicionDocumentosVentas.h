// The editing rules of sales quotes and orders, without a widget: one
// component for both kinds (TipoDoc 1 quote, 2 order, set on Cab() right
// after construction), told apart only where a rule tests the kind. The
// header with its defaults, numbering, centre, customer, history state,
// addresses, taxes and the rewrite of every line; the lines with products,
// barcodes, units, the ordered and to-send quantities, prices with a typed
// margin, measures, posting checks, numbering and order; the totals record
// "Variables" after every stored or deleted line; converting a quote,
// serving an order, printing and the linked documents; and the copy
// routines other areas call to fill a quote or order from a customer, a
// ship-to address, a product or a project. The quote window (TqzVE102) and
// the order window (TqzVE202) each own one component, bind its data
// components and menus and answer its hooks; the tests answer the same
// hooks.
//
// The rules run inside the data components' events: a rule that finds its
// guard set does nothing, so the field cascades never loop. Refusals are
// the framework's exceptions (EStop with a Spanish message, EAbort after a
// declined question); questions go through kxMessages.
#pragma once

#include "documents/pcEdicionDocumentos.h"
#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TDataSet;

// The master data, the stock classes and TTotalesFra are declared by
// documents' editing frame.
namespace products {
class TqzExisteVariante;
class TkxCalculoMultiplesCristal;
} // namespace products
namespace stock {
class TqzBuscarPorEAN;
} // namespace stock

namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;
class TdcDocumentosVentasLinComponentes;
class TdcClientes;
class TdcClientesDirEnvio;
class TdcVendedores;
class TcCreditoDisponibleCliente;
class TqzDesglosarBasesDocumentosVentas;
class TqzBuscarDatosCentro;
class TqzBuscarNIFDuplicado;
class TqzVentasBuscarPrecioYDtos;
class TqzVentasBuscarComision;
using documents::TTotalesFra;
struct TPrecioElegido;
struct TVarianteElegida;

// An entry of a menu the component offers (documents' TItemMenuDocumento).
using documents::ItemMenuDocumento;
using documents::TItemMenuDocumento;

// A row of the manufacturers' price catalogue picked from a find window
// (mode "PRICOL").
struct TLineaCatalogo {
    QString Marca, Referencia, Descripcion, TipoIVA;
    Money Tarifa, Dto1, Dto2, PVP, PorcIVA;
};

// What a product find window returned: the mode ("MS" several products
// in Codigos, "PRICOL" a catalogue row, otherwise one code in Codigos).
struct TProductosElegidos {
    QString Modo;
    QStringList Codigos;
    TLineaCatalogo Catalogo;
};

// The totals of a line's kit components as the components window gives
// them back.
struct TTotalesConjunto {
    int Componentes = 0;
    Money PrecioVenta, Coste;
    double PesoNeto = 0, PesoBruto = 0, Volumen = 0;
};

// --- the copy routines (no component state; other areas call them) ------
// Each writes through the data components' fields, so the field events run
// when the target is a component's own header or line.
void FillDocumentoVentaCabFromCliente(TdcDocumentosVentasCab& cab, TdcClientes& cliente);
void FillDocumentoVentaEnvioFromDirEnvio(TdcDocumentosVentasCab& cab, TdcClientes& cliente, TdcClientesDirEnvio& dirEnvio);
void FillDocumentoVentaLinFromProducto(TdcDocumentosVentasLin& lin, products::TdcProductos& producto);
void AssignTipoIVADocumentoVentaLin(TdcDocumentosVentasCab& cab, TdcDocumentosVentasLin& lin, products::TdcProductos& producto);
void AssignIVAREDocumentoVentaLin(TdcDocumentosVentasCab& cab, TdcDocumentosVentasLin& lin, masters::TdcTiposIVA& tiposIVA);
void FillDocumentoVentaCabFromProyecto(masters::TdcProyectos* proyectos, TdcDocumentosVentasCab* cab);

class TpcEdicionDocumentosVentas : public documents::TpcEdicionDocumentos {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given. The owner calls Cab()->SetTipoDoc(1 or 2) right after.
    explicit TpcEdicionDocumentosVentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionDocumentosVentas() override;

    // The kind edited: 1 quote, 2 order (the header component's).
    int TipoDoc() const;

    // ===== what the screens bind (pcEdicionDocumentosVentas.cpp) ==========
    TdcDocumentosVentasCab* Cab() const { return m_cab; }
    TdcDocumentosVentasLin* Lin() const { return m_lin; }
    // The totals record (Variables()): SumaImportes, CosteTotal,
    // MargenTotal, BeneficioTotal, SumaSuplidos, ImporteIVA, TotalConIVA.
    TcCreditoDisponibleCliente* Credito() const { return m_credito; }

    // The data components created on first use (hourglass cursor, owned;
    // the master data's are the frame's).
    TdcClientes* GetClientes();
    TdcClientesDirEnvio* GetClientesDirEnvio();
    TdcVendedores* GetVendedores();
    // Created on first use without the hourglass.
    TdcDocumentosVentasCab* GetCabBusqueda();
    TdcDocumentosVentasLinComponentes* GetComponentes();

    // The menus the windows copy (the items run the component's rules).
    QList<TItemMenuDocumento> MenuNumero();
    QList<TItemMenuDocumento> MenuCliente();
    QList<TItemMenuDocumento> MenuProyecto();
    QList<TItemMenuDocumento> MenuProducto();
    QList<TItemMenuDocumento> MenuCantidades();
    QList<TItemMenuDocumento> MenuPrecio();

    // ===== hooks the screen sets (the tests answer them) ==================
    // Besides the frame's (information and status bars, saving and
    // refreshing, opening windows, the lines grid's column, the number's
    // control, the batch picker, the memo editor):
    // Pickers. Each returns false when closed without a choice.
    // Ship-to address of the customer (TqzVE004B), kind "PK".
    std::function<bool(int cliente, QString& codigo)> ElegirDireccionEnvio;
    // Product find window (TqzPR010, kind "DOCUMENT") from the line's code.
    std::function<bool(const QString& texto, TProductosElegidos& elegidos)> ElegirProductos;
    // The catalogue window (TqzPR410, mode "PRESUP").
    std::function<bool(TLineaCatalogo& linea)> ElegirCatalogo;
    // The variant selector (TqzPR002VU) from the line's attributes and
    // quantity.
    std::function<bool(const QString& producto, const QString& atributo1, const QString& atributo2, double cantidad,
                       const QString& atributo3, QList<TVarianteElegida>& variantes)>
        ElegirVariantes;
    // A price from the customer and product price history (TqzVE302K).
    std::function<bool(int cliente, const QString& producto, const QDate& fecha, TPrecioElegido& precio)> ElegirPrecio;
    // Products the customer bought (TqzVE508) with the document's products
    // ("A|B|"): the mode ("MS" several) and the codes.
    std::function<bool(int cliente, const QString& productos, TProductosElegidos& elegidos)> ElegirConsumo;
    // The kit components of the current line (TqzVE202D), modally; with
    // totales set the window totals its components into it.
    std::function<void(TTotalesConjunto* totales)> VerComponentes;
    // The paste dialog over the lines: the default and the chosen columns
    // (in and out); true when accepted.
    std::function<bool(const QString& columnasDefecto, QString& columnas)> PegarDesdeExcelDialogo;
    // The user's window variable "ExcelColumns".
    std::function<QString()> LeerColumnasExcel;
    std::function<void(const QString& columnas)> GuardarColumnasExcel;
    // "Crear Albarán" (TqzVE202c): the delivery-note date; false: cancelled.
    std::function<bool(QDate& fecha)> PedirFechaAlbaran;
    // The convert question ("Convertir a Pedido"): true for "&Si".
    std::function<bool()> ConfirmarConversion;
    // The result grid of a serving that made several documents (TqzVE290A).
    std::function<void(TkxMemoryDataSet* resultado)> MostrarResultadoServir;

    // ===== loading and navigation (pcEdicionDocumentosVentas.cpp) ========
    // key: [TipoDoc, Numero] or [TipoDoc, Numero, Linea].
    void AbrirDocumento(const Variant& clave);
    void CargarLineas(const Variant& clave);
    void CargarDocumentoActual();
    void Refrescar();
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);
    // Whether "Asignar Automático" is on (a header being inserted).
    bool AsignarAutomaticoActivo() const;

    // ===== header: defaults, numbering, centre, customer, history ========
    // (pcEdicionDocumentosCab.cpp)
    int GetClaseContador() const;
    void AsignarNumero();
    void Retroceder();
    void PasarAHistorico();
    void ValidarCambioCliente();
    void AplicarCliente();
    void CargarCliente(int codigo);
    void VerContadores();
    QString CentroUsuario() const { return m_centroUsuario; }
    int SerieCentro() const { return m_serieCentro; }
    QString AlmacenCentro() const { return m_almacenCentro; }

    // ===== header: address, project, agent, currency, dates, taxes =======
    // (pcEdicionDocumentosCabDatos.cpp)
    // Action codes: 1 VAT type, 2 price search, 3 customer discount,
    // 4 commission, 5 cost, 6 warehouse.
    void ActualizarLineas(const QList<int>& acciones, bool desactivarControles);
    void RecalcularLineas(bool conPrecios);
    void AsignarCotizacion();
    void BuscarDireccionEnvio();
    void ActualizarTipoIVALinea();
    void EditarComentario();
    void EditarReciboACuenta();
    void VerificarNIFCliente();
    // The receivables' payment on account (GestionarReciboACuenta) with
    // [document word, bill number, account, customer, date, document
    // number]; answers the bill number it leaves (0: the bill was deleted).
    // Unset: the one the bills' library registered
    // (GestionarReciboACuentaRegistrado); without either the routine opens
    // through AbrirModulo and nothing is stored.
    std::function<int(const VariantList& argumentos)> GestionarReciboACuenta;

    // ===== lines: products, barcodes, units, quantities ==================
    // (pcEdicionDocumentosLin.cpp)
    void AplicarProducto();
    void ValidarProducto(const QString& codigo);
    void CargarProductoYStock(const QString& producto, const QString& almacen);
    void CambiarUnidadMedida();
    void AnadirLineaPorEAN(const QString& producto, const QString& codEAN, const QString& unidadMedida,
                           const QString& atributo1, const QString& atributo2, const QString& atributo3);
    void AnadirLineaPorEANPeso(const QString& codigo);
    void SeleccionarLote();

    // ===== lines: measures and the energy surcharge ======================
    // (pcEdicionDocumentosMedidas.cpp)
    // campo: the field changed (nullptr: none).
    void CalcularFacturacionPorMedida(TField* campo);
    Money CalcularCantidadEquivalente(Money piezas, double medida);
    void ValidarMedidas(TField* campo);
    void CalcularRecargoEnergetico();

    // ===== lines: prices, discounts, VAT, margin, cost, commission =======
    // (pcEdicionDocumentosPrecios.cpp)
    void AsignarTipoIVA();
    void AsignarCoste();
    void BuscarPrecioYDtos();
    void AsignarDtoCliente();
    void AsignarComision();
    void RecalcularDtoCantidad();
    void CalcularLinea();
    void AplicarMargen();
    void VerPreciosProducto();
    // Whether the user may change prices (refusals: kSinPermisoAccion).
    bool PuedeCambiarPrecios() const;

    // ===== lines: posting checks, OP link, kit components ================
    // (pcEdicionDocumentosControl.cpp)
    void ComprobarVinculoOP(bool borrando);
    bool TieneComponentes();
    void VerComponentesConjunto();
    void BuscarProductoAlternativo();

    // ===== line list: numbering, order, many lines, catalogue, paste =====
    // (pcEdicionDocumentosLista.cpp)
    void InsertarLinea();
    void SubirLinea();
    void BajarLinea();
    void PegarDesdeExcel();
    void BuscarProducto();
    void SeleccionarVariantes();
    void AnadirProductos(const QString& lista);
    void ImportarLineaPricol();

    // ===== totals and credit (pcEdicionDocumentosTotales.cpp) ============
    void CalcularTotales();
    // The credit check of the invoiced customer with an amount (0: the
    // customer's state only).
    void ComprobarCredito(Money importe);

    // ===== converting, serving, printing, linked documents ===============
    // (pcEdicionDocumentosOperaciones.cpp)
    void ConvertirAPedido();
    bool CrearPedidoDesdePresupuesto(QString& numeroPedido, bool mantener);
    bool CrearAlbaran();
    bool ServirPedido();
    void CambiarEstadoWeb(int serie, const QString& numero, int estado);
    void ImprimirDocumento();
    void ImprimirPedido();
    void CrearOrdenProduccion();
    void CrearPedidoCompra();
    void VerPedidoCompra();
    void VerDocumentoVinculado();
    void VerPresupuestoOrigen();
    void VerPedidoDestino();
    void VerAlbaranesPedido();
    void VerMemoLinea();
    void EditarDescripcionLinea();
    void VerPromocion();
    void AnadirConsumoCliente();

protected:
    // The document's lines read again in their order.
    void SeleccionarLineas() override;

private:
    // ----- frame (pcEdicionDocumentosVentas.cpp) --------------------------
    void CrearVariables();

    // ----- each subject binds its own events and field rules --------------
    void InstalarEventosCabecera();     // pcEdicionDocumentosCab.cpp (the header's dataset events)
    void InstalarEventosLineas();       // pcEdicionDocumentosControl.cpp (the lines' dataset events)
    void InstalarReglasCabecera();      // pcEdicionDocumentosCab.cpp
    void InstalarReglasCabeceraDatos(); // pcEdicionDocumentosCabDatos.cpp
    void InstalarReglasLineas();        // pcEdicionDocumentosLin.cpp
    void InstalarReglasMedidas();       // pcEdicionDocumentosMedidas.cpp
    void InstalarReglasPrecios();       // pcEdicionDocumentosPrecios.cpp
    void InstalarReglasControl();       // pcEdicionDocumentosControl.cpp
    void InstalarReglasLista();         // pcEdicionDocumentosLista.cpp
    void InstalarReglasOperaciones();   // pcEdicionDocumentosOperaciones.cpp

    // ----- header (pcEdicionDocumentosCab.cpp) -------------------------------
    // Whether the header is in history state and the component is not
    // writing it itself.
    bool EnHistorico() const;
    // Confirms the question and writes the state into the header.
    void CambiarEstado(const QString& pregunta, int estado);
    // The change of the header's customer: its fill, then the offer to
    // update the lines of a stored document.
    void CambiarCliente();

    // ----- header data (pcEdicionDocumentosCabDatos.cpp) ------------------
    void CambiarFecha();
    void CambiarFechaEntrega();
    // Runs the work with the header's pending change in one transaction;
    // on failure the document is read again as stored and the error goes on.
    void TodoElDocumento(const std::function<void()>& trabajo);

    // ----- lines (pcEdicionDocumentosLin.cpp) ------------------------------
    stock::TqzBuscarPorEAN* BuscadorEAN();
    void TextoProductoLinea(TField* campo, const QString& texto);
    void CambioCodEANLinea(const QString& codigo);
    bool AutoRellenarCantEnviar() const;
    bool EsAbono() const;
    void CambioCantidadLinea(TField* campo);
    void CambioUnidadesLinea(TField* campo);
    void CambioCantAEnviarLinea(TField* campo);
    void CambioUnidadesAEnviarLinea(TField* campo);
    void CambioEnvasesLinea();
    void CambioEnvasesAEnviarLinea();
    void ValidarCantAFacturar(TField* campo);
    void CantidadesIntrastatLinea();

    // ----- measures (pcEdicionDocumentosMedidas.cpp) -----------------------

    // ----- prices (pcEdicionDocumentosPrecios.cpp) -------------------------
    TqzVentasBuscarPrecioYDtos* BuscadorPrecios();

    // ----- posting checks (pcEdicionDocumentosControl.cpp) -----------------
    void LinBeforeEdit();
    void LinAfterEdit();
    void LinAfterInsert();
    void LinBeforePost();
    void LinBeforeDelete();
    // Loads the current line's product into GetProductos(); false without one.
    bool CargarProductoDeLinea();

    // ----- line list (pcEdicionDocumentosLista.cpp) ------------------------
    void LinBeforeInsert();
    // The first VAT type of the percentage; empty when none.
    QString TipoIVADePorcentaje(Money porcentaje);

    // ----- totals (pcEdicionDocumentosTotales.cpp) -------------------------

    // ----- operations (pcEdicionDocumentosOperaciones.cpp) -----------------
    void ImprimirConOpciones(const QString& clase);

    // ----- members ---------------------------------------------------------
    TdcDocumentosVentasCab* m_cab = nullptr;
    TdcDocumentosVentasCab* m_cabBusqueda = nullptr;
    TdcDocumentosVentasLin* m_lin = nullptr;
    TdcClientes* m_clientes = nullptr;
    TdcClientesDirEnvio* m_dirEnvio = nullptr;
    TdcVendedores* m_vendedores = nullptr;
    TdcDocumentosVentasLinComponentes* m_componentes = nullptr;
    TqzDesglosarBasesDocumentosVentas* m_desglosarBases = nullptr;
    TcCreditoDisponibleCliente* m_credito = nullptr;
    TqzBuscarDatosCentro* m_buscarCentro = nullptr;
    TqzBuscarNIFDuplicado* m_nifDuplicado = nullptr;
    TqzVentasBuscarPrecioYDtos* m_buscarPrecio = nullptr;
    TqzVentasBuscarComision* m_buscarComision = nullptr;
    stock::TqzBuscarPorEAN* m_buscarEAN = nullptr;
    products::TqzExisteVariante* m_existeVariante = nullptr;
    products::TkxCalculoMultiplesCristal* m_cristal = nullptr;

    // The component's state.
    QString m_centroUsuario;
    int m_serieCentro = 1;
    QString m_almacenCentro;
    QDate m_fechaAnterior;
    int m_clienteAnterior = 0;
    QString m_productoAnterior;
    QString m_productoAsociadoPendiente;
    double m_cantidadAsociado = 0;
    double m_cantAEnviarAsociado = 0;
    bool m_permitirEdicionHistorico = false;
    bool m_sinComprobarLineas = false;
    bool m_sinComponentes = false;

    // Guards: set for the duration of one rule, cleared on the way out
    // (TGuardaDocumento); a rule that finds its guard set does nothing.
    bool m_validandoCliente = false, m_aplicandoCliente = false, m_guardandoCabecera = false;
    bool m_actualizandoFechas = false;
    bool m_anadiendoPorCodigo = false, m_validandoProducto = false, m_aplicandoProducto = false;
    bool m_cambiandoCantidad = false, m_cambiandoUnidades = false;
    bool m_cambiandoCantAEnviar = false, m_cambiandoUnidadesAEnviar = false;
    bool m_calculandoPrecio = false, m_cambiandoDtoCantidad = false, m_asignandoDtoCliente = false;
    bool m_calculandoImportes = false, m_aplicandoMargen = false;
    bool m_calculandoMedida = false;
    // pcEdicionDocumentosTotales.cpp: the customer's credit left after the
    // last check (read again after the lines are read).
    bool m_creditoConocido = false;
    int m_creditoCliente = 0;
    Money m_creditoLibre;
    // The kit's components gave the line its cost: the post keeps it.
    bool m_costeDeComponentes = false;
};

// Sets a guard for the life of the object and clears it after.
using documents::TGuardaDocumento;

} // namespace sales
