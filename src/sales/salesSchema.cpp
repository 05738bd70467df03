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

// The sales agents, the commission groups and the commission % of each
// group for each product category (a parent category covers the
// sub-categories without a row of their own), valid between two dates.
void AddAgentsAndCommissions(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    TkxTableDecl vendedores;
    vendedores.Name = QStringLiteral("Vendedores");
    vendedores.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Nombre", T::String, 100),
        SchemaColumn("GrupoComis", T::String, 20),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
        SchemaColumn("NIF", T::String, 20),
        WithDefault(SchemaColumn("PorcRetencion", T::BCD), "0"),
        SchemaColumn("DirFiscal1", T::String, 100),
        SchemaColumn("DirFiscal2", T::String, 100),
        SchemaColumn("Poblacion", T::String, 60),
        SchemaColumn("CPostal", T::String, 10),
        SchemaColumn("Estado", T::String, 60),
        SchemaColumn("Pais", T::String, 10),
        SchemaColumn("Telefono1", T::String, 20),
        SchemaColumn("Telefono2", T::String, 20),
        SchemaColumn("Telefono3", T::String, 20),
        SchemaColumn("Fax", T::String, 20),
        SchemaColumn("EMail1", T::String, 100),
        SchemaColumn("EMail2", T::String, 100),
        SchemaColumn("CCC", T::String, 34),
        SchemaColumn("PaginaWeb", T::String, 100),
        SchemaColumn("Comentario", T::Memo),
        SchemaColumn("LibreTexto1", T::String, 100),
        SchemaColumn("LibreTexto2", T::String, 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    vendedores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    vendedores.PerCompany = true;
    vendedores.Version = kSalesDataVersion;
    tables << vendedores;

    TkxTableDecl grupos;
    grupos.Name = QStringLiteral("ComisionesGrupos");
    grupos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 100),
    };
    grupos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    grupos.PerCompany = true;
    grupos.Version = kSalesDataVersion;
    tables << grupos;

    TkxTableDecl comisiones;
    comisiones.Name = QStringLiteral("Comisiones");
    comisiones.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("GrupoComision", T::String, 20)),
        NotNull(SchemaColumn("CategoriaProducto", T::String, 30)),
        SchemaColumn("FechaInicio", T::DateTime),
        SchemaColumn("FechaFin", T::DateTime),
        WithDefault(SchemaColumn("Comision", T::BCD), "0"),
        WithDefault(SchemaColumn("FactorDirecto", T::BCD), "1"),
        WithDefault(SchemaColumn("FactorIndirecto", T::BCD), "1"),
    };
    comisiones.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("GrupoComision"), QStringLiteral("CategoriaProducto")};
    comisiones.PerCompany = true;
    comisiones.Version = kSalesDataVersion;
    tables << comisiones;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddCategoriesAndCentres(tables);
    AddCustomers(tables);
    AddAgentsAndCommissions(tables);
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
