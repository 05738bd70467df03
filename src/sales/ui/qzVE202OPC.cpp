/*
 * Collects a supplier, a purchase order and the scope of lines, and has the rules object write the
 * purchase order. The options depend on each other: SetProducto fills the supplier list, a change
 * of supplier proposes a purchase order, and a text set on the purchase order may empty the
 * supplier. One rules object, made on first use, serves both these proposals and the final run in
 * Execute.
 */
#include "sales/ui/qzVE202OPC.h"

#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "sales/pcPedidoCompraPedido.h"
#include "sales/ui/qzVE202Vinculo_p.h"

namespace sales {

// Defined outside the unnamed namespace because the header declares it extern; that declaration is
// also what gives this const external linkage.
const QString kDebeSeleccionar = QStringLiteral("Debe seleccionar un ");

namespace {
const QString kLineaPedido = QStringLiteral("LineaPedido");
const QString kProveedor = QStringLiteral("Proveedor");
const QString kPedidoCompra = QStringLiteral("PedidoCompra");
// Position in the items of the line option: 0 is all the lines and 1 the selected one. Reordering
// those items means changing this value too.
constexpr int kLineaSeleccionada = 1;

QString TextoDe(const TkxDataSheetNode* node)
{
    const Variant v = node->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}
} // namespace

void TqzVE202OPC::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Crear Pedido de Compra"));
    SetButtonsMode(1);
    resize(480, 220);
    TkxDataSheetNode* lineas = OptionSheet->Add(QString::fromUtf8("Línea de Pedido"), kLineaPedido, ntList);
    lineas->Items() << QString::fromUtf8("Todas las Líneas") << QString::fromUtf8("Línea Seleccionada");
    lineas->SetValue(Variant(kLineaSeleccionada));
    TkxDataSheetNode* proveedor = OptionSheet->Add(QStringLiteral("Proveedor"), kProveedor, ntString);
    proveedor->LookupModule = QStringLiteral("TqzPV010");
    // Connected while the sheet is built, so it is already in place when SetProducto sets the
    // default supplier. The handler looks up the purchase order option, which is added just below,
    // so no supplier may be set before that.
    proveedor->OnChange = [this](TkxDataSheetNode*) { ProponerPedidoCompra(); };
    TkxDataSheetNode* pedido = OptionSheet->Add(QStringLiteral("Pedido Compra"), kPedidoCompra, ntString);
    pedido->LookupModule = QStringLiteral("TqzPV201");
    pedido->Items() << kPedidoCompraNuevo;
    pedido->SetValue(Variant(kPedidoCompraNuevo));
    pedido->OnSetText = [this](TkxDataSheetNode* node, const QString& texto) { PedidoCompraElegido(node, texto); };
}

TpcPedidoCompraPedido* TqzVE202OPC::Reglas()
{
    // Created on demand on the window's connection and kept, so the proposals and the run share
    // one object.
    if (!m_reglas) m_reglas = new TpcPedidoCompraPedido(this, Connection());
    return m_reglas;
}

void TqzVE202OPC::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    TVinculoLineaPedido vinculo;
    if (!LeerVinculoLineaPedido(Link().InputValue, vinculo)) return;
    NumeroPedido = vinculo.Numero;
    Linea = vinculo.Linea;
    SetProducto(vinculo.Tercero);
}

void TqzVE202OPC::SetProducto(const QString& producto)
{
    // Without a product the supplier option keeps no suggestions; the user can still search for
    // one.
    if (producto.isEmpty()) return;
    QString porDefecto;
    TkxDataSheetNode* proveedor = OptionSheet->NodeByName(kProveedor);
    proveedor->Items() = Reglas()->ProveedoresProducto(producto, porDefecto);
    // Set after the items are filled, and only when there is a default, so that an existing value
    // is not replaced by an empty one.
    if (!porDefecto.isEmpty()) proveedor->SetValue(Variant(porDefecto));
}

void TqzVE202OPC::ProponerPedidoCompra()
{
    OptionSheet->NodeByName(kPedidoCompra)->SetValue(Variant(Reglas()->ProponerPedidoCompra(TextoDe(OptionSheet->NodeByName(kProveedor)))));
}

void TqzVE202OPC::PedidoCompraElegido(TkxDataSheetNode* node, const QString& texto)
{
    bool vaciarProveedor = false;
    // PedidoCompraDeTexto turns the text into the value to keep and reports through its second
    // argument whether the supplier has to be emptied.
    node->SetValue(Variant(PedidoCompraDeTexto(texto, vaciarProveedor)));
    if (vaciarProveedor) OptionSheet->NodeByName(kProveedor)->SetValue(Variant(QString()));
}

void TqzVE202OPC::Execute()
{
    m_numeroPedidoCompra.clear();
    TkxDataSheetNode* proveedor = OptionSheet->NodeByName(kProveedor);
    const QString codigo = CodigoProveedorDe(TextoDe(proveedor));
    // Refused before anything is run: an empty code would become supplier 0 in the toInt() below.
    if (codigo.isEmpty()) RaiseStop(kDebeSeleccionar + proveedor->Caption());
    // Only index 1 means the selected line; another index is taken as all the lines.
    const bool todas = OptionSheet->NodeByName(kLineaPedido)->GetAsInteger() != kLineaSeleccionada;
    {
        TkxHourglass reloj;
        // The order and line are handed over just before the run, since the proposals made until
        // now do not need them.
        Reglas()->NumeroPedido = NumeroPedido;
        Reglas()->Linea = Linea;
        m_numeroPedidoCompra = Reglas()->Ejecutar(codigo.toInt(), TextoDe(OptionSheet->NodeByName(kPedidoCompra)).trimmed(), todas);
    }
    if (m_numeroPedidoCompra.isEmpty()) {
        ShowMessageKind(kNadaPendienteDeCrear, QString(), TMsgDlgType::mtInformation);
        // Closes with Cancel, because OK tells the caller that there is something to read again.
        SetModalResult(mrCancel);
        return;
    }
    SetModalResult(mrOk);
}

} // namespace sales
