#include "purchases/purchasesSchema.h"

#include <initializer_list>

namespace purchases {

namespace {

// The database version that brought the purchase delivery notes.
constexpr int kPurchaseNotesVersion = 33;
// The supplier's ledger account and the data it is kept in line with.
constexpr int kSupplierAccountVersion = 36;
// The purchase quotes and orders.
constexpr int kPurchaseOrdersVersion = 46;
// The whole supplier record: every column of Proveedores, the accounts'
// comment and stamps, categories, notes, links and contacts, and the keys
// that tie them together.
constexpr int kSupplierDataVersion = 52;

using T = TFieldType;

// A table new with the purchase quotes and orders: it and every column.
TkxTableDecl PurchaseOrdersTable(TkxTableDecl table)
{
    table.Version = kPurchaseOrdersVersion;
    table.PerCompany = true;
    for (TkxColumnDecl& c : table.Columns) c.Version = kPurchaseOrdersVersion;
    return table;
}

// Purchase quotes (TipoDoc 1) and orders (TipoDoc 2): the header with the
// supplier's data copied into it, and its lines with the quantities still
// to receive, those of the next receipt and those received so far.
void AddPurchaseOrders(QList<TkxTableDecl>& tables)
{
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    const auto money = [](const char* name) { return WithDefault(SchemaColumn(name, T::BCD), "0"); };

    TkxTableDecl cab;
    cab.Name = QStringLiteral("DocumentosComprasCab");
    cab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("TipoDoc", T::Smallint)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "1", true),
        NotNull(text("Numero", 20)),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("FechaEntrega", T::DateTime),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        WithDefault(SchemaColumn("Conforme", T::Smallint), "1"),
        text("Centro", 30),
        SchemaColumn("ComProveedor", T::Integer),
        text("ComNombre", 100),
        text("ComDirec1", 100),
        text("ComDirec2", 100),
        text("ComPoblacion", 50),
        text("ComCPostal", 10),
        text("ComEstado", 50),
        text("ComPais", 3),
        text("ComResponsable", 50),
        text("ComTelefono", 20),
        WithDefault(SchemaColumn("TipoNIF", T::Smallint), "0"),
        text("NIF", 20),
        text("NReferencia", 50),
        text("Proyecto", 30),
        SchemaColumn("FrarProveedor", T::Integer),
        text("EnvCodigo", 20),
        text("EnvNombre", 100),
        text("EnvDirec1", 100),
        text("EnvDirec2", 100),
        text("EnvPoblacion", 50),
        text("EnvCPostal", 10),
        text("EnvEstado", 50),
        text("EnvPais", 3),
        text("EnvResponsable", 50),
        text("FormaPago", 30),
        text("CtaPago", 20),
        WithDefault(SchemaColumn("RegimenIVA", T::Smallint), "0"),
        text("TipoIRPF", 20),
        money("DtoProveedor"),
        text("GrupoContable", 30),
        text("Comprador", 30),
        text("Almacen", 30),
        text("Transportista", 30),
        text("Portes", 30),
        WithDefault(SchemaColumn("AplicarIPV", T::Smallint), "0"),
        text("IncotermsCodigo", 10),
        text("IncotermsPoblacion", 50),
        WithDefault(SchemaColumn("IntrastatDeclarar", T::Smallint), "0"),
        text("IntrastatNaturaleza", 10),
        text("IntrastatModoTransporte", 10),
        text("IntrastatPuerto", 10),
        SchemaColumn("Bultos", T::Smallint),
        text("Moneda", 30),
        WithDefault(SchemaColumn("Cotizacion", T::Float), "1", true),
        SchemaColumn("MonedaDecimales", T::Smallint),
        text("NumAlbaran", 20),
        text("Comentario", 255),
        SchemaColumn("Peso", T::Float),
        SchemaColumn("Volumen", T::Float),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaActualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
        text("LibreClave1", 30),
        text("LibreClave2", 30),
        text("LibreTexto1", 100),
        text("LibreTexto2", 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    cab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero")};
    // A supplier's open orders, newest first, are what a sales order line
    // proposes to add to.
    cab.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("ComProveedor"), QStringLiteral("TipoDoc")}, false, false}};
    tables << PurchaseOrdersTable(std::move(cab));

    TkxTableDecl lin;
    lin.Name = QStringLiteral("DocumentosComprasLin");
    lin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("TipoDoc", T::Smallint)),
        NotNull(text("Numero", 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        text("Producto", 30),
        text("Descripcion", 100),
        text("CodEAN", 20),
        text("Referencia", 30),
        text("Atributo1", 20),
        text("Atributo2", 20),
        text("Atributo3", 20),
        text("Atributo4", 20),
        text("Almacen", 30),
        text("UnidadMedida", 30),
        text("NumeroSerie", 30),
        SchemaColumn("FechaCaducidad", T::DateTime),
        text("TipoIVA", 30),
        text("GrupoContable", 30),
        money("Unidades"),
        money("UnidadesRecibidas"),
        money("Cantidad"),
        money("CantRecibida"),
        money("CantAFacturar"),
        WithDefault(SchemaColumn("CantPorEnvase", T::Float), "1"),
        WithDefault(SchemaColumn("Envases", T::Float), "0"),
        WithDefault(SchemaColumn("EnvasesRecibidos", T::Float), "0"),
        money("PrecioCompra"),
        money("DtoLinea1"),
        money("DtoLinea2"),
        money("DtoCantidad"),
        money("DtoProveedor"),
        money("Importe"),
        money("ImporteDL"),
        money("ImporteDtos"),
        money("PrecioNetoDL"),
        SchemaColumn("FechaEntrega", T::DateTime),
        money("IVA"),
        money("RE"),
        money("IPV"),
        money("TotUnidadesRecibidas"),
        money("TotCantRecibida"),
        WithDefault(SchemaColumn("TotEnvasesRecibidos", T::Float), "0"),
        money("CantPorUnidadMedida"),
        SchemaColumn("PesoBruto", T::Float),
        SchemaColumn("PesoNeto", T::Float),
        SchemaColumn("Volumen", T::Float),
        money("PorcRendimientoFS"),
        text("PedidoVentaNumero", 20),
        SchemaColumn("PedidoVentaLinea", T::Integer),
        text("Proyecto", 30),
        text("NumeroOP", 20),
        SchemaColumn("LineaOP", T::Integer),
        text("NumeroOT", 20),
        SchemaColumn("LineaOT", T::Integer),
        text("IntrastatCodigoNC", 30),
        text("IntrastatPaisOrigen", 30),
        SchemaColumn("IntrastatRegimenEstadistico", T::Smallint),
        SchemaColumn("IntrastatMasaNeta", T::BCD),
        SchemaColumn("IntrastatUnidadSuplementaria", T::BCD),
        SchemaColumn("IntrastatImporteFacturado", T::BCD),
        SchemaColumn("IntrastatValorEstadistico", T::BCD),
        WithDefault(SchemaColumn("DimVariantes", T::Smallint), "0"),
        text("LibreClave1", 30),
        text("LibreClave2", 30),
        text("LibreTexto1", 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer),
        SchemaColumn("LibreNumerico1", T::BCD),
        SchemaColumn("ToleranciaHumedImpur", T::Float),
        SchemaColumn("ToleranciaAcidez", T::Float),
        // What the purchase totals sum besides Importe; no rule of the
        // lines fills them yet.
        money("ImporteSuplidos"),
        money("ImporteConIVA"),
    };
    lin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    lin.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto")}, false, false}};
    tables << PurchaseOrdersTable(std::move(lin));
}

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list << QString::fromLatin1(name);
    return list;
}

// A table new with the supplier data: it and every column.
TkxTableDecl SupplierDataTable(TkxTableDecl table)
{
    table.Version = kSupplierDataVersion;
    table.PerCompany = true;
    for (TkxColumnDecl& c : table.Columns) c.Version = kSupplierDataVersion;
    return table;
}

// A satellite row goes with its supplier.
TkxTableDecl::ForeignKey OfSupplier(int version)
{
    return {Names({"Empresa", "Proveedor"}), QStringLiteral("Proveedores"), Names({"Empresa", "Codigo"}), true, version};
}

// The supplier categories, the suppliers, and what hangs off a supplier:
// the bank accounts he is paid to, his notes, links and contacts.
void AddSuppliers(QList<TkxTableDecl>& tables)
{
    const auto text = [](const char* name, int size) { return SchemaColumn(name, T::String, size); };
    const auto since = [](TkxColumnDecl column) { return Since(kSupplierDataVersion, std::move(column)); };

    TkxTableDecl categorias;
    categorias.Name = QStringLiteral("ProveedoresCategorias");
    categorias.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(text("Codigo", 20)),
        text("Descripcion", 100),
    };
    categorias.PrimaryKey = Names({"Empresa", "Codigo"});
    tables << SupplierDataTable(std::move(categorias));

    TkxTableDecl proveedores;
    proveedores.Name = QStringLiteral("Proveedores");
    proveedores.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::Integer)),
        SchemaColumn("Nombre", T::String, 100),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
        SchemaColumn("NIF", T::String, 20),
        SchemaColumn("FormatoDocumentos", T::String, 50),
        SchemaColumn("Email1", T::String, 100),
        SchemaColumn("Email2", T::String, 100),
        SchemaColumn("Idioma", T::String, 10),
        // Since the supplier-account version: what the supplier's ledger
        // account is kept in line with when a payment is posted.
        Since(kSupplierAccountVersion, SchemaColumn("CuentaContable", T::String, 20)),
        Since(kSupplierAccountVersion, SchemaColumn("NombreFiscal", T::String, 100)),
        Since(kSupplierAccountVersion, SchemaColumn("Responsable", T::String, 50)),
        Since(kSupplierAccountVersion, SchemaColumn("TipoNIF", T::Smallint)),
        Since(kSupplierAccountVersion, SchemaColumn("DirFiscal1", T::String, 100)),
        Since(kSupplierAccountVersion, SchemaColumn("DirFiscal2", T::String, 100)),
        Since(kSupplierAccountVersion, SchemaColumn("Poblacion", T::String, 50)),
        Since(kSupplierAccountVersion, SchemaColumn("CPostal", T::String, 10)),
        Since(kSupplierAccountVersion, SchemaColumn("Estado", T::String, 50)),
        Since(kSupplierAccountVersion, SchemaColumn("Pais", T::String, 3)),
        Since(kSupplierAccountVersion, SchemaColumn("DireccionPostal", T::String, 255)),
        Since(kSupplierAccountVersion, SchemaColumn("Telefono1", T::String, 20)),
        Since(kSupplierAccountVersion, SchemaColumn("Telefono2", T::String, 20)),
        Since(kSupplierAccountVersion, SchemaColumn("Telefono3", T::String, 20)),
        Since(kSupplierAccountVersion, SchemaColumn("Fax", T::String, 20)),
        Since(kSupplierAccountVersion, WithDefault(SchemaColumn("RegimenIVA", T::Smallint), "0")),
        // The rest of the record.
        since(text("Alias", 50)),
        since(text("Categoria", 20)),
        since(text("Actividad", 20)),
        since(text("CtaPago", 20)),
        since(SchemaColumn("TTelefono3", T::Smallint)),
        since(text("PaginaWeb", 100)),
        since(SchemaColumn("MensajeAviso", T::Memo)),
        since(SchemaColumn("Comentario", T::Memo)),
        since(text("FormaPago", 10)),
        since(text("Banco", 10)),
        since(SchemaColumn("DiaPago1", T::Smallint)),
        since(SchemaColumn("DiaPago2", T::Smallint)),
        since(SchemaColumn("DiaPago3", T::Smallint)),
        since(WithDefault(SchemaColumn("TipoFra", T::Smallint), "0")),
        since(text("TipoIRPF", 10)),
        since(SchemaColumn("PlazoEntrega", T::Smallint)),
        since(text("Comprador", 20)),
        since(text("GrupoContable", 20)),
        since(WithDefault(SchemaColumn("Dto", T::BCD), "0")),
        since(text("Transportista", 20)),
        since(text("Portes", 20)),
        since(text("IncotermsCodigo", 10)),
        since(text("IncotermsPoblacion", 60)),
        since(text("IntrastatNaturaleza", 10)),
        since(text("IntrastatModoTransporte", 10)),
        since(text("IntrastatPuerto", 10)),
        since(text("Vacaciones", 8)),
        since(SchemaColumn("Serie", T::Smallint)),
        since(SchemaColumn("FacturarA", T::Integer)),
        since(SchemaColumn("Operador", T::Smallint)),
        since(SchemaColumn("FechaAlta", T::DateTime)),
        since(SchemaColumn("Aniversario", T::DateTime)),
        since(SchemaColumn("Actualizado", T::DateTime)),
        since(text("Moneda", 12)),
        since(SchemaColumn("Bloqueado", T::Smallint)),
        since(WithDefault(SchemaColumn("AplicarIPV", T::Smallint), "0")),
        since(text("NuestroCodigo", 30)),
        since(text("LibreClave1", 20)),
        since(text("LibreClave2", 20)),
        since(text("LibreTexto1", 100)),
        since(text("LibreTexto2", 100)),
        since(SchemaColumn("LibreFecha1", T::DateTime)),
        since(SchemaColumn("LibreEntero1", T::Integer)),
        since(SchemaColumn("LibreNumerico1", T::BCD)),
    };
    proveedores.PrimaryKey = Names({"Empresa", "Codigo"});
    proveedores.PerCompany = true;
    // Each coded column names a row of its list (of the company's, for the
    // lists a company keeps); a code kept from before that is not in its
    // list becomes none.
    struct TLista {
        const char* Column;
        const char* Table;
        bool PerCompany;
    };
    const TLista listas[] = {
        {"Categoria", "ProveedoresCategorias", true}, {"Actividad", "Actividades", true},
        {"Pais", "Paises", false},                    {"Idioma", "Idiomas", false},
        {"TipoIRPF", "TiposIRPF", true},              {"GrupoContable", "GruposContablesNegocio", true},
        {"Transportista", "Transportistas", true},    {"Portes", "Portes", true},
        {"IncotermsCodigo", "Incoterms", false},      {"IntrastatNaturaleza", "IntrastatNaturalezaTransaccion", false},
        {"IntrastatModoTransporte", "IntrastatModoTransporte", false},
        {"IntrastatPuerto", "IntrastatPuerto", false}, {"Moneda", "Monedas", false},
    };
    for (const TLista& l : listas) {
        const QString column = QString::fromLatin1(l.Column);
        const QString table = QString::fromLatin1(l.Table);
        proveedores.ForeignKeys << TkxTableDecl::ForeignKey{l.PerCompany ? QStringList{QStringLiteral("Empresa"), column} : QStringList{column},
                                                            table,
                                                            l.PerCompany ? Names({"Empresa", "Codigo"}) : Names({"Codigo"}), false,
                                                            kSupplierDataVersion};
        // Only the columns a database of an earlier version holds can name
        // a row that is not there.
        if (FindColumn(proveedores, column)->Version >= kSupplierDataVersion) continue;
        const QString same = l.PerCompany ? QStringLiteral("l.Empresa = Proveedores.Empresa AND ") : QString();
        proveedores.Upgrades << TkxTableDecl::Upgrade{
            kSupplierDataVersion, QStringLiteral("UPDATE Proveedores SET %1 = NULL WHERE %1 IS NOT NULL AND NOT EXISTS "
                                                 "(SELECT 1 FROM %2 l WHERE %3l.Codigo = Proveedores.%1)")
                                      .arg(column, table, same)};
    }
    tables << proveedores;

    // The bank accounts each supplier is paid to. The code of an account was
    // a number before the supplier data: the upgrade keeps every row, the
    // number becoming its text.
    TkxTableDecl cuentas;
    cuentas.Name = QStringLiteral("ProveedoresCtaPago");
    cuentas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Proveedor", T::Integer)),
        Retyped(kSupplierDataVersion, T::Smallint, 0, NotNull(text("Codigo", 20))),
        since(text("IBAN", 34)),
        SchemaColumn("NumeroCuenta", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
        since(text("Comentario", 255)),
        since(SchemaColumn("Actualizado", T::DateTime)),
        since(SchemaColumn("Operador", T::Smallint)),
    };
    cuentas.PrimaryKey = Names({"Empresa", "Proveedor", "Codigo"});
    cuentas.PerCompany = true;
    cuentas.ForeignKeys = {OfSupplier(kSupplierDataVersion)};
    // The accounts of suppliers deleted before go before the key.
    cuentas.Upgrades = {{kSupplierDataVersion, QStringLiteral("DELETE FROM ProveedoresCtaPago WHERE NOT EXISTS (SELECT 1 FROM "
                                                              "Proveedores p WHERE p.Empresa = ProveedoresCtaPago.Empresa AND "
                                                              "p.Codigo = ProveedoresCtaPago.Proveedor)")}};
    tables << cuentas;

    // One notes row per supplier.
    TkxTableDecl notas;
    notas.Name = QStringLiteral("ProveedoresNotas");
    notas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Proveedor", T::Integer)),
        SchemaColumn("Notas", T::Memo),
    };
    notas.PrimaryKey = Names({"Empresa", "Proveedor"});
    notas.ForeignKeys = {OfSupplier(0)};
    tables << SupplierDataTable(std::move(notas));

    // Linked documents, e-mail addresses and web pages.
    TkxTableDecl vinculos;
    vinculos.Name = QStringLiteral("ProveedoresVinculos");
    vinculos.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Proveedor", T::Integer)),
        NotNull(text("Nombre", 100)),
        WithDefault(SchemaColumn("Tipo", T::Smallint), "0"),
        text("Vinculo", 255),
    };
    vinculos.PrimaryKey = Names({"Empresa", "Proveedor", "Nombre"});
    vinculos.ForeignKeys = {OfSupplier(0)};
    tables << SupplierDataTable(std::move(vinculos));

    // Contact persons, numbered by the database.
    TkxTableDecl contactos;
    contactos.Name = QStringLiteral("ProveedoresContactos");
    contactos.Columns = {
        AsIdentity(SchemaColumn("Contador", T::Integer)),
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Proveedor", T::Integer)),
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
    contactos.PrimaryKey = Names({"Empresa", "Proveedor", "Contador"});
    contactos.ForeignKeys = {OfSupplier(0), {Names({"Pais"}), QStringLiteral("Paises"), Names({"Codigo"}), false, 0}};
    tables << SupplierDataTable(std::move(contactos));
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;

    AddSuppliers(tables);

    // Purchase delivery notes: the header (its supplier, date and the rate
    // of its currency) and its lines (the product, quantity and amount).
    TkxTableDecl albaranesCab;
    albaranesCab.Name = QStringLiteral("AlbaranesComprasCab");
    albaranesCab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("ComProveedor", T::Integer),
        SchemaColumn("Cotizacion", T::Float),
    };
    albaranesCab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    albaranesCab.PerCompany = true;
    tables << albaranesCab;

    TkxTableDecl albaranesLin;
    albaranesLin.Name = QStringLiteral("AlbaranesComprasLin");
    albaranesLin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Producto", T::String, 20),
        SchemaColumn("Cantidad", T::BCD),
        SchemaColumn("Importe", T::BCD),
    };
    albaranesLin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    albaranesLin.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto")}, false, false}};
    albaranesLin.PerCompany = true;
    tables << albaranesLin;
    // Both new in the database version that brought them, with every column.
    for (TkxTableDecl& t : tables) {
        if (t.Name != albaranesCab.Name && t.Name != albaranesLin.Name) continue;
        t.Version = kPurchaseNotesVersion;
        for (TkxColumnDecl& c : t.Columns) c.Version = kPurchaseNotesVersion;
    }
    AddPurchaseOrders(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& PurchasesTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(PurchasesTables(), name); }

} // namespace purchases
