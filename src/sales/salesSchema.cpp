/*
 * Declares the sales tables as data: customers with their addresses, accounts and prices, agents
 * and commissions, quotes, orders, delivery notes, invoices and promotions. No SQL runs here; the
 * clean-up statements are kept as text beside the table and version they belong to. Each Add
 * function appends finished declarations to one list, Build calls them in turn, and SalesTables
 * builds that list once and hands it out. The version marks tell what came later than the first
 * databases, so a new column needs its own mark. A table stands in the list after the tables its
 * foreign keys name.
 */
#include "sales/salesSchema.h"

namespace sales {

namespace {

// The version in which a package's content rows began to go with their
// package and with their note line (deleting either deletes them).
constexpr int kPackageContentKeysVersion = 43;
// The version in which an invoice's list of delivery notes began to go with
// the invoice (deleting the invoice deletes it).
constexpr int kInvoiceNotesKeyVersion = 45;
// The version in which a delivery note's lines, kit components and packages
// began to go with their note: deleting the note deletes them, changing its
// number gives them the new one.
constexpr int kNoteDetailKeysVersion = 48;

using T = TFieldType;

// The discounts of each customer category for each product category, and
// the administrative centres that electronic invoices name.
void AddCategoriesAndCentres(QList<TkxTableDecl>& tables)
{

    // Tariff and discounts of a customer category for a product category,
    // valid between two dates.
    TkxTableDecl dtos;
    // Neither this table nor CentrosAdministrativos sets a version, unlike the tables that pass
    // through NewTable, NewInSalesData or DocumentTable, so they are not declared as new with the
    // sales data.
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
    // The dates are not in the key, so a company has one row for each pair of categories: a second
    // period for the same pair has to replace the first, not stand beside it.
    dtos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("CategoriaCliente"), QStringLiteral("CategoriaProducto")};
    // Goes together with the Empresa column that leads the key. The per-company tables here have
    // both; a table with one and not the other would break that pairing.
    dtos.PerCompany = true;
    tables << dtos;

    // Administrative centres of electronic invoices, shared by every company.
    TkxTableDecl centros;
    // Has no Empresa column and leaves PerCompany unset, which is what makes the rows common to
    // the companies. A centre changed for one company is therefore changed for the others too.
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
    // With no company in the key, a code can be used once in the whole database.
    centros.PrimaryKey = {QStringLiteral("Codigo")};
    tables << centros;
}

// The customer record, complete from kSalesDataVersion: the columns the
// general utilities used before stay as they were.
void AddCustomerRecord(QList<TkxTableDecl>& tables)
{
    // Marks a column as added in kSalesDataVersion. Empresa, Codigo, Nombre, Estatus and NIF go
    // without it because older databases already have them; marking one of those would declare it
    // missing there.
    const auto since = [](TkxColumnDecl column) { return Since(kSalesDataVersion, std::move(column)); };
    const auto text = [&](const char* name, int size) { return since(SchemaColumn(name, T::String, size)); };
    // A smallint made with this helper must bring a default. Those meant to start as null, such as
    // Operador or RGPD_RD_AutorizaTratamiento, are declared without it, so that a value nobody has
    // set can be told from a 0.
    const auto small = [&](const char* name, const char* value) { return since(WithDefault(SchemaColumn(name, T::Smallint), value)); };
    const auto date = [&](const char* name) { return since(SchemaColumn(name, T::DateTime)); };
    TkxTableDecl clientes;
    clientes.Name = QStringLiteral("Clientes");
    // The defaults decide what an insert gives when it leaves a column out. PermiteDtoCant,
    // PermiteDtoCategoria, PermiteComision, EnviarATPV and ValorarAlbaran start at 1, so they are
    // on until switched off, while Bloqueado starts at 0. FacturarA has no default because its
    // starting value is the row's own Codigo, which a column default cannot express: the upgrade
    // below fills it for old rows, and the code that inserts a customer has to write it.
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
    // Customer numbers are counted within a company: number 5 of company 1 and number 5 of company
    // 2 are two customers, so a lookup needs both columns.
    clientes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    // The company comes first because it is matched exactly and the time by range. A search for
    // one company's customers changed after a given moment then reads one stretch of the index and
    // not the whole table.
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
    // Works on its own copy and returns it, so callers move their declaration in and put the
    // result in the list. Call it once Columns is complete: a column added afterwards would not
    // get the version.
    table.Version = kSalesDataVersion;
    // Overwrites whatever version a column had, so this is not the place for a table that gains
    // columns at a later version; such a column has to be marked after this call.
    for (TkxColumnDecl& c : table.Columns) c.Version = kSalesDataVersion;
    return table;
}

// The delivery addresses of a customer.
void AddDeliveryAddresses(QList<TkxTableDecl>& tables)
{
    // Sets no version here, unlike the helper of the same name in the customer record: NewTable
    // stamps the columns together at the end.
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    TkxTableDecl dir;
    // An address repeats the contact, transport, Incoterms, Intrastat and EDI columns of the
    // customer with the same types and sizes, so that a value can be copied from one to the other
    // without being cut. A column widened in Clientes should be widened here as well.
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
    // The code is unique within its customer only, so two customers may each have an address "1".
    // Clientes.DirEnvio is a text of the same size as this code, but means nothing without the
    // customer's number.
    dir.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    dir.PerCompany = true;
    // The declaration is moved out, so dir must not be used after this line.
    tables << NewTable(std::move(dir));
}

// The bank accounts each customer pays from, each with its direct-debit
// mandate. The code of an account was a number before kSalesDataVersion:
// the upgrade keeps every row, the number becoming its text.
void AddBankAccounts(QList<TkxTableDecl>& tables)
{
    // The table itself is older than kSalesDataVersion, so it does not go through NewTable: only
    // the columns that came later are marked, one by one. Stamping them together would also
    // declare the old ones, such as NumeroCuenta and Swift, as new.
    const auto since = [](TkxColumnDecl column) { return Since(kSalesDataVersion, std::move(column)); };
    TkxTableDecl cuentas;
    cuentas.Name = QStringLiteral("ClientesCtaPago");
    // Retyped names the former type, a smallint, around the declaration of the present one, a text
    // of 20. An account 3 becomes "3", and from then on codes compare and sort as text: "10" comes
    // before "2". The sizes follow the banking standards: 34 characters for an IBAN, 11 for a BIC
    // and 35 for a mandate reference, so shortening them would cut valid values.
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
    // The retyped code is part of the key, so its change of type touches the key too.
    // Clientes.CtaPago is a text of the same 20 characters and can hold any code stored here.
    cuentas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Codigo")};
    cuentas.PerCompany = true;
    tables << cuentas;
}

// Categories, notes and links of customers; their discounts by product
// category, their special prices by product and their contacts.
void AddCustomerSubTables(QList<TkxTableDecl>& tables)
{
    // Builds a per-company table from its own columns and key. Empresa is put in front of both
    // here, so callers must not name it: it would be declared twice. The result has already been
    // through NewTable, so its columns carry their version.
    const auto table = [&](const char* name, QList<TkxColumnDecl> columns, QStringList key) {
        TkxTableDecl t;
        t.Name = QString::fromLatin1(name);
        columns.prepend(NotNull(SchemaColumn("Empresa", T::Smallint)));
        t.Columns = std::move(columns);
        // The company leads the key, ahead of what the caller gave: {"Cliente"} becomes
        // {"Empresa", "Cliente"}. The rows of one customer in one company are then found by the
        // start of the key.
        key.prepend(QStringLiteral("Empresa"));
        t.PrimaryKey = std::move(key);
        t.PerCompany = true;
        return NewTable(std::move(t));
    };
    // The same six columns as CategoriasDtos has after its key: a tariff, three discounts and two
    // dates. A customer's own discounts and those of its category therefore have the same shape,
    // and a column added to one is likely to be wanted in the other.
    const auto discounts = [] {
        // A new list for each call, so the caller can join it to its own columns without changing
        // anything shared.
        return QList<TkxColumnDecl>{
            SchemaColumn("Tarifa", T::String, 20),
            WithDefault(SchemaColumn("Dto1", T::BCD), "0"),
            WithDefault(SchemaColumn("Dto2", T::BCD), "0"),
            WithDefault(SchemaColumn("Dto3", T::BCD), "0"),
            SchemaColumn("FechaInicio", T::DateTime),
            SchemaColumn("FechaFin", T::DateTime),
        };
    };
    // Codigo has the 20 characters of Clientes.Categoria and CategoriasDtos.CategoriaCliente, the
    // columns that hold a customer category. No foreign key is declared between them, so the
    // database does not refuse a category that is not listed here.
    tables << table("ClientesCategorias",
                    {NotNull(SchemaColumn("Codigo", T::String, 20)), SchemaColumn("Descripcion", T::String, 100)},
                    {QStringLiteral("Codigo")});
    // The customer alone is the key after the company, so there is at most one row for each
    // customer and the whole of the notes is in one memo. They are kept out of Clientes, so
    // reading a customer does not bring them along.
    tables << table("ClientesNotas", {NotNull(SchemaColumn("Cliente", T::Integer)), SchemaColumn("Notas", T::Memo)},
                    {QStringLiteral("Cliente")});
    // The name of a link is part of the key: a customer cannot have two links with the same name,
    // and renaming one changes its key. That is why Nombre is declared not null although it is a
    // text for people.
    tables << table("ClientesVinculos",
                    {NotNull(SchemaColumn("Cliente", T::Integer)), NotNull(SchemaColumn("Nombre", T::String, 100)),
                     WithDefault(SchemaColumn("Tipo", T::Smallint), "0"), SchemaColumn("Vinculo", T::String, 255)},
                    {QStringLiteral("Cliente"), QStringLiteral("Nombre")});
    // The list type is written out because a plain braced list cannot stand on the left of +. The
    // key columns come first and the shared discount columns after them. There is one row for a
    // customer and product category, whatever its dates.
    tables << table("ClientesDtos",
                    QList<TkxColumnDecl>{NotNull(SchemaColumn("Cliente", T::Integer)),
                                         NotNull(SchemaColumn("CategoriaProducto", T::String, 20))} +
                        discounts(),
                    {QStringLiteral("Cliente"), QStringLiteral("CategoriaProducto")});
    // Kept in a variable, not appended at once, because the index below still has to be added.
    // That can follow NewTable, which stamps the table and its columns but not its indexes. As the
    // key has neither tariff nor dates, a customer has one special price for a product at a time.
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
    // Written out in full, not through the helper above, and so Empresa is named here and again in
    // the key.
    contactos.Name = QStringLiteral("ClientesContactos");
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    // Contador is an identity column: an insert leaves it out and reads the number back
    // afterwards. The numbers run through the whole table, so the contacts of one customer may be
    // 4, 9 and 15, and gaps mean nothing.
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
    // The company and the customer stand before the number, although the number would be enough to
    // tell rows apart, so that the contacts of one customer are read together by the start of the
    // key.
    contactos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cliente"), QStringLiteral("Contador")};
    contactos.PerCompany = true;
    tables << NewTable(std::move(contactos));
}

// A table new in kSalesDataVersion: it and each of its columns.
void NewInSalesData(TkxTableDecl& table)
{
    // Does for a declaration in place what NewTable does for a copy, and has the same condition:
    // the columns must already be in the table. Called before Columns is assigned, it would mark
    // the table only, and the assignment would bring in unmarked columns.
    table.Version = kSalesDataVersion;
    for (TkxColumnDecl& column : table.Columns) column = Since(kSalesDataVersion, std::move(column));
}

// The sales agents, the commission groups and the commission % of each
// group for each product category (a parent category covers the
// sub-categories without a row of their own), valid between two dates.
void AddAgentsAndCommissions(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    // The agents come first, then the groups they belong to, then the percentages of each group.
    // The three tables are tied by their codes alone: no foreign key is declared, so removing a
    // group does not touch its agents or its percentages.
    TkxTableDecl vendedores;
    vendedores.Name = QStringLiteral("Vendedores");
    // GrupoComis holds the Codigo of a ComisionesGrupos row and has the same 20 characters. The
    // agent carries no percentage of its own; it is reached through the group. The free fields and
    // the contact columns have no default and stay null until they are filled in.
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
    // An agent's code is a text, like Clientes.Vendedor, while a customer's code is a number. The
    // document tables give the column 30 characters, so any code from here fits there.
    vendedores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    vendedores.PerCompany = true;
    // Has to come after Columns is filled and before the table is appended, since the list
    // receives a copy and later changes to the variable would not reach it.
    NewInSalesData(vendedores);
    tables << vendedores;

    TkxTableDecl grupos;
    grupos.Name = QStringLiteral("ComisionesGrupos");
    // Only a code and a description: what a group earns is in Comisiones, with a row for each
    // product category. A group without rows there is valid as far as these declarations go.
    grupos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 100),
    };
    grupos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    grupos.PerCompany = true;
    NewInSalesData(grupos);
    tables << grupos;

    TkxTableDecl comisiones;
    comisiones.Name = QStringLiteral("Comisiones");
    // The percentage starts at 0 and the two factors at 1, the value that leaves a product
    // unchanged. A row inserted with its key alone therefore has a commission of 0 and factors
    // that alter nothing.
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
    // The dates are left out of the key, as in CategoriasDtos: a group has one percentage for a
    // category, and a new period replaces the old one. Code that needs past percentages cannot
    // find them here.
    comisiones.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("GrupoComision"), QStringLiteral("CategoriaProducto")};
    comisiones.PerCompany = true;
    NewInSalesData(comisiones);
    tables << comisiones;
}

// ------------------------------------------------------------ sales documents

namespace documentTables {

// Which tables a column belongs to: quotes and orders, delivery notes,
// both, any (tables of their own columns).
enum : unsigned { Doc = 1u, Alb = 2u, Both = Doc | Alb, Any = ~0u };

// A column of a sales-document table: the tables it is in, its name, type
// and, for a text, its size.
struct TCol {
    // A set of bits, not a single choice. Both is 1 | 2 = 3, and Any has all the bits set, so it
    // matches whichever table is asked for.
    unsigned In;
    // A name may stand twice in one array, once for Doc and once for Alb, when the two tables have
    // the column at different places: OrigenNumDoc comes before Comentario in quotes and orders
    // and after it in delivery notes. Joining such a pair into Both would change the column order
    // of one table, and adding a Both entry beside them would declare the column twice.
    const char* Name;
    TFieldType Type;
    // Left out for types other than text, which gives 0. A text entry has to state it, because
    // nothing here would notice that it was forgotten.
    int Size = 0;
};

using T = TFieldType;

// The columns of quotes and orders (Doc) and of delivery notes (Alb).
const TCol kVentasCab[] = {
    {Doc, "TipoDoc", T::Smallint},
    {Both, "Serie", T::Smallint},
    {Both, "Numero", T::String, 20},
    {Both, "Fecha", T::DateTime},
    {Doc, "FechaEntrega", T::DateTime},
    {Doc, "FechaTopeEntrega", T::DateTime},
    {Both, "Estado", T::Smallint},
    {Both, "Conforme", T::Smallint},
    {Both, "Centro", T::String, 30},
    {Doc, "Periodicidad", T::String, 30},
    {Both, "VenCliente", T::Integer},
    {Both, "VenNombre", T::String, 100},
    {Both, "VenDirec1", T::String, 100},
    {Both, "VenDirec2", T::String, 100},
    {Both, "VenPoblacion", T::String, 100},
    {Both, "VenCPostal", T::String, 30},
    {Both, "VenEstado", T::String, 30},
    {Both, "VenPais", T::String, 30},
    {Both, "VenResponsable", T::String, 100},
    {Both, "VenTelefono", T::String, 30},
    {Both, "TipoNIF", T::Smallint},
    {Both, "NIF", T::String, 30},
    {Both, "SuReferencia", T::String, 100},
    {Both, "Departamento", T::String, 100},
    {Both, "Proyecto", T::String, 30},
    {Both, "ProyectoIncluirEnCertificacion", T::Smallint},
    {Both, "FraCliente", T::Integer},
    {Both, "EnvCodigo", T::String, 30},
    {Both, "EnvNombre", T::String, 100},
    {Both, "EnvDirec1", T::String, 100},
    {Both, "EnvDirec2", T::String, 100},
    {Both, "EnvPoblacion", T::String, 100},
    {Both, "EnvCPostal", T::String, 30},
    {Both, "EnvEstado", T::String, 30},
    {Both, "EnvPais", T::String, 30},
    {Both, "EnvResponsable", T::String, 100},
    {Both, "FormaPago", T::String, 30},
    {Both, "CtaPago", T::String, 30},
    {Both, "PagoTarjetaTipo", T::String, 50},
    {Both, "PagoTarjetaNumero", T::String, 50},
    {Both, "PagoTarjetaTitular", T::String, 50},
    {Both, "PagoTarjetaCaduca", T::String, 50},
    {Both, "RegimenIVA", T::Smallint},
    {Both, "TipoIRPF", T::String, 30},
    {Both, "Tarifa", T::String, 30},
    {Both, "DtoCliente", T::BCD},
    {Both, "GrupoContable", T::String, 30},
    {Both, "TipoFra", T::Smallint},
    {Both, "AgrupaAlbaranes", T::Smallint},
    {Both, "Vendedor", T::String, 30},
    {Both, "Zona", T::String, 30},
    {Both, "GrupoComision", T::String, 30},
    {Both, "ModalidadComision", T::Smallint},
    {Both, "Almacen", T::String, 30},
    {Doc, "AlmacenDestinoTPV", T::String, 30},
    {Both, "Transportista", T::String, 30},
    {Alb, "TransMatricula", T::String, 30},
    {Alb, "TransNombre", T::String, 100},
    {Alb, "TransNIF", T::String, 30},
    {Alb, "TransTelefono", T::String, 30},
    {Alb, "TransLocalizador", T::String, 30},
    {Alb, "TransMatriculaCisterna", T::String, 30},
    {Alb, "TransPrecintos", T::String, 100},
    {Both, "Portes", T::String, 30},
    {Both, "IncotermsCodigo", T::String, 30},
    {Both, "IncotermsPoblacion", T::String, 100},
    {Both, "IntrastatDeclarar", T::Smallint},
    {Both, "IntrastatNaturaleza", T::String, 30},
    {Both, "IntrastatModoTransporte", T::String, 30},
    {Both, "IntrastatPuerto", T::String, 30},
    {Both, "Bultos", T::Smallint},
    {Alb, "Peso", T::Float},
    {Alb, "Volumen", T::Float},
    {Both, "Ruta", T::String, 30},
    {Both, "HorarioReparto", T::String, 30},
    {Both, "ReciboACuenta", T::Integer},
    {Both, "Moneda", T::String, 30},
    {Both, "Cotizacion", T::Float},
    {Both, "MonedaDecimales", T::Smallint},
    {Both, "PreciosConIVAIncluido", T::Smallint},
    {Doc, "EsAbono", T::Smallint},
    {Both, "NumOT", T::String, 20},
    {Alb, "NumPresupuesto", T::String, 20},
    {Alb, "NumPedido", T::String, 20},
    {Alb, "FechaPedido", T::DateTime},
    {Alb, "NumFactura", T::String, 20},
    {Alb, "ImporteCobrado", T::BCD},
    {Doc, "NumAlbaran", T::String, 20},
    {Doc, "PresupuestoOrigen", T::String, 20},
    {Doc, "OrigenNumDoc", T::String, 20},
    {Both, "Comentario", T::String, 100},
    {Alb, "OrigenNumDoc", T::String, 20},
    {Alb, "ValorarAlbaran", T::Smallint},
    {Alb, "AbonoDeFactura", T::String, 20},
    {Alb, "AbonoFechaFra", T::DateTime},
    {Alb, "CentralCompras", T::String, 30},
    {Alb, "PuntoOperacional", T::String, 30},
    {Alb, "EDINumExpedicion", T::Integer},
    {Alb, "EDIFechaExpedicion", T::DateTime},
    {Alb, "EDIFechaEntregaAprox", T::DateTime},
    {Alb, "FechaEntregaSolicitada", T::DateTime},
    {Doc, "Peso", T::Float},
    {Doc, "Volumen", T::Float},
    {Both, "FechaCreado", T::DateTime},
    {Both, "FechaActualizado", T::DateTime},
    {Both, "Operador", T::Smallint},
    {Both, "PermiteDtoCant", T::Smallint},
    {Alb, "VinculoOrigen", T::Smallint},
    {Alb, "VinculoDocumento", T::String, 100},
    {Alb, "ImpresoPackingList", T::Smallint},
    {Doc, "CentralCompras", T::String, 30},
    {Doc, "PuntoOperacional", T::String, 30},
    {Both, "TipoCarnetManipulador", T::Smallint},
    {Both, "NoCarnetManipulador", T::String, 30},
    {Both, "CodPalets", T::String, 30},
    {Both, "RecargoEnergetico", T::Float},
    {Both, "AplicarIPV", T::Smallint},
    {Both, "eCommerceId", T::Integer},
    {Doc, "WebEstatus", T::Smallint},
    {Doc, "ComentarioCliente", T::String, 100},
    {Both, "LibreClave1", T::String, 30},
    {Both, "LibreClave2", T::String, 30},
    {Both, "LibreTexto1", T::String, 100},
    {Both, "LibreTexto2", T::String, 100},
    {Both, "LibreFecha1", T::DateTime},
    {Both, "LibreEntero1", T::Integer},
    {Both, "LibreNumerico1", T::BCD},
};

// The columns of quotes and orders (Doc) and of delivery notes (Alb).
const TCol kVentasLin[] = {
    {Doc, "TipoDoc", T::Smallint},
    {Both, "Numero", T::String, 20},
    {Both, "Linea", T::Integer},
    {Both, "Producto", T::String, 20},
    {Both, "Descripcion", T::String, 100},
    {Both, "CodEAN", T::String, 20},
    {Both, "Atributo1", T::String, 20},
    {Both, "Atributo2", T::String, 20},
    {Both, "Atributo3", T::String, 20},
    {Both, "Atributo4", T::String, 20},
    {Doc, "UnidadMedida", T::String, 30},
    {Both, "Almacen", T::String, 30},
    {Alb, "UnidadMedida", T::String, 30},
    {Both, "NumeroSerie", T::String, 30},
    {Both, "FechaCaducidad", T::DateTime},
    {Both, "TipoIVA", T::String, 30},
    {Both, "GrupoContable", T::String, 30},
    {Both, "Unidades", T::BCD},
    {Alb, "UnidadesPdtes", T::BCD},
    {Doc, "UnidadesAEnviar", T::BCD},
    {Both, "Cantidad", T::BCD},
    {Alb, "CantPdte", T::BCD},
    {Doc, "CantAEnviar", T::BCD},
    {Both, "CantAFacturar", T::BCD},
    {Doc, "UnidadesAEnviar2Viaje", T::BCD},
    {Both, "CantPorEnvase", T::Float},
    {Both, "Envases", T::Float},
    {Alb, "EnvasesPdtes", T::Float},
    {Doc, "EnvasesAEnviar", T::Float},
    {Doc, "EnvasesEnviados", T::Float},
    {Both, "PrecioVenta", T::BCD},
    {Both, "PrecioVentaConIVA", T::BCD},
    {Both, "DtoLinea1", T::BCD},
    {Both, "DtoLinea2", T::BCD},
    {Both, "DtoLinea3", T::BCD},
    {Both, "DtoCantidad", T::BCD},
    {Both, "DtoCliente", T::BCD},
    {Alb, "CostePortes", T::BCD},
    {Both, "ImporteRecargo", T::BCD},
    {Both, "Importe", T::BCD},
    {Both, "ImporteDL", T::BCD},
    {Both, "ImporteCoste", T::BCD},
    {Doc, "ImporteConIVA", T::BCD},
    {Doc, "ImporteEnviado", T::BCD},
    {Both, "ImporteSuplidos", T::BCD},
    {Alb, "ImporteConIVA", T::BCD},
    {Doc, "ImporteDtos", T::BCD},
    {Doc, "FechaEntrega", T::DateTime},
    {Both, "PrecioCosteDL", T::BCD},
    {Both, "PrecioCosteManualDL", T::BCD},
    {Both, "PrecioNetoDL", T::BCD},
    {Alb, "ImporteDtos", T::BCD},
    {Doc, "Margen", T::BCD},
    {Both, "IVA", T::BCD},
    {Both, "RE", T::BCD},
    {Both, "IPV", T::BCD},
    {Both, "Comision", T::BCD},
    {Doc, "UnidadesEnviadas", T::BCD},
    {Doc, "CantEnviada", T::BCD},
    {Both, "CantPorUnidadMedida", T::BCD},
    {Alb, "CodigoClienteProducto", T::String, 30},
    {Alb, "NumPresupuesto", T::String, 20},
    {Alb, "NumPedido", T::String, 20},
    {Doc, "PedidoCompraNumero", T::String, 20},
    {Both, "NumeroOP", T::String, 20},
    {Both, "PesoBruto", T::Float},
    {Both, "PesoNeto", T::Float},
    {Both, "Volumen", T::Float},
    {Alb, "VinculoOrigen", T::Smallint},
    {Doc, "CodigoClienteProducto", T::String, 30},
    {Both, "CodPromocion", T::String, 30},
    {Both, "IntrastatCodigoNC", T::String, 30},
    {Both, "IntrastatPaisOrigen", T::String, 30},
    {Both, "IntrastatRegimenEstadistico", T::Smallint},
    {Both, "IntrastatMasaNeta", T::BCD},
    {Both, "IntrastatUnidadSuplementaria", T::BCD},
    {Both, "IntrastatImporteFacturado", T::BCD},
    {Both, "IntrastatValorEstadistico", T::BCD},
    {Alb, "Memo", T::Memo},
    {Both, "Fitosanitario", T::Smallint},
    {Both, "CodPalets", T::String, 30},
    {Doc, "Memo", T::Memo},
    {Doc, "TPVUniVendidas", T::BCD},
    {Doc, "TPVUniTraspasos", T::BCD},
    {Doc, "TPVUniDevueltas", T::BCD},
    {Doc, "TPVUniEncargosEsp", T::BCD},
    {Doc, "ToleranciaHumedImpur", T::Float},
    {Doc, "ToleranciaAcidez", T::Float},
    {Both, "FacturacionPor", T::Smallint},
    {Both, "MedidaAncho", T::Float},
    {Both, "MedidaAlto", T::Float},
    {Both, "ManufacturaAncho", T::Smallint},
    {Both, "ManufacturaAlto", T::Smallint},
    {Both, "DimVariantes", T::Smallint},
    {Alb, "ToleranciaHumedImpur", T::Float},
    {Alb, "ToleranciaAcidez", T::Float},
    {Both, "LibreClave1", T::String, 30},
    {Both, "LibreClave2", T::String, 30},
    {Both, "LibreTexto1", T::String, 100},
    {Both, "LibreFecha1", T::DateTime},
    {Both, "LibreEntero1", T::Integer},
    {Both, "LibreNumerico1", T::BCD},
};

// The columns of quotes and orders (Doc) and of delivery notes (Alb).
const TCol kVentasLinComponentes[] = {
    {Doc, "TipoDoc", T::Smallint},
    {Both, "Numero", T::String, 20},
    {Both, "Linea", T::Integer},
    {Both, "LineaComponente", T::Integer},
    {Both, "Producto", T::String, 20},
    {Both, "Descripcion", T::String, 100},
    {Both, "Atributo1", T::String, 20},
    {Both, "Atributo2", T::String, 20},
    {Both, "Atributo3", T::String, 20},
    {Both, "Atributo4", T::String, 20},
    {Both, "UnidadMedida", T::String, 30},
    {Both, "Cantidad", T::Float},
    {Both, "PrecioCoste", T::BCD},
    {Both, "PrecioVenta", T::BCD},
    {Both, "Dto", T::BCD},
    {Both, "Dto2", T::BCD},
    {Both, "Dto3", T::BCD},
    {Both, "Importe", T::BCD},
    {Both, "Comentario", T::String, 100},
    {Both, "AccesoRestringido", T::Smallint},
    {Both, "Imprimir", T::Smallint},
    {Both, "Explosionar", T::Smallint},
    {Both, "PesoBruto", T::Float},
    {Both, "PesoNeto", T::Float},
    {Both, "Volumen", T::Float},
};

// EAN has room for both kinds of code, the 18 digits of an SSCC and the 13 of an EAN-13;
// TipoCodigoEAN says which one it is and so which length and symbology apply. It is a text because
// a code may begin with zeros, which a number would lose.
const TCol kAlbaranesVentasEmbalajes[] = {
    {Any, "Numero", T::String, 20},
    {Any, "Pos", T::Integer},
    {Any, "Nivel", T::Smallint},
    {Any, "TipoEmbalaje", T::Smallint},
    {Any, "TipoCodigoEAN", T::Smallint},
    {Any, "EAN", T::String, 20},
};

// Each row says how much of a note line is in a package. A line of 10 split over two packages has
// two rows, such as Pos 1 with 6 and Pos 2 with 4. Nothing in the table makes the quantities add
// up to the line's, so the code that writes them has to see to that.
const TCol kAlbaranesVentasEmbalajesContenido[] = {
    {Any, "Numero", T::String, 20},
    {Any, "Pos", T::Integer},
    {Any, "Linea", T::Integer},
    {Any, "Cantidad", T::BCD},
};

// The customer's name, address and tax data are stored in the invoice itself, so a later change in
// Clientes does not alter them. The customer's Estado is called ClienteEstado because Estado is
// the invoice's own state. NumeroOrden exists because plain text order would put "10" before "9".
// LibreEntero1 is a smallint here, with 32767 as its largest value, though the delivery notes and
// orders have an integer: a number copied across may not fit.
const TCol kFacturasVentas[] = {
    {Any, "Numero", T::String, 20},
    // The number's sort key (OrdenNumeroFactura in dmFacturasVentas.h).
    {Any, "NumeroOrden", T::String, 160},
    {Any, "Serie", T::Smallint},
    {Any, "Fecha", T::DateTime},
    {Any, "Estado", T::Smallint},
    {Any, "Cliente", T::Integer},
    {Any, "Nombre", T::String, 100},
    {Any, "NombreFiscal", T::String, 100},
    {Any, "Direc1", T::String, 100},
    {Any, "Direc2", T::String, 100},
    {Any, "Poblacion", T::String, 100},
    {Any, "CPostal", T::String, 30},
    {Any, "ClienteEstado", T::String, 30},
    {Any, "Pais", T::String, 30},
    {Any, "Responsable", T::String, 100},
    {Any, "NIF", T::String, 30},
    {Any, "Proyecto", T::String, 30},
    {Any, "MetodoFacturacion", T::Smallint},
    {Any, "FormaPago", T::String, 30},
    {Any, "CtaPago", T::String, 30},
    {Any, "PagoTarjetaTipo", T::String, 50},
    {Any, "PagoTarjetaNumero", T::String, 50},
    {Any, "PagoTarjetaTitular", T::String, 50},
    {Any, "PagoTarjetaCaduca", T::String, 50},
    {Any, "RegimenIVA", T::Smallint},
    {Any, "GrupoContable", T::String, 30},
    {Any, "Moneda", T::String, 30},
    {Any, "Cotizacion", T::Float},
    {Any, "MonedaDecimales", T::Smallint},
    {Any, "PreciosConIVAIncluido", T::Smallint},
    {Any, "ImporteDtos", T::BCD},
    {Any, "ImporteNeto", T::BCD},
    {Any, "ImporteIVA", T::BCD},
    {Any, "PorcFinan", T::BCD},
    {Any, "TipoIRPF", T::String, 30},
    {Any, "CalculoIRPF", T::Smallint},
    {Any, "GrupoIRPF", T::Smallint},
    {Any, "PorcIRPF", T::BCD},
    {Any, "ImporteIRPF", T::BCD},
    {Any, "ImporteFinan", T::BCD},
    {Any, "ImporteSuplidos", T::BCD},
    {Any, "ImporteIPV", T::BCD},
    {Any, "TotalFactura", T::BCD},
    {Any, "ImporteCobrado", T::BCD},
    {Any, "ImporteCobradoACuenta", T::BCD},
    {Any, "ImporteAbonado", T::BCD},
    {Any, "FacturaAbonada", T::String, 20},
    {Any, "CosteDL", T::BCD},
    {Any, "Comision", T::BCD},
    {Any, "CopiasImpresas", T::Smallint},
    {Any, "FechaPrimeraImpr", T::DateTime},
    {Any, "FechaUltimaImpr", T::DateTime},
    {Any, "EDINumRelacion", T::Integer},
    {Any, "EDIFechaRelacion", T::DateTime},
    {Any, "EDIFechaEnvio", T::DateTime},
    {Any, "PuntoOperacional", T::String, 30},
    {Any, "CentralCompras", T::String, 30},
    {Any, "CertificacionNum", T::Smallint},
    {Any, "CertificacionTexto", T::String, 100},
    {Any, "AsientoEjercicio", T::Smallint},
    {Any, "AsientoNumero", T::Integer},
    {Any, "TipoNIF", T::Smallint},
    {Any, "TipoFiscal", T::Smallint},
    {Any, "TipoResidenciaFiscal", T::Smallint},
    {Any, "PersonaFisicaNombre", T::String, 100},
    {Any, "PersonaFisicaApellido1", T::String, 100},
    {Any, "PersonaFisicaApellido2", T::String, 100},
    {Any, "eFacturaTipo", T::Smallint},
    {Any, "eFacturaCAFiscal", T::String, 30},
    {Any, "eFacturaCAReceptor", T::String, 30},
    {Any, "eFacturaCAPagador", T::String, 30},
    {Any, "eFacturaCAComprador", T::String, 30},
    {Any, "DescripcionOperacion", T::String, 100},
    {Any, "Observaciones", T::String, 100},
    {Any, "FechaCreado", T::DateTime},
    {Any, "FechaActualizado", T::DateTime},
    {Any, "Operador", T::Smallint},
    {Any, "LibreTexto1", T::String, 100},
    {Any, "LibreTexto2", T::String, 100},
    {Any, "LibreFecha1", T::DateTime},
    {Any, "LibreEntero1", T::Smallint},
    {Any, "LibreNumerico1", T::BCD},
};

// One row for each tax type of the invoice. The percentages are stored next to the base and the
// amounts, so the row keeps the rates it was computed with when the general rates change later.
const TCol kFacturasVentasIVA[] = {
    {Any, "Numero", T::String, 20},
    {Any, "Tipo", T::String, 30},
    {Any, "Base", T::BCD},
    {Any, "PorcIVA", T::BCD},
    {Any, "CuotaIVA", T::BCD},
    {Any, "PorcRE", T::BCD},
    {Any, "CuotaRE", T::BCD},
};

// The pairs of invoice and delivery note. A note's header also has a NumFactura column, so the
// link can be read from either end: from the invoice here, from the note there.
const TCol kFacturasVentasAlba[] = {
    {Any, "Numero", T::String, 20},
    {Any, "NumAlbaran", T::String, 20},
};

// Linea is an ordinary column: the table is keyed by invoice and agent, not by line number. An
// invoice therefore has one commission row for each agent, and amounts of the same agent have to
// be added up before they are written.
const TCol kFacturasVentasComi[] = {
    {Any, "Numero", T::String, 20},
    {Any, "Linea", T::Smallint},
    {Any, "Vendedor", T::String, 30},
    {Any, "Base", T::BCD},
    {Any, "PorcComision", T::BCD},
    {Any, "ImporteComision", T::BCD},
    {Any, "Pendiente", T::Smallint},
};

// A per-company sales-document table new in kSalesDataVersion: Empresa, then
// the columns that are in it; the key's columns are not null.
template <std::size_t N>
TkxTableDecl DocumentTable(const char* name, const TCol (&columns)[N], unsigned in, QStringList key,
                           QList<QStringList> indexes = {})
{
    // The array is taken by reference so that its length N comes from the array itself; a column
    // added to an array is picked up with no count to correct.
    TkxTableDecl table;
    table.Name = QString::fromLatin1(name);
    // Declared here for each table, which is why the arrays do not list Empresa. An entry with
    // that name would give the table the column twice.
    table.Columns = {Since(kSalesDataVersion, NotNull(SchemaColumn("Empresa", T::Smallint)))};
    for (const TCol& c : columns) {
        // Keeps a column when it shares a bit with the table asked for. With in = Alb (2), a Both
        // column gives 3 & 2 = 2 and stays, while a Doc column gives 1 & 2 = 0 and is left out.
        // Because of this, TipoDoc never reaches the delivery notes.
        if (!(c.In & in)) continue;
        TkxColumnDecl column = SchemaColumn(c.Name, c.Type, c.Size);
        // The key is compared by exact name, upper and lower case included. A key column that is
        // misspelt, or that the mask leaves out, is not caught here: it would go into PrimaryKey
        // with no column behind it.
        if (key.contains(column.Name)) column = NotNull(std::move(column));
        // No default is declared for document columns, unlike those of customers, so a value that
        // an insert leaves out is not filled in by these declarations. Code that reads amounts has
        // to expect null.
        table.Columns << Since(kSalesDataVersion, std::move(column));
    }
    // Done after the loop, which needs only the caller's part of the key; Empresa was already made
    // not null above. Numero alone becomes (Empresa, Numero).
    key.prepend(QStringLiteral("Empresa"));
    table.PrimaryKey = key;
    // The list was passed by value, so the company can be put in front of each index without
    // touching the caller's. Inside this loop the name columns means the index and hides the array
    // of the same name, which is no longer needed.
    for (QStringList& columns : indexes) {
        columns.prepend(QStringLiteral("Empresa"));
        // An index given as {"VenCliente"} ends up as (Empresa, VenCliente), which serves a search
        // for one customer within one company. A search that leaves out the company could not
        // start from it.
        table.Indexes << TkxIndexDecl{QString(), columns, false, false};
    }
    table.PerCompany = true;
    table.Version = kSalesDataVersion;
    return table;
}

// Turns plain literals into the string lists that keys, indexes and foreign keys take. The column
// names are ASCII, so reading them as Latin-1 changes nothing.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names) list << QString::fromLatin1(n);
    return list;
}

} // namespace documentTables

// Quotes and orders, delivery notes and invoices: each header keyed by its
// number within the company (quotes and orders also by their kind), found by
// customer and by date; lines and their sub-tables keyed under the header's
// number, so that a document's lines are read by the key.
void AddSalesDocuments(QList<TkxTableDecl>& tables)
{
    using namespace documentTables;
    // TipoDoc stands in the key before the number, so a quote and an order may both have the
    // number "100". It also leads both indexes, so that a list of orders by customer or date does
    // not pass through the quotes. A query that gives only the number may find several documents.
    tables << DocumentTable("DocumentosVentasCab", kVentasCab, Doc, Names({"TipoDoc", "Numero"}),
                            {Names({"TipoDoc", "VenCliente"}), Names({"TipoDoc", "Fecha"})});
    // Unlike the lines of delivery notes, these get no foreign key to their header: code that
    // deletes a quote or an order, or changes its number, has to do the same to its lines and
    // their components.
    tables << DocumentTable("DocumentosVentasLin", kVentasLin, Doc, Names({"TipoDoc", "Numero", "Linea"}));
    // LineaComponente numbers the components inside a line, so two lines of one order may each
    // have a component 1.
    tables << DocumentTable("DocumentosVentasLinComponentes", kVentasLinComponentes, Doc,
                            Names({"TipoDoc", "Numero", "Linea", "LineaComponente"}));
    // Stands before its detail tables, whose foreign keys and clean-up statements name it. There
    // is one number sequence without TipoDoc, and the index on NumFactura finds the notes that an
    // invoice covers without reading the others.
    tables << DocumentTable("AlbaranesVentasCab", kVentasCab, Alb, Names({"Numero"}),
                            {Names({"VenCliente"}), Names({"Fecha"}), Names({"NumFactura"})});
    // The rows of a note deleted before they went with it are removed first.
    const auto ofTheNote = [](const char* name, TkxTableDecl table) {
        // The name goes into the text of the DELETE below, so it must be the name of the table
        // passed with it. A different one would leave this table's stray rows in place and clean
        // another table.
        const QString detail = QString::fromLatin1(name);
        // Both columns are needed because a note number is unique only within its company. They
        // match the primary key of the header, which a foreign key has to point to.
        table.ForeignKeys << TkxTableDecl::ForeignKey{Names({"Empresa", "Numero"}), QStringLiteral("AlbaranesVentasCab"),
                                                      Names({"Empresa", "Numero"}), true, kNoteDetailKeysVersion, true};
        // arg puts the name in each place marked %1, so for AlbaranesVentasLin the condition reads
        // c.Empresa = AlbaranesVentasLin.Empresa and the same for Numero. It carries the version
        // of the key because the two belong together: a foreign key cannot hold while rows point
        // to a header that does not exist. Rows whose note is still there are not touched.
        table.Upgrades << TkxTableDecl::Upgrade{
            kNoteDetailKeysVersion, QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM AlbaranesVentasCab c"
                                                   " WHERE c.Empresa = %1.Empresa AND c.Numero = %1.Numero)")
                                        .arg(detail)};
        return table;
    };
    // Has to be in the list before the package contents, which refer to it by company, number and
    // line. The primary key built here is exactly those three columns.
    tables << ofTheNote("AlbaranesVentasLin", DocumentTable("AlbaranesVentasLin", kVentasLin, Alb, Names({"Numero", "Linea"})));
    // The components hang from the note's header, not from their line. Deleting the note removes
    // them, but deleting a single line does not, so the code that removes a line has to remove its
    // components itself.
    tables << ofTheNote("AlbaranesVentasLinComponentes",
                        DocumentTable("AlbaranesVentasLinComponentes", kVentasLinComponentes, Alb,
                                      Names({"Numero", "Linea", "LineaComponente"})));
    // Its columns come from an array of its own, marked Any, so passing Any takes the whole array.
    // The key (Empresa, Numero, Pos) is what the contents refer to, so Pos has to be unique within
    // the note.
    tables << ofTheNote("AlbaranesVentasEmbalajes",
                        DocumentTable("AlbaranesVentasEmbalajes", kAlbaranesVentasEmbalajes, Any, Names({"Numero", "Pos"})));
    // Held in a variable because it has two parents and needs its own keys and clean-up, which the
    // helper for the details of a note does not give.
    TkxTableDecl contenido = DocumentTable("AlbaranesVentasEmbalajesContenido", kAlbaranesVentasEmbalajesContenido, Any,
                                           Names({"Numero", "Pos", "Linea"}));
    // A row belongs to a package and to a line of the same note, and goes when either of them
    // goes. It needs no key to the header: deleting a note deletes its packages and its lines, and
    // each of those takes the contents along. Both keys share Empresa and Numero, so a package
    // cannot hold a line of another note.
    contenido.ForeignKeys = {
        {Names({"Empresa", "Numero", "Pos"}), QStringLiteral("AlbaranesVentasEmbalajes"), Names({"Empresa", "Numero", "Pos"}), true,
         kPackageContentKeysVersion},
        {Names({"Empresa", "Numero", "Linea"}), QStringLiteral("AlbaranesVentasLin"), Names({"Empresa", "Numero", "Linea"}), true,
         kPackageContentKeysVersion}};
    // The rows left behind before: of a package or a line deleted since
    // (again once the lines and packages of deleted notes are gone: SQLite
    // upgrades with its keys off).
    const QString sinPaqueteOLinea = QStringLiteral(
        "DELETE FROM AlbaranesVentasEmbalajesContenido WHERE NOT EXISTS (SELECT 1 FROM AlbaranesVentasEmbalajes e"
        " WHERE e.Empresa = AlbaranesVentasEmbalajesContenido.Empresa AND e.Numero = AlbaranesVentasEmbalajesContenido.Numero"
        " AND e.Pos = AlbaranesVentasEmbalajesContenido.Pos) OR NOT EXISTS (SELECT 1 FROM AlbaranesVentasLin l"
        " WHERE l.Empresa = AlbaranesVentasEmbalajesContenido.Empresa AND l.Numero = AlbaranesVentasEmbalajesContenido.Numero"
        " AND l.Linea = AlbaranesVentasEmbalajesContenido.Linea)");
    // The same statement runs at two versions. Running it twice does no harm, since it deletes
    // only rows that lack a parent. The second run needs the stray lines and packages to be gone
    // already, and this table is listed after both of them.
    contenido.Upgrades = {{kPackageContentKeysVersion, sinPaqueteOLinea}, {kNoteDetailKeysVersion, sinPaqueteOLinea}};
    tables << contenido;
    // The number is the whole key after the company, so two series cannot share an invoice number.
    // The index on Serie and NumeroOrden gives the invoices of a series in the order of their
    // numbers, so the last one is found at its end.
    tables << DocumentTable("FacturasVentas", kFacturasVentas, Any, Names({"Numero"}),
                            {Names({"Cliente"}), Names({"Fecha"}), Names({"Serie", "NumeroOrden"})});
    // The key answers which notes an invoice has, and the index answers the opposite question,
    // which invoices name a note. The key allows a note to appear in more than one invoice, so a
    // search by note may give several rows.
    TkxTableDecl facturasAlba = DocumentTable("FacturasVentasAlba", kFacturasVentasAlba, Any, Names({"Numero", "NumAlbaran"}),
                                              {Names({"NumAlbaran"})});
    // Only the invoice is a parent. NumAlbaran has no key to AlbaranesVentasCab, so deleting a
    // delivery note leaves its row here until the invoice goes or the code removes it.
    facturasAlba.ForeignKeys = {{Names({"Empresa", "Numero"}), QStringLiteral("FacturasVentas"), Names({"Empresa", "Numero"}),
                                 true, kInvoiceNotesKeyVersion}};
    // The rows left behind before: of an invoice deleted since.
    facturasAlba.Upgrades = {
        {kInvoiceNotesKeyVersion,
         QStringLiteral("DELETE FROM FacturasVentasAlba WHERE NOT EXISTS (SELECT 1 FROM FacturasVentas f"
                        " WHERE f.Empresa = FacturasVentasAlba.Empresa AND f.Numero = FacturasVentasAlba.Numero)")}};
    tables << facturasAlba;
    // Tipo completes the key, so the lines with the same tax type have to be summed into one row.
    // No foreign key is declared for this table or for the commissions below: whoever deletes an
    // invoice must delete the rows of both.
    tables << DocumentTable("FacturasVentasIVA", kFacturasVentasIVA, Any, Names({"Numero", "Tipo"}));
    tables << DocumentTable("FacturasVentasComi", kFacturasVentasComi, Any, Names({"Numero", "Vendedor"}));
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
    // The amounts, discounts and units start at 0 and the two dates stay null unless they are
    // given, so code that tests the period has to allow for a missing date. Clientes is a number
    // in this table, not the list of customers, which is in PromocionesClientes. The columns for a
    // price, for discounts and for free units stand side by side, whichever of them a promotion
    // uses.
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
    // The code identifies a promotion within its company, and the two lists below repeat it as the
    // first part of their own keys.
    promociones.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    promociones.PerCompany = true;
    tables << NewTable(std::move(promociones));

    // Shared by the two lists, which both have Empresa and Codigo under the same names. It gives
    // no version, unlike the keys of the document tables: those were added to tables that already
    // had rows, while this one is as old as its tables, so no clean-up of stray rows is declared
    // either.
    const TkxTableDecl::ForeignKey ofPromotion{{QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                                               QStringLiteral("Promociones"),
                                               {QStringLiteral("Empresa"), QStringLiteral("Codigo")},
                                               true};
    TkxTableDecl clientes;
    clientes.Name = QStringLiteral("PromocionesClientes");
    // ClienteNombre is a copy of the customer's name, taken when the row is written; nothing here
    // updates it when the name changes, so Cliente is the column to join by.
    clientes.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        NotNull(SchemaColumn("Cliente", T::Integer)),
        SchemaColumn("ClienteNombre", T::String, 100),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("CreadoPorUsuario", T::Smallint),
    };
    clientes.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Cliente")};
    // The key begins with the promotion, so it does not help to find the promotions that list a
    // given customer. This index does, which matters when a sale starts from the customer.
    clientes.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cliente")}, false, false}};
    clientes.ForeignKeys = {ofPromotion};
    clientes.PerCompany = true;
    tables << NewTable(std::move(clientes));

    TkxTableDecl productos;
    productos.Name = QStringLiteral("PromocionesProductos");
    // The four attributes narrow the row to variant values and may be null, which is why they
    // cannot be part of the key.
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
    // Without the attributes in the key, a product appears once in a promotion and so with one set
    // of variant values. A second variant of the same product needs another promotion.
    productos.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Producto")};
    // Finds the promotions of a product, as the index on customers does for a customer.
    productos.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto")}, false, false}};
    productos.ForeignKeys = {ofPromotion};
    productos.PerCompany = true;
    tables << NewTable(std::move(productos));
}

QList<TkxTableDecl> Build()
{
    // Each call appends to this one list, so the order of the calls is the order of the tables.
    // The foreign keys here stay within the function that declares them, so a parent and its
    // details are always added by the same call.
    QList<TkxTableDecl> tables;
    AddCategoriesAndCentres(tables);
    AddCustomerRecord(tables);
    AddDeliveryAddresses(tables);
    AddBankAccounts(tables);
    AddCustomerSubTables(tables);
    AddAgentsAndCommissions(tables);
    AddSalesDocuments(tables);
    AddPromotions(tables);
    return tables;
}

} // namespace

// The list is built on the first call and kept until the program ends, so the reference stays
// valid. The language guarantees that a local static is set up once even if two threads arrive
// together. It is constant, so callers that need a changed declaration have to copy it.
const QList<TkxTableDecl>& SalesTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

// Searches the same list that SalesTables keeps, so a first call through here builds it as well.
// Names are those given in the declarations, such as "ClientesDirEnvio".
const TkxTableDecl& Table(const QString& name) { return TableOf(SalesTables(), name); }

} // namespace sales
