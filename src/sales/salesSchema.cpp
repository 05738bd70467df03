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

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddCategoriesAndCentres(tables);
    AddCustomers(tables);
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
