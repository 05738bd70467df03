// The editing rules of the stock journals, without a widget: a journal of
// free entries and exits (CodDiario 0) and a regularisation (CodDiario 1),
// where the stock counted on each line becomes the entry or exit that
// brings the stock the program holds to the count. The journal windows
// (TqzPR310, TqzPR320) each own one component, tell it the kind they edit
// (SetDiario), bind its data components and answer its hooks; the tests
// answer the same hooks. The rules never write Movimientos: the database
// writes a saved line's movement (stockDiarios.h).
//
// The rules run inside the data components' events and guard against
// re-entrance, so the field cascades never loop. Refusals are the
// framework's exceptions (EStop with the message, the field error of a line
// check, EAbort after a declined question or the finalised-journal info);
// questions go through kxMessages.
//
// TpcDuplicarMovimientoDiario copies a journal into a new one of the same
// kind on a connection of its own.
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "stock/pcEdicionStock.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDataSet;
class TField;
class TkxConnection;

namespace masters {
class TdcCentros;
class TdcContadores;
} // namespace masters
namespace products {
class TdcAlmacenes;
class TdcProductos;
class TdcProductosUnidadesMed;
class TqzExisteVariante;
} // namespace products

namespace stock {

class TdcDiarioMovProductosCab;
class TdcDiarioMovProductosLin;
class TdcProductosStocks;
class TqpCalcularStock;
class TqzBuscarPorEAN;
class TqzPeriodoProtegidoAlmacen2;
class TqzStock;

// "No es posible Modificar o Borrar una vez se ha Finalizado la Regularización"
extern const QString kDiarioFinalizado;
// "Tipo Diario Incorrecto"
extern const QString kTipoDiarioIncorrecto;

// The counter that numbers a journal kind: 13 entries and exits (0), 14
// regularisations (1); any other kind raises kTipoDiarioIncorrecto.
int ContadorDiario(int codDiario);
// The stock filter of the movements up to and including a day ("..", then
// the day in the short date format).
QString FiltroHastaFecha(const QDateTime& fecha);
// The counter of batch numbers ("Asignar Automático" of NumeroSerie).
constexpr int kContadorLotes = 23;

// One grouped row of the barcode reader: product, batch, expiry date and
// the quantities read in and out.
struct TFilaLector {
    QString Producto;
    QString Lote;
    QDateTime FechaCaducidad;
    Money CantidadEntrada;
    Money CantidadSalida;
};

// What the reader import window hands over: the exit warehouse (the
// regularisation's warehouse on a regularisation), the entry warehouse
// (entries and exits only), a new location for the products read
// (regularisations only) and the grouped rows; and what to do once the
// document's lines of the rows are kept (the reader window moves its file).
struct TLecturaLector {
    QString AlmacenSalida;
    QString AlmacenEntrada;
    QString NuevaUbicacion;
    QList<TFilaLector> Filas;
    std::function<void()> AlGrabar;
};

// One variant picked with its quantity (the variant selector).
struct TVarianteDiario {
    QString Atributo1, Atributo2, Atributo3;
    Money Cantidad;
};

// An entry of a field's pop-up menu; the first of a list is its default.
struct TItemMenuDiario {
    QString Texto;
    QString Atajo;
    std::function<void()> Accion;
};

class TpcEdicionDiariosMovProductos : public TpcEdicionStock {
public:
    // On the program's shared connection (MainConnection()) unless one is
    // given. Reads the user's centre (no message when missing) and takes its
    // series and warehouse as the defaults.
    explicit TpcEdicionDiariosMovProductos(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcEdicionDiariosMovProductos() override;

    TdcDiarioMovProductosCab* Cab() const { return m_cab; }
    TdcDiarioMovProductosLin* Lin() const { return m_lin; }
    TqzStock* Stock() const { return m_stock; }

    // ===== hooks the window sets (and those of TpcEdicionStock) ==========
    // An input box: true and the text typed, false when cancelled.
    std::function<bool(const QString& titulo, const QString& prompt, QString& valor)> PedirTexto;
    // The stock-by-batch picker (TqzPR002F): true and the batch and expiry
    // date chosen (null: none).
    std::function<bool(const QString& producto, const QString& almacen, QString& lote, QDateTime& caducidad)>
        ElegirLote;
    // The reader import window (TqzPR900) for the journal kind, its
    // warehouse rows preset to the default warehouse: true on OK.
    std::function<bool(int codDiario, const QString& almacen, TLecturaLector& lectura)> LeerLector;
    // The progress dialog: a phase of n steps, one step with its task, the end.
    std::function<void(const QString& fase, int pasos)> ProgresoInicio;
    std::function<void(const QString& tarea)> ProgresoPaso;
    std::function<void()> ProgresoFin;

    // ===== the kind, defaults, loading and navigation ====================
    // The kind edited (0 entries and exits, 1 regularisation); also the
    // header's navigation; on a regularisation Tipo and Unidades are the
    // rules' own (read-only).
    void SetDiario(int codDiario);
    int Diario() const { return m_diario; }
    const QString& CentroDefecto() const { return m_centroDefecto; }
    int SerieDefecto() const { return m_serieDefecto; }
    const QString& AlmacenDefecto() const { return m_almacenDefecto; }
    // The journal of key [CodDiario, Numero] and its lines.
    void OpenDiario(const Variant& clave);
    // The lines of the header shown, by Linea; the first line's warehouse
    // becomes the default.
    void LoadLineas();
    // 0 first, 1 prior, 2 next, 3 last, within the kind; an unfinished
    // regularisation is offered its finalisation first. False (and a beep)
    // when no journal was reached.
    bool Navigate(int direccion);
    void GetDeleteQuestion(const TDataSet* dataSet, QString& pregunta);
    // Posts the header, then the line, when in an editing state.
    void PostPending();

    // ===== operations ====================================================
    void AssignNumero();
    void AssignLote();
    void SelectLote();
    void SelectVariantes();
    // Only for regularisations: no later than tomorrow; more than 8 days
    // back only with access to restricted areas and a confirmation.
    void CheckFechaRegularizacion(const QDateTime& fecha);
    void FinalizarRegularizacion();
    // A new price typed for the current line.
    void ModificarPrecio();
    // Values every line at the product's last cost (opcion 0, "&Ultimo
    // Coste") or net cost (1, "&Coste Neto Actual"), in one transaction: a
    // line that cannot be valued leaves the journal as it was and is named.
    void CambiarPrecioValoracion(int opcion);
    // The lines of a product group (the regularisation's "Agregar Grupo
    // Productos..."): after the pending changes are posted, one line per
    // product in the order given, in the warehouse given, numbered on from
    // the last line in steps of 10000, with a counted stock of 0 (so that it
    // moves the stock to zero until the count is typed). Unless `todos`, a
    // product whose stock calculated up to the journal's date is 0 gets no
    // line and no number. An error stops the run at that product with its
    // message; the lines already written stay.
    void AgregarGrupoProductos(const QStringList& productos, const QString& almacen, bool todos);
    // The reader import window, then the lines of what it read.
    void ImportLector();
    // The lines of the grouped reader rows given, in one transaction: a
    // refused row leaves the journal as it was and raises; AlGrabar of the
    // reading runs once the lines are kept.
    void ImportLector(const TLecturaLector& lectura);
    void PrintEtiquetas();

    // ===== the line's rules (the field events call them) =================
    // Loads the product (missing: the not-found error) and its stock row,
    // runs its warnings and checks the line's unit of measure.
    void SetProducto(const QString& producto, const QString& almacen);
    void RecalcLinea();
    void CalcDiferencia();
    // Bulk operations write lines without the interactive steps.
    bool ModoMasivo() const { return m_masivo; }
    void SetModoMasivo(bool valor) { m_masivo = valor; }

    // ===== the fields' pop-up menus (the windows copy them) ==============
    QList<TItemMenuDiario> MenuNumero();
    QList<TItemMenuDiario> MenuLote();
    QList<TItemMenuDiario> MenuProducto();
    QList<TItemMenuDiario> MenuCantidades();

    // The stock rows of the products, made on first use.
    TdcProductosStocks* Stocks();

private:
    // pcEdicionDiariosMovProductos.cpp: header rules and the journal.
    void InstalarCabecera();
    void LeerCentro(const QString& centro, bool obligatorio);
    void CabBeforeEdit();
    // A finalised journal: a beep, kDiarioFinalizado in the information
    // bar and a silent stop.
    void ComprobarNoFinalizado();
    void CabBeforePost();
    // pcEdicionDiariosMovProductosLin.cpp: line events and field rules.
    void InstalarLineas();
    void LinBeforeInsert();
    void LinAfterEdit();
    void LinBeforePost();
    void LinAfterPost();
    void TextoProducto(TField* campo, const QString& texto);
    void CambioProducto();
    void CambioCantidades(bool desdeCantidad);
    void CambioEnvases();
    void CambioUnidadMedida();
    void CambioStockFisico();
    void CambioEnvasesStockFisico();
    void CalcImporte();
    void CargarProducto(const QString& producto, const QString& almacen);
    void ComprobarVariantes();
    // pcEdicionDiariosMovProductosLector.cpp: barcodes, batches, variants,
    // prices and the reader import.
    void RellenarDesdeEAN();
    void RellenarDesdeEANPeso(const QString& codigo);

    TdcDiarioMovProductosCab* m_cab;
    TdcDiarioMovProductosLin* m_lin;
    products::TdcAlmacenes* m_almacenes;
    TqpCalcularStock* m_calcularStock;
    TqzStock* m_stock;
    TqzPeriodoProtegidoAlmacen2* m_periodo;
    masters::TdcCentros* m_centros;
    TdcProductosStocks* m_stocks = nullptr;

    int m_diario = 0;
    QString m_centroDefecto;
    int m_serieDefecto = 1;
    QString m_almacenDefecto;
    QString m_productoRecordado;
    int m_nuevaLinea = 10000;
    int m_estadoLineas = 0;
    bool m_masivo = false;
    // Re-entrance guards.
    bool m_recalculando = false;
    bool m_comprobandoProducto = false;
    bool m_fijandoFisico = false;
    bool m_rellenandoEAN = false;
    bool m_sincCantidades = false;
    bool m_sincFisico = false;
    // What the rules of the line in edit have read (its product and stock
    // row, the warehouse found, the movement's cost), kept while the line
    // stays in edit so that its steps do not read them again; the
    // warehouse found is kept for the whole of a bulk operation.
    struct TLeidoLinea {
        QString Producto, Almacen;
        QString AlmacenValidado;
        QString ClaveCoste;
        Money Coste;
        bool HayCoste = false;
    };
    TLeidoLinea m_leido;
    // Whether the product and stock row components hold those of the
    // product and warehouse, read in this edit of the line.
    bool ProductoCargado(const QString& producto, const QString& almacen) const;
};

class TpcDuplicarMovimientoDiario : public TkxProcedureComponent {
public:
    // On a connection of its own with the settings of `principal` (none:
    // the program's shared connection).
    explicit TpcDuplicarMovimientoDiario(QObject* owner = nullptr, TkxConnection* principal = nullptr);
    ~TpcDuplicarMovimientoDiario() override;

    // Opens the window of the journal kind on the new journal.
    std::function<void(const QString& clase, const Variant& valor, bool modal)> AbrirModulo;

    // Copies journal (codDiario, numero) into a new one of the same kind
    // with the series and date given, numbered from the kind's counter;
    // batches and quantities are not copied, and on a regularisation each
    // line's stock is that at the new date (an exit where it is negative).
    // Returns the new number.
    QString Duplicar(int codDiario, int serie, const QDateTime& fecha, const QString& numero);

    TkxConnection* Connection() const { return m_connection; }

private:
    TkxConnection* m_connection;
    masters::TdcContadores* m_contadores;
    TdcDiarioMovProductosCab* m_cabOrigen;
    TdcDiarioMovProductosLin* m_linOrigen;
    TdcDiarioMovProductosCab* m_cab;
    TdcDiarioMovProductosLin* m_lin;
    TqpCalcularStock* m_calcularStock;
    TqzPeriodoProtegidoAlmacen2* m_periodo;
};

} // namespace stock
