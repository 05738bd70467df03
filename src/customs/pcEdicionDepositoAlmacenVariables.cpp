// The record "Variables" the deposit window shows beside the lines (the sum
// of the amounts and the current line's product figures in its warehouse)
// and the items of the pop-up menus of the number, the customer and the
// line's product.
#include "customs/pcEdicionDepositoAlmacen.h"

#include "documents/pcEdicionDocumentos.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "stock/dmMovimientos.h"

namespace customs {

using documents::ItemMenuDocumento;
using documents::TItemMenuDocumento;

namespace {

const QString kSumaImportes = QStringLiteral("SumaImportes");
const QString kStockActual = QStringLiteral("StockActual");

// The product's texts in "Variables" and the product's field each comes
// from, with its size and caption.
struct TCifraTexto {
    const char* Variable;
    const char* Producto; // nullptr: the product's row in the warehouse
    int Tamano;
    const char* Etiqueta;
};
// A row without a product field is filled from Ubicacion in the warehouse's row, so a second
// nullptr row would show that same value. Other rows must name a field of the product; adding one
// here is enough for CrearVariables to create it and CifrasProducto to fill it.
const TCifraTexto kCifrasTexto[] = {
    {"Ubicacion", nullptr, 20, "Ubicación"},
    {"ReferenciaProducto", "Referencia", 20, "Referencia Producto"},
    {"CategoriaProducto", "Categoria", 30, "Categoria Producto"},
    {"ComentarioProducto", "Comentario", 120, "Comentario Producto"},
};

} // namespace

void TpcEdicionDepositoAlmacen::CrearVariables()
{
    auto* memoria = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    memoria->Initialize();
    TField* suma = memoria->AddBCDField(kSumaImportes);
    suma->SetDisplayLabel(QStringLiteral("Suma Importes"));
    suma->SetDisplayFormat(masters::RegistroEmpresaActiva().FmtMoneda);
    TField* stock = memoria->AddBCDField(kStockActual);
    stock->SetDisplayLabel(QStringLiteral("Stock Actual"));
    stock->SetDisplayFormat(QStringLiteral(";;#,###"));
    for (const TCifraTexto& c : kCifrasTexto)
        memoria->AddStringField(QString::fromLatin1(c.Variable), c.Tamano)->SetDisplayLabel(QString::fromUtf8(c.Etiqueta));
    m_variables = memoria->DataSet();
    m_variables->Open();
    // The one record is appended and left open, not posted here, so the other methods can write
    // its fields directly without an Edit.
    m_variables->Append();
    suma->SetAsCurrency(Money());
}

Money TpcEdicionDepositoAlmacen::SumaImportes() const { return m_variables->FieldByName(kSumaImportes)->AsCurrency(); }

void TpcEdicionDepositoAlmacen::RecalcularSuma()
{
    Money suma;
    if (m_lin->GetActive()) {
        TDataSet* ds = m_lin->DataSet();
        const TField* importe = LinCampo("Importe");
        // Adds up the rows through RecordValues without moving the cursor, so the current line
        // stays where it is after a post or a delete. With the lines closed the sum is zero.
        for (int i = 0; i < ds->RecordCount(); ++i) suma += ds->RecordValues(i)[importe->Index()].ToMoney();
    }
    m_variables->FieldByName(kSumaImportes)->SetAsCurrency(suma);
}

stock::TdcProductosStocks* TpcEdicionDepositoAlmacen::ProductosStocks()
{
    // Created on first use and kept for later calls. Go through this method first; CifrasProducto
    // reads the pointer itself just where this call has already succeeded in finding a row.
    if (!m_productosStocks) m_productosStocks = CreateDataComponent<stock::TdcProductosStocks>(this, m_connection);
    return m_productosStocks;
}

QString TpcEdicionDepositoAlmacen::ProductoLinea() const
{
    // A line being inserted counts even if the dataset still reports itself empty, as it may while
    // the first record of a deposit is being typed.
    return m_lin->GetActive() && (!m_lin->IsEmpty() || Editando(m_lin->DataSet())) ? LinCampo("Producto")->AsString().trimmed()
                                                                                   : QString();
}

void TpcEdicionDepositoAlmacen::CargarCifrasProducto() { CifrasProducto(ProductoLinea()); }

void TpcEdicionDepositoAlmacen::CifrasProducto(const QString& producto)
{
    // Each lookup runs just if the one before succeeded. A blank or unknown product gives zero
    // stock and clears the texts; a product without a row in the line's warehouse gives zero stock
    // and a blank Ubicacion, but its own texts are still shown.
    const bool hay = !producto.isEmpty() && Productos()->SelectByPK(Variant(producto));
    const bool enAlmacen =
        hay && ProductosStocks()->SelectByPK(VarArrayOf({Variant(producto), Variant(LinCampo("Almacen")->AsString())}));
    m_variables->FieldByName(kStockActual)
        ->SetAsCurrency(enAlmacen ? m_productosStocks->FieldByName(kStockActual)->AsCurrency() : Money());
    for (const TCifraTexto& c : kCifrasTexto) {
        TField* destino = m_variables->FieldByName(QString::fromLatin1(c.Variable));
        if (!hay) destino->Clear();
        else if (c.Producto) destino->SetAsString(m_productos->FieldByName(QString::fromLatin1(c.Producto))->AsString());
        else if (enAlmacen) destino->SetAsString(m_productosStocks->FieldByName(QStringLiteral("Ubicacion"))->AsString());
        else destino->Clear();
    }
}

// ------------------------------------------------------------ the pop-up menus

bool TpcEdicionDepositoAlmacen::AsignarAutomaticoActivo() const { return m_cab->GetState() == TDataSetState::Insert; }

QList<TItemMenuDocumento> TpcEdicionDepositoAlmacen::MenuNumero()
{
    return {ItemMenuDocumento("Asignar Automático",
                              [this] {
                                  // Tested again on the click, because the header may have left
                                  // the insert state since the menu was built.
                                  if (AsignarAutomaticoActivo()) AsignarNumero();
                              },
                              true),
            ItemMenuDocumento("Contadores...", [this] {
                Abrir(QStringLiteral("TqzGN031"), VariantList{Variant(static_cast<int>(kContadorDepositos)), CabCampo("Serie")->Value()},
                      false);
            })};
}

QList<TItemMenuDocumento> TpcEdicionDepositoAlmacen::MenuCliente()
{
    const auto cliente = [this] { return m_cab->GetActive() ? CabCampo("VenCliente")->AsInteger() : 0; };
    // The customer is read when the item is clicked, not when the menu is built, and 0 opens
    // nothing. The lambdas hold a copy of cliente because they outlive this method.
    const auto abrir = [this, cliente](const char* clase) {
        return [this, cliente, clase] {
            if (cliente() != 0) Abrir(QString::fromLatin1(clase), Variant(cliente()), false);
        };
    };
    return {ItemMenuDocumento("Ficha", abrir("TqzVE002"), true), ItemMenuDocumento("Consumo Ventas", abrir("TqzVE002C")),
            ItemMenuDocumento("Histórico Ventas", abrir("TqzVE002H"))};
}

QList<TItemMenuDocumento> TpcEdicionDepositoAlmacen::MenuProducto()
{
    const auto abrir = [this](const char* clase, bool conProducto) {
        return [this, clase, conProducto] {
            // The product is read on the click. With conProducto a line without one opens nothing;
            // the items that pass false open their window with an empty key instead.
            const QString codigo = ProductoLinea();
            if (conProducto && codigo.isEmpty()) return;
            Abrir(QString::fromLatin1(clase), codigo.isEmpty() ? Variant() : Variant(codigo), false);
        };
    };
    return {ItemMenuDocumento("Ficha", abrir("TqzPR002", true), true), ItemMenuDocumento("Consumo Ventas", abrir("TqzPR002C", false)),
            ItemMenuDocumento("Histórico Ventas/Compras", abrir("TqzPR002H", false))};
}

} // namespace customs
