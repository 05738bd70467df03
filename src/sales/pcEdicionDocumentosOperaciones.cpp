// The document-level commands of quotes and orders: converting a quote
// into an order, serving an order into delivery notes or stock transfers
// (and the state of an e-commerce order), printing, the production and
// purchase orders of an order line, the linked documents, and the buttons
// of the fields that open another screen. Windows open through the
// component's hooks; the processes run on a connection of their own and
// show their incidences themselves.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/puServirDocumentosVentas.h"
#include "sales/salesEdicionLin_p.h"

namespace sales {

namespace {

const QString kNumero = QStringLiteral("Numero");
const QString kLinea = QStringLiteral("Linea");

// A line being edited or inserted is posted.
void PostarLinea(TkxDataComponent& lin)
{
    // In any other state there is nothing pending, and the call does nothing.
    const TDataSetState estado = lin.GetState();
    if (estado == TDataSetState::Edit || estado == TDataSetState::Insert) lin.Post();
}

// The series of the orders that come from the e-commerce service.
int SerieECommerce() { return masters::RegistroEmpresaActiva().VumoParams.PedidosSerieVavaz; }

} // namespace

// ------------------------------------------------------------ converting a quote

void TpcEdicionDocumentosVentas::ConvertirAPedido()
{
    // The process that makes the order receives only the quote's number, so edits still on screen
    // have to be stored first.
    Guardar();
    bool confirmado;
    // A window that sets the hook asks in its own way. Otherwise the standard question is shown,
    // and only option 0, "&Si", counts as a yes.
    if (ConfirmarConversion) {
        confirmado = ConfirmarConversion();
    } else {
        TkxOptionsRequest pregunta;
        pregunta.message = QString::fromUtf8("¿Confirma el Pedidos de este Presupuesto?");
        pregunta.caption = QStringLiteral("Convertir a Pedido");
        pregunta.kind = TMsgDlgType::mtInformation;
        pregunta.options = {QStringLiteral("&Si"), QStringLiteral("&No")};
        pregunta.optionIndex = 0;
        confirmado = AskOptions(pregunta) == 0;
    }
    if (!confirmado) return;
    ValidarCambioCliente();
    Estado(QStringLiteral("Convertiendo en Pedido: ") + CabCampo(kNumero)->AsString());
    // The quote is shown again whatever the conversion gave.
    const auto alFinal = [this] {
        Refrescar();
        Estado(QString());
    };
    try {
        QString pedido;
        if (CrearPedidoDesdePresupuesto(pedido, true))
            Abrir(QStringLiteral("TqzVE202"), VariantList{Variant(kTipoDocPedido), Variant(pedido)}, false);
    } catch (...) {
        // The same closing steps run on failure and on success, and the exception then goes on to
        // the caller. On success they run after the order has been opened.
        alFinal();
        throw;
    }
    alFinal();
}

// Returns true only with the new order's number in numeroPedido. The number is cleared before the
// process starts, so a failed conversion never leaves an earlier value in it; a credit check that
// raises does so before that point.
bool TpcEdicionDocumentosVentas::CrearPedidoDesdePresupuesto(QString& numeroPedido, bool mantener)
{
    // CalcularTotales refreshes the TotalConIVA variable that the credit check reads on the next
    // line; in the other order the check would use an old total.
    CalcularTotales();
    ComprobarCredito(Variable(QStringLiteral("TotalConIVA")));
    numeroPedido.clear();
    TpuServirPresupuesto proceso(nullptr, m_connection);
    proceso.NumPresupuesto = CabCampo(kNumero)->AsString();
    proceso.MantenerPresupuesto = mantener;
    // A process that reports success but gives no order number counts as a failure too.
    if (!proceso.Execute(true) || proceso.NumPedido.isEmpty()) return false;
    numeroPedido = proceso.NumPedido;
    return true;
}

// ------------------------------------------------------------ serving an order

bool TpcEdicionDocumentosVentas::CrearAlbaran()
{
    Guardar();
    // Series and number are taken before serving, because ServirPedido reloads the document when
    // it succeeds and the web state must refer to the order that was served.
    const int serie = CabCampo(QStringLiteral("Serie"))->AsInteger();
    const QString numero = CabCampo(kNumero)->AsString();
    const bool servido = ServirPedido();
    const bool enlazado = !masters::RegistroEmpresaActiva().VumoParams.ConnectDatabase.trimmed().isEmpty();
    // The web state changes only when three things hold: the order was served, a connection
    // database is configured, and the order belongs to the e-commerce series. The result returned
    // is that of the serving alone.
    if (servido && enlazado && serie == SerieECommerce()) CambiarEstadoWeb(serie, numero, 1);
    return servido;
}

bool TpcEdicionDocumentosVentas::ServirPedido()
{
    // Serving checks the credit with a zero amount, whereas converting a quote passes the
    // document's whole total.
    ComprobarCredito(Money());
    QDate fecha = CurrentDate();
    // The date starts as today and the hook has the last word. With no hook installed, or when it
    // answers false, nothing is served.
    if (!PedirFechaAlbaran || !PedirFechaAlbaran(fecha)) return false;
    ValidarCambioCliente();
    Estado(QStringLiteral("Servir Pedido: ") + CabCampo(kNumero)->AsString());
    TpuServirPedido proceso(nullptr, m_connection);
    proceso.NumPedido = CabCampo(kNumero)->AsString();
    proceso.Fecha = fecha;
    bool servido = false;
    try {
        servido = proceso.Execute(true);
    } catch (...) {
        // The status text must not stay on screen after an error, so it is cleared before the
        // exception continues.
        Estado(QString());
        throw;
    }
    Estado(QString());
    if (!servido) return false;
    // The order again, with its served and pending quantities.
    Refrescar();
    TkxMemoryDataSet* resultado = proceso.Resultado();
    // A missing or closed result counts as 0 documents: no window opens, but the method still
    // returns true because the order was served.
    const int documentos = resultado && resultado->Active() ? resultado->RecordCount() : 0;
    if (documentos == 1) {
        resultado->First();
        const Variant albaran = resultado->FieldByName(QStringLiteral("NumAlbaran"))->Value();
        // A single document opens directly. Type "A" goes to the delivery note window and any
        // other type to the stock transfer one; with several documents, the hook shows the whole
        // list instead.
        const bool esAlbaran = resultado->FieldByName(QStringLiteral("Tipo"))->AsString() == QStringLiteral("A");
        Abrir(esAlbaran ? QStringLiteral("TqzVE302") : QStringLiteral("TqzPR335"), albaran, false);
    } else if (documentos > 1 && MostrarResultadoServir) {
        MostrarResultadoServir(resultado);
    }
    return true;
}

void TpcEdicionDocumentosVentas::CambiarEstadoWeb(int serie, const QString& numero, int estado)
{
    // CrearAlbaran has already compared the series, but this method can also be called by itself,
    // and then an order of another series stops here.
    if (serie != SerieECommerce()) RaiseStop(QStringLiteral("Este pedido no pertenece a la serie de vumo"));
    Guardar();
    Abrir(QStringLiteral("TqzVE202Y"), VariantList{Variant(estado), Variant(numero)}, true);
    if (RefrescarVentana) RefrescarVentana();
}

// ------------------------------------------------------------ printing

// The print options window of the document (series, customer, number),
// modally; the document is shown again when it closed with OK. The status
// text is cleared in every case.
void TpcEdicionDocumentosVentas::ImprimirConOpciones(const QString& clase)
{
    // The options window gets only the document's key values, so what is on screen is saved before
    // they are read.
    Guardar();
    const VariantList documento{CabCampo(QStringLiteral("Serie"))->Value(), CabCampo(QStringLiteral("VenCliente"))->Value(),
                                CabCampo(kNumero)->Value()};
    try {
        // The reload needs both the hook and an OK. Without a hook the method just saves and
        // clears the status text.
        if (AbrirOpciones && AbrirOpciones(clase, documento)) Refrescar();
    } catch (...) {
        Estado(QString());
        throw;
    }
    Estado(QString());
}

void TpcEdicionDocumentosVentas::ImprimirDocumento() { ImprimirConOpciones(QStringLiteral("TqzVE102B")); }

void TpcEdicionDocumentosVentas::ImprimirPedido() { ImprimirConOpciones(QStringLiteral("TqzVE202B")); }

// ------------------------------------------------------------ production and purchase orders

void TpcEdicionDocumentosVentas::CrearOrdenProduccion()
{
    // Production orders belong to order lines; on a quote the command returns without a message.
    if (TipoDoc() != kTipoDocPedido) return;
    Guardar();
    const QString numeroOP = LinCampo(QStringLiteral("NumeroOP"))->AsString().trimmed();
    // A line that already has a production order opens it, so pressing the button twice does not
    // start a second one.
    if (!numeroOP.isEmpty()) {
        Abrir(QStringLiteral("TqzPR550"), Variant(numeroOP), true);
        return;
    }
    // Order and line numbers are copied before the window opens, so that the reload afterwards can
    // return to this same line.
    const Variant numero = CabCampo(kNumero)->Value();
    const Variant linea = LinCampo(kLinea)->Value();
    if (AbrirOpciones)
        AbrirOpciones(QStringLiteral("TqzVE202OP"), VariantList{numero, linea, CabCampo(QStringLiteral("Almacen"))->Value()});
    // The three-part key brings back the document and the line. This reload happens whether the
    // window was accepted or not, unlike in CrearPedidoCompra, which leaves early on a cancel.
    AbrirDocumento(VariantList{Variant(kTipoDocPedido), numero, linea});
}

void TpcEdicionDocumentosVentas::CrearPedidoCompra()
{
    if (TipoDoc() != kTipoDocPedido) return;
    Guardar();
    // Zero is refused as well as a negative quantity: 0 and -2 both stop here, 0.5 goes on.
    if (LinCampo(QStringLiteral("Cantidad"))->AsCurrency() <= Money())
        RaiseStop(QStringLiteral("No es posible crear un Pedido de Compra si la cantidad es negativa o zero"));
    const Variant numero = CabCampo(kNumero)->Value();
    const Variant linea = LinCampo(kLinea)->Value();
    if (!AbrirOpciones ||
        !AbrirOpciones(QStringLiteral("TqzVE202OPC"), VariantList{numero, linea, LinCampo(QStringLiteral("Producto"))->Value()}))
        return;
    // The window wrote the purchase order it made on the line.
    AbrirDocumento(VariantList{Variant(kTipoDocPedido), numero, linea});
    // The field is tested on the reloaded line before showing the order. VerPedidoCompra calls
    // back into CrearPedidoCompra when the field is blank, so without this test the two could keep
    // calling each other.
    if (!LinCampo(QStringLiteral("PedidoCompraNumero"))->AsString().trimmed().isEmpty()) VerPedidoCompra();
}

void TpcEdicionDocumentosVentas::VerPedidoCompra()
{
    if (TipoDoc() != kTipoDocPedido) return;
    Guardar();
    // A blank number leads to creating the purchase order, and CrearPedidoCompra then comes back
    // here to show it once the line holds its number.
    const QString pedido = LinCampo(QStringLiteral("PedidoCompraNumero"))->AsString().trimmed();
    if (pedido.isEmpty()) CrearPedidoCompra();
    else Abrir(QStringLiteral("TqzPV202"), VariantList{Variant(2), Variant(pedido)}, false);
}

// ------------------------------------------------------------ linked documents

void TpcEdicionDocumentosVentas::VerDocumentoVinculado()
{
    // One field serves both directions: on a quote it holds the number of the order made from it,
    // on an order the number of the quote. The document's type therefore decides which window
    // opens and which type goes in the key.
    const QString origen = CabCampo(QStringLiteral("PresupuestoOrigen"))->AsString().trimmed();
    if (origen.isEmpty()) return;
    if (TipoDoc() == kTipoDocPresupuesto)
        Abrir(QStringLiteral("TqzVE202"), VariantList{Variant(kTipoDocPedido), Variant(origen)}, false);
    else
        Abrir(QStringLiteral("TqzVE102"), VariantList{Variant(kTipoDocPresupuesto), Variant(origen)}, false);
}

// This command and the next share the same body, since the direction comes from the document and
// not from the command chosen.
void TpcEdicionDocumentosVentas::VerPresupuestoOrigen() { VerDocumentoVinculado(); }

void TpcEdicionDocumentosVentas::VerPedidoDestino() { VerDocumentoVinculado(); }

void TpcEdicionDocumentosVentas::VerAlbaranesPedido()
{
    Guardar();
    Abrir(QStringLiteral("TqzVE202K"), VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(kNumero)->Value()}, true);
}

// ------------------------------------------------------------ line buttons

void TpcEdicionDocumentosVentas::VerMemoLinea()
{
    // The memo window finds the line by its type, number and line, so a line still being inserted
    // has to be posted before it opens.
    PostarLinea(*m_lin);
    Abrir(QStringLiteral("TqzVE202M"),
          VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(kNumero)->Value(), LinCampo(kLinea)->Value()}, true);
}

void TpcEdicionDocumentosVentas::EditarDescripcionLinea() { EditarTextoLinea(QStringLiteral("Descripcion")); }

void TpcEdicionDocumentosVentas::VerPromocion()
{
    Abrir(QStringLiteral("TqzVE081"), LinCampo(QStringLiteral("CodPromocion"))->Value(), false);
}

// The products the customer bought, offered over the document's products
// ("A|B|"); the choice goes on a new last line, or on several.
void TpcEdicionDocumentosVentas::AnadirConsumoCliente()
{
    QString productos;
    TField* producto = LinCampo(QStringLiteral("Producto"));
    TCursorInspect lineas(m_lin->DataSet());
    for (int i = 0; i < lineas.Count(); ++i) productos += lineas.Value(i, producto).ToString() + u'|';
    TProductosElegidos elegidos;
    // The choice is made before the current line is posted, so a cancel leaves that line in
    // edition just as it was.
    if (!ElegirConsumo || !ElegirConsumo(CabCampo(QStringLiteral("VenCliente"))->AsInteger(), productos, elegidos)) return;
    PostarLinea(*m_lin);
    m_lin->Last();
    m_lin->Append();
    // Outside mode "MS" only the first code is used, and an empty list gives an empty product. In
    // "MS" the codes are joined, for example "A|B", and AnadirProductos fills the lines starting
    // from the one just appended.
    if (elegidos.Modo != QStringLiteral("MS")) {
        producto->SetAsString(elegidos.Codigos.value(0));
        if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("+"));
    } else {
        AnadirProductos(elegidos.Codigos.join(u'|'));
    }
}

// ------------------------------------------------------------ field buttons

void TpcEdicionDocumentosVentas::InstalarReglasOperaciones()
{
    // Each button calls the same method as the corresponding command, so the checks stay in one
    // place. The buttons of NumeroOP and PedidoCompraNumero work on blank fields too, where they
    // lead to creating the order.
    GetFieldAnnex(CabCampo(QStringLiteral("PresupuestoOrigen")))->OnEditButton = [this](TkxFieldAnnex*) { VerDocumentoVinculado(); };
    GetFieldAnnex(LinCampo(QStringLiteral("CodPromocion")))->OnEditButton = [this](TkxFieldAnnex*) { VerPromocion(); };
    GetFieldAnnex(LinCampo(QStringLiteral("NumeroOP")))->OnEditButton = [this](TkxFieldAnnex*) { CrearOrdenProduccion(); };
    GetFieldAnnex(LinCampo(QStringLiteral("Descripcion")))->OnEditButton = [this](TkxFieldAnnex*) { EditarDescripcionLinea(); };
    GetFieldAnnex(LinCampo(QStringLiteral("PedidoCompraNumero")))->OnEditButton = [this](TkxFieldAnnex*) { VerPedidoCompra(); };
    TField* memo = LinCampo(QStringLiteral("Memo"));
    GetFieldAnnex(memo)->OnEditButton = [this](TkxFieldAnnex*) { VerMemoLinea(); };
    edicion::MemoEnUnaLinea(memo);
}

} // namespace sales
