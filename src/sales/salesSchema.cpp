#include "sales/salesSchema.h"

namespace sales {

namespace {

// The discounts of each customer category for each product category, and
// the administrative centres that electronic invoices name.
void AddCategoriesAndCentres(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    // Tariff and discounts of a customer category for a product category,
    // valid between two dates.
    TkxTableDecl dtos;
    dtos.Name = QStringLiteral("CategoriasDtos");
    dtos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("CategoriaCliente", T::String, 20)),
        NotNull(SchemaColumn("CategoriaProducto", T::String, 20)),
        SchemaColumn("Tarifa", T::String, 20),
        WithDefault(SchemaColumn("Dto1", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto2", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto3", T::BCD), "0"),
        SchemaColumn("FechaInicio", T::DateTime),
        SchemaColumn("FechaFin", T::DateTime),
    };
    dtos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("CategoriaCliente"), QStringLiteral("CategoriaProducto")};
    dtos.PerCompany = true;
    tables << dtos;

    // Administrative centres of electronic invoices, shared by every company.
    TkxTableDecl centros;
    centros.Name = QStringLiteral("CentrosAdministrativos");
    centros.Columns = {
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Nombre", T::String, 100),
        SchemaColumn("Direccion", T::String, 100),
        SchemaColumn("Poblacion", T::String, 50),
        SchemaColumn("CPostal", T::String, 10),
        SchemaColumn("Estado", T::String, 50),
        SchemaColumn("Pais", T::String, 10),
    };
    centros.PrimaryKey = {QStringLiteral("Codigo")};
    tables << centros;
}

// The customers (so far the columns the general utilities use) and the
// bank accounts each customer pays from, with its direct-debit mandate.
void AddCustomers(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;
    TkxTableDecl clientes;
    clientes.Name = QStringLiteral("Clientes");
    clientes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Integer)),
        SchemaColumn("Nombre", T::String, 100),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
        SchemaColumn("NIF", T::String, 20),
    };
    clientes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    clientes.PerCompany = true;
    tables << clientes;
    TkxTableDecl clientesCtaPago;
    clientesCtaPago.Name = QStringLiteral("ClientesCtaPago");
    clientesCtaPago.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Cliente", T::Integer)),
        NotNull(SchemaColumn("Codigo", T::Smallint)),
        SchemaColumn("NumeroCuenta", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
        SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
        SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
        WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
        WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0"),
    };
    clientesCtaPago.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    clientesCtaPago.PerCompany = true;
    tables << clientesCtaPago;
}

// A table new with the sales data: it and every column of it exist from
// kSalesDataVersion on.
void SinceSalesData(TkxTableDecl& table)
{
    table.Version = kSalesDataVersion;
    for (TkxColumnDecl& c : table.Columns) c.Version = kSalesDataVersion;
}

// Sales promotions: a price, discounts or free units on listed products
// between two dates, for every customer or for the customers listed; the
// listed customers and the listed products (narrowed to variant values
// when their attributes are given).
void AddPromotions(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;
    TkxTableDecl promociones;
    promociones.Name = QStringLiteral("Promociones");
    promociones.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 100),
        SchemaColumn("FechaInicio", T::DateTime),
        SchemaColumn("FechaFin", T::DateTime),
        WithDefault(SchemaColumn("UnidadesPedidoMinimo", T::Float), "0"),
        WithDefault(SchemaColumn("TipoPromocion", T::Smallint), "0"),
        WithDefault(SchemaColumn("Precio", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto1", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto2", T::BCD), "0"),
        WithDefault(SchemaColumn("Dto3", T::BCD), "0"),
        WithDefault(SchemaColumn("UnidadesCalculoSinCargo", T::Float), "0"),
        WithDefault(SchemaColumn("UnidadesSinCargo", T::Float), "0"),
        WithDefault(SchemaColumn("MostrarMensajeAviso", T::Smallint), "0"),
        WithDefault(SchemaColumn("Clientes", T::Smallint), "0"),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0"),
        SchemaColumn("Comentario", T::Memo),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaModificado", T::DateTime),
        SchemaColumn("CreadoPorUsuario", T::Smallint),
        SchemaColumn("ModificadoPorUsuario", T::Smallint),
        SchemaColumn("LibreTexto1", T::String, 100),
        SchemaColumn("LibreTexto2", T::String, 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreFecha2", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    promociones.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    promociones.PerCompany = true;
    SinceSalesData(promociones);
    tables << promociones;

    const TkxTableDecl::ForeignKey ofPromotion{{QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                                               QStringLiteral("Promociones"),
                                               {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                                               true};
    TkxTableDecl clientes;
    clientes.Name = QStringLiteral("PromocionesClientes");
    clientes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        NotNull(SchemaColumn("Cliente", T::Integer)),
        SchemaColumn("ClienteNombre", T::String, 100),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("CreadoPorUsuario", T::Smallint),
    };
    clientes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Cliente")};
    clientes.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cliente")}, false, false}};
    clientes.ForeignKeys = {ofPromotion};
    clientes.PerCompany = true;
    SinceSalesData(clientes);
    tables << clientes;

    TkxTableDecl productos;
    productos.Name = QStringLiteral("PromocionesProductos");
    productos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        NotNull(SchemaColumn("Producto", T::String, 30)),
        SchemaColumn("NombreProducto", T::String, 100),
        SchemaColumn("Atributo1", T::String, 30),
        SchemaColumn("Atributo2", T::String, 30),
        SchemaColumn("Atributo3", T::String, 30),
        SchemaColumn("Atributo4", T::String, 30),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("CreadoPorUsuario", T::Smallint),
    };
    productos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Producto")};
    productos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto")}, false, false}};
    productos.ForeignKeys = {ofPromotion};
    productos.PerCompany = true;
    SinceSalesData(productos);
    tables << productos;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddCategoriesAndCentres(tables);
    AddCustomers(tables);
    AddPromotions(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& SalesTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(SalesTables(), name); }

} // namespace sales
