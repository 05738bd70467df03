// What the line rules of the stock documents (the journals, the transfers)
// share: the reading of a company weight barcode, the variant checks of a
// line before its post and the product actions of a line.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class TField;
class TkxBatchedInserts;
class TkxDataComponent;

namespace products {
class TqzExisteVariante;
} // namespace products

namespace stock {

struct TItemMenuDiario;

// A company weight barcode read: the product code after the prefix
// (EANPesoCodigoLong characters) and the weight after it (EANPesoPesoLong
// digits, the decimal separator before the digit at EANPesoPesoPosDecimales).
struct TCodigoPeso {
    QString Producto;
    Money Peso;
};
TCodigoPeso LeerCodigoPeso(const QString& codigo);

// The text typed as a line's product, through the barcode steps: the
// reader's lead character (TPVCharLectorOptico) and a barcode that must be
// found ("No existe ningun Producto con el Código de Barras: "), a company
// weight barcode (`peso`), any other valid EAN found (`ean`, the finder
// holding what it found). False when the text is to be stored as typed.
class TqzBuscarPorEAN;
bool TextoProductoLinea(const QString& texto, TqzBuscarPorEAN& buscar, const std::function<void()>& ean,
                        const std::function<void(const QString& codigo)>& peso);

// The variants picked as lines of the product, the current line (new or
// the last) first and one appended for each further one, each with its
// quantity in `campoCantidad` and posted; rows of quantity 0 are skipped.
// When any was written a new line is appended. Returns how many.
struct TVarianteDiario;
int EscribirVariantes(TkxDataComponent& lineas, const QString& producto, const QList<TVarianteDiario>& variantes,
                      const char* campoCantidad);

// A product with variants needs some attribute, and its attributes must
// form one of its variants: field errors on `producto` naming `linea`.
void ComprobarVariantesLinea(TField* producto, TField* linea, const QString& atributo1, const QString& atributo2,
                             const QString& atributo3, int dimVariantes, products::TqzExisteVariante& existe);

// "Ficha", "Explorar", "Extracto" (F3), "Stocks" and "Histórico" of the
// line's product, warehouse, batch and expiry date, read when chosen.
using TAbrirModulo = std::function<void(const QString& clase, const Variant& valor, bool modal)>;
QList<TItemMenuDiario> MenuProductoLinea(const TAbrirModulo& abrir, TField* producto, TField* almacen, TField* lote,
                                         TField* caducidad);

// The new lines of a run in one transaction (a reader's import, a
// duplicate) kept and written together, up to 1,000 in a statement
// (TkxBatchedInserts), unless a customer's script runs on the component's
// events. Each line still passes every rule of its post; a stock figure of
// a product with lines kept is read only once they are written (the
// checker's AntesDeLeerStock), and the caller writes the rest (Escribir)
// before it reads the lines or commits. Lines not written when it goes
// are dropped with the transaction that failed.
class TqzStock;
class TLineasEnLote {
public:
    TLineasEnLote(TkxDataComponent& lineas, TqzStock& stock);
    ~TLineasEnLote();
    TLineasEnLote(const TLineasEnLote&) = delete;
    TLineasEnLote& operator=(const TLineasEnLote&) = delete;

    // The line's post, its product then kept. A refusal of the rules writes
    // the lines kept first: a database error of an earlier line is the
    // first fault, as it was when each line was written at once.
    void Post(const QString& producto);
    // Writes the lines kept.
    void Escribir();

private:
    TkxDataComponent& m_lineas;
    TqzStock& m_stock;
    std::unique_ptr<TkxBatchedInserts> m_lote;
    QSet<QString> m_productos;
};

} // namespace stock
