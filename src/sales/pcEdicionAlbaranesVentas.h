// The editing rules of a sales delivery note, without a widget: the header
// with its defaults, customer, numbering, addresses, taxes and the rewrite
// of every line; the lines with their products, barcodes, units, prices,
// discounts, measures, posting checks, numbering and order; the totals
// record "Variables" after every stored or deleted line; and the copy
// routines other areas call to fill a note from a customer, a ship-to
// address, a product or a project. The delivery-note window (TqzVE302) and
// the point-of-sale screen each own one component, bind its data components
// and answer its hooks; the tests answer the same hooks.
//
// The rules run inside the data components' events: a rule that finds its
// guard set does nothing, so the field cascades never loop. Refusals are
// the framework's exceptions (EStop with a Spanish message, EAbort after a
// declined question); questions go through kxMessages.
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"
#include "portfolio/cxRegistroCaja.h"
#include "portfolio/dmCajas.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TDataSet;
class TField;
class TkxConnection;
class TkxDataComponent;
class TkxMemoryDataSet;

namespace masters {
class TdcContadores;
class TdcMonedas;
class TdcTiposIVA;
class TdcTiposIRPF;
class TdcProyectos;
class TdcCodigosPostales;
class TspGetCotizacionMoneda;
} // namespace masters
namespace products {
class TdcProductos;
class TdcProductosUnidadesMed;
class TqzExisteVariante;
class TkxCalculoMultiplesCristal;
} // namespace products
namespace stock {
class TdcProductosStocks;
class TqzStock;
class TqzBuscarPorEAN;
} // namespace stock

namespace documents {
class TTotalesFra;
}
namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasLin;
class TdcAlbaranesVentasLinComponentes;
class TdcClientes;
class TdcClientesDirEnvio;
class TdcVendedores;
class TcCreditoDisponibleCliente;
class TqzDesglosarBasesAlbaran;
class TqzSumarUnidadesAlbaran;
class TqzBuscarDatosCentro;
class TqzBuscarNIFDuplicado;
class TqzVentasBuscarPrecioYDtos;
class TqzVentasBuscarComision;
class TqzGetUltimoNumeroFactura;
using documents::TTotalesFra;
class TVE302Visor;

// "No tiene permiso para realizar esta acción"
extern const QString kSinPermisoAccion;

// A price picked from the price history or typed in by a paste: what the
// line takes. Empty members leave the line's value; so does an empty unit
// of measure.
struct TPrecioElegido {
    std::optional<Money> Precio;
    std::optional<Money> Dto1, Dto2, Dto3, DtoCantidad, DtoCliente;
    QString UnidadMedida;
};

// An entry of a field's pop-up menu or of a window's menu
// (pcEdicionDocumentosVentas.h).
struct TItemMenuDocumento;

// One variant row of the variant picker: the attributes and the quantity.
struct TVarianteElegida {
    QString Atributo1, Atributo2, Atributo3;
    double Cantidad = 0;
};

// --- the copy routines (no component state; other areas call them) ------
// Each writes through the data components' fields, so the field events run
// when the target is a component's own header or line.
void FillAlbaranCabFromCliente(TdcAlbaranesVentasCab& cab, TdcClientes& cliente);
void FillAlbaranEnvioFromDirEnvio(TdcAlbaranesVentasCab& cab, TdcClientes& cliente, TdcClientesDirEnvio& dirEnvio);
void FillAlbaranLinFromProducto(TdcAlbaranesVentasLin& lin, products::TdcProductos& producto);
void AssignTipoIVAAlbaranLin(TdcAlbaranesVentasCab& cab, TdcAlbaranesVentasLin& lin, products::TdcProductos& producto);
void AssignIVAREAlbaranLin(TdcAlbaranesVentasCab& cab, TdcAlbaranesVentasLin& lin, masters::TdcTiposIVA& tiposIVA);
void FillAlbaranCabFromProyecto(masters::TdcProyectos* proyectos, TdcAlbaranesVentasCab* cab);

// Moves or copies a whole note (header, lines, kit components, packages and
// their contents) to a new number of the series, in the caller's
// transaction; with borrarOrigen the old note goes whole. False when the
// source does not exist.
bool CopiarAlbaranANumero(TkxConnection& connection, int numeroOrigen, int serie, bool borrarOrigen, int& numeroNuevo);
// The same with the numbers as the counters give them (texts such as
// "B00012"); the form the component uses.
bool CopiarAlbaranANumero(TkxConnection& connection, const QString& numeroOrigen, int serie, bool borrarOrigen,
                          const QString& numeroNuevo);

class TpcEdicionAlbaranesVentas : public TkxProcedureComponent {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given.
    explicit TpcEdicionAlbaranesVentas(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionAlbaranesVentas() override;

    TkxConnection* Connection() const { return m_connection; }

    // ===== what the screens bind =========================================
    TdcAlbaranesVentasCab* Cab() const { return m_cab; }
    TdcAlbaranesVentasLin* Lin() const { return m_lin; }
    // The totals record: SumaImportes, SumaSuplidos, ImporteIVA,
    // TotalAlbaranConIVA, CosteTotal, MargenTotal, BeneficioTotal.
    TkxMemoryDataSet* Variables() const { return m_variables; }
    Money Variable(const QString& nombre) const;
    TTotalesFra& Totales() const { return *m_totales; }

    // The data components, created on first use on the component's
    // connection under the hourglass cursor.
    TdcClientes* GetClientes();
    TdcClientesDirEnvio* GetDirEnvio();
    TdcVendedores* GetVendedores();
    masters::TdcMonedas* GetMonedas();
    masters::TdcTiposIVA* GetTiposIVA();
    masters::TdcTiposIRPF* GetTiposIRPF();
    masters::TdcProyectos* GetProyectos();
    masters::TdcCodigosPostales* GetCodigosPostales();
    masters::TdcContadores* GetContadores();
    masters::TspGetCotizacionMoneda* GetCotizaciones();
    products::TdcProductos* GetProductos();
    products::TdcProductosUnidadesMed* GetUnidadesMed();
    stock::TdcProductosStocks* Stocks() const { return m_stocks; }
    TdcAlbaranesVentasLinComponentes* GetComponentes();
    TdcAlbaranesVentasCab* GetCabBusqueda();
    stock::TqzStock* Stock() const { return m_stock; }
    TcCreditoDisponibleCliente* Credito() const { return m_credito; }

    // ===== hooks the screen sets (the tests answer them) ==================
    // The screen's information bar (an empty text hides it).
    std::function<void(const QString& texto)> MostrarInfo;
    // The screen saves its pending changes (TkxModuleDBForm.SaveData).
    std::function<void()> GuardarVentana;
    // Opens a module window by class name with a link value, modally or as
    // an MDI child. Unset: nothing opens.
    std::function<void(const QString& clase, const Variant& valor, bool modal)> AbrirModulo;
    // The lines grid goes to a column (a field name; empty: the first).
    std::function<void(const QString& campo)> EnfocarColumnaLinea;
    // Pickers. Each returns false when closed without a choice.
    // Ship-to address of the customer (TqzVE004B), starting from a text.
    std::function<bool(int cliente, const QString& texto, QString& codigo)> ElegirDireccionEnvio;
    // Postal code (several towns share it): code, town, province, country.
    std::function<bool(const QString& cp, QString& cpElegido, QString& poblacion, QString& provincia, QString& pais)>
        ElegirCodigoPostal;
    // Product search (TqzPR010) from a text: one code, or several.
    std::function<bool(const QString& texto, QStringList& codigos)> ElegirProductos;
    // Variants of a product with their quantities (the variant picker).
    std::function<bool(const QString& producto, QList<TVarianteElegida>& variantes)> ElegirVariantes;
    // Batch and expiry date of a product in a warehouse.
    std::function<bool(const QString& producto, const QString& almacen, QString& lote, QDate& caducidad)> ElegirLote;
    // A price from the customer and product price history (TqzVE302K).
    std::function<bool(int cliente, const QString& producto, const QDate& fecha, TPrecioElegido& precio)> ElegirPrecio;
    // Products the customer bought (TqzVE508): their codes.
    std::function<bool(int cliente, QStringList& productos)> ElegirConsumo;
    // The customer's own product reference.
    std::function<bool(int cliente, const QString& texto, QString& producto, QString& referencia)> ElegirReferenciaCliente;
    // A tariff price of the product ("Tarifas Producto", TqzVE302I).
    std::function<bool(const QString& producto, Money& precio)> ElegirTarifa;
    // The kit components of the current line (TqzVE302DC), modally.
    std::function<void()> VerComponentes;
    // The paste dialog: rows of cells, and the field name of each column.
    std::function<bool(QList<QStringList>& filas, QStringList& campos)> PegarFilas;
    // The barcode-reader text (one code and quantity per row).
    std::function<bool(QString& texto)> LeerLector;
    // An input box: true and the text typed, false when cancelled.
    std::function<bool(const QString& titulo, const QString& prompt, QString& valor)> PedirTexto;
    // A memo editor over a text: true when accepted.
    std::function<bool(const QString& titulo, QString& texto)> EditarTexto;

    // ===== loading and navigation =========================================
    void AbrirAlbaran(const Variant& clave);
    void CargarLineas(const Variant& numero);
    void CargarAlbaranActual();
    void Refrescar();
    bool LocalizarLinea(int linea);
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);
    // Whether "Asignar Automático" is on (a header being inserted).
    bool AsignarAutomaticoActivo() const;

    // ===== point of sale ==================================================
    void SetModoTPV(bool valor) { m_modoTPV = valor; }
    bool ModoTPV() const { return m_modoTPV; }
    // Reads the point-of-sale settings of the user (the TVE302E variables).
    void AplicarOpcionesTPV();
    QString Caja() const { return m_caja; }
    bool VisorActivo() const { return m_visorActivo; }
    bool VendedorObligatorio() const { return m_vendedorObligatorio; }
    bool ModoRapido() const { return m_modoRapido; }
    bool ImpresoraTicketsDefinida() const { return m_impresoraTicketsDefinida; }
    TVE302Visor* Visor() const { return m_visor; }
    void CerrarVisor();

    // ===== header: defaults, customer, numbering, modifiability ==========
    void InicializarCentro();
    QString CentroDefecto() const { return m_centroDefecto; }
    QString AlmacenCentro() const { return m_almacenCentro; }
    int SerieCentro() const { return m_serieCentro; }
    void AsignarNumero();
    void CheckModificable();
    void CargarCliente(int codigo);
    void CambiarSerie();
    bool CambiarSerieA(int serie);
    // The screen tells whether its active control is an edit of Numero (the
    // user overtypes the number to go to another note). Unset: never.
    std::function<bool()> EditandoNumero;

    // ===== header: addresses, agent, currency, taxes, all lines ==========
    // Action codes of AplicarALineas.
    void AplicarALineas(const QList<int>& acciones, bool desactivarControles);
    void RecalcularLineas(bool conPrecios);
    void ActualizarCotizacion();
    void BuscarDireccionEnvio();
    void BuscarCodigoPostal(const QString& campo);
    void VerificarNIFCliente();
    void EditarComentario();
    void EditarImporteLibre();
    void EditarReciboACuenta();
    void VerDocumentoVinculado();
    void VerFacturaDestino();
    void VerPedidoOrigen();
    void VerPresupuestoOrigen();

    // ===== lines: products, barcodes, units, quantities ==================
    void CargarProducto(const QString& producto, const QString& almacen);
    void ValidarProducto(const QString& producto);
    void AplicarProducto();
    void AsignarLineaDesdeEAN(const QString& producto, const QString& codEAN, const QString& atributo3,
                              const QString& atributo2, const QString& atributo1, const QString& unidadMedida);
    void AsignarLineaDesdeEANPeso(const QString& codigo);
    void SeleccionarVariantes();
    void AnadirLineaVariante(const QString& producto, const QString& atributo1, const QString& atributo2,
                             double cantidad, const QString& atributo3);
    void SeleccionarLote();
    void BuscarProducto();
    void VerStocks();
    // The buttons of the line's memo (TqzVE302M), description (the text
    // window), detail (TqzVE302D) and promotion (TqzVE081).
    void VerMemoLinea();
    void EditarDescripcionLinea();
    void VerDetalleLinea();
    void VerPromocion();
    // The line fields' pop-up menus; the product's is also the window's
    // "Producto" menu. The first entry of each is its default.
    QList<TItemMenuDocumento> MenuProducto();
    QList<TItemMenuDocumento> MenuCantidades();
    QList<TItemMenuDocumento> MenuPrecio();

    // ===== lines: prices, discounts, VAT, cost, commission ===============
    void BuscarPrecioLinea();
    void RecalcularDtoCantidad();
    void AsignarDtoClienteLinea();
    void AsignarCosteLinea();
    void CalcularComision();
    void CalcularImportesLinea();
    void VerPreciosProducto();
    void BuscarReferenciaCliente();
    // The button of PrecioVentaConIVA: a tariff price of the product
    // becomes the line's price.
    void VerTarifasProducto();
    // Whether the user may change prices (refusals: kSinPermisoAccion).
    bool PuedeCambiarPrecios() const;

    // ===== lines: measures and the energy surcharge ======================
    void CalcularMedidas();
    Money CantidadPorMedida(Money unidades, double medida);
    void ValidarMedidas(TField* campo);
    void CalcularRecargoEnergetico();

    // ===== lines: posting checks, stock, margin, extra products ==========
    bool TieneComponentes();
    void VerComponentesConjunto();
    void BuscarProductoAlternativo();

    // ===== line list: numbering, order, many lines =======================
    void InsertarLinea();
    void SubirLinea();
    void BajarLinea();
    void AnadirProductosMultiples(const QString& codigos);
    void AnadirConsumoCliente();
    void PegarDesdeExcel();
    void ImportarDeLector();
    void AnadirProductoTPV(const QString& producto, double unidades);
    int SiguienteLinea() const { return m_siguienteLinea; }

    // ===== totals, credit, the follow-ups of a stored line ===============
    void CalcularTotales();
    void AcumularCredito(Money importe);
    void ComprobarTarifaCentro();
    bool ConfirmarCambioTarifa(double sumaUnidades);

    // ===== printing, invoicing on the spot, stepping back, checkout ======
    // (pcEdicionAlbaranesFacturar.cpp)
    // What the invoice options window (TqzVE302C) is given.
    struct TPeticionFactura {
        int Serie = 0;
        int Cliente = 0; // the invoiced customer (FraCliente)
        QString Numero;
        bool NumeroBloqueado = false; // point of sale: the number is not typed
        QString FormaPago;
        Money Total;
        QString NumFactura; // the number the note already carries
    };
    // The invoice options window as the component drives it: shown
    // modally (true on an output button), its choices read, then asked to
    // invoice the note and send the invoice out.
    class TVentanaFacturar {
    public:
        virtual ~TVentanaFacturar() = default;
        virtual bool Mostrar(const TPeticionFactura& peticion) = 0;
        virtual QString FormaPago() const = 0;
        virtual bool PasarPorCaja() const = 0;
        virtual bool Facturar(const portfolio::TcxRegistroCaja& registro) = 0;
    };
    std::function<std::unique_ptr<TVentanaFacturar>()> CrearVentanaFacturar;
    // The print window of the note (TqzVE302B): true when closed with OK.
    std::function<bool(int serie, int cliente, const QString& numero, bool valorar)> VentanaImprimirAlbaran;
    // The print options of an existing invoice (TqzVE402C), modally.
    std::function<void(int serie, int cliente, const QString& numFactura)> VentanaImprimirFactura;
    // The cash form (TqzTP304): caption, the desks' payment methods and the
    // amount; false when cancelled, else its payment lines.
    std::function<bool(const QString& titulo, const QList<portfolio::TFormaPagoCaja>& formas, Money importe,
                       QList<portfolio::TcxRegistroCajaPago>& pagos)>
        FormularioCaja;
    // The simplified invoice on the ticket printer (TVE302E).
    std::function<void(const QString& numFactura)> ImprimirTicketFactura;
    // The restricted-area check (the administration's dialog); unset: the
    // user's own permission or kSinPermisoAccion.
    std::function<void()> ComprobarAccesoRestringido;
    // Reverses one invoice in a run of its own (TpuRetrocederFactura unless
    // set); false when refused.
    std::function<bool(const QString& numFactura)> RetrocederFactura;
    // Invoices the note of a checkout in one step (TpuFacturar unless set):
    // true and the invoice number when committed.
    std::function<bool(const QString& albaran, const portfolio::TcxRegistroCaja& registro, QString& numFactura)>
        FacturarCobro;

    void ImprimirAlbaran();
    void ImprimirFactura();
    void FacturarAlbaran();
    bool AnularFactura(bool preguntar);
    void Retroceder();
    void PasarPorCaja();
    void NuevaVenta();
    // The checks before printing, invoicing and checkout.
    void ComprobarAntesDeSalida();
    void ComprobarImporteMaxSinNIF(Money total);
    void ComprobarFitosanitarios();
    void CambiarFormaPago(const QString& formaPago);
    bool CobrarEnCaja(portfolio::TcxRegistroCaja& registro);
    void RevertirEstado();

private:
    // ----- construction and events (pcEdicionAlbaranesVentas.cpp) -------
    void CrearVariables();
    void InstalarEventosCabecera();   // pcEdicionAlbaranesCab.cpp
    void InstalarReglasLineas();      // pcEdicionAlbaranesLin.cpp (product, units, quantities)
    void InstalarBotonesLineas();     // pcEdicionAlbaranesLin.cpp (the line fields' buttons)
    void InstalarReglasPrecios();     // pcEdicionAlbaranesPrecios.cpp
    void InstalarReglasMedidas();     // pcEdicionAlbaranesMedidas.cpp
    void InstalarEventosLineas();     // pcEdicionAlbaranesControl.cpp (dataset events of the lines)
    void SetVariable(const QString& nombre, Money valor);
    void Info(const QString& texto) const;
    void Guardar() const;
    void Abrir(const QString& clase, const Variant& valor, bool modal) const;
    TField* CabCampo(const QString& campo) const;
    TField* LinCampo(const QString& campo) const;

    // ----- header rules (pcEdicionAlbaranesCab.cpp) ---------------------
    void NuevaCabecera();
    void ValidarCliente(TField* campo);
    void AplicarCliente(TField* campo);
    void SaltarANumero(TField* campo);
    void ValidarCodigoPostal(TField* campo);
    void NIFTecleado(TField* campo, const QString& texto);
    // Runs the work (a header change and the rewrite of the lines) in one
    // transaction; on failure the note is read again as stored and the
    // error passes on.
    void EnTransaccion(const std::function<void()>& trabajo);
    void AplicarALineasSiLibre(const QList<int>& acciones, bool desactivarControles);

    // ----- line rules (pcEdicionAlbaranesLin/Precios/Medidas.cpp) --------
    stock::TqzBuscarPorEAN* BuscarEAN();
    TqzVentasBuscarPrecioYDtos* BuscadorPrecios();
    // The trimmed Producto is empty (a free line).
    bool EsLineaSinProducto() const;
    // Producto typed: reader prefix, barcodes and weight barcodes.
    void TextoProductoLinea(TField* campo, const QString& texto);
    void CambioCodEANLinea(const QString& codigo);
    void CambioUnidadMedidaLinea();
    void CambioCantidadLinea();
    void CambioUnidadesLinea();
    void CambioEnvasesLinea();
    void CantidadesIntrastatLinea();
    void CalcularLibreEnteroLinea();
    void ValidarReferenciaCliente(const QString& referencia);
    // Productos holds the line's product (read again when it does not).
    void ProductoDeLinea();

    // ----- posting checks, list, totals (pcEdicionAlbaranesControl/Lista/Totales.cpp)
    void LinBeforeInsert();
    void LinAfterInsert();
    void LinBeforeEdit();
    void LinAfterEdit();
    void LinBeforePost();
    void LinAfterPost();
    void LinBeforeDelete();
    void LinAfterDelete();
    void LinEstadoCambiado();
    // The product of the current line loaded in Productos (false: a free line).
    bool CargarProductoDeLinea();
    void MoverLinea(bool subir);
    void SeleccionarLineasAlbaran();
    int m_estadoLineas = 0; // the lines dataset's state as last seen
    // The customer's credit left after the last check (AcumularCredito).
    bool m_creditoConocido = false;
    int m_creditoCliente = 0;
    Money m_creditoLibre;

    // ----- members -------------------------------------------------------
    TkxConnection* m_connection = nullptr;
    TdcAlbaranesVentasCab* m_cab = nullptr;
    TdcAlbaranesVentasCab* m_cabBusqueda = nullptr;
    TdcAlbaranesVentasLin* m_lin = nullptr;
    TdcClientes* m_clientes = nullptr;
    TdcClientesDirEnvio* m_dirEnvio = nullptr;
    masters::TdcProyectos* m_proyectos = nullptr;
    TdcAlbaranesVentasLinComponentes* m_componentes = nullptr;
    TdcVendedores* m_vendedores = nullptr;
    masters::TdcMonedas* m_monedas = nullptr;
    masters::TdcTiposIVA* m_tiposIVA = nullptr;
    masters::TdcTiposIRPF* m_tiposIRPF = nullptr;
    products::TdcProductos* m_productos = nullptr;
    products::TdcProductosUnidadesMed* m_unidadesMed = nullptr;
    masters::TdcCodigosPostales* m_codigosPostales = nullptr;
    masters::TspGetCotizacionMoneda* m_cotizaciones = nullptr;
    stock::TdcProductosStocks* m_stocks = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    TcCreditoDisponibleCliente* m_credito = nullptr;
    TqzGetUltimoNumeroFactura* m_ultimoNumeroFactura = nullptr;
    stock::TqzStock* m_stock = nullptr;
    TqzDesglosarBasesAlbaran* m_desglosarBases = nullptr;
    TqzSumarUnidadesAlbaran* m_sumarUnidades = nullptr;
    products::TkxCalculoMultiplesCristal* m_cristal = nullptr;
    TqzBuscarNIFDuplicado* m_nifDuplicado = nullptr;
    products::TqzExisteVariante* m_existeVariante = nullptr;
    TqzBuscarDatosCentro* m_datosCentro = nullptr;
    TqzVentasBuscarPrecioYDtos* m_buscarPrecio = nullptr;
    TqzVentasBuscarComision* m_buscarComision = nullptr;
    stock::TqzBuscarPorEAN* m_buscarEAN = nullptr;
    bool m_sinComponentes = false;
    TkxMemoryDataSet* m_variables = nullptr;
    std::unique_ptr<TTotalesFra> m_totales;
    TVE302Visor* m_visor = nullptr;

    bool m_confirmadaEdicionImpreso = false;
    QString m_centroDefecto;
    QString m_almacenCentro;
    QString m_vendedorTPV;
    int m_serieCentro = 1;
    Money m_unidadesCambioTarifa;
    QString m_tarifaCentro;
    int m_clienteAnterior = 0;
    QString m_productoAnterior;
    QString m_productoAAnadir;
    double m_unidadesAAnadir = 0;
    int m_siguienteLinea = 0;

    bool m_modoTPV = false;
    QString m_caja = QStringLiteral("CENTRAL");
    bool m_impresoraTicketsDefinida = false;
    bool m_visorActivo = false;
    bool m_vendedorObligatorio = false;
    bool m_modoRapido = false;

    // Guards: set for the duration of one rule, cleared on the way out
    // (TGuarda); a rule that finds its guard set does nothing.
    bool m_validandoCliente = false, m_aplicandoCliente = false, m_actualizandoCliente = false;
    bool m_sinComprobarModificable = false;
    bool m_aplicandoProyecto = false, m_aplicandoDirEnvio = false, m_aplicandoCodigoPostal = false;
    bool m_aplicandoProducto = false, m_validandoProducto = false, m_asignandoCodigo = false;
    bool m_cambiandoCantidad = false, m_cambiandoUnidades = false;
    bool m_calculandoPrecio = false, m_recalculandoDtoCantidad = false, m_asignandoDtoCliente = false;
    bool m_calculandoMedidas = false;
    bool m_recalculandoLineas = false;
};

// Sets a guard for the life of the object and clears it after.
class TGuardaAlbaran {
public:
    explicit TGuardaAlbaran(bool& guarda) : m_guarda(guarda) { m_guarda = true; }
    ~TGuardaAlbaran() { m_guarda = false; }
    TGuardaAlbaran(const TGuardaAlbaran&) = delete;
    TGuardaAlbaran& operator=(const TGuardaAlbaran&) = delete;

private:
    bool& m_guarda;
};

} // namespace sales
