#include "sales/puPedidoVentaDesdeCompra.h"

#include "framework/data/kxFields.h"
#include "purchases/pcPedidoVentaEmpresa.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/puCrearDocumentosVentas.h"

namespace sales {

namespace {

constexpr int kPvTipoPedido = 2;

TField* pvCampo(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

// The order of the customer, date and series in the current company: its
// header with the purchase order's centre, delivery date, warehouse,
// currency and comment and the purchase order's number as the customer's
// reference; a line per purchase line, product lines priced by the sales
// price search, lines without product at their purchase price.
QString CrearPedidoVenta(QObject* owner, TkxConnection& connection, const purchases::TPedidoVentaDesdeCompra& d)
{
    TpuDocumentoVenta documento(owner, &connection);
    documento.CalcularPrecios = true;
    TdcDocumentosVentasCab* cab = documento.NuevoDocumento(kPvTipoPedido, d.Serie, true, d.Cliente, d.Fecha);
    if (!d.Centro.isEmpty()) pvCampo(*cab, "Centro")->SetAsString(d.Centro);
    pvCampo(*cab, "FechaEntrega")->SetAsDateTime(d.FechaEntrega);
    pvCampo(*cab, "Almacen")->SetAsString(d.Almacen);
    pvCampo(*cab, "Moneda")->SetAsString(d.Moneda);
    pvCampo(*cab, "Cotizacion")->SetAsFloat(d.Cotizacion);
    pvCampo(*cab, "MonedaDecimales")->SetAsInteger(d.MonedaDecimales);
    pvCampo(*cab, "Comentario")->SetAsString(d.Comentario);
    pvCampo(*cab, "SuReferencia")->SetAsString(d.SuReferencia);
    cab->Post();
    for (const purchases::TPedidoVentaDesdeCompra::Linea& l : d.Lineas) {
        TdcDocumentosVentasLin* lin = documento.AddLinea(l.Producto, l.Atributo1, l.Atributo2, l.Atributo3, l.Descripcion,
                                                         d.Almacen, l.Cantidad, l.CantAFacturar, l.Unidades, Money(), Money(),
                                                         Money(), Money(), QString());
        if (l.Producto.isEmpty() && l.PrecioCompra > Money()) lin->SetPrecioVenta(cab, l.PrecioCompra);
        pvCampo(*lin, "FechaEntrega")->SetAsDateTime(l.FechaEntrega);
        lin->CalcularImportes(cab);
        lin->Post();
    }
    return pvCampo(*cab, "Numero")->AsString();
}

} // namespace

void ContributePedidoVentaDesdeCompra()
{
    purchases::RegisterCreadorPedidoVenta({&CrearPedidoVenta, QStringLiteral("TqzVE202")});
}

} // namespace sales
