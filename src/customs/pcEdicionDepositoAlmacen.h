// The editing rules of the customs deposit, without a widget: the header
// (numbering from counter 26 of its series, a typed number that loads its
// deposit, the user's centre, the customer's data, the exchange rate, the
// closed guard, closing and reopening) and the lines (numbers 10000 apart,
// the product, its unit and VAT, exits stored negative, the amount from
// the customs quantity, the checks before a post and the exit refused
// beyond the batch's stock, checked in the write's own transaction with
// the batch held so that two programs never take a batch below zero), and
// the invoicing of a line into a sales delivery note with its deposit and
// storage charges. It keeps the record "Variables" the window shows beside
// the lines (the sum of the amounts, the current line's product figures)
// and the items of the pop-up menus of the number, the customer and the
// product. The deposit window (TqzPR601) owns one and answers its hooks;
// the tests answer the same hooks.
#pragma once

#include "customs/dmDepositoAlmacen.h"
#include "stock/pcEdicionStock.h"

#include <QDate>
#include <functional>

class TkxMemoryDataSet;

namespace documents {
struct TItemMenuDocumento;
} // namespace documents
namespace masters {
class TdcCentros;
class TdcTiposIVA;
} // namespace masters
namespace sales {
class TdcClientes;
} // namespace sales
namespace stock {
class TdcProductosStocks;
} // namespace stock

namespace customs {

// "Deposito Cerrado"
extern const QString kTextoDepositoCerrado;
// "Stock Insuficiente para la salida de la Partida: "
extern const QString kStockInsuficientePartida;

// What the invoicing dialog (TqzPR601A) shows and the user may change:
// the delivery note's series and date, the deposit charges (two products,
// the quantity and price of the first) and the storage (its product, the
// period, the units and fortnights, the price of a fortnight).
struct TFacturacionDeposito {
    int Serie = 1;
    QDate Fecha;
    bool FacturarGastos = false;
    QString DepositoCodigo, DepositoCodigo2;
    Money DepositoCant;
    Money DepositoPrecio = Money::FromUnits(100); // 0,01
    bool FacturarAlmacenaje = false;
    QString AlmacenajeCodigo;
    QDate Desde, Hasta;
    Money AlmacenajeCant;
    Money AlmacenajeQuincenas;
    Money AlmacenajePrecio = Money::FromUnits(27000); // 2,7
};

// The fortnights between two dates with their fraction, to four decimals.
Money Quincenas(const QDate& desde, const QDate& hasta);
// The storage line's price: a fortnight's price by the fortnights, rounded
// once to two decimals.
Money PrecioAlmacenaje(Money precioQuincena, Money quincenas);
// The storage's text line: "<price> * <fortnights> (15 days) = <amount>",
// the amount in the money format.
QString TextoAlmacenaje(Money precioQuincena, Money quincenas, Money precio);

// A flag raised for as long as it lives (the rules' guards).
struct TBandera {
    bool& b;
    bool antes;
    explicit TBandera(bool& x) : b(x), antes(x) { b = true; }
    ~TBandera() { b = antes; }
};

class TpcEdicionDepositoAlmacen : public stock::TpcEdicionStock {
public:
    explicit TpcEdicionDepositoAlmacen(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionDepositoAlmacen() override;

    TdcDepositoAlmacenCab* Cab() const { return m_cab; }
    TdcDepositoAlmacenLin* Lin() const { return m_lin; }

    // ===== hooks (and those of TpcEdicionStock) ==========================
    // The invoicing dialog on the proposal: true on "Aceptar", with what the
    // user left in it.
    std::function<bool(TFacturacionDeposito& datos)> PedirFacturacion;
    // A number typed that no deposit has: "Numero Inexistente: " + number.
    std::function<void(const QString& mensaje)> MostrarError;

    // ===== the state ======================================================
    // The one-row record "Variables": SumaImportes (the sum of the lines'
    // Importe) and the figures of the current line's product in its
    // warehouse: StockActual, Ubicacion, ReferenciaProducto,
    // CategoriaProducto, ComentarioProducto.
    TkxMemoryDataSet* Variables() const { return m_variables; }
    // The sum of the lines' Importe.
    Money SumaImportes() const;
    // The product figures of "Variables" read again for the current line
    // (all cleared for a line without product).
    void CargarCifrasProducto();
    bool Cerrado() const;
    void OpenDeposito(const QString& numero);
    void LoadLineas();
    bool Navigate(int direccion);
    void PostPending();
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);

    // ===== the pop-up menus ================================================
    // The number's: "Asignar Automático" (default) and "Contadores...".
    QList<documents::TItemMenuDocumento> MenuNumero();
    // The customer's, repeated by the window's "Cliente" menu: "Ficha",
    // "Consumo Ventas", "Histórico Ventas".
    QList<documents::TItemMenuDocumento> MenuCliente();
    // The line product's, repeated by the window's "Producto" menu:
    // "Ficha", "Consumo Ventas", "Histórico Ventas/Compras".
    QList<documents::TItemMenuDocumento> MenuProducto();
    // "Asignar Automático" is offered only while a new header is inserted.
    bool AsignarAutomaticoActivo() const;

    // ===== operations =====================================================
    void AsignarNumero();
    void InsertarLinea();
    // "¿Confirma el Cierre del Deposito?": every entry "Revisado" and every
    // batch at zero stock, else EStop and nothing changes.
    void Cerrar();
    // "¿Confirma el Retroceso?".
    void Retroceder();
    // The current line into a new delivery note; its number, or empty when
    // nothing was made.
    QString Facturar();
    // The proposal of the dialog for the current line.
    TFacturacionDeposito PropuestaFacturacion();
    // The delivery note of the current line as the dialog's data say, in one
    // transaction: its number. Refused (EStop) to a user whose group may
    // not use the sales delivery notes.
    QString CrearAlbaran(const TFacturacionDeposito& datos);

private:
    void InstalarCabecera();
    void InstalarLineas();
    void CabBeforeEdit();
    void CabBeforePost();
    void CambioNumero();
    void CopyClienteToCab();
    void CambioCotizacion();
    void LinBeforeInsert();
    void LinBeforePost();
    // The exit checked against the batch's stock, inside the write's
    // transaction, with the batch's entries held.
    void ComprobarStockSalida(const TRowValues& values, bool inserting);
    void CambioProducto();
    void CambioUnidadMedida();
    void CambioCantidad(TField* campo);
    void CambioImporte();
    void CalcImporte();
    void AssignTipoIVALin();
    void AsignarIVA();
    void ReaplicarLineas(bool tipoIVA);
    void RecalcularSuma();
    void CrearVariables();
    // The current line's product (empty: none, or no line).
    QString ProductoLinea() const;
    // The figures of the product (empty: cleared) in the line's warehouse.
    void CifrasProducto(const QString& producto);
    stock::TdcProductosStocks* ProductosStocks();
    bool ConfirmarOpcion(const QString& pregunta, const QString& titulo);
    int Decimales() const;
    void ComprobarPermisoFacturar();

    TdcDepositoAlmacenCab* m_cab;
    TdcDepositoAlmacenLin* m_lin;
    TdcDepositoAlmacenCab* m_buscarCab;
    TdcDepositoAlmacenLin* m_entradaLin;
    masters::TdcCentros* m_centros;
    masters::TdcTiposIVA* m_tiposIVA;
    sales::TdcClientes* m_clientes;
    TqzGetStockPartidaAlmacen* m_stockAlmacen;
    TqzGetStockPartida* m_stockPartida;
    TqzGetPrimeraEntradaPartida* m_primeraEntrada;
    TkxMemoryDataSet* m_variables = nullptr;
    stock::TdcProductosStocks* m_productosStocks = nullptr;

    QString m_centroUsuario;
    int m_serieCentro = 1;
    QString m_almacenCentro;
    int m_nuevaLinea = 10000;
    QString m_productoAnterior, m_partidaAnterior, m_productoEdicion;
    bool m_reabriendo = false;
    bool m_reaplicando = false;
    bool m_cambiandoNumero = false;
    bool m_cambiandoCantidad = false;
    bool m_copiandoCliente = false;
};

} // namespace customs
