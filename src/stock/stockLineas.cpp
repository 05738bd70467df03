/*
 * Turns what is typed or scanned on a stock line into products, weights and variants, and writes
 * lines in batches. Text goes through the barcode steps, which hand their findings to the caller's
 * callbacks; picked variants are posted as lines, and the variant check raises field errors. The
 * batch writer shares its set of pending products with the stock checker through a callback, so a
 * stock read for one of them first forces a write. Its caller must finish with Escribir, since
 * destroying the writer writes nothing.
 */
#include "stock/stockLineas.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/data/kxCCC.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtilsCompany.h"
#include "products/dmProductosVariantes.h"
#include "stock/qzStock.h"
#include "stock/qmStock.h"
#include "stock/pcEdicionDiariosMovProductos.h"

#include <algorithm>

namespace stock {

TCodigoPeso LeerCodigoPeso(const QString& codigo)
{
    // Only the prefix's length is used: the digits are cut by position and not compared with it. A
    // code that is too short gives empty pieces, not an error.
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    const int prefijo = static_cast<int>(empresa.EANPesoDigitosPrefijo.size());
    const int largoCodigo = std::max<int>(0, empresa.EANPesoCodigoLong);
    const QString peso = codigo.mid(prefijo + largoCodigo, std::max<int>(0, empresa.EANPesoPesoLong));
    // The separator's position counts from 1, so position 3 leaves two whole digits: "01234"
    // becomes 01.234. The clamp keeps the cut inside the digits present.
    const int enteros = std::clamp<int>(empresa.EANPesoPesoPosDecimales - 1, 0, static_cast<int>(peso.size()));
    const QString entera = peso.left(enteros);
    const QString decimales = peso.mid(enteros);
    TCodigoPeso r;
    r.Producto = codigo.mid(prefijo, largoCodigo);
    // An empty side is filled with "0" so the text stays a number; text that still does not
    // convert gives weight zero.
    r.Peso = Money::FromSqlText(QStringLiteral("%1.%2").arg(entera.isEmpty() ? QStringLiteral("0") : entera,
                                                            decimales.isEmpty() ? QStringLiteral("0") : decimales))
                 .value_or(Money());
    return r;
}

bool TextoProductoLinea(const QString& texto, TqzBuscarPorEAN& buscar, const std::function<void()>& ean,
                        const std::function<void(const QString& codigo)>& peso)
{
    // The lead character marks text from the reader, so a code not found here is an error, while
    // typed text falls through as an ordinary product code.
    const QString lector = masters::RegistroEmpresaActiva().TPVCharLectorOptico;
    if (!lector.isEmpty() && !texto.isEmpty() && texto.at(0) == lector.at(0)) {
        const QString codigo = texto.mid(1, 20);
        if (!buscar.Buscar(codigo))
            RaiseStopFmt(QString::fromUtf8("No existe ningun Producto con el Código de Barras: %s"), {Variant(codigo)});
        ean();
        return true;
    }
    const QString codigo = texto.trimmed();
    if (!IsValidEAN(codigo)) return false;
    // The weight callback does not end the steps: the whole barcode is still looked up, and that
    // lookup decides the result.
    if (IsCompanyEan13(codigo)) peso(codigo);
    if (!buscar.Buscar(codigo)) return false;
    ean();
    return true;
}

int EscribirVariantes(TkxDataComponent& lineas, const QString& producto, const QList<TVarianteDiario>& variantes,
                      const char* campoCantidad)
{
    const auto campo = [&lineas](const char* nombre) { return lineas.FieldByName(QString::fromLatin1(nombre)); };
    const auto editando = [&lineas] {
        const TDataSetState st = lineas.DataSet()->State();
        return st == TDataSetState::Edit || st == TDataSetState::Insert;
    };
    // Quantities 5, 0 and 2 post two lines, append a third empty one and return 2.
    int escritas = 0;
    lineas.DisableControls();
    try {
        for (const TVarianteDiario& v : variantes) {
            if (v.Cantidad.IsZero()) continue;
            // Post ends the edit state, so the first variant uses a line already being edited and
            // later ones append their own.
            if (!editando()) lineas.Append();
            if (campo("Producto")->AsString().compare(producto, Qt::CaseInsensitive) != 0) campo("Producto")->SetAsString(producto);
            campo("Atributo1")->SetAsString(v.Atributo1);
            campo("Atributo2")->SetAsString(v.Atributo2);
            campo("Atributo3")->SetAsString(v.Atributo3);
            campo(campoCantidad)->SetAsCurrency(v.Cantidad);
            lineas.Post();
            ++escritas;
        }
    } catch (...) {
        // Controls must be enabled again on failure too, to balance the disable above. Lines
        // already posted are not undone here.
        lineas.EnableControls();
        throw;
    }
    lineas.EnableControls();
    if (escritas > 0) lineas.Append();
    return escritas;
}

void ComprobarVariantesLinea(TField* producto, TField* linea, const QString& atributo1, const QString& atributo2,
                             const QString& atributo3, int dimVariantes, products::TqzExisteVariante& existe)
{
    // Trimmed values serve both checks, so attributes holding only blanks count as missing.
    const QString a1 = atributo1.trimmed(), a2 = atributo2.trimmed(), a3 = atributo3.trimmed();
    if (a1.isEmpty() && a2.isEmpty() && a3.isEmpty())
        RaiseFieldError(producto,
                        Format(QString::fromUtf8("%s es un producto con variantes. Debe rellenar algún atributo o haga "
                                                 "clic en el botón del campo cantidad "),
                               {Variant(producto->AsString())}),
                        linea);
    if (!existe.Execute(producto->AsString(), a1, a2, a3, dimVariantes))
        RaiseFieldError(producto,
                        Format(QString::fromUtf8("%s no existe con la variante: %s. Asegurese que ha rellenado todos los "
                                                 "atributos de este producto"),
                               {Variant(producto->AsString()), Variant((a1 + u' ' + a2 + u' ' + a3).trimmed())}),
                        linea);
}

QList<TItemMenuDiario> MenuProductoLinea(const TAbrirModulo& abrir, TField* producto, TField* almacen, TField* lote,
                                         TField* caducidad)
{
    // The opener is copied because the actions run after this function returns; with an empty one
    // they do nothing. The fields are held as pointers and must outlive the menu.
    const auto ir = [abrir](const QString& clase, const Variant& valor, bool modal) {
        if (abrir) abrir(clase, valor, modal);
    };
    return {
        {QStringLiteral("Ficha"), QString(), [ir, producto] { ir(QStringLiteral("TqzPR002"), producto->Value(), false); }},
        {QStringLiteral("Explorar"), QString(),
         [ir, producto, almacen, lote] {
             ir(QStringLiteral("TqzPR011"), VarArrayOf({producto->Value(), almacen->Value(), lote->Value()}), false);
         }},
        {QStringLiteral("Extracto"), QStringLiteral("F3"),
         [ir, producto, almacen, lote, caducidad] {
             ir(QStringLiteral("TqzPR030"), VarArrayOf({producto->Value(), almacen->Value(), lote->Value(), caducidad->Value()}),
                true);
         }},
        {QStringLiteral("Stocks"), QString(), [ir, producto] { ir(QStringLiteral("TqzPR032"), producto->Value(), true); }},
        {QString::fromUtf8("Histórico"), QString(), [ir, producto] { ir(QStringLiteral("TqzPR002H"), producto->Value(), false); }},
    };
}

// ------------------------------------------------------------ lines written together

namespace {
constexpr int kLineasPorLote = 1000;
} // namespace

TLineasEnLote::TLineasEnLote(TkxDataComponent& lineas, TqzStock& stock) : m_lineas(lineas), m_stock(stock)
{
    // With custom events there is no batch, and Escribir then only clears the set.
    if (!lineas.HasCustomEvents()) m_lote = std::make_unique<TkxBatchedInserts>(*lineas.Query());
    m_stock.AntesDeLeerStock = [this](const QString& producto) {
        if (m_productos.contains(producto)) Escribir();
    };
}

// The callback captures this object, so it must be removed before the object goes.
TLineasEnLote::~TLineasEnLote() { m_stock.AntesDeLeerStock = nullptr; }

void TLineasEnLote::Post(const QString& producto)
{
    try {
        // Database errors are caught first and passed on without writing the kept lines; other
        // exceptions write them, and a failure in that write replaces the original exception.
        m_lineas.Post();
    } catch (const EDBEngineError&) {
        throw;
    } catch (...) {
        Escribir();
        throw;
    }
    // The stock read before this line no longer holds.
    m_stock.OlvidarStock(producto);
    // Nothing pending means the line needs no later write, so its product is not tracked.
    if (!m_lote || m_lote->Pending() == 0) return;
    m_productos.insert(producto);
    if (m_lote->Pending() >= kLineasPorLote) Escribir();
}

void TLineasEnLote::Escribir()
{
    // Clearing before the flush means a stock read made during it would not call back into this
    // method.
    m_productos.clear();
    if (m_lote && m_lote->Pending() > 0) m_lote->Flush();
}

} // namespace stock
