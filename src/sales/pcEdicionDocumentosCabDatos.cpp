// The header rules of a quote or order about its ship-to address, project,
// agent and commissions, currency and rate, dates, taxes and identifier,
// the comment and payment-on-account buttons, and the rewrite of every
// line after a header change (ActualizarLineas), which runs with the
// header's change in one transaction.
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcessUnit.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmProyectos.h"
#include "masters/spAuxiliares.h"
#include "products/dmProductos.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/dmVendedores.h"
#include "sales/qzBuscarNIFDuplicado.h"
#include "sales/salesContributions.h"
#include "sales/salesEdicionCabDatos_p.h"

#include <optional>

namespace sales {

namespace {

// Line actions of ActualizarLineas.
constexpr int kCdAccionTipoIVA = 1;
// Applies only to lines with a product. CambiarCliente passes actions 1 to 5 as plain numbers, so
// renumbering these constants would change what it does.
constexpr int kCdAccionPrecio = 2;
constexpr int kCdAccionDtoCliente = 3;
constexpr int kCdAccionComision = 4;
// Applies only to lines with a product, like the price.
constexpr int kCdAccionCoste = 5;
// Where this goes together with the cost it is listed first, so the line already has its new
// warehouse when the cost is assigned.
constexpr int kCdAccionAlmacen = 6;

// True when there are pending changes to post or cancel, whether the record is new or existing.
bool cdEditando(const TkxDataComponent& dc)
{
    const TDataSetState st = dc.GetState();
    return st == TDataSetState::Edit || st == TDataSetState::Insert;
}

} // namespace

// ------------------------------------------------------------ the field rules

void TpcEdicionDocumentosVentas::InstalarReglasCabeceraDatos()
{
    // Dates and currency.
    CabCampo(QStringLiteral("Fecha"))->OnChange = [this](TField*) { CambiarFecha(); };
    // Also runs when CambiarFecha moves the delivery date, which is how a new document date
    // reaches the lines.
    CabCampo(QStringLiteral("FechaEntrega"))->OnChange = [this](TField*) { CambiarFechaEntrega(); };
    CabCampo(QStringLiteral("Moneda"))->OnValidate = [this](TField*) { AsignarDecimalesMoneda(*m_cab, *GetMonedas()); };
    CabCampo(QStringLiteral("Moneda"))->OnChange = [this](TField*) { AsignarCotizacion(); };

    // Ship-to address.
    CabCampo(QStringLiteral("EnvCodigo"))->OnValidate = [this](TField* f) {
        // A blank code is accepted. Any other must exist for the header's customer, since an
        // address is identified by customer and code together.
        if (f->AsString().isEmpty()) return;
        GetClientesDirEnvio()->SelectByPKOrRaise(VariantList{CabCampo(QStringLiteral("VenCliente"))->Value(), f->Value()});
    };
    CabCampo(QStringLiteral("EnvCodigo"))->OnChange = [this](TField*) {
        FillDocumentoVentaEnvioFromDirEnvio(*m_cab, *GetClientes(), *GetClientesDirEnvio());
    };
    GetFieldAnnex(CabCampo(QStringLiteral("EnvCodigo")))->OnEditButton = [this](TkxFieldAnnex*) { BuscarDireccionEnvio(); };

    // Project: its customer and data, when it has a customer.
    CabCampo(QStringLiteral("Proyecto"))->OnValidate = [this](TField* f) { ValidarProyectoAbierto(*GetProyectos(), f); };
    CabCampo(QStringLiteral("Proyecto"))->OnChange = [this](TField* f) {
        // Clearing the project, or choosing one that is not found or has no customer, leaves the
        // header's customer and data as they were.
        if (f->AsString().isEmpty()) return;
        masters::TdcProyectos* proyectos = GetProyectos();
        if (!proyectos->SelectByPK(f->Value())) return;
        const int cliente = proyectos->FieldByName(QStringLiteral("Cliente"))->AsInteger();
        if (cliente == 0) return;
        // The customer goes first because writing it runs the whole customer change, which fills
        // the header from the customer. The project's data comes after it and so has the last
        // word.
        CabCampo(QStringLiteral("VenCliente"))->SetAsInteger(cliente);
        FillDocumentoVentaCabFromProyecto(proyectos, m_cab);
    };

    // Agent and commissions.
    CabCampo(QStringLiteral("Vendedor"))->OnValidate = [this](TField* f) { AvisarVendedorInexistente(*GetVendedores(), f); };
    CabCampo(QStringLiteral("Vendedor"))->OnChange = [this](TField* f) {
        // A blank agent leaves the commission group alone, while a code that is not found empties
        // it. Writing the group runs its own change handler, which recalculates the commission of
        // the lines.
        if (f->AsString().isEmpty()) return;
        TdcVendedores* vendedores = GetVendedores();
        const bool existe = vendedores->SelectByPK(f->Value());
        CabCampo(QStringLiteral("GrupoComision"))
            ->SetValue(existe ? vendedores->FieldByName(QStringLiteral("GrupoComis"))->Value() : Variant(QString()));
    };
    CabCampo(QStringLiteral("GrupoComision"))->OnChange = [this](TField*) { ActualizarLineas({kCdAccionComision}, true); };
    CabCampo(QStringLiteral("ModalidadComision"))->OnChange = [this](TField*) { ActualizarLineas({kCdAccionComision}, true); };

    // Taxes, discount, tariff and warehouse: into every line.
    CabCampo(QStringLiteral("RegimenIVA"))->OnChange = [this](TField*) {
        // Marked before the lines are rewritten, because that rewrite posts the header and the
        // mark has to be stored in the same post.
        MarcarIntrastatPorRegimen(*m_cab);
        ActualizarLineas({kCdAccionTipoIVA}, true);
    };
    CabCampo(QStringLiteral("TipoIRPF"))->OnValidate = [this](TField* f) {
        if (!f->AsString().isEmpty()) GetTiposIRPF()->SelectByPKOrRaise(f->Value());
    };
    CabCampo(QStringLiteral("DtoCliente"))->OnChange = [this](TField*) { ActualizarLineas({kCdAccionDtoCliente}, true); };
    // A new tariff only looks up prices again; the VAT type, commission and cost of the lines are
    // not reassigned.
    CabCampo(QStringLiteral("Tarifa"))->OnChange = [this](TField*) { ActualizarLineas({kCdAccionPrecio}, false); };
    CabCampo(QStringLiteral("Almacen"))->OnChange = [this](TField*) { ActualizarLineas({kCdAccionAlmacen, kCdAccionCoste}, true); };

    // Tax identifier.
    TField* nif = CabCampo(QStringLiteral("NIF"));
    nif->OnSetText = [this](TField* f, const QString& texto) { TeclearNIFCabecera(*m_cab, f, texto); };
    nif->OnValidate = [this](TField* f) {
        // The search for duplicates is for identifiers entered on the header. It does not run for
        // one copied in with the customer's data, nor for a blank one.
        if (m_aplicandoCliente || f->AsString().isEmpty()) return;
        // Created the first time it is needed and kept for later searches.
        if (!m_nifDuplicado) m_nifDuplicado = new TqzBuscarNIFDuplicado(this, m_connection);
        m_nifDuplicado->Execute(f->AsString(), CabCampo(QStringLiteral("VenCliente"))->AsInteger(), true);
    };
    GetFieldAnnex(nif)->OnEditButton = [this](TkxFieldAnnex*) { VerificarNIFCliente(); };

    // Buttons.
    GetFieldAnnex(CabCampo(QStringLiteral("Comentario")))->OnEditButton = [this](TkxFieldAnnex*) { EditarComentario(); };
    GetFieldAnnex(CabCampo(QStringLiteral("ReciboACuenta")))->OnEditButton = [this](TkxFieldAnnex*) { EditarReciboACuenta(); };
}

// ------------------------------------------------------------ dates and rate

void TpcEdicionDocumentosVentas::AsignarCotizacion() { AsignarCotizacionMoneda(*m_cab, *GetCotizaciones()); }

// Changing the document date looks up the exchange rate again and decides whether the delivery
// date goes along. The decision needs the previous date, so it is read before the new one is
// recorded.
void TpcEdicionDocumentosVentas::CambiarFecha()
{
    TField* fecha = CabCampo(QStringLiteral("Fecha"));
    TField* entrega = CabCampo(QStringLiteral("FechaEntrega"));
    const QDate nueva = fecha->AsDateTime().date();
    // Until the header's edit has recorded it, the date last seen is the
    // stored one.
    const QDate anterior = m_fechaAnterior.isValid() ? m_fechaAnterior : fecha->OldValue().ToDateTime().date();
    AsignarCotizacion();
    // Recorded before the delivery date is written, as that write can post the header and rewrite
    // the lines. A second date change in the same edit then compares with this date.
    m_fechaAnterior = nueva;
    // A delivery date the user moved away from the document's date stays
    // while it is not earlier than the new date; any other follows it.
    const QDate fechaEntrega = entrega->IsNull() ? QDate() : entrega->AsDateTime().date();
    // Take a date going from 10 to 12 March. A delivery on 10 March was never moved and becomes
    // the 12th; one on 11 March was moved but is now too early and also becomes the 12th; one on
    // 20 March stays. A missing delivery date is filled in with the 12th.
    const bool movida = fechaEntrega.isValid() && fechaEntrega != anterior && fechaEntrega >= nueva;
    if (!movida) entrega->SetValue(fecha->Value());
}

void TpcEdicionDocumentosVentas::CambiarFechaEntrega()
{
    // Without lines there is nothing to rewrite, and the header stays in edit instead of being
    // posted. The flag keeps a write to the header's delivery date during the rewrite from
    // starting another one.
    if (m_actualizandoFechas || m_lin->IsEmpty()) return;
    TkxBusyStatus busy{QString()};
    TGuardaDocumento guarda(m_actualizandoFechas);
    TodoElDocumento([this] {
        const Variant entrega = CabCampo(QStringLiteral("FechaEntrega"))->Value();
        AplicarACadaLinea(
            [&] {
                TField* linea = LinCampo(QStringLiteral("FechaEntrega"));
                // A delivery date removed from the header is removed from the lines too.
                if (entrega.IsEmpty()) linea->Clear();
                else linea->SetValue(entrega);
            },
            false);
    });
}

// ------------------------------------------------------------ every line

void TpcEdicionDocumentosVentas::TodoElDocumento(const std::function<void()>& trabajo)
{
    // The key is taken before any work, because after a failure the header's fields can no longer
    // be relied on to find the document again.
    const Variant clave = VariantList{CabCampo(QStringLiteral("TipoDoc"))->Value(), CabCampo(QStringLiteral("Numero"))->Value()};
    EnTransaccion(
        [&] {
            // The header's change is stored with its lines.
            if (cdEditando(*m_cab)) m_cab->Post();
            // Runs once the header is stored, so the work on the lines starts from the header's
            // new values.
            trabajo();
        },
        [&] {
            // The header and its lines as they are stored again.
            if (cdEditando(*m_lin)) m_lin->Cancel();
            // The line is cancelled before its header, and both before reading, so no pending
            // change is carried into the records read again.
            if (cdEditando(*m_cab)) m_cab->Cancel();
            // From here the screen goes back to what the database holds. The totals are calculated
            // again because posts of lines that were then undone had already changed them.
            m_cab->SelectByPK(clave);
            m_lin->Refresh();
            m_lin->First();
            CalcularTotales();
        });
}

// Applies the actions to the lines in one transaction with the header. The guard has two uses: a
// header change raised during the rewrite returns at the first check, and LinBeforePost stores
// each line without its usual checks. With no lines the method ends before the header is posted.
void TpcEdicionDocumentosVentas::ActualizarLineas(const QList<int>& acciones, bool desactivarControles)
{
    if (m_sinComprobarLineas || m_aplicandoCliente || m_lin->IsEmpty()) return;
    TkxBusyStatus busy{QString()};
    TGuardaDocumento guarda(m_sinComprobarLineas);
    // Held in an optional so that the controls, once disabled, stay so until the method ends. The
    // callers that look up prices leave them enabled.
    std::optional<TDisableControlsScope> sinControles;
    if (desactivarControles) sinControles.emplace(m_lin->DataSet());
    // Copies a header field into the line field of the same name.
    const auto deCabecera = [this](const QString& campo) { LinCampo(campo)->SetValue(CabCampo(campo)->Value()); };
    TodoElDocumento([&] {
        AplicarACadaLinea(
            [&] {
                const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
                const bool conProducto = !producto.isEmpty();
                // Loaded once per line and before the actions, since the VAT type, price and cost
                // work from the product. The warehouse used is the one the line has at this point,
                // before any action changes it.
                if (conProducto) CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
                // The actions run in the order the caller lists them, which matters: with {6, 5}
                // the warehouse is copied before the cost is assigned.
                for (int accion : acciones) {
                    // A line without a product skips only the price and the cost. Its VAT type,
                    // customer discount, commission and warehouse are still brought up to date.
                    if (accion == kCdAccionTipoIVA) ActualizarTipoIVALinea();
                    else if (accion == kCdAccionPrecio && conProducto) BuscarPrecioYDtos();
                    else if (accion == kCdAccionDtoCliente) deCabecera(QStringLiteral("DtoCliente"));
                    else if (accion == kCdAccionComision) AsignarComision();
                    else if (accion == kCdAccionCoste && conProducto) AsignarCoste();
                    else if (accion == kCdAccionAlmacen) deCabecera(QStringLiteral("Almacen"));
                }
                // Calculated once, after all the actions, so the amounts reflect their combined
                // result.
                CalcularLinea();
            },
            false);
        m_lin->First();
        // The lines were stored without their own credit check, so one check with no added amount
        // covers the whole document. It is made inside the transaction, where an error still
        // undoes the rewrite.
        ComprobarCredito(Money());
    });
}

// Both forms refresh everything taken from the header, product and warehouse; without prices, the
// price and discount lookup is left out and the prices already on the lines stand.
void TpcEdicionDocumentosVentas::RecalcularLineas(bool conPrecios)
{
    if (conPrecios)
        ActualizarLineas({kCdAccionTipoIVA, kCdAccionPrecio, kCdAccionDtoCliente, kCdAccionComision, kCdAccionAlmacen, kCdAccionCoste}, false);
    else
        ActualizarLineas({kCdAccionTipoIVA, kCdAccionDtoCliente, kCdAccionComision, kCdAccionAlmacen, kCdAccionCoste}, true);
}

void TpcEdicionDocumentosVentas::ActualizarTipoIVALinea()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (producto.isEmpty()) {
        // Reverse charge (6) keeps the type of a line without product.
        AsignarTipoIVALineaSinProducto(*m_cab, *m_lin, {2, 4, 5});
        return;
    }
    products::TdcProductos* productos = GetProductos();
    // Within ActualizarLineas the right product is normally loaded already, so it is read only
    // when the dataset is empty or holds another code. A code that is not found raises an error
    // here.
    if (productos->IsEmpty() || productos->FieldByName(QStringLiteral("Codigo"))->AsString() != producto)
        productos->SelectByPKOrRaise(producto);
    AssignTipoIVADocumentoVentaLin(*m_cab, *m_lin, *productos);
}

// ------------------------------------------------------------ buttons

void TpcEdicionDocumentosVentas::BuscarDireccionEnvio()
{
    // The chooser is a hook set from outside; without one the button does nothing.
    if (!ElegirDireccionEnvio) return;
    QString codigo;
    if (!ElegirDireccionEnvio(CabCampo(QStringLiteral("VenCliente"))->AsInteger(), codigo)) return;
    // A header already being inserted or edited continues in that state. The change is not posted
    // here, so the user can still cancel it.
    if (m_cab->GetState() == TDataSetState::Browse) m_cab->Edit();
    // Goes through the field's own rules, which check the address against the customer and then
    // fill in the ship-to data.
    CabCampo(QStringLiteral("EnvCodigo"))->SetAsString(codigo);
}

void TpcEdicionDocumentosVentas::VerificarNIFCliente()
{
    Abrir(QStringLiteral("TqzVerificarNIF"),
          VariantList{CabCampo(QStringLiteral("TipoNIF"))->Value(), CabCampo(QStringLiteral("NIF"))->Value(),
                      CabCampo(QStringLiteral("VenNombre"))->Value(), Variant(0)},
          true);
}

void TpcEdicionDocumentosVentas::EditarComentario()
{
    // Pending changes are stored first, so the post below carries nothing but the comment.
    Guardar();
    // Lets the comment of a document in history be changed without stepping it back.
    TGuardaDocumento guarda(m_permitirEdicionHistorico);
    if (!EditarTexto) return;
    TField* campo = CabCampo(QStringLiteral("Comentario"));
    QString texto = campo->AsString();
    // The editor works on a copy of the text. Cancelling, or accepting it unchanged, leaves the
    // header unopened and unposted.
    if (!EditarTexto(campo->DisplayLabel(), texto) || texto == campo->AsString()) return;
    m_cab->Edit();
    campo->SetAsString(texto);
    m_cab->Post();
}

void TpcEdicionDocumentosVentas::EditarReciboACuenta()
{
    // Stored first so that the number, date and customer handed over are the saved ones.
    Guardar();
    TdcClientes* clientes = GetClientes();
    // The account comes from the customer in FraCliente, which can differ from the one in
    // VenCliente; if it is not found, the command ends with an error.
    clientes->SelectByPKOrRaise(CabCampo(QStringLiteral("FraCliente"))->Value());
    TField* recibo = CabCampo(QStringLiteral("ReciboACuenta"));
    // The bills' word for sales documents is "Pedido", quotes included.
    const VariantList argumentos{Variant(QStringLiteral("Pedido")), recibo->Value(),
                                 clientes->FieldByName(QStringLiteral("CuentaContable"))->Value(),
                                 CabCampo(QStringLiteral("FraCliente"))->Value(), CabCampo(QStringLiteral("Fecha"))->Value(),
                                 CabCampo(QStringLiteral("Numero"))->Value()};
    // A handler set on this object takes precedence over the registered one. With neither, the
    // window is opened by name and no number is written back here.
    const TGestionarReciboACuenta& gestionar = GestionarReciboACuenta ? GestionarReciboACuenta : GestionarReciboACuentaRegistrado();
    if (!gestionar) {
        Abrir(QStringLiteral("GestionarReciboACuenta"), argumentos, true);
        return;
    }
    const int numero = gestionar(argumentos);
    // The same number means nothing changed, so the header is not opened.
    if (numero == recibo->AsInteger()) return;
    // The payment number can be stored on a document in history too.
    TGuardaDocumento guarda(m_permitirEdicionHistorico);
    m_cab->Edit();
    recibo->SetAsInteger(numero);
    m_cab->Post();
}

} // namespace sales
