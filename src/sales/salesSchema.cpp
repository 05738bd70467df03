#include "sales/salesSchema.h"

namespace sales {

namespace {

using T = TFieldType;

// The discounts of each customer category for each product category, and
// the administrative centres that electronic invoices name.
void AddCategoriesAndCentres(QList<TkxTableDecl>& tables)
{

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

// The customer record, complete from kSalesDataVersion: the columns the
// general utilities used before stay as they were.
void AddCustomerRecord(QList<TkxTableDecl>& tables)
{
    const auto since = [](TkxColumnDecl column) { return Since(kSalesDataVersion, std::move(column)); };
    const auto text = [&](const char* name, int size) { return since(SchemaColumn(name, T::String, size)); };
    const auto small = [&](const char* name, const char* value) { return since(WithDefault(SchemaColumn(name, T::Smallint), value)); };
    const auto date = [&](const char* name) { return since(SchemaColumn(name, T::DateTime)); };
    TkxTableDecl clientes;
    clientes.Name = QStringLiteral("Clientes");
    clientes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Integer)),
        SchemaColumn("Nombre", T::String, 100),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
        SchemaColumn("NIF", T::String, 20),
        text("NombreFiscal", 100),
        text("Alias", 60),
        text("Responsable", 60),
        since(SchemaColumn("FacturarA", T::Integer)),
        text("Categoria", 20),
        text("Actividad", 20),
        text("CuentaContable", 20),
        text("DirFiscal1", 100),
        text("DirFiscal2", 100),
        text("Poblacion", 60),
        text("CPostal", 10),
        text("Estado", 60),
        text("Pais", 10),
        since(SchemaColumn("DireccionPostal", T::Memo)),
        text("Idioma", 10),
        text("DirEnvio", 20),
        text("CtaPago", 20),
        text("Telefono1", 20),
        text("Telefono2", 20),
        text("Telefono3", 20),
        small("TTelefono3", "6"),
        text("Fax", 20),
        text("EMail1", 100),
        text("EMail2", 100),
        text("PaginaWeb", 100),
        since(SchemaColumn("MensajeAviso", T::Memo)),
        since(SchemaColumn("Comentario", T::Memo)),
        text("FormaPago", 20),
        small("RegimenIVA", "0"),
        small("DiaPago1", "0"),
        small("DiaPago2", "0"),
        small("DiaPago3", "0"),
        since(WithDefault(SchemaColumn("LimiteCredito", T::BCD), "0")),
        text("CodigoCYC", 20),
        text("Vendedor", 20),
        text("Tarifa", 20),
        text("GrupoContable", 20),
        since(WithDefault(SchemaColumn("Dto", T::BCD), "0")),
        small("TipoFra", "0"),
        small("AgruparAlbaranes", "0"),
        small("CopiasAlb", "0"),
        small("CopiasFra", "0"),
        text("FormatoDocumentos", 20),
        text("Transportista", 20),
        text("Portes", 20),
        text("IncotermsCodigo", 10),
        text("IncotermsPoblacion", 60),
        text("IntrastatNaturaleza", 10),
        text("IntrastatModoTransporte", 10),
        text("IntrastatPuerto", 10),
        text("Ruta", 20),
        since(SchemaColumn("OrdenReparto", T::Integer)),
        text("HorarioReparto", 60),
        text("Zona", 20),
        text("Vacaciones", 8),
        small("Prorroga", "0"),
        small("Serie", "0"),
        date("Aniversario"),
        text("Moneda", 10),
        small("Bloqueado", "0"),
        small("PermiteDtoCant", "1"),
        small("PermiteDtoCategoria", "1"),
        small("PermiteComision", "1"),
        text("AlmacenTPV", 20),
        small("EnviarATPV", "1"),
        text("SuCodigo", 20),
        small("ValorarAlbaran", "1"),
        text("CentralCompras", 20),
        text("EDI_Pide", 20),
        text("EDI_Recibe", 20),
        text("EDI_Factura", 20),
        text("PartidaContable", 20),
        // Sealed (kxSecretBox.h): the shop needs it back.
        text("Contrasenya", 255),
        since(SchemaColumn("TextoFijoEnDocumentos", T::Memo)),
        text("TipoIRPF", 10),
        small("TipoNIF", "1"),
        small("TipoFiscal", "0"),
        small("TipoResidenciaFiscal", "0"),
        small("eFacturaTipo", "0"),
        text("eFacturaCAFiscal", 20),
        text("eFacturaCAReceptor", 20),
        text("eFacturaCAPagador", 20),
        text("eFacturaCAComprador", 20),
        text("PersonaFisicaNombre", 60),
        text("PersonaFisicaApellido1", 60),
        text("PersonaFisicaApellido2", 60),
        small("TipoCarnetManipulador", "0"),
        text("NoCarnetManipulador", 30),
        since(SchemaColumn("RecargoEnergetico", T::Float)),
        small("AplicarIPV", "0"),
        since(SchemaColumn("RGPD_RD_AutorizaTratamiento", T::Smallint)),
        date("RGPD_RD_AutorizaTratamientoFecha"),
        since(SchemaColumn("RGPD_RD_EnvioPublicidad", T::Smallint)),
        date("RGPD_RD_EnvioPublicidadFecha"),
        since(SchemaColumn("RGPD_RD_CesionDatos", T::Smallint)),
        date("RGPD_RD_CesionDatosFecha"),
        since(SchemaColumn("RGPD_RD_TransferenciasInternacionales", T::Smallint)),
        date("RGPD_RD_TransferenciasInternacionalesFecha"),
        since(SchemaColumn("RGPD_RD_Comentario", T::Memo)),
        date("RGPD_RD_FechaSolicitud"),
        date("RGPD_RD_FechaRecepcionSolicitud"),
        since(SchemaColumn("RGPD_DS_Motivo", T::Memo)),
        date("RGPD_DS_FechaRecepcion"),
        date("RGPD_DS_FechaActivacion"),
        since(SchemaColumn("eCommerceId", T::Integer)),
        since(SchemaColumn("Operador", T::Smallint)),
        date("FechaAlta"),
        date("Actualizado"),
        text("LibreClave1", 20),
        text("LibreClave2", 20),
        text("LibreTexto1", 100),
        text("LibreTexto2", 100),
        date("LibreFecha1"),
        since(SchemaColumn("LibreEntero1", T::Integer)),
        since(SchemaColumn("LibreNumerico1", T::BCD)),
    };
    clientes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    clientes.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Actualizado")}, false, false}};
    // A customer kept from before invoices itself, as a new one does.
    clientes.Upgrades = {{kSalesDataVersion, QStringLiteral("UPDATE Clientes SET FacturarA = Codigo WHERE FacturarA IS NULL")}};
    clientes.PerCompany = true;
    tables << clientes;
}

// A table new with the sales data: it and every column of it are of
// kSalesDataVersion.
TkxTableDecl NewTable(TkxTableDecl table)
{
    table.Version = kSalesDataVersion;
    for (TkxColumnDecl& c : table.Columns) c.Version = kSalesDataVersion;
    return table;
}

// The delivery addresses of a customer.
void AddDeliveryAddresses(QList<TkxTableDecl>& tables)
{
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    TkxTableDecl dir;
    dir.Name = QStringLiteral("ClientesDirEnvio");
    dir.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Cliente", T::Integer)),
        NotNull(text("Codigo", 20)),
        text("Nombre", 100),
        text("Responsable", 60),
        text("Direccion1", 100),
        text("Direccion2", 100),
        text("Poblacion", 60),
        text("CPostal", 10),
        text("Estado", 60),
        text("Pais", 10),
        text("Telefono1", 20),
        text("Telefono2", 20),
        text("Telefono3", 20),
        WithDefault(SchemaColumn("TTelefono3", T::Smallint), "6"),
        text("Fax", 20),
        text("EMail1", 100),
        text("EMail2", 100),
        text("Transportista", 20),
        text("Portes", 20),
        text("IncotermsCodigo", 10),
        text("IncotermsPoblacion", 60),
        text("IntrastatNaturaleza", 10),
        text("IntrastatModoTransporte", 10),
        text("IntrastatPuerto", 10),
        text("Ruta", 20),
        text("HorarioReparto", 60),
        SchemaColumn("Comentario", T::Memo),
        text("EDI_Pide", 20),
        text("EDI_Recibe", 20),
        text("EDI_Factura", 20),
        SchemaColumn("Operador", T::Smallint),
        SchemaColumn("Actualizado", T::DateTime),
    };
    dir.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    dir.PerCompany = true;
    tables << NewTable(std::move(dir));
}

// The bank accounts each customer pays from, each with its direct-debit
// mandate. The code of an account was a number before kSalesDataVersion:
// the upgrade keeps every row, the number becoming its text.
void AddBankAccounts(QList<TkxTableDecl>& tables)
{
    const auto since = [](TkxColumnDecl column) { return Since(kSalesDataVersion, std::move(column)); };
    TkxTableDecl cuentas;
    cuentas.Name = QStringLiteral("ClientesCtaPago");
    cuentas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Cliente", T::Integer)),
        Retyped(kSalesDataVersion, T::Smallint, 0, NotNull(SchemaColumn("Codigo", T::String, 20))),
        since(SchemaColumn("IBAN", T::String, 34)),
        SchemaColumn("NumeroCuenta", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
        WithDefault(SchemaColumn("SEPA_TipoMandato", T::Smallint), "0"),
        SchemaColumn("SEPA_ReferenciaMandato", T::String, 35),
        SchemaColumn("SEPA_FechaFirmaMandato", T::DateTime),
        WithDefault(SchemaColumn("SEPA_TipoPago", T::Smallint), "0"),
        since(SchemaColumn("SEPA_FechaCaducidadMandato", T::DateTime)),
        since(SchemaColumn("SEPA_Sufijo", T::String, 10)),
        since(SchemaColumn("Comentario", T::String, 255)),
        since(WithDefault(SchemaColumn("ContadorUsada", T::Integer), "0")),
        since(WithDefault(SchemaColumn("Cancelada", T::Smallint), "0")),
        since(SchemaColumn("Actualizado", T::DateTime)),
        since(SchemaColumn("Operador", T::Smallint)),
    };
    cuentas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    cuentas.PerCompany = true;
    tables << cuentas;
}

// Categories, notes and links of customers; their discounts by product
// category, their special prices by product and their contacts.
void AddCustomerSubTables(QList<TkxTableDecl>& tables)
{
    const auto table = [&](const char* name, QList<TkxColumnDecl> columns, QStringList key) {
        TkxTableDecl t;
        t.Name = QString::fromLatin1(name);
        columns.prepend(NotNull(SchemaColumn("Empresa", T::Smallint)));
        t.Columns = std::move(columns);
        key.prepend(QStringLiteral("Empresa"));
        t.PrimaryKey = std::move(key);
        t.PerCompany = true;
        return NewTable(std::move(t));
    };
    const auto discounts = [] {
        return QList<TkxColumnDecl>{
            SchemaColumn("Tarifa", T::String, 20),
            WithDefault(SchemaColumn("Dto1", T::BCD), "0"),
            WithDefault(SchemaColumn("Dto2", T::BCD), "0"),
            WithDefault(SchemaColumn("Dto3", T::BCD), "0"),
            SchemaColumn("FechaInicio", T::DateTime),
            SchemaColumn("FechaFin", T::DateTime),
        };
    };
    tables << table("ClientesCategorias",
                    {NotNull(SchemaColumn("Codigo", T::String, 20)), SchemaColumn("Descripcion", T::String, 100)},
                    {QStringLiteral("Codigo")});
    tables << table("ClientesNotas", {NotNull(SchemaColumn("Cliente", T::Integer)), SchemaColumn("Notas", T::Memo)},
                    {QStringLiteral("Cliente")});
    tables << table("ClientesVinculos",
                    {NotNull(SchemaColumn("Cliente", T::Integer)), NotNull(SchemaColumn("Nombre", T::String, 100)),
                     WithDefault(SchemaColumn("Tipo", T::Smallint), "0"), SchemaColumn("Vinculo", T::String, 255)},
                    {QStringLiteral("Cliente"), QStringLiteral("Nombre")});
    tables << table("ClientesDtos",
                    QList<TkxColumnDecl>{NotNull(SchemaColumn("Cliente", T::Integer)),
                                         NotNull(SchemaColumn("CategoriaProducto", T::String, 20))} +
                        discounts(),
                    {QStringLiteral("Cliente"), QStringLiteral("CategoriaProducto")});
    TkxTableDecl precios = table("ClientesPrecios",
                                 {NotNull(SchemaColumn("Cliente", T::Integer)), NotNull(SchemaColumn("Producto", T::String, 20)),
                                  SchemaColumn("Tarifa", T::String, 20), WithDefault(SchemaColumn("Precio", T::BCD), "0"),
                                  WithDefault(SchemaColumn("Dto1", T::BCD), "0"), WithDefault(SchemaColumn("Dto2", T::BCD), "0"),
                                  WithDefault(SchemaColumn("Dto3", T::BCD), "0"), SchemaColumn("FechaInicio", T::DateTime),
                                  SchemaColumn("FechaFin", T::DateTime), SchemaColumn("ReferenciaCliente", T::String, 30)},
                                 {QStringLiteral("Cliente"), QStringLiteral("Producto")});
    // A product's customers, in the second key order.
    precios.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Cliente")}, false, false}};
    tables << precios;
    // The database numbers the contacts.
    TkxTableDecl contactos;
    contactos.Name = QStringLiteral("ClientesContactos");
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    contactos.Columns = {
        AsIdentity(SchemaColumn("Contador", T::Integer)),
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Cliente", T::Integer)),
        text("Nombre", 60),
        text("Departamento", 60),
        text("Direccion1", 100),
        text("Direccion2", 100),
        text("Poblacion", 60),
        text("CPostal", 10),
        text("Estado", 60),
        text("Pais", 10),
        text("Telefono1", 20),
        text("Telefono2", 20),
        text("Fax", 20),
        text("EMail", 100),
        text("Comentario", 255),
    };
    contactos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Contador")};
    contactos.PerCompany = true;
    tables << NewTable(std::move(contactos));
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
    tables << NewTable(std::move(promociones));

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
    tables << NewTable(std::move(clientes));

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
    tables << NewTable(std::move(productos));
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddCategoriesAndCentres(tables);
    AddCustomerRecord(tables);
    AddDeliveryAddresses(tables);
    AddBankAccounts(tables);
    AddCustomerSubTables(tables);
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
