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

Money absoluto(Money m) { return m < Money() ? -m : m; }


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
    ds->AfterDelete = [this](TDataSet*) {
        SetVariable(QStringLiteral("SumaImportes"), Variable(QStringLiteral("SumaImportes")) - m_importeAntes);
    };
    // Back in browse, the product and stock rows of the last line are let go.
    ds->AddListener([this](TDataChange cambio, TField*) {
        if (cambio != TDataChange::StateChanged || m_lin->GetState() != TDataSetState::Browse) return;
        if (m_productos) m_productos->SelectByPK(Variant(QString()));
        m_stocks->SelectByPK(VariantList{Variant(QString()), Variant(QString())});
    });
    m_lin->OnNewRecordHandler = [this](TkxDataComponent*) {
        const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
        LinCampo(QStringLiteral("Linea"))->SetAsInteger(m_siguienteLinea);
        TField* entrega = CabCampo(QStringLiteral("FechaEntrega"));
        if (!entrega->IsNull()) LinCampo(QStringLiteral("FechaEntrega"))->SetValue(entrega->Value());
        if (!RegimenSinTipoIVA(CabCampo(QStringLiteral("RegimenIVA"))->AsInteger()))
            LinCampo(QStringLiteral("TipoIVA"))->SetAsString(empresa.TipoIVA);
        LinCampo(QStringLiteral("Almacen"))->SetAsString(CabCampo(QStringLiteral("Almacen"))->AsString());
        LinCampo(QStringLiteral("GrupoContable"))->SetAsString(empresa.GrupoContableProd);
        {
            TGuardaDocumento guarda(m_copiandoDtoCabecera);
            LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
        }
        LinCampo(QStringLiteral("Proyecto"))->SetValue(CabCampo(QStringLiteral("Proyecto"))->Value());
    };
}

void TpcEdicionDocumentosCompras::InstalarReglasLineas()
{
    TField* producto = LinCampo(QStringLiteral("Producto"));
    producto->OnSetText = [this](TField* f, const QString& texto) { TextoProductoLinea(f, texto); };
    producto->OnValidate = [this](TField* f) {
        if (!f->AsString().trimmed().isEmpty()) ValidarProducto(f->AsString());
    };
    edicion::InstalarReglasProducto(*m_lin, {[this] { CambiarProducto(); },
                                             [this](const QString& codigo) {
                                                 if (!m_buscandoPrecio) ValidarProducto(codigo);
                                             },
                                             &m_aplicandoProducto, &m_productoAnterior});
    // After the product's rules: the warning of other pending orders.
    producto->OnChange = [this](TField* f) {
        CambiarProducto();
        m_productoAnterior = f->AsString();
        const QString codigo = f->AsString().trimmed();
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
    LinCampo(QStringLiteral("UnidadMedida"))->OnChange = [this](TField*) { CambioUnidadMedida(); };
    LinCampo(QStringLiteral("TipoIVA"))->OnValidate = [this](TField* f) {
        if (!f->AsString().trimmed().isEmpty()) GetTiposIVA()->SelectByPKOrRaise(f->Value());
    };
    LinCampo(QStringLiteral("TipoIVA"))->OnChange = [this](TField*) { CambioTipoIVA(); };

    LinCampo(QStringLiteral("Cantidad"))->OnChange = [this](TField*) { CambioCantidad(); };
    LinCampo(QStringLiteral("Unidades"))->OnChange = [this](TField*) { CambioUnidades(); };
    LinCampo(QStringLiteral("Envases"))->OnChange = [this](TField*) { CambioEnvases(); };
    LinCampo(QStringLiteral("CantRecibida"))->OnChange = [this](TField*) { CambioCantRecibida(); };
    LinCampo(QStringLiteral("EnvasesRecibidos"))->OnChange = [this](TField*) { CambioEnvasesRecibidos(); };
    LinCampo(QStringLiteral("UnidadesRecibidas"))->OnChange = [this](TField*) {
        if (!m_cambiandoCantidad) CantidadesIntrastat();
    };
    TField* cantPorEnvase = LinCampo(QStringLiteral("CantPorEnvase"));
    cantPorEnvase->OnValidate = [this](TField* f) { edicion::ValidarCantPorEnvase(*m_lin, f); };
    cantPorEnvase->OnChange = [this](TField*) {
        if (!m_aplicandoProducto) CambioEnvases();
    };
    TField* cantAFacturar = LinCampo(QStringLiteral("CantAFacturar"));
    cantAFacturar->OnValidate = [this](TField* f) {
        TField* recibida = LinCampo(QStringLiteral("CantRecibida"));
        if (f->AsCurrency() > recibida->AsCurrency())
            RaiseFieldError(f, QStringLiteral("La ") + f->DisplayLabel() + QStringLiteral(" no puede ser superior a ") +
                                   recibida->DisplayLabel() + QStringLiteral(": ") + recibida->AsString() + u'.');
    };
    cantAFacturar->OnChange = [this](TField*) { CalcularLinea(); };
    for (const char* precio : {"PrecioCompra", "DtoLinea1", "DtoLinea2"})
        LinCampo(QString::fromLatin1(precio))->OnChange = [this](TField*) { PrecioCambiado(); };
    for (const char* importe : {"DtoCantidad", "DtoProveedor", "IVA", "RE", "IPV", "PorcRendimientoFS"})
        LinCampo(QString::fromLatin1(importe))->OnChange = [this](TField*) { CalcularLinea(); };
    LinCampo(QStringLiteral("Importe"))->OnChange = [this](TField*) { edicion::ImporteIntrastat(*m_lin); };
    LinCampo(QStringLiteral("Almacen"))->OnChange = [this](TField* f) {
        if (m_recalculando || m_lin->GetTipoLinea() != 0) return;
        m_stocks->SelectByPK(VariantList{LinCampo(QStringLiteral("Producto"))->Value(), Variant(f->AsString())});
    };
    LinCampo(QStringLiteral("Proyecto"))->OnValidate = [this](TField* f) {
        if (f->AsString().trimmed().isEmpty()) return;
        GetProyectos()->SelectByPKOrRaise(f->Value());
        m_proyectos->CheckNotFinished();
    };
    LinCampo(QStringLiteral("Proyecto"))->OnChange = [this](TField* f) {
        if (f->AsString().trimmed().isEmpty() || !GetProyectos()->SelectByPK(f->Value())) return;
        const QString almacen = m_proyectos->FieldByName(QStringLiteral("Almacen"))->AsString().trimmed();
        if (!almacen.isEmpty()) LinCampo(QStringLiteral("Almacen"))->SetAsString(almacen);
    };
    LinCampo(QStringLiteral("Referencia"))->OnValidate = [this](TField* f) { ValidarReferencia(f); };
    LinCampo(QStringLiteral("Referencia"))->OnChange = [this](TField* f) { CambioReferencia(f); };
    GetFieldAnnex(producto)->OnEditButton = [this](TkxFieldAnnex*) { BuscarProducto(); };
    for (const char* cantidad : {"Cantidad", "Unidades"})
        GetFieldAnnex(LinCampo(QString::fromLatin1(cantidad)))->OnEditButton = [this](TkxFieldAnnex*) { SeleccionarVariantes(); };
    GetFieldAnnex(LinCampo(QStringLiteral("PrecioCompra")))->OnEditButton = [this](TkxFieldAnnex*) { ElegirPrecioHistorico(); };
    GetFieldAnnex(LinCampo(QStringLiteral("Descripcion")))->OnEditButton = [this](TkxFieldAnnex*) {
        EditarTextoLinea(QStringLiteral("Descripcion"));
    };
    // The documents the line comes from: the sales order (the line stored
    // first), the production order of the product, the work order.
    GetFieldAnnex(LinCampo(QStringLiteral("PedidoVentaNumero")))->OnEditButton = [this](TkxFieldAnnex*) {
        const QString pedido = LinCampo(QStringLiteral("PedidoVentaNumero"))->AsString().trimmed();
        if (pedido.isEmpty()) return;
        if (m_lin->GetState() != TDataSetState::Browse) m_lin->Post();
        Abrir(QStringLiteral("TqzVE202"), VariantList{Variant(2), Variant(pedido)}, false);
    };
    GetFieldAnnex(LinCampo(QStringLiteral("NumeroOP")))->OnEditButton = [this](TkxFieldAnnex*) {
        Abrir(QStringLiteral("TqzPR550"), VariantList{ValorLinea(QStringLiteral("NumeroOP")), ValorLinea(QStringLiteral("Producto"))}, false);
    };
    GetFieldAnnex(LinCampo(QStringLiteral("NumeroOT")))->OnEditButton = [this](TkxFieldAnnex*) {
        Abrir(QStringLiteral("TqzOT002"), VariantList{Variant(2), ValorLinea(QStringLiteral("NumeroOT"))}, false);
    };
}

// ------------------------------------------------------------ the dataset's events

void TpcEdicionDocumentosCompras::LinBeforeInsert() { NumerarLineaNueva(); }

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
    LinCampo(QStringLiteral("Producto"))->SetAsString(asociado);
    LinCampo(QStringLiteral("Cantidad"))
        ->SetAsCurrency(respuesta == products::raMismasUnidades ? m_unidadesAsociado : Money::FromInt(1));
    m_productoAsociado.clear();
    m_lin->Post();
    m_lin->Append();
}

void TpcEdicionDocumentosCompras::LinBeforeEdit() { m_lin->RepostMaster(); }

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

void TpcEdicionDocumentosCompras::LinBeforeDelete()
{
    m_lin->RepostMaster();
    m_unidadesAntes = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
}

void TpcEdicionDocumentosCompras::LinBeforePost()
{
    auto cur = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsCurrency(); };
    auto vacio = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsString().trimmed().isEmpty(); };
    const bool conProducto = !vacio("Producto");
    // 1. The cost before this line, for the tariff update after it.
    m_ultimoCoste = Money();
    if (conProducto && GetProductos()->SelectByPK(LinCampo(QStringLiteral("Producto"))->Value()))
        m_ultimoCoste = m_productos->FieldByName(QStringLiteral("UltimoCoste"))->AsCurrency();
    // 2. No supplier discount on a line without quantity nor price.
    if (!cur("DtoProveedor").IsZero() && cur("Cantidad").IsZero() && cur("PrecioCompra").IsZero())
        LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(Money());
    const bool insertando = m_lin->GetState() == TDataSetState::Insert;
    if (!m_recalculando) {
        TField* claveProducto = LinCampo(QStringLiteral("Producto"));
        const bool conPrecio = !cur("PrecioCompra").IsZero();
        // 3.-5. A priced line needs its VAT type, a quantity (asked) and its group.
        if (conPrecio && !RegimenSinTipoIVA(CabCampo(QStringLiteral("RegimenIVA"))->AsInteger()) && vacio("TipoIVA"))
            RaiseFieldError(LinCampo(QStringLiteral("TipoIVA")), kSinRellenar, claveProducto);
        if (conPrecio && cur("Cantidad").IsZero()) ConfirmFieldWarning(LinCampo(QStringLiteral("Cantidad")), QStringLiteral("es 0"), 1);
        if (conPrecio && vacio("GrupoContable")) RaiseFieldError(LinCampo(QStringLiteral("GrupoContable")), kSinRellenar, claveProducto);
        // 6. A product line needs its warehouse.
        if (m_lin->GetTipoLinea() == 0 && vacio("Almacen")) RaiseFieldError(LinCampo(QStringLiteral("Almacen")), kSinRellenar, claveProducto);
        // 7. Variants.
        if (conProducto && LinCampo(QStringLiteral("DimVariantes"))->AsInteger() > 0) {
            const QString codigo = LinCampo(QStringLiteral("Producto"))->AsString();
            const QString a1 = LinCampo(QStringLiteral("Atributo1"))->AsString();
            const QString a2 = LinCampo(QStringLiteral("Atributo2"))->AsString();
            const QString a3 = LinCampo(QStringLiteral("Atributo3"))->AsString();
            TField* linea = LinCampo(QStringLiteral("Linea"));
            if (a1.trimmed().isEmpty() && a2.trimmed().isEmpty() && a3.trimmed().isEmpty())
                RaiseFieldError(claveProducto,
                                QStringLiteral("%1 es un producto con variantes. Debe rellenar algún atributo o haga clic en el "
                                               "botón del campo cantidad ")
                                    .arg(codigo),
                                linea);
            if (!m_existeVariante) m_existeVariante = new products::TqzExisteVariante(this, m_connection);
            if (!m_existeVariante->Execute(codigo, a1, a2, a3, LinCampo(QStringLiteral("DimVariantes"))->AsInteger()))
                RaiseFieldError(claveProducto,
                                QStringLiteral("%1 no existe con la variante: %2. Asegurese que ha rellenado todos los atributos de "
                                               "este producto")
                                    .arg(codigo, (a1 + u' ' + a2 + u' ' + a3).trimmed()),
                                linea);
        }
        // 8. The order limits, while nothing was received.
        ComprobarLimitesCantidad();
    }
    // 9. The product linked to a new line is offered on the next insert.
    m_productoAsociado.clear();
    if (!insertando || !conProducto || !m_productos) return;
    m_productoAsociado = m_productos->FieldByName(QStringLiteral("EnlazarCon"))->AsString().trimmed();
    m_unidadesAsociado = cur("Unidades");
}

void TpcEdicionDocumentosCompras::ComprobarLimitesCantidad()
{
    const Money cantidad = LinCampo(QStringLiteral("Cantidad"))->AsCurrency();
    if (!LinCampo(QStringLiteral("TotCantRecibida"))->AsCurrency().IsZero() || cantidad <= Money() || m_lin->GetTipoLinea() != 0)
        return;
    if (!GetProductos()->SelectByPK(LinCampo(QStringLiteral("Producto"))->Value())) return;
    auto preguntar = [](const char* formato, Money limite) {
        const QString texto = QString::fromUtf8(formato).arg(limite.Format()) + QString::fromUtf8(" ¿Confirma Acción?");
        if (!ConfirmYesNo(texto, QString(), kLineaPorDefectoNo)) throw EAbort(QString());
    };
    const Money maximo = m_productos->FieldByName(QStringLiteral("CantPedidoMax"))->AsCurrency();
    if (maximo > Money() && cantidad > maximo) preguntar("El valor máximo permitido para el campo \"Cantidad\" es %1", maximo);
    if (m_cantMinimaTarifa > Money()) {
        if (cantidad < m_cantMinimaTarifa) preguntar("El valor mínimo permitido para el campo \"Cantidad\" es %1", m_cantMinimaTarifa);
        return;
    }
    const Money minimo = m_productos->FieldByName(QStringLiteral("CantPedidoMin"))->AsCurrency();
    if (cantidad < minimo) preguntar("El valor mínimo permitido para el campo \"Cantidad\" es %1", minimo);
}

void TpcEdicionDocumentosCompras::LinAfterPost()
{
    SetVariable(QStringLiteral("SumaImportes"),
                Variable(QStringLiteral("SumaImportes")) - m_importeAntes + LinCampo(QStringLiteral("Importe"))->AsCurrency());
    m_importeAntes = LinCampo(QStringLiteral("Importe"))->AsCurrency();
    if (m_recalculando || m_copiandoProveedor || !m_precioCambiado) return;
    m_precioCambiado = false;
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (producto.trimmed().isEmpty()) return;
    auto cur = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsCurrency(); };
    auto texto = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre))->AsString(); };
    TLineaCompraGuardada linea;
    linea.Producto = producto;
    linea.Atributo1 = texto("Atributo1");
    linea.Atributo2 = texto("Atributo2");
    linea.Atributo3 = texto("Atributo3");
    linea.UnidadMedida = texto("UnidadMedida");
    linea.Referencia = texto("Referencia");
    linea.UltimoCosteAnterior = m_ultimoCoste;
    linea.PrecioNeto = cur("PrecioNetoDL");
    linea.IPV = cur("IPV");
    linea.Dto1 = cur("DtoLinea1");
    linea.Dto2 = cur("DtoLinea2");
    linea.Precio = cur("PrecioCompra");
    linea.Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime().date();
    linea.CantPorUnidadMedida = cur("CantPorUnidadMedida");
    linea.Cantidad = cur("Cantidad");
    linea.Proveedor = CabCampo(QStringLiteral("ComProveedor"))->AsInteger();
    m_comun->ActualizarDatosCompra(linea);
}

// ------------------------------------------------------------ the product

stock::TqzBuscarPorEAN* TpcEdicionDocumentosCompras::BuscadorEAN()
{
    if (!m_buscarEAN) m_buscarEAN = new stock::TqzBuscarPorEAN(this, m_connection);
    return m_buscarEAN;
}

void TpcEdicionDocumentosCompras::CargarProductoYStock(const QString& producto, const QString& almacen)
{
    GetProductos()->SelectByPKOrRaise(Variant(producto));
    m_stocks->SelectByPK(VariantList{Variant(producto), Variant(almacen)});
}

void TpcEdicionDocumentosCompras::TextoProductoLinea(TField* campo, const QString& texto)
{
    if (m_anadiendoPorCodigo) {
        campo->SetAsString(texto);
        return;
    }
    bool resuelto = false;
    edicion::TextoProducto(texto, *BuscadorEAN(),
                           {[this, &resuelto](const edicion::TProductoEAN& p, const QString&) {
                                TGuardaDocumento guarda(m_anadiendoPorCodigo);
                                LinCampo(QStringLiteral("Producto"))->SetAsString(p.Producto);
                                if (!p.UnidadMedida.trimmed().isEmpty()) LinCampo(QStringLiteral("UnidadMedida"))->SetAsString(p.UnidadMedida);
                                LinCampo(QStringLiteral("Atributo1"))->SetAsString(p.Atributo1);
                                LinCampo(QStringLiteral("Atributo2"))->SetAsString(p.Atributo2);
                                LinCampo(QStringLiteral("Atributo3"))->SetAsString(p.Atributo3);
                                resuelto = true;
                            },
                            [this](const QString& codigo) {
                                TGuardaDocumento guarda(m_anadiendoPorCodigo);
                                const edicion::TEANPeso leido = edicion::LeerEANPeso(codigo);
                                LinCampo(QStringLiteral("Producto"))->SetAsString(leido.Producto);
                                LinCampo(QStringLiteral("CodEAN"))->SetAsString(codigo);
                                {
                                    // The weight is the quantity of one unit.
                                    TGuardaDocumento cantidades(m_cambiandoCantidad);
                                    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(leido.Peso);
                                    LinCampo(QStringLiteral("Unidades"))->SetAsCurrency(Money::FromInt(1));
                                    LinCampo(QStringLiteral("CantRecibida"))->SetAsCurrency(leido.Peso);
                                    LinCampo(QStringLiteral("UnidadesRecibidas"))->SetAsCurrency(Money::FromInt(1));
                                    LinCampo(QStringLiteral("CantAFacturar"))->SetAsCurrency(leido.Peso);
                                }
                                CalcularLinea();
                                edicion::TerminarLineaPorCodigo(*m_lin, EnfocarColumnaLinea);
                            }});
    if (!resuelto) campo->SetAsString(texto);
}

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
            auto de = [&p](const char* nombre) { return p.FieldByName(QString::fromLatin1(nombre)); };
            auto poner = [this](const char* campo, const Variant& valor) { LinCampo(QString::fromLatin1(campo))->SetValue(valor); };
            if (producto != m_productoAnterior) {
                poner("Descripcion", de("Nombre")->Value());
                poner("CodEAN", de("CodBarras")->Value());
                poner("Referencia", de("Referencia")->Value());
                if (de("DimVariantes")->AsInteger() < 1) {
                    for (const char* a : {"Atributo1", "Atributo2", "Atributo3", "Atributo4"}) poner(a, de(a)->Value());
                } else {
                    poner("DimVariantes", de("DimVariantes")->Value());
                }
                for (const char* c : {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1"})
                    if (!de(c)->IsNull()) poner(c, de(c)->Value());
                // The purchase unit, else the base unit, else none (a
                // blank unit is stored as none, as the field's input is).
                QString unidad = de("UnidadMedidaCompra")->AsString();
                if (unidad.trimmed().isEmpty()) unidad = de("UnidadMedidaBase")->AsString();
                LinCampo(QStringLiteral("UnidadMedida"))->SetAsString(unidad);
                AsignarTipoIVA();
                edicion::IPVDeProducto(*m_lin, *m_cab, p);
                if (!de("GrupoContable")->AsString().trimmed().isEmpty()) poner("GrupoContable", de("GrupoContable")->Value());
                edicion::PesosDeProducto(*m_lin, p);
                poner("IntrastatCodigoNC", de("IntraestatCodigoNC")->Value());
                poner("IntrastatPaisOrigen", de("IntrastatPaisOrigen")->Value());
            }
            edicion::AsignarFactoresUnidad(*m_lin, p, *GetProductosUnidadesMed());
            BuscarPrecio(true);
        },
        [this] {
            TGuardaDocumento copia(m_copiandoDtoCabecera);
            LinCampo(QStringLiteral("DtoProveedor"))->SetAsCurrency(CabCampo(QStringLiteral("DtoProveedor"))->AsCurrency());
            CalcularLinea();
        });
    const Money minimo = m_productos->FieldByName(QStringLiteral("CantPedidoMin"))->AsCurrency();
    if (minimo > Money::FromInt(1)) LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(minimo);
}

void TpcEdicionDocumentosCompras::AsignarTipoIVA()
{
    if (!m_productos) return;
    const int regimen = CabCampo(QStringLiteral("RegimenIVA"))->AsInteger();
    QString tipo;
    if (regimen == 0 || regimen == 1) {
        tipo = m_productos->FieldByName(QStringLiteral("TipoIVA"))->AsString();
    } else if (regimen == 3) {
        tipo = m_productos->FieldByName(QStringLiteral("TipoIVAEspecial"))->AsString();
        if (tipo.trimmed().isEmpty()) tipo = m_productos->FieldByName(QStringLiteral("TipoIVA"))->AsString();
    }
    TField* campo = LinCampo(QStringLiteral("TipoIVA"));
    if (campo->AsString() == tipo) CambioTipoIVA();
    else campo->SetAsString(tipo);
}

void TpcEdicionDocumentosCompras::CambioTipoIVA()
{
    TField* iva = LinCampo(QStringLiteral("IVA"));
    TField* re = LinCampo(QStringLiteral("RE"));
    iva->SetAsCurrency(Money());
    re->SetAsCurrency(Money());
    const QString tipo = LinCampo(QStringLiteral("TipoIVA"))->AsString();
    if (tipo.trimmed().isEmpty() || !GetTiposIVA()->SelectByPK(Variant(tipo))) return;
    iva->SetAsCurrency(m_tiposIVA->FieldByName(QStringLiteral("IVA"))->AsCurrency());
    if (CabCampo(QStringLiteral("RegimenIVA"))->AsInteger() == 1) re->SetAsCurrency(m_tiposIVA->FieldByName(QStringLiteral("RE"))->AsCurrency());
}

void TpcEdicionDocumentosCompras::BuscarPrecio(bool completa)
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    if (producto.trimmed().isEmpty()) return;
    // The tariff's minimum is the full search's: a quantity that reaches no
    // break keeps it.
    if (completa) m_cantMinimaTarifa = Money();
    TGuardaDocumento guarda(m_buscandoPrecio);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    const TTarifaCompra t = m_comun->BuscarTarifaCompra(producto, campo("Atributo1")->AsString(), campo("Atributo2")->AsString(),
                                                        campo("Atributo3")->AsString(), campo("CantPorUnidadMedida")->AsCurrency(),
                                                        campo("Cantidad")->AsCurrency(),
                                                        CabCampo(QStringLiteral("ComProveedor"))->AsInteger());
    auto precios = [&] {
        campo("PrecioCompra")->SetAsCurrency(t.Precio);
        campo("DtoLinea1")->SetAsCurrency(t.Dto1);
        campo("DtoLinea2")->SetAsCurrency(t.Dto2);
    };
    if (completa) {
        precios();
        if (!t.Referencia.trimmed().isEmpty()) campo("Referencia")->SetAsString(t.Referencia);
        if (!t.CodEAN.trimmed().isEmpty()) campo("CodEAN")->SetAsString(t.CodEAN);
    }
    if (t.Clave.IsEmpty() || !(completa || t.VariosTramos)) return;
    precios();
    m_cantMinimaTarifa = t.CantMinima;
    if (!t.Referencia.trimmed().isEmpty()) campo("Referencia")->SetAsString(t.Referencia);
    else if (m_productos) campo("Referencia")->SetValue(m_productos->FieldByName(QStringLiteral("Referencia"))->Value());
    const auto porUnidad = [&] {
        const Money factor = campo("CantPorUnidadMedida")->AsCurrency();
        if (!factor.IsZero()) campo("PrecioCompra")->SetAsCurrency(absoluto(factor * campo("PrecioCompra")->AsCurrency()));
    };
    if (m_cambiandoUnidadUsuario) {
        if (!campo("UnidadMedida")->AsString().trimmed().isEmpty()) porUnidad();
    } else if (!t.UnidadMedida.trimmed().isEmpty()) {
        campo("UnidadMedida")->SetAsString(t.UnidadMedida);
        campo("CantPorUnidadMedida")->SetAsCurrency(t.CantPorUnidadMedida);
        porUnidad();
    }
}

void TpcEdicionDocumentosCompras::CambioUnidadMedida()
{
    if (m_buscandoPrecio || m_aplicandoProducto) return;
    const double factorAnterior = edicion::FactorUnidad(*m_lin);
    const Money unidades = LinCampo(QStringLiteral("Unidades"))->AsCurrency();
    {
        TGuardaDocumento guarda(m_cambiandoUnidadUsuario);
        CambiarProducto();
    }
    edicion::AjustarANuevaUnidad(*m_lin, unidades, factorAnterior);
}

// ------------------------------------------------------------ quantities

void TpcEdicionDocumentosCompras::CambioCantidad()
{
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    const Money cantidad = campo("Cantidad")->AsCurrency();
    campo("CantRecibida")->SetAsCurrency(cantidad);
    campo("Unidades")->SetAsCurrency(m_lin->GetUnidadesCalculadas());
    campo("UnidadesRecibidas")->SetAsCurrency(campo("Unidades")->AsCurrency());
    const double porEnvase = campo("CantPorEnvase")->AsFloat();
    if (porEnvase > 0) campo("Envases")->SetAsFloat(campo("Unidades")->AsCurrency().ToDouble() / porEnvase);
    campo("EnvasesRecibidos")->SetAsFloat(campo("Envases")->AsFloat());
    campo("CantAFacturar")->SetAsCurrency(cantidad);
    if (!m_aplicandoProducto) BuscarPrecio(false);
    CantidadesIntrastat();
    CalcularLinea();
}

void TpcEdicionDocumentosCompras::CambioUnidades()
{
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

void TpcEdicionDocumentosCompras::CambioEnvases()
{
    if (m_cambiandoCantidad || m_cambiandoEnvases) return;
    TGuardaDocumento guarda(m_cambiandoEnvases);
    const double porEnvase = LinCampo(QStringLiteral("CantPorEnvase"))->AsFloat();
    if (porEnvase <= 0) return;
    {
        TGuardaDocumento cantidades(m_cambiandoCantidad);
        LinCampo(QStringLiteral("Unidades"))
            ->SetAsCurrency(Money::FromDouble(porEnvase * LinCampo(QStringLiteral("Envases"))->AsFloat()));
    }
    // The quantity the units stand for, then the quantity's rules.
    LinCampo(QStringLiteral("Cantidad"))->SetAsCurrency(m_lin->GetCantidadCalculada());
}

void TpcEdicionDocumentosCompras::CambioCantRecibida()
{
    if (m_cambiandoCantidad) return;
    TGuardaDocumento guarda(m_cambiandoCantidad);
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    campo("CantAFacturar")->SetAsCurrency(campo("CantRecibida")->AsCurrency());
    campo("UnidadesRecibidas")->SetAsCurrency(m_lin->GetUnidadesRecibidasCalculadas());
    const double porEnvase = campo("CantPorEnvase")->AsFloat();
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
    if (porEnvase > 0)
        campo("UnidadesRecibidas")->SetAsCurrency(Money::FromDouble(porEnvase * campo("EnvasesRecibidos")->AsFloat()));
    // The received quantity the received units stand for.
    const Money unidades = campo("UnidadesRecibidas")->AsCurrency();
    const Money factor = campo("CantPorUnidadMedida")->AsCurrency();
    const bool conFactor = !campo("UnidadMedida")->AsString().trimmed().isEmpty() && !factor.IsZero();
    campo("CantRecibida")->SetAsCurrency(conFactor ? unidades / factor : unidades);
    campo("CantAFacturar")->SetAsCurrency(campo("CantRecibida")->AsCurrency());
    CantidadesIntrastat();
    CalcularLinea();
}

void TpcEdicionDocumentosCompras::CantidadesIntrastat() { edicion::CantidadesIntrastat(*m_lin, "CantRecibida", "UnidadesRecibidas"); }

// ------------------------------------------------------------ prices and amounts

void TpcEdicionDocumentosCompras::PrecioCambiado()
{
    if (!m_aplicandoProducto && !m_buscandoPrecio && !m_copiandoDtoCabecera) m_precioCambiado = true;
    CalcularLinea();
}

void TpcEdicionDocumentosCompras::CalcularLinea() { m_lin->CalcularImportes(m_cab); }

void TpcEdicionDocumentosCompras::BuscarProducto()
{
    QStringList codigos;
    bool varios = false;
    if (!ElegirProductos || !ElegirProductos(LinCampo(QStringLiteral("Producto"))->AsString(), codigos, varios) || codigos.isEmpty())
        return;
    if (varios) {
        if (edicion::AnadirProductosALineas(*m_lin, codigos.join(u'|')) && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
        return;
    }
    if (m_lin->GetState() == TDataSetState::Browse) {
        if (m_lin->IsEmpty()) m_lin->Append();
        else m_lin->Edit();
    }
    LinCampo(QStringLiteral("Producto"))->SetAsString(codigos.first());
    if (EnfocarColumnaLinea) EnfocarColumnaLinea(QStringLiteral("+"));
}

// ------------------------------------------------------------ the supplier's reference

void TpcEdicionDocumentosCompras::ValidarReferencia(TField* campo)
{
    if (m_aplicandoProducto || m_recalculando || m_buscandoPrecio) return;
    const QString referencia = campo->AsString().trimmed();
    if (referencia.isEmpty()) return;
    const QString codigo =
        m_comun->BuscarProductoPorReferencia(CabCampo(QStringLiteral("ComProveedor"))->AsInteger(), referencia);
    if (codigo.isEmpty()) return;
    TField* producto = LinCampo(QStringLiteral("Producto"));
    if (producto->AsString() == codigo) return;
    if (!producto->AsString().trimmed().isEmpty() &&
        !ConfirmYesNo(QString::fromUtf8("¿Confirma el cambio de Producto para esta línea?")))
        throw EAbort(QString());
    producto->SetAsString(codigo);
}

void TpcEdicionDocumentosCompras::CambioReferencia(TField* campo)
{
    // A reference no product of the supplier has, typed on a line without
    // product, may become a new product.
    if (m_aplicandoProducto || m_recalculando || m_buscandoPrecio || !CrearProductoProveedor) return;
    const QString referencia = campo->AsString().trimmed();
    if (referencia.isEmpty() || !LinCampo(QStringLiteral("Producto"))->AsString().trimmed().isEmpty()) return;
    if (!ConfirmYesNo(QString::fromUtf8("¿No existe ningun producto de este Proveedor con la Referencia: ") + referencia +
                          QStringLiteral("\r\n") + QString::fromUtf8("¿Desea crearlo?"),
                      QString(), kLineaPorDefectoNo))
        return;
    const QString codigo = CrearProductoProveedor(CabCampo(QStringLiteral("ComProveedor"))->AsInteger(), referencia);
    if (!codigo.isEmpty()) LinCampo(QStringLiteral("Producto"))->SetAsString(codigo);
}

// ------------------------------------------------------------ variants and earlier prices

void TpcEdicionDocumentosCompras::SeleccionarVariantes()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
    if (producto.isEmpty()) return;
    if (LinCampo(QStringLiteral("DimVariantes"))->AsInteger() < 1) {
        Abrir(QStringLiteral("TqzPR032"), Variant(producto), true);
        return;
    }
    if (m_lin->GetState() != TDataSetState::Insert && !IsLastRecord(m_lin->DataSet())) {
        ShowWarning(QString::fromUtf8("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
        return;
    }
    if (m_lin->GetState() == TDataSetState::Browse) m_lin->Edit();
    const products::TVarianteSeleccionada linea{LinCampo(QStringLiteral("Atributo1"))->AsString(),
                                                LinCampo(QStringLiteral("Atributo2"))->AsString(),
                                                LinCampo(QStringLiteral("Atributo3"))->AsString(),
                                                LinCampo(QStringLiteral("Cantidad"))->AsCurrency().ToDouble()};
    QList<products::TVarianteSeleccionada> variantes;
    if (!ElegirVariantes || !ElegirVariantes(producto, linea, variantes)) return;
    if (edicion::AnadirVariantesALineas(*m_lin, producto, variantes) && EnfocarColumnaLinea) EnfocarColumnaLinea(QString());
}

void TpcEdicionDocumentosCompras::ElegirPrecioHistorico()
{
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString().trimmed();
    if (producto.isEmpty() || !ElegirHistoricoPrecios) return;
    TPrecioHistoricoCompra precio;
    if (!ElegirHistoricoPrecios(CabCampo(QStringLiteral("ComProveedor"))->AsInteger(), producto, precio)) return;
    if (m_lin->GetState() == TDataSetState::Browse) m_lin->Edit();
    LinCampo(QStringLiteral("PrecioCompra"))->SetAsCurrency(precio.Precio);
    LinCampo(QStringLiteral("DtoLinea1"))->SetAsCurrency(precio.Dto1);
    LinCampo(QStringLiteral("DtoLinea2"))->SetAsCurrency(precio.Dto2);
    LinCampo(QStringLiteral("DtoCantidad"))->SetAsCurrency(precio.DtoCantidad);
}

} // namespace purchases
