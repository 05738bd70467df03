// The lines of purchase quotes and orders: a new line's defaults, the
// product typed by code, barcode, weight barcode or the supplier's
// reference, the product's data and VAT type by regime, the supplier's
// tariff price, the chain between units, quantity, packages and what is to
// be received or invoiced, the checks before a line is stored (VAT type,
// group, warehouse, variants, the order limits) and the tariff update
// after, the running sum, and the linked product offered after a new line.
#include "purchases/pcEdicionDocumentosCompras.h"

#include "documents/kxEdicionLineas.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmProyectos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosVariantes.h"
#include "products/pcProductoAsociado.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/purchasesOptions.h"
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"

namespace purchases {

namespace edicion = documents::edicion;

namespace {

// No is the second button of a Yes/No box.
constexpr int kLineaPorDefectoNo = 2;



// Shared text of the required-field errors that LinBeforePost raises for the VAT type, the group
// and the warehouse.
const QString kSinRellenar = QStringLiteral("No puede quedarse sin rellenar.");

} // namespace

// ------------------------------------------------------------ installation

void TpcEdicionDocumentosCompras::InstalarEventosLineas()
{
    TDataSet* ds = m_lin->DataSet();
    ds->BeforeInsert = [this](TDataSet*) { LinBeforeInsert(); };
    ds->AfterInsert = [this](TDataSet*) { LinAfterInsert(); };
    ds->BeforeEdit = [this](TDataSet*) { LinBeforeEdit(); };
    ds->AfterEdit = [this](TDataSet*) { LinAfterEdit(); };
    ds->BeforePost = [this](TDataSet*) { LinBeforePost(); };
    ds->AfterPost = [this](TDataSet*) { LinAfterPost(); };
    ds->BeforeDelete = [this](TDataSet*) { LinBeforeDelete(); };
    // By now the deleted row is gone, so its amount can't be read from the fields. LinBeforeDelete
    // has kept it in m_importeAntes: a sum of 500 and a deleted line of 120 leave 380.
    ds->AfterDelete = [this](TDataSet*) {
        SetVariable(QStringLiteral("SumaImportes"), Variable(QStringLiteral("SumaImportes")) - m_importeAntes);
    };
    // Back in browse, the product and stock rows of the last line are let go.
    ds->AddListener([this](TDataChange cambio, TField*) {
        // Reacts to changes of state alone, not to each field change, and m_productos is tested
        // because it may still be null when the lines first reach browse.
        if (cambio != TDataChange::StateChanged || m_lin->GetState() != TDataSetState::Browse) return;
        if (m_productos) m_productos->SelectByPK(Variant(QString()));
        m_stocks->SelectByPK(VariantList{Variant(QString()), Variant(QString())});
    });
    // Defaults of a new row, taken from the header where it has the field and otherwise from the
    // active company. NumerarLineaNueva runs first, from BeforeInsert, and LinAfterInsert comes
    // after, when these values are already in place.
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
        LinCampo(QStringLiteral("Linea"))->SetAsInteger(m_siguienteLinea);
        TField* entrega = CabCampo(QStringLiteral("FechaEntrega"));
        if (!entrega->IsNull()) LinCampo(QStringLiteral("FechaEntrega"))->SetValue(entrega->Value());
        // Under a regime without VAT type the field is left unfilled. LinBeforePost makes the same
        // test, so such a line isn't refused later for the missing type.
        if (!RegimenSinTipoIVA(CabCampo(QStringLiteral("RegimenIVA"))->AsInteger()))
            LinCampo(QStringLiteral("TipoIVA"))->SetAsString(empresa.TipoIVA);
        LinCampo(QStringLiteral("Almacen"))->SetAsString(CabCampo(QStringLiteral("Almacen"))->AsString());
        LinCampo(QStringLiteral("GrupoContable"))->SetAsString(empresa.GrupoContableProd);
        {
            // With this flag up, PrecioCambiado recomputes the amounts but doesn't mark the price
            // as changed. Copying the header's discount therefore can't lead to a tariff update
            // after the post.
            TGuardaDocumento guarda(m_copiandoDtoCabecera);
            LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
        }
        LinCampo(QStringLiteral("Proyecto"))->SetValue(CabCampo(QStringLiteral("Proyecto"))->Value());
    };
}

// Wires the fields' rules. The order of installation counts: the general product rules go in
// first, and the product's own OnChange is assigned after them.
void TpcEdicionDocumentosCompras::InstalarReglasLineas()
{
    TField* producto = LinCampo(QStringLiteral("Producto"));
    producto->OnSetText = [this](TField* f, const QString& texto) { TextoProductoLinea(f, texto); };
    producto->OnValidate = [this](TField* f) {
        if (!f->AsString().trimmed().isEmpty()) ValidarProducto(f->AsString());
    };
    // Both flags and the previous code are handed over by address, so the shared rules and this
    // class see the same state. A code arriving while a price is being searched isn't validated
    // again.
    edicion::InstalarReglasProducto(*m_lin, {[this] { CambiarProducto(); },
                                             [this](const QString& codigo) {
                                                 if (!m_buscandoPrecio) ValidarProducto(codigo);
                                             },
                                             &m_aplicandoProducto, &m_productoAnterior});
    // After the product's rules: the warning of other pending orders.
    producto->OnChange = [this](TField* f) {
        // CambiarProducto must run before m_productoAnterior is updated, because it compares the
        // two codes to decide whether to copy the product's data. In the opposite order they would
        // be equal and a new product would bring no data.
        CambiarProducto();
        m_productoAnterior = f->AsString();
        const QString codigo = f->AsString().trimmed();
        // A linked product being added by LinAfterInsert is still held in m_productoAsociado at
        // this point, so it brings no warning of pending orders.
        if (codigo.isEmpty() || codigo == m_productoAsociado || !PurchasesOptions().ComprasAvisarPedidosDuplicados) return;
        if (!m_productos || m_productos->FieldByName(QStringLiteral("AvisaFaltaStock"))->AsInteger() != 1) return;
        if (!m_pendientes->Execute(Session().CurrentCompany, codigo, CabCampo(QStringLiteral("Numero"))->AsString(),
                                   LinCampo(QStringLiteral("Linea"))->AsInteger()))
            return;
        TkxOptionsRequest pregunta;
        pregunta.caption = QStringLiteral("Pedidos Pendientes");
        pregunta.message = QStringLiteral("Ya Existen Pedidos Pendientes del Producto: ") + codigo;
        pregunta.kind = TMsgDlgType::mtInformation;
        pregunta.options = {QStringLiteral("Continuar"), QStringLiteral("Mostrar Pedidos Pdtes.")};
        if (AskOptions(pregunta) == 1)
            Abrir(QStringLiteral("TqzPV202X"),
                  VariantList{Variant(Session().CurrentCompany), Variant(codigo), CabCampo(QStringLiteral("Numero"))->Value(),
                              LinCampo(QStringLiteral("Linea"))->Value()},
                  true);
    };
    InstalarReglasLineasCompra();
    // A new unit passes through CambiarProducto with the same product code. The product's data
    // isn't copied again, but the unit factors and the price are worked out afresh.
    LinCampo(QStringLiteral("UnidadMedida"))->OnChange = [this](TField*) { CambioUnidadMedida([this] { CambiarProducto(); }); };

    // These fields write each other. The first handler to run raises m_cambiandoCantidad, and
    // those set off by its writes return at once, so the field the user typed in leads and the
    // others follow without a loop.
    LinCampo(QStringLiteral("Cantidad"))->OnChange = [this](TField*) { CambioCantidad(); };
    LinCampo(QStringLiteral("Unidades"))->OnChange = [this](TField*) { CambioUnidades(); };
    LinCampo(QStringLiteral("Envases"))->OnChange = [this](TField*) { CambioEnvases(); };
    LinCampo(QStringLiteral("CantRecibida"))->OnChange = [this](TField*) { CambioCantRecibida(); };
    LinCampo(QStringLiteral("EnvasesRecibidos"))->OnChange = [this](TField*) { CambioEnvasesRecibidos(); };
    // Inside the other quantity handlers this is skipped, as they call CantidadesIntrastat
    // themselves once all their fields are set.
    LinCampo(QStringLiteral("UnidadesRecibidas"))->OnChange = [this](TField*) {
        if (!m_cambiandoCantidad) CantidadesIntrastat();
    };
    TField* cantPorEnvase = LinCampo(QStringLiteral("CantPorEnvase"));
    cantPorEnvase->OnChange = [this](TField*) {
        // While a product is being applied its package size may be written before the quantities
        // are settled, so the packages don't drive the units then. Typed by hand, a new size keeps
        // the packages and recalculates the units.
        if (!m_aplicandoProducto) CambioEnvases();
    };
    TField* cantAFacturar = LinCampo(QStringLiteral("CantAFacturar"));
    // What is to be invoiced can't exceed what is received. Code that raises both must write
    // CantRecibida first: going from 5 to 10, a CantAFacturar of 10 written first would be
    // compared with the old 5 and refused.
    cantAFacturar->OnValidate = [this](TField* f) {
        TField* recibida = LinCampo(QStringLiteral("CantRecibida"));
        if (f->AsCurrency() > recibida->AsCurrency())
            RaiseFieldError(f, QStringLiteral("La ") + f->DisplayLabel() + QStringLiteral(" no puede ser superior a ") +
                                   recibida->DisplayLabel() + QStringLiteral(": ") + recibida->AsString() + u'.');
    };
    cantAFacturar->OnChange = [this](TField*) { CalcularLinea(); };
    // A change in these three fields can lead to the tariff update after the post. The fields in
    // the next loop only recompute the amounts.
    for (const char* precio : {"PrecioCompra", "DtoLinea1", "DtoLinea2"})
        LinCampo(QString::fromLatin1(precio))->OnChange = [this](TField*) { PrecioCambiado(); };
    for (const char* importe : {"DtoCantidad", "DtoProveedor", "IVA", "RE", "IPV", "PorcRendimientoFS"})
        LinCampo(QString::fromLatin1(importe))->OnChange = [this](TField*) { CalcularLinea(); };
}

// ------------------------------------------------------------ the dataset's events

void TpcEdicionDocumentosCompras::LinBeforeInsert() { NumerarLineaNueva(); }

// Clears what the previous line left behind, then offers the product linked to the line just
// stored. Accepting it fills, posts and appends again, which brings control back here: if A links
// to B and B to C, C is offered after B. The chain ends at a product without a link or when the
// user declines.
void TpcEdicionDocumentosCompras::LinAfterInsert()
{
    m_productoAnterior.clear();
    m_cantMinimaTarifa = Money();
    m_unidadesAntes = Money();
    m_importeAntes = Money();
    m_precioCambiado = false;
    if (m_productoAsociado.isEmpty()) return;
    const QString asociado = m_productoAsociado;
    const int respuesta = products::AskAddProductoAsociado(asociado);
    if (respuesta == products::raNoAnadir) {
        m_productoAsociado.clear();
        return;
    }
    // The product goes before the quantity because CambiarProducto may set the quantity to the
    // product's minimum order. The quantity chosen in the answer has to be written last to
    // prevail.
    LinCampo(QStringLiteral("Producto"))->SetAsString(asociado);
    LinCampo(QStringLiteral("Cantidad"))
        ->SetAsCurrency(respuesta == products::raMismasUnidades ? m_unidadesAsociado : Money::FromInt(1));
    m_productoAsociado.clear();
    m_lin->Post();
    m_lin->Append();
}

void TpcEdicionDocumentosCompras::LinBeforeEdit() { m_lin->RepostMaster(); }

// Takes the stored line as the starting point of the edit. With the previous code equal to the
// current one, a change of unit doesn't overwrite the line with the product's data, and the old
// amount is kept to correct the running sum.
void TpcEdicionDocumentosCompras::LinAfterEdit()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (!producto.trimmed().isEmpty()) CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
    m_productoAnterior = producto;
    m_cantMinimaTarifa = Money();
    m_precioCambiado = false;
    m_unidadesAntes = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
}

// The values are read here because the row is still current; the AfterDelete handler takes the
// amount off the running sum.
void TpcEdicionDocumentosCompras::LinBeforeDelete()
{
    m_lin->RepostMaster();
    m_unidadesAntes = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
}

// Runs before each store of a line. During a recalculation the checks and questions of steps 3 to
// 8 are skipped, while the cost, the discount and the linked product are still handled.
void TpcEdicionDocumentosCompras::LinBeforePost()
{
    auto cur = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsCurrency(); };
    auto vacio = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsString().trimmed().isEmpty(); };
    const bool conProducto = !vacio("Producto");
    // 1. The cost before this line, for the tariff update after it.
    m_ultimoCoste = Money();
    // This also leaves m_productos on the line's product, which step 9 reads for its link. A line
    // without a product, or with one not found, keeps a previous cost of zero.
    if (conProducto && GetProductos()->SelectByPK(LinCampo(QStringLiteral("Producto"))->Value()))
        m_ultimoCoste = m_productos->FieldByName(QStringLiteral("UltimoCoste"))->AsCurrency();
    // 2. No supplier discount on a line without quantity nor price.
    if (!cur("DtoProveedor").IsZero() && cur("Cantidad").IsZero() && cur("PrecioCompra").IsZero())
        LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(Money());
    const bool insertando = m_lin->GetState() == TDataSetState::Insert;
    if (!m_recalculando) {
        TField* claveProducto = LinCampo(QStringLiteral("Producto"));
        // Steps 3 to 5 depend on a price other than zero, so a line carrying just text can be
        // stored without VAT type, quantity or group.
        const bool conPrecio = !cur("PrecioCompra").IsZero();
        // 3.-5. A priced line needs its VAT type, a quantity (asked) and its group.
        if (conPrecio && !RegimenSinTipoIVA(CabCampo(QStringLiteral("RegimenIVA"))->AsInteger()) && vacio("TipoIVA"))
            RaiseFieldError(LinCampo(QStringLiteral("TipoIVA")), kSinRellenar, claveProducto);
        if (conPrecio && cur("Cantidad").IsZero()) ConfirmFieldWarning(LinCampo(QStringLiteral("Cantidad")), QStringLiteral("es 0"), 1);
        if (conPrecio && vacio("GrupoContable")) RaiseFieldError(LinCampo(QStringLiteral("GrupoContable")), kSinRellenar, claveProducto);
        // 6. A product line needs its warehouse.
        if (m_lin->GetTipoLinea() == 0 && vacio("Almacen")) RaiseFieldError(LinCampo(QStringLiteral("Almacen")), kSinRellenar, claveProducto);
        // 7. Variants.
        ComprobarVariante();
        // 8. The order limits, while nothing was received.
        ComprobarLimitesCantidad();
    }
    // 9. The product linked to a new line is offered on the next insert.
    m_productoAsociado.clear();
    // An edited line offers nothing: the link is kept for a row being inserted. The field was
    // cleared just before, so a link from an earlier line can't survive this return.
    if (!insertando || !conProducto || !m_productos) return;
    m_productoAsociado = m_productos->FieldByName(QStringLiteral("EnlazarCon"))->AsString().trimmed();
    m_unidadesAsociado = cur("Unidades");
}

// Asks for confirmation when the quantity is outside the order limits; a quantity equal to a limit
// passes. With a maximum of 100, 120 is asked about and 100 is not. Both the maximum and a minimum
// can apply in one call.
void TpcEdicionDocumentosCompras::ComprobarLimitesCantidad()
{
    const Money cantidad = LinCampo(QStringLiteral("Cantidad"))->AsCurrency();
    // Negative and zero quantities, lines of another type and lines with something already
    // received are stored without these questions.
    if (!LinCampo(QStringLiteral("TotCantRecibida"))->AsCurrency().IsZero() || cantidad <= Money() || m_lin->GetTipoLinea() != 0)
        return;
    if (!GetProductos()->SelectByPK(LinCampo(QStringLiteral("Producto"))->Value())) return;
    auto preguntar = [](const char* formato, Money limite) {
        const QString texto = QString::fromUtf8(formato).arg(limite.Format()) + QString::fromUtf8(" ¿Confirma Acción?");
        // Answering No throws out of BeforePost, so the line isn't stored and stays open for
        // editing. The exception carries no text because the user has just seen the question.
        if (!ConfirmYesNo(texto, QString(), kLineaPorDefectoNo)) throw EAbort(QString());
    };
    const Money maximo = m_productos->FieldByName(QStringLiteral("CantPedidoMax"))->AsCurrency();
    // A maximum of zero means no upper limit.
    if (maximo > Money() && cantidad > maximo) preguntar("El valor máximo permitido para el campo \"Cantidad\" es %1", maximo);
    // The tariff's minimum takes the place of the product's. With 10 in the tariff and 25 in the
    // product, a quantity of 12 passes without a question, since the return leaves the product's
    // minimum unread.
    if (m_cantMinimaTarifa > Money()) {
        if (cantidad < m_cantMinimaTarifa) preguntar("El valor mínimo permitido para el campo \"Cantidad\" es %1", m_cantMinimaTarifa);
        return;
    }
    const Money minimo = m_productos->FieldByName(QStringLiteral("CantPedidoMin"))->AsCurrency();
    // No test for a zero minimum is needed: the quantity is above zero here, so it can't be below
    // it.
    if (cantidad < minimo) preguntar("El valor mínimo permitido para el campo \"Cantidad\" es %1", minimo);
}

void TpcEdicionDocumentosCompras::LinAfterPost()
{
    // Replaces the line's old amount with the new one: a sum of 500 with a line going from 120 to
    // 150 becomes 530. For a new line the old amount is zero.
    SetVariable(QStringLiteral("SumaImportes"),
                Variable(QStringLiteral("SumaImportes")) - m_importeAntes + LinCampo(QStringLiteral("Importe"))->AsCurrency());
    // The stored amount becomes the old one, so a further post of the same row doesn't add it
    // twice.
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
    // The tariff is considered just for a price or line discount changed during this edit, not for
    // lines rewritten in bulk by a recalculation or a change of supplier.
    if (m_recalculando || m_copiandoProveedor || !m_precioCambiado) return;
    m_precioCambiado = false;
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (producto.trimmed().isEmpty()) return;
    TLineaCompraGuardada linea = LineaGuardada();
    // The cost was read before the post and is passed on as the earlier one, to go with the line's
    // stored data.
    linea.UltimoCosteAnterior = m_ultimoCoste;
    m_comun->ActualizarDatosCompra(linea);
}

// ------------------------------------------------------------ the product

void TpcEdicionDocumentosCompras::TextoProductoLinea(TField* campo, const QString& texto)
{
    TextoProductoCompra(campo, texto, [this](const QString&, Money peso) {
        LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(peso);
        LinCampo(QStringLiteral("Unidades"))->SetAsCurrency(Money::FromInt(1));
        LinCampo(QStringLiteral("CantRecibida"))->SetAsCurrency(peso);
        LinCampo(QStringLiteral("UnidadesRecibidas"))->SetAsCurrency(Money::FromInt(1));
        LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(peso);
    });
}

// Checks a code before it is accepted. The product row is loaded first because the warnings and
// the unit check read it. The first flag stops re-entry, and the second skips the check while
// CambiarProducto is writing the line.
void TpcEdicionDocumentosCompras::ValidarProducto(const QString& codigo)
{
    if (m_validandoProducto || m_aplicandoProducto || codigo.trimmed().isEmpty()) return;
    TkxBusyStatus busy{QString()};
    TGuardaDocumento guarda(m_validandoProducto);
    CargarProductoYStock(codigo, LinCampo(QStringLiteral("Almacen"))->AsString());
    m_productos->ConfirmProductoWarnings();
    edicion::ComprobarUnidadProducto(*m_lin, *m_productos, *GetProductosUnidadesMed(), codigo, m_productoAnterior,
                                     "UnidadMedidaCompra");
}

// Brings the line into step with its product: data, unit factors, price, then discount and
// amounts. It serves both a new code and a new unit of the same product. The flag stays up until
// the method returns, so the writes made here don't start it again.
void TpcEdicionDocumentosCompras::CambiarProducto()
{
    if (m_aplicandoProducto) return;
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (producto.trimmed().isEmpty()) return;
    TkxBusyStatus busy{QString()};
    TGuardaDocumento guarda(m_aplicandoProducto);
    edicion::Finally(
        [&] {
            CargarProductoYStock(producto, LinCampo(QStringLiteral("Almacen"))->AsString());
            products::TdcProductos& p = *m_productos;
            // Copied for a different code alone; otherwise a change of unit would replace what the
            // user had altered on the line.
            if (producto != m_productoAnterior) CopiarDatosProducto();
            edicion::AsignarFactoresUnidad(*m_lin, p, *GetProductosUnidadesMed());
            BuscarPrecio(true);
        },
        [this] {
            // The header's supplier discount is written after the product's data and price, so it
            // prevails over any discount they brought, and the amounts are then computed with it.
            TGuardaDocumento copia(m_copiandoDtoCabecera);
            LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
            CalcularLinea();
        });
    const Money minimo = m_productos->FieldByName(QStringLiteral("CantPedidoMin"))->AsCurrency();
    // Sets off CambioCantidad, which carries the minimum to units, packages and received
    // quantities. m_aplicandoProducto is still up, so no second price search follows. A minimum of
    // 12 sets 12; one of 1 or less leaves the quantity alone.
    if (minimo > Money::FromInt(1)) LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(minimo);
}

// ------------------------------------------------------------ quantities

void TpcEdicionDocumentosCompras::CambioCantidad()
{
    // The quantity leads: units are derived from it, packages from the units, and the received and
    // invoiceable figures take the full quantity. With 24 units and 6 per package, Envases becomes
    // 4.
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    const Money cantidad = campo("Cantidad")->AsCurrency();
    campo("CantRecibida")->SetAsCurrency(cantidad);
    campo("Unidades")->SetAsCurrency(m_lin->GetUnidadesCalculadas());
    campo("UnidadesRecibidas")->SetAsCurrency(campo("Unidades")->AsCurrency());
    const double porEnvase = campo("CantPorEnvase")->AsFloat();
    // Without a package size there is nothing to divide by, so the packages stay as they were and
    // the received packages copy them.
    if (porEnvase > 0) campo("Envases")->SetAsFloat(campo("Unidades")->AsCurrency().ToDouble() / porEnvase);
    campo("EnvasesRecibidos")->SetAsFloat(campo("Envases")->AsFloat());
    campo("CantAFacturar")->SetAsCurrency(cantidad);
    // While a product is being applied, CambiarProducto does the price search itself.
    if (!m_aplicandoProducto) BuscarPrecio(false);
    CantidadesIntrastat();
    CalcularLinea();
}

void TpcEdicionDocumentosCompras::CambioUnidades()
{
    // The same chain led from the units: the quantity is derived from them first, because the
    // received and invoiceable quantities copy it. The received units come last, as they are
    // calculated from the received quantity.
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    campo("Cantidad")->SetAsCurrency(m_lin->GetCantidadCalculada());
    campo("CantRecibida")->SetAsCurrency(campo("Cantidad")->AsCurrency());
    campo("CantAFacturar")->SetAsCurrency(campo("CantRecibida")->AsCurrency());
    const double porEnvase = campo("CantPorEnvase")->AsFloat();
    if (porEnvase > 0) campo("Envases")->SetAsFloat(campo("Unidades")->AsCurrency().ToDouble() / porEnvase);
    campo("EnvasesRecibidos")->SetAsFloat(campo("Envases")->AsFloat());
    campo("UnidadesRecibidas")->SetAsCurrency(m_lin->GetUnidadesRecibidasCalculadas());
    CantidadesIntrastat();
    CalcularLinea();
}

// Turns packages into units, then lets the quantity carry the change to the rest: 5 packages of 12
// give 60 units. Without a package size nothing is touched.
void TpcEdicionDocumentosCompras::CambioEnvases()
{
    if (m_cambiandoCantidad || m_cambiandoEnvases) return;
    TGuardaDocumento guarda(m_cambiandoEnvases);
    const double porEnvase = LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat();
    if (porEnvase <= 0) return;
    {
        // This guard covers the write of the units alone. It must be down again before the
        // quantity is written, or CambioCantidad would return at once and the other fields would
        // stay old. m_cambiandoEnvases remains up, so the packages it writes don't come back here.
        TGuardaDocumento cantidades(m_cambiandoCantidad);
        LinCampo(QStringLiteral("Unidades"))
            ->SetAsCurrency(Money::FromDouble(porEnvase * LinCampo(QStringLiteral("Envases"))->AsFloat()));
    }
    // The quantity the units stand for, then the quantity's rules.
    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(m_lin->GetCantidadCalculada());
}

// Affects the received side and what is to be invoiced, leaving the ordered quantity as it is.
// With 10 ordered and 4 received, CantAFacturar becomes 4.
void TpcEdicionDocumentosCompras::CambioCantRecibida()
{
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    campo("CantAFacturar")->SetAsCurrency(campo("CantRecibida")->AsCurrency());
    campo("UnidadesRecibidas")->SetAsCurrency(m_lin->GetUnidadesRecibidasCalculadas());
    const double porEnvase = campo("CantPorEnvase")->AsFloat();
    // 24 received units at 6 per package give 4 packages; without a package size the ordered
    // packages are copied.
    campo("EnvasesRecibidos")
        ->SetAsFloat(porEnvase > 0 ? campo("UnidadesRecibidas")->AsCurrency().ToDouble() / porEnvase : campo("Envases")->AsFloat());
    CantidadesIntrastat();
    CalcularLinea();
}

void TpcEdicionDocumentosCompras::CambioEnvasesRecibidos()
{
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    const double porEnvase = campo("CantPorEnvase")->AsFloat();
    // Without a package size the received units stay as they are, and the quantity below is worked
    // out from them.
    if (porEnvase > 0)
        campo("UnidadesRecibidas")->SetAsCurrency(Money::FromDouble(porEnvase * campo("EnvasesRecibidos")->AsFloat()));
    // The received quantity the received units stand for.
    const Money unidades = campo("UnidadesRecibidas")->AsCurrency();
    const Money factor = campo("CantPorUnidadMedida")->AsCurrency();
    // The factor counts only with a unit of measure and a value other than zero, which also avoids
    // a division by zero. 3 packages of 8 are 24 units; with a factor of 12 the received quantity
    // is 2, without one it is 24.
    const bool conFactor = !campo("UnidadMedida")->AsString().trimmed().isEmpty() && !factor.IsZero();
    campo("CantRecibida")->SetAsCurrency(conFactor ? unidades / factor : unidades);
    campo("CantAFacturar")->SetAsCurrency(campo("CantRecibida")->AsCurrency());
    CantidadesIntrastat();
    CalcularLinea();
}

// Works from the received figures, so the handlers that alter them call it after their last write
// to those fields.
void TpcEdicionDocumentosCompras::CantidadesIntrastat() { edicion::CantidadesIntrastat(*m_lin, "CantRecibida", "UnidadesRecibidas"); }

// ------------------------------------------------------------ prices and amounts

void TpcEdicionDocumentosCompras::PrecioCambiado()
{
    // Tells a price typed by the user from one written by the product, the price search or the
    // copy of the header's discount. Just the first marks the line for the tariff update; the
    // amounts are recomputed in all cases.
    if (!m_aplicandoProducto && !m_buscandoPrecio && !m_copiandoDtoCabecera) m_precioCambiado = true;
    CalcularLinea();
}

// The header is passed along because the line's amounts are calculated together with its data.
void TpcEdicionDocumentosCompras::CalcularLinea() { m_lin->CalcularImportes(m_cab); }

} // namespace purchases
