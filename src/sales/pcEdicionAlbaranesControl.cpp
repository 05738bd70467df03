// The dataset events of delivery-note lines: the posting checks with stock,
// margin and credit, the extra products offered after a new line, and what
// deleting a line asks.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/dmProductosVariantes.h"
#include "products/pcProductoAsociado.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcAlbaranesVinculados.h"
#include "sales/salesEdicionControl_p.h"
#include "sales/salesOptions.h"
#include "stock/dmMovimientos.h"
#include "stock/qzStock.h"

namespace sales {

void TpcEdicionAlbaranesVentas::InstalarEventosLineas()
{
    TDataSet* ds = m_lin->DataSet();
    ds->BeforeInsert = [this](TDataSet*) { LinBeforeInsert(); };
    ds->AfterInsert = [this](TDataSet*) { LinAfterInsert(); };
    ds->BeforeEdit = [this](TDataSet*) { LinBeforeEdit(); };
    ds->AfterEdit = [this](TDataSet*) { LinAfterEdit(); };
    ds->BeforePost = [this](TDataSet*) { LinBeforePost(); };
    ds->AfterPost = [this](TDataSet*) { LinAfterPost(); };
    ds->BeforeDelete = [this](TDataSet*) { LinBeforeDelete(); };
    ds->AfterDelete = [this](TDataSet*) { LinAfterDelete(); };
    ds->AddListener([this](TDataChange change, TField*) {
        if (change == TDataChange::StateChanged) LinEstadoCambiado();
        // Lines read again: the credit is checked in full at the next post.
        if (change == TDataChange::Opened) m_creditoConocido = false;
    });
}

// When the lines come back to browse, the product and stock rows of the last
// line are let go: a rule that needs them reads them again.
void TpcEdicionAlbaranesVentas::LinEstadoCambiado()
{
    const int estado = static_cast<int>(m_lin->DataSet()->State());
    const bool editando = m_estadoLineas == static_cast<int>(TDataSetState::Edit) ||
                          m_estadoLineas == static_cast<int>(TDataSetState::Insert);
    m_estadoLineas = estado;
    if (!editando || estado != static_cast<int>(TDataSetState::Browse)) return;
    m_productos->SelectByPK(Variant(QString()));
    m_stocks->SelectByPK(VariantList{Variant(QString()), Variant(QString())});
}

bool TpcEdicionAlbaranesVentas::CargarProductoDeLinea() { return CargarProductoLinea(*m_lin, *m_productos); }

// ------------------------------------------------------------------ events

void TpcEdicionAlbaranesVentas::LinAfterInsert()
{
    m_productoAnterior.clear();
    m_stock->ClearLineaAnterior();
    OfrecerProductoAsociado(*m_lin, m_connection, m_productoAAnadir, {{"Cantidad", m_unidadesAAnadir}});
}

void TpcEdicionAlbaranesVentas::LinBeforeEdit()
{
    m_lin->RepostMaster();
    CheckChangeLineaVinculada(*m_cab, *m_lin);
}

void TpcEdicionAlbaranesVentas::LinAfterEdit()
{
    if (m_lin->GetTipoLinea() != 0) return;
    const QString producto = LinCampo(QStringLiteral("Producto"))->AsString();
    const QString almacen = LinCampo(QStringLiteral("Almacen"))->AsString();
    CargarProducto(producto, almacen);
    m_productoAnterior = producto;
    m_stock->SetLineaAnterior(stock::PartidaDeLinea(*m_lin));
}

void TpcEdicionAlbaranesVentas::LinBeforePost()
{
    auto campo = [this](const char* nombre) { return LinCampo(QString::fromLatin1(nombre)); };
    auto cur = [&](const char* nombre) { return campo(nombre)->AsCurrency(); };

    // 1. A customer discount on a line with neither quantity nor price goes.
    QuitarDtoClienteSinImporte(*m_lin);
    // 2. Bulk rewrites store their lines without the checks.
    if (m_recalculandoLineas) return;

    const bool insertando = m_lin->GetState() == TDataSetState::Insert;
    const bool lineaProducto = m_lin->GetTipoLinea() == 0;
    const Money cantidad = cur("Cantidad");
    const Money precio = cur("PrecioVenta");
    TField* producto = campo("Producto");

    // 3. The credit-note series takes only returns.
    const int serieAbonos = SalesOptions().SerieAbonos;
    if (serieAbonos > 0 && CabCampo(QStringLiteral("Serie"))->AsInteger() == serieAbonos && cantidad > Money())
        throw EStop(QStringLiteral("En Esta serie solo se permiten Abonos"));

    // 4 to 6. Required fields.
    ExigirTipoIVALinea(*m_lin, CabCampo(QStringLiteral("RegimenIVA"))->AsInteger());
    if (lineaProducto) ExigirCampoLinea(*m_lin, "Almacen");
    if (!precio.IsZero()) {
        ExigirCampoLinea(*m_lin, "GrupoContable");
        if (cantidad.IsZero()) RaiseFieldError(campo("Cantidad"), QStringLiteral("No puede ser 0"), producto);
    }

    // 7. The product's sale-quantity limits.
    if (cantidad > Money() && lineaProducto && CargarProductoDeLinea()) {
        const Money minimo = m_productos->FieldByName(QStringLiteral("CantVentaMin"))->AsCurrency();
        const Money maximo = m_productos->FieldByName(QStringLiteral("CantVentaMax"))->AsCurrency();
        QString texto;
        if (minimo > cantidad)
            texto = Format(QString::fromUtf8("El valor mínimo permitido para el campo \"%s\" es %n"),
                           {Variant(QStringLiteral("Cantidad")), Variant(minimo)});
        else if (maximo > Money() && maximo < cantidad)
            texto = Format(QString::fromUtf8("El valor máximo permitido para el campo \"%s\" es %n"),
                           {Variant(QStringLiteral("Cantidad")), Variant(maximo)});
        if (!texto.isEmpty() && !ConfirmYesNo(texto + QString::fromUtf8(" ¿Confirma Acción?"), QString(), 2))
            throw EAbort(QString());
    }

    // 8. Variants.
    if (lineaProducto) ComprobarVarianteLinea(*m_lin, m_existeVariante, this, m_connection);

    // 9. Stock (the line as it was before the edit counts back).
    if (lineaProducto) {
        stock::TMovimientoStock movimiento = stock::MovimientoDeLinea(*m_lin);
        movimiento.Fecha = CabCampo(QStringLiteral("Fecha"))->AsDateTime();
        movimiento.Informar = true;
        movimiento.ComprobarStock = true;
        const bool admitido = m_stock->CheckMovimiento(movimiento);
        if (!admitido) throw EStop(m_stock->Mensajes());
        // 10. The cost from stock again.
        AsignarCosteLinea();
    }

    // 11. Minimum margin (a typed cost of a line brought from another
    // document's kind 3 or 4 may stay 0).
    const int vinculo = campo("VinculoOrigen")->AsInteger();
    ComprobarMargenMinimo(*m_lin, lineaProducto, cur("CALMargen"), vinculo == 3 || vinculo == 4);

    // 12. Credit: only the change of the line's VAT-inclusive amount.
    AcumularCredito(CrecimientoImporteLinea(*m_lin));

    // 13. The associated or alternative product offered after a new line.
    if (insertando) {
        m_productoAAnadir.clear();
        if (lineaProducto && CargarProductoDeLinea())
            m_productoAAnadir = m_productos->FieldByName(QStringLiteral("EnlazarCon"))->AsString().trimmed();
        m_unidadesAAnadir = cur("Unidades").ToDouble();
        if (OfrecerProductoAlternativo()) BuscarProductoAlternativo();
    } else {
        m_productoAAnadir.clear();
    }
}

void TpcEdicionAlbaranesVentas::LinBeforeDelete()
{
    m_lin->RepostMaster();
    CheckDeleteLineaVinculada(*m_cab, *m_lin);
    if (TieneComponentes()) ConfirmarBorradoConComponentes();
}

// ------------------------------------------------------------------ commands

bool TpcEdicionAlbaranesVentas::TieneComponentes()
{
    if (m_lin->GetTipoLinea() != 0) return false;
    return LineaTieneComponentes(*m_lin, [this] { return GetComponentes(); },
                                 {QStringLiteral("Numero"), QStringLiteral("Linea")}, m_sinComponentes);
}

void TpcEdicionAlbaranesVentas::VerComponentesConjunto()
{
    Guardar();
    const QString pedido = CabCampo(QStringLiteral("NumPedido"))->AsString().trimmed();
    if (m_lin->GetTipoLinea() == 0 && !pedido.isEmpty() && pedido != QStringLiteral("0")) {
        if (VerComponentes) VerComponentes();
        return;
    }
    ShowMessageKind(QString::fromUtf8("Esta línea no tiene componentes"), QString(), TMsgDlgType::mtInformation);
}

void TpcEdicionAlbaranesVentas::BuscarProductoAlternativo()
{
    if (m_lin->GetTipoLinea() != 0 || !CargarProductoDeLinea()) return;
    const QString alternativo =
        ProductoAlternativoOfrecido(*m_productos, m_connection, CabCampo(QStringLiteral("VenCliente"))->AsInteger());
    if (!alternativo.isEmpty()) m_productoAAnadir = alternativo;
}

} // namespace sales
