// The creation services of delivery notes, quotes and orders.
#include "sales/puCrearDocumentosVentas.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliares.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "stock/qzStock.h"

#include <QDateTime>

namespace sales {

namespace {

// Counter kinds of delivery notes, quotes and orders.
constexpr uint8_t kCrContadorAlbaranes = 9;
constexpr uint8_t kCrContadorPresupuestos = 7;
constexpr uint8_t kCrContadorPedidos = 8;
// Lines go in steps of 10000.
constexpr int kCrPasoLinea = 10000;

TField* crCampo(const TkxDataComponent& dc, const char* nombre) { return dc.FieldByName(QString::fromLatin1(nombre)); }

} // namespace

// ------------------------------------------------------------ what both share

TpuCrearVentaBase::TpuCrearVentaBase(QObject* owner, TkxConnection* connection)
    : QObject(owner)
    , m_connection(connection)
{
    // The data components get this object as owner and share the caller's connection, so whatever
    // they read or write runs in the transaction the caller has open there.
    m_clientes = CreateDataComponent<TdcClientes>(this, m_connection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, m_connection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, m_connection);
    m_tiposIVA = CreateDataComponent<masters::TdcTiposIVA>(this, m_connection);
    m_buscarPrecio = new TqzVentasBuscarPrecioYDtos(this, m_connection);
}

TpuCrearVentaBase::~TpuCrearVentaBase() = default;

// Leaves m_clientes standing on the customer, and that is more than a check: the header fill takes
// m_clientes as its source and CompletarCabecera reads GrupoContable from it, so this has to run
// before both. A customer who is both blocked and inactive is reported as blocked, since that test
// comes first.
void TpuCrearVentaBase::ComprobarCliente(int cliente, bool confirmarAvisos)
{
    m_clientes->SelectByPKOrRaise(cliente);
    const QString codigo = crCampo(*m_clientes, "Codigo")->AsString();
    if (crCampo(*m_clientes, "Bloqueado")->AsInteger() == 1) throw EStop(QStringLiteral("Cliente Bloqueado: ") + codigo);
    if (crCampo(*m_clientes, "Estatus")->AsInteger() == 1) throw EStop(QStringLiteral("Este Cliente esta de Baja.: ") + codigo);
    if (confirmarAvisos) m_clientes->ConfirmClienteWarnings();
}

// Runs before the customer's defaults are filled in, so the series and date written here are
// starting values which the fill may still replace.
void TpuCrearVentaBase::IniciarCabecera(TkxDataComponent& cab, int serie, int cliente, const QDate& fecha)
{
    // Without this reset the first line of a second document would go on from the first one's
    // numbering, say 40000 after three lines, instead of 10000.
    m_linea = 0;
    cab.AppendRecord();
    // The clock is read once, so both stamps of a new header are identical.
    const QDateTime ahora = QDateTime::currentDateTime();
    crCampo(cab, "Serie")->SetAsInteger(serie);
    crCampo(cab, "Fecha")->SetAsDateTime(QDateTime(fecha, QTime(0, 0)));
    crCampo(cab, "FechaCreado")->SetAsDateTime(ahora);
    crCampo(cab, "FechaActualizado")->SetAsDateTime(ahora);
    crCampo(cab, "Estado")->SetAsInteger(0);
    crCampo(cab, "VenCliente")->SetAsInteger(cliente);
}

// Has to follow the customer's fill: the counter is asked with the series and date the header
// holds at this moment, and Almacen is overwritten whatever the fill put there. A number drawn for
// an earlier series would not belong to the one finally stored.
void TpuCrearVentaBase::CompletarCabecera(TkxDataComponent& cab, uint8_t claseContador)
{
    // The series may be the customer's by now.
    crCampo(cab, "Numero")->SetAsString(m_contadores->GetNextNumber(claseContador, crCampo(cab, "Serie")->AsInteger(),
                                                                   crCampo(cab, "Fecha")->AsDateTime().date()));
    crCampo(cab, "Centro")->SetAsString(Session().CurrentCentre);
    // Relies on m_clientes still standing on the customer that ComprobarCliente read. A customer
    // without an accounting group takes the active company's.
    const QString grupoCliente = crCampo(*m_clientes, "GrupoContable")->AsString();
    crCampo(cab, "GrupoContable")
        ->SetAsString(grupoCliente.isEmpty() ? masters::RegistroEmpresaActiva().GrupoContableNego : grupoCliente);
    crCampo(cab, "Almacen")->SetAsString(products::ProductsOptions().AlmacenCentral);
}

void TpuCrearVentaBase::IniciarLinea(TkxDataComponent& cab, TkxDataComponent& lin, const TLineaNueva& datos)
{
    lin.AppendRecord();
    // The step is added before use, so the first line gets 10000 and the second 20000. The counter
    // moves on even if the caller drops the line, which leaves a gap but no duplicate number.
    m_linea += kCrPasoLinea;
    crCampo(lin, "Numero")->SetValue(crCampo(cab, "Numero")->Value());
    crCampo(lin, "Linea")->SetAsInteger(m_linea);
    crCampo(lin, "TipoIVA")->SetAsString(datos.TipoIVA.isEmpty() ? masters::RegistroEmpresaActiva().TipoIVA : datos.TipoIVA);
    // The warehouse comes from the header as it stands now, so one the caller changed after
    // creating the header reaches the lines added later.
    if (datos.Almacen.isEmpty()) crCampo(lin, "Almacen")->SetValue(crCampo(cab, "Almacen")->Value());
    else crCampo(lin, "Almacen")->SetAsString(datos.Almacen);
    if (!datos.Producto.isEmpty()) crCampo(lin, "Producto")->SetAsString(datos.Producto);
}

// The component is shared by all lines: the next call moves it to another product, so the
// reference serves only the line being built.
products::TdcProductos& TpuCrearVentaBase::LocalizarProducto(const QString& producto)
{
    m_productos->SelectByPKOrRaise(producto);
    return *m_productos;
}

// Comes after the product's fill and the VAT rates, so that the values written here win over the
// defaults. The caller computes the amounts afterwards, because they depend on the prices,
// discounts and quantities set here.
void TpuCrearVentaBase::CompletarLinea(TkxDataComponent& cab, TdcLineaVentas& lin, const TLineaNueva& datos)
{
    if (!datos.Producto.isEmpty()) {
        // An attribute left empty is not written, so the field keeps what the line already had.
        // The pairs hold pointers into datos, which outlives this loop.
        const std::pair<const char*, const QString*> atributos[] = {
            {"Atributo1", &datos.Atributo1}, {"Atributo2", &datos.Atributo2}, {"Atributo3", &datos.Atributo3}};
        for (const auto& [campo, valor] : atributos)
            if (!valor->isEmpty()) crCampo(lin, campo)->SetAsString(*valor);
        if (CalcularPrecios) {
            TBuscarPrecioLinea buscar;
            buscar.Cliente = crCampo(cab, "VenCliente")->AsInteger();
            buscar.Producto = datos.Producto;
            buscar.Cantidad = crCampo(lin, "Cantidad")->AsCurrency();
            buscar.IVA = crCampo(lin, "IVA")->AsCurrency();
            buscar.CantidadPorUnidad = crCampo(lin, "CantPorUnidadMedida")->AsCurrency();
            buscar.UnidadMedida = crCampo(lin, "UnidadMedida")->AsString();
            buscar.Atributo1 = crCampo(lin, "Atributo1")->AsString();
            buscar.Atributo2 = crCampo(lin, "Atributo2")->AsString();
            buscar.Atributo3 = crCampo(lin, "Atributo3")->AsString();
            // Project, currency, date and tariff are read from the header at each line, so a
            // change the caller makes to them before AddLinea affects the price found.
            buscar.Proyecto = crCampo(cab, "Proyecto")->AsString();
            buscar.PermiteDtoCant = crCampo(cab, "PermiteDtoCant")->AsInteger();
            buscar.Moneda = crCampo(cab, "Moneda")->AsString();
            buscar.Fecha = crCampo(cab, "Fecha")->AsDateTime();
            buscar.Tarifa = crCampo(cab, "Tarifa")->AsString();
            const TqzPrecioYDtos encontrado = m_buscarPrecio->Execute(buscar);
            lin.SetPrecioVenta(&cab, encontrado.PrecioVenta);
            crCampo(lin, "DtoLinea1")->SetAsCurrency(encontrado.Dto1);
            crCampo(lin, "DtoLinea2")->SetAsCurrency(encontrado.Dto2);
            crCampo(lin, "DtoCantidad")->SetAsCurrency(encontrado.DtoCantidad);
        }
    } else {
        // Description and cost are used only on this branch. On a product line those two arguments
        // have no effect and the line keeps what the product's fill gave it.
        crCampo(lin, "Descripcion")->SetAsString(datos.Descripcion);
        crCampo(lin, "PrecioCosteManualDL")->SetAsCurrency(datos.Coste);
    }
    crCampo(lin, "Cantidad")->SetAsCurrency(datos.Cantidad);
    crCampo(lin, "CantAFacturar")->SetAsCurrency(datos.CantAFacturar);
    crCampo(lin, "Unidades")->SetAsCurrency(datos.Unidades);
    if (!CalcularPrecios) {
        // The caller's price and discounts are written unconditionally, so a zero price counts as
        // a price and replaces any the product's fill has left.
        lin.SetPrecioVenta(&cab, datos.Precio);
        crCampo(lin, "DtoLinea1")->SetAsCurrency(datos.Dto1);
        crCampo(lin, "DtoLinea2")->SetAsCurrency(datos.Dto2);
    }
    // Written for product and text lines alike, replacing any group the product's fill may have
    // set.
    crCampo(lin, "GrupoContable")->SetAsString(masters::RegistroEmpresaActiva().GrupoContableProd);
}

// ------------------------------------------------------------ delivery notes

TpuAlbaranVenta::TpuAlbaranVenta(QObject* owner, TkxConnection* connection)
    : TpuCrearVentaBase(owner, connection)
{
    // One header and one line component serve every document of this object. The pointers handed
    // out are always these two, so a record must be posted before the next call appends another
    // one to the same component.
    m_cab = CreateDataComponent<TdcAlbaranesVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcAlbaranesVentasLin>(this, m_connection);
}

TpuAlbaranVenta::~TpuAlbaranVenta() = default;

TdcAlbaranesVentasCab* TpuAlbaranVenta::NuevoAlbaran(int serie, int cliente, bool confirmarAvisos, const QDate& fecha)
{
    // The date is checked before anything else, so a refused one costs neither a customer prompt
    // nor a counter number. An invalid date is passed on as a null QDateTime.
    stock::TqzStock(nullptr, m_connection).CheckFecha(fecha.isValid() ? QDateTime(fecha, QTime(0, 0)) : QDateTime());
    ComprobarCliente(cliente, confirmarAvisos);
    // The order matters: start the header, let the customer's data replace the defaults, then
    // complete it with a number that depends on the resulting series.
    IniciarCabecera(*m_cab, serie, cliente, fecha);
    FillAlbaranCabFromCliente(*m_cab, *m_clientes);
    CompletarCabecera(*m_cab, kCrContadorAlbaranes);
    return m_cab;
}

TdcAlbaranesVentasLin* TpuAlbaranVenta::NuevaLinea(const TLineaNueva& datos)
{
    IniciarLinea(*m_cab, *m_lin, datos);
    if (!datos.Producto.isEmpty()) {
        products::TdcProductos& producto = LocalizarProducto(datos.Producto);
        // The product's fill comes before its VAT type is assigned, and both before the rates are
        // looked up below, since the rates depend on the type.
        FillAlbaranLinFromProducto(*m_lin, producto);
        AssignTipoIVAAlbaranLin(*m_cab, *m_lin, producto);
    }
    // Done for text lines too, as IniciarLinea gave them a VAT type, the company's if none was
    // named.
    AssignIVAREAlbaranLin(*m_cab, *m_lin, TiposIVA());
    CompletarLinea(*m_cab, *m_lin, datos);
    // Last on purpose: amounts computed before CompletarLinea would miss the price, discounts and
    // quantities.
    m_lin->CalcularImportes(m_cab);
    return m_lin;
}

TdcAlbaranesVentasLin* TpuAlbaranVenta::AddLinea(const QString& producto, const QString& atributo1, const QString& atributo2,
                                                 const QString& atributo3, const QString& descripcion, const QString& almacen,
                                                 Money cantidad, Money cantAFacturar, Money unidades, Money precio, Money dto1,
                                                 Money dto2, Money coste, const QString& tipoIVA)
{
    // The values are matched to TLineaNueva by position. Seven of them are Money in a row, so a
    // changed field order there would still compile and silently put, for instance, a discount in
    // the price.
    return NuevaLinea({producto, atributo1, atributo2, atributo3, descripcion, almacen, cantidad, cantAFacturar, unidades,
                       precio, dto1, dto2, coste, tipoIVA});
}

// With no product named, the line takes the text branch of CompletarLinea and is posted at once.
void TpuAlbaranVenta::AddTexto(const QString& texto)
{
    TLineaNueva datos;
    datos.Descripcion = texto;
    NuevaLinea(datos)->Post();
}

// ------------------------------------------------------------ quotes and orders

TpuDocumentoVenta::TpuDocumentoVenta(QObject* owner, TkxConnection* connection)
    : TpuCrearVentaBase(owner, connection)
{
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
    m_lin = CreateDataComponent<TdcDocumentosVentasLin>(this, m_connection);
}

TpuDocumentoVenta::~TpuDocumentoVenta() = default;

TdcDocumentosVentasCab* TpuDocumentoVenta::NuevoDocumento(int tipoDoc, int serie, bool confirmarAvisos, int cliente,
                                                          const QDate& fecha)
{
    ComprobarCliente(cliente, confirmarAvisos);
    // The type is set before IniciarCabecera appends the record, and it also decides the counter
    // below.
    m_cab->SetTipoDoc(tipoDoc);
    IniciarCabecera(*m_cab, serie, cliente, fecha);
    // Delivered the day of the document, as a new header is.
    crCampo(*m_cab, "FechaEntrega")->SetValue(crCampo(*m_cab, "Fecha")->Value());
    FillDocumentoVentaCabFromCliente(*m_cab, *m_clientes);
    // Only the quote type is tested, so any other tipoDoc is numbered as an order.
    CompletarCabecera(*m_cab, tipoDoc == kTipoDocPresupuesto ? kCrContadorPresupuestos : kCrContadorPedidos);
    return m_cab;
}

TdcDocumentosVentasLin* TpuDocumentoVenta::NuevaLinea(const TLineaNueva& datos)
{
    IniciarLinea(*m_cab, *m_lin, datos);
    // Lines are identified by type and number together, so both are taken from the header.
    crCampo(*m_lin, "TipoDoc")->SetValue(crCampo(*m_cab, "TipoDoc")->Value());
    // Copied from the header at this moment: a delivery date changed before AddLinea applies to
    // the new line, while lines added earlier keep theirs.
    crCampo(*m_lin, "FechaEntrega")->SetValue(crCampo(*m_cab, "FechaEntrega")->Value());
    if (!datos.Producto.isEmpty()) {
        products::TdcProductos& producto = LocalizarProducto(datos.Producto);
        FillDocumentoVentaLinFromProducto(*m_lin, producto);
        AssignTipoIVADocumentoVentaLin(*m_cab, *m_lin, producto);
    }
    AssignIVAREDocumentoVentaLin(*m_cab, *m_lin, TiposIVA());
    CompletarLinea(*m_cab, *m_lin, datos);
    m_lin->CalcularImportes(m_cab);
    return m_lin;
}

TdcDocumentosVentasLin* TpuDocumentoVenta::AddLinea(const QString& producto, const QString& atributo1, const QString& atributo2,
                                                    const QString& atributo3, const QString& descripcion, const QString& almacen,
                                                    Money cantidad, Money cantAFacturar, Money unidades, Money precio,
                                                    Money dto1, Money dto2, Money coste, const QString& tipoIVA)
{
    return NuevaLinea({producto, atributo1, atributo2, atributo3, descripcion, almacen, cantidad, cantAFacturar, unidades,
                       precio, dto1, dto2, coste, tipoIVA});
}

} // namespace sales
