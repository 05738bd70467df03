// The stock ledger of one product ("Extracto Producto") without a widget:
// the header record with the selection (product, warehouse, batch, expiry
// date, variant attributes) and the totals of entries, exits and stock of
// that selection read from the kept totals; the movements read a page at a
// time, newest first, each with the stock after it, counted back from the
// current stock and carried on across pages. A page is one seek of the
// movements' ledger index after the key of the last line shown and a limit
// (kExtractoProductoPagina lines and one more that tells that more follow),
// never the product's whole history. The window (TqzPR030) binds
// Cabecera() and Vista() and answers the hooks; the tests answer the same
// hooks.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TkxConnection;
class TkxMemoryDataSet;

namespace products {
class TdcProductos;
}

namespace stock {

// Movements of one page.
constexpr int kExtractoProductoPagina = 2500;
// The start of the marker line's "Nombre Origen" ("[F9] Más Lineas " and
// equals signs) that stands for the lines still to load.
extern const QString kExtractoProductoMarca;

// The window a line's document opens in, by the movement's Origen, and the
// value it is given: entries and exits and regularisations as [kind,
// document], transfers, production, purchases and sales by document, work
// orders as [2, document]; origins 6 and 7 open nothing (empty class).
struct TDocumentoMovimiento {
    QString Clase;
    Variant Valor;
};
TDocumentoMovimiento DocumentoDeMovimiento(int origen, const QString& documento);

class TpcExtractoProducto : public QObject {
public:
    // On the program's shared connection (MainConnection()) unless one is given.
    explicit TpcExtractoProducto(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TpcExtractoProducto() override;

    // The header record, appended and never posted: Texto1 "Producto",
    // Texto2 "Descripcion", Texto3 "Almacen", Texto4 "Lote", Texto5..Texto7
    // "Atributo 1".."Atributo 3", Fecha1 "Fecha Caducidad" (never narrows
    // the selection), Money1 "Entradas", Money2 "Salidas", Money3 "Saldo".
    TkxMemoryDataSet* Cabecera() const;
    // "DSExtractoLin": every line loaded, oldest first (Contador 1 is the
    // newest, the last line), the marker line at the top, captioned and
    // formatted for the grid: the movement's columns plus Entradas, Salidas,
    // Saldo (the stock after the movement) and Contador; the marker line has
    // no date and no Numero.
    TkxMemoryDataSet* Vista() const;
    // The products, made on first use (the navigation moves on them).
    products::TdcProductos* Productos() const;

    // Sets the selection without loading (empty texts: any; an invalid date: none).
    void SetSeleccion(const QString& producto, const QString& almacen, const QString& lote, const QDate& caducidad);
    // Loads the ledger of the header's selection: the product's name, the
    // totals and the first page; a blank product clears everything.
    void Cargar();
    // F9: the next page when lines are pending.
    void CargarMas();
    bool MasLineasPendientes() const;
    bool Cargando() const;
    // The first line of the view dated on or after the date, loading pages
    // while the date is older than the oldest loaded line; false for an
    // invalid date.
    bool IrAFecha(const QDate& fecha);
    // The document of the current line of the view through AbrirModulo; on
    // the marker line the next page is loaded instead. False when nothing
    // was opened.
    bool MostrarDocumento();
    // 0 first, 1 prior, 2 next, 3 last product; the batch and expiry date
    // are emptied and the new product loaded. False when it did not move.
    bool Navegar(int direccion);

    // Opens a module window by class name with a start value (non-modal).
    std::function<void(const QString& clase, const Variant& valor)> AbrirModulo;
    // The view was rebuilt: the grid repaints, the actions follow.
    std::function<void()> VistaCambiada;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void LeerTotales();
    void AbrirPagina();
    void CargarPagina(bool primera);
    // The view made again: the page's lines (in reading order) above those
    // shown, placed on the newest line after the first page, else on the
    // line of that counter.
    void MostrarLineas(std::vector<std::vector<Variant>> pagina, bool primera, int contador);
    void Limpiar();
};

} // namespace stock
