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
// The purchase documents whole: the delivery notes' every column and their
// analyses, the purchase invoices, the keys of the documents' details to
// their headers and of their coded columns to their lists.
constexpr int kPurchaseDocumentsDataVersion = 61;
// The index of the orders and quotes by kind and date.
constexpr int kPurchaseOrdersByDateVersion = 65;
// The version that indexes the order lines with what a typed line asks of
// a product's other orders.
constexpr int kPurchaseOrderLinesCoveredVersion = 72;
// The keys of the coded columns of quotes, orders, delivery notes and
// invoices to their lists.
constexpr int kPurchaseListKeysVersion = 73;

using T = TFieldType;

// A table new with the purchase quotes and orders: it and every column.
TkxTableDecl PurchaseOrdersTable(TkxTableDecl table)
{
    table.Version = kPurchaseOrdersVersion;
    table.PerCompany = true;
    for (TkxColumnDecl& c : table.Columns) c.Version = kPurchaseOrdersVersion;
    return table;
}

TkxColumnDecl Text(const char* name, int size) { return SchemaColumn(name, T::String, size); }
TkxColumnDecl Money0(const char* name) { return WithDefault(SchemaColumn(name, T::BCD), "0"); }

// What the headers of quotes, orders and delivery notes share, group by
// group in the order they list them: the supplier's data copied into the
// document;
QList<TkxColumnDecl> SupplierDataColumns()
{
    return {
        Text("ComNombre", 100),    Text("ComDirec1", 100),   Text("ComDirec2", 100),
        Text("ComPoblacion", 50),  Text("ComCPostal", 10),   Text("ComEstado", 50),
        Text("ComPais", 3),        Text("ComResponsable", 50), Text("ComTelefono", 20),
        WithDefault(SchemaColumn("TipoNIF", T::Smallint), "0"), Text("NIF", 20), Text("NReferencia", 50),
        Text("Proyecto", 30),
    };
}

// the delivery address, the payment, taxes and the buyer;
QList<TkxColumnDecl> DeliveryAndPaymentColumns()
{
    return {
        Text("EnvCodigo", 20),     Text("EnvNombre", 100),  Text("EnvDirec1", 100), Text("EnvDirec2", 100),
        Text("EnvPoblacion", 50),  Text("EnvCPostal", 10),  Text("EnvEstado", 50),  Text("EnvPais", 3),
        Text("EnvResponsable", 50), Text("FormaPago", 30),  Text("CtaPago", 20),
        WithDefault(SchemaColumn("RegimenIVA", T::Smallint), "0"), Text("TipoIRPF", 20), Money0("DtoProveedor"),
        Text("GrupoContable", 30), Text("Comprador", 30),
    };
}

// the special levy and the Intrastat terms;
QList<TkxColumnDecl> IntrastatColumns()
{
    return {
        WithDefault(SchemaColumn("AplicarIPV", T::Smallint), "0"),
        Text("IncotermsCodigo", 10),
        Text("IncotermsPoblacion", 50),
        WithDefault(SchemaColumn("IntrastatDeclarar", T::Smallint), "0"),
        Text("IntrastatNaturaleza", 10),
        Text("IntrastatModoTransporte", 10),
        Text("IntrastatPuerto", 10),
    };
}

// the stamps and the free columns.
QList<TkxColumnDecl> StampAndFreeColumns()
{
    return {
        SchemaColumn("FechaCreado", T::DateTime), SchemaColumn("FechaActualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),    Text("LibreClave1", 30),
        Text("LibreClave2", 30),                  Text("LibreTexto1", 100),
        Text("LibreTexto2", 100),                 SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Integer), SchemaColumn("LibreNumerico1", T::BCD),
    };
}

// What the lines of quotes, orders and delivery notes share: the product
// and where it goes;
QList<TkxColumnDecl> LineProductColumns()
{
    return {
        Text("Descripcion", 100), Text("CodEAN", 20),     Text("Referencia", 30),  Text("Atributo1", 20),
        Text("Atributo2", 20),    Text("Atributo3", 20),  Text("Atributo4", 20),   Text("Almacen", 30),
        Text("UnidadMedida", 30), Text("NumeroSerie", 30), SchemaColumn("FechaCaducidad", T::DateTime),
        Text("TipoIVA", 30),      Text("GrupoContable", 30),
    };
}

// the price and its discounts;
QList<TkxColumnDecl> LinePriceColumns()
{
    return {Money0("PrecioCompra"), Money0("DtoLinea1"), Money0("DtoLinea2"), Money0("DtoCantidad"), Money0("DtoProveedor")};
}

// Intrastat;
QList<TkxColumnDecl> LineIntrastatColumns()
{
    return {
        Text("IntrastatCodigoNC", 30),
        Text("IntrastatPaisOrigen", 30),
        SchemaColumn("IntrastatRegimenEstadistico", T::Smallint),
        SchemaColumn("IntrastatMasaNeta", T::BCD),
        SchemaColumn("IntrastatUnidadSuplementaria", T::BCD),
        SchemaColumn("IntrastatImporteFacturado", T::BCD),
        SchemaColumn("IntrastatValorEstadistico", T::BCD),
    };
}

// the product's free columns.
QList<TkxColumnDecl> LineFreeColumns()
{
    return {Text("LibreClave1", 30),         Text("LibreClave2", 30),
            Text("LibreTexto1", 100),        SchemaColumn("LibreFecha1", T::DateTime),
            SchemaColumn("LibreEntero1", T::Integer), SchemaColumn("LibreNumerico1", T::BCD)};
}

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list << QString::fromLatin1(name);
    return list;
}

// A coded column of a document names a row of its list (of the company's,
// for the lists a company keeps).
struct TLista {
    const char* Column;
    const char* Table;
    bool PerCompany;
    const char* KeyColumn = "Codigo";
};

// The keys of the coded columns of a table: with the table when it is new
// in that version; added to an existing one in that version, where a code
// kept from before that is not in its list becomes none (the document and
// the rest of its row stay).
void AddListKeys(TkxTableDecl& table, std::initializer_list<TLista> listas, int version = 0)
{
    const int since = table.Version >= version ? 0 : version;
    for (const TLista& l : listas) {
        QStringList columns, keys, match;
        const QString column = QString::fromLatin1(l.Column);
        if (l.PerCompany) {
            columns << QStringLiteral("Empresa");
            keys << QStringLiteral("Empresa");
        }
        columns << column;
        keys << QString::fromLatin1(l.KeyColumn);
        const QString list = QString::fromLatin1(l.Table);
        table.ForeignKeys << TkxTableDecl::ForeignKey{columns, list, keys, false, since};
        if (!since) continue;
        for (int i = 0; i < columns.size(); ++i) match << QStringLiteral("l.%1 = %2.%3").arg(keys[i], table.Name, columns[i]);
        table.Upgrades << TkxTableDecl::Upgrade{
            since, QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %3 l WHERE %4)")
                       .arg(table.Name, column, list, match.join(QStringLiteral(" AND ")))};
    }
}

// The coded columns that the headers of quotes, orders and delivery notes
// share.
void AddHeaderListKeys(TkxTableDecl& cab)
{
    AddListKeys(cab,
                {{"ComProveedor", "Proveedores", true},
                 {"FrarProveedor", "Proveedores", true},
                 {"Centro", "Centros", true},
                 {"ComPais", "Paises", false},
                 {"EnvPais", "Paises", false},
                 {"Proyecto", "Proyectos", true},
                 {"FormaPago", "FormasPago", true},
                 {"TipoIRPF", "TiposIRPF", true},
                 {"GrupoContable", "GruposContablesNegocio", true},
                 {"Almacen", "Almacenes", true},
                 {"Transportista", "Transportistas", true},
                 {"Portes", "Portes", true},
                 {"IncotermsCodigo", "Incoterms", false},
                 {"IntrastatNaturaleza", "IntrastatNaturalezaTransaccion", false},
                 {"IntrastatModoTransporte", "IntrastatModoTransporte", false},
                 {"IntrastatPuerto", "IntrastatPuerto", false},
                 {"Moneda", "Monedas", false}},
                kPurchaseListKeysVersion);
}

// The coded columns that the lines of quotes, orders and delivery notes
// share.
void AddLineListKeys(TkxTableDecl& lin)
{
    AddListKeys(lin,
                {{"Producto", "Productos", true},
                 {"Almacen", "Almacenes", true},
                 {"TipoIVA", "TiposIVA", true, "Nombre"},
                 {"GrupoContable", "GruposContablesProductos", true},
                 {"Proyecto", "Proyectos", true},
                 {"IntrastatCodigoNC", "IntraestatCodigosNC", false},
                 {"IntrastatPaisOrigen", "Paises", false}},
                kPurchaseListKeysVersion);
}

// The rows of a document's detail go with it (and follow its number); those
// a deleted header left behind go before the key of an older table.
void AddHeaderKey(TkxTableDecl& table, const char* header, const QStringList& columns, const QStringList& headerColumns, int version)
{
    const QString cab = QString::fromLatin1(header);
    const int since = table.Version >= version ? 0 : version;
    table.ForeignKeys << TkxTableDecl::ForeignKey{columns, cab, headerColumns, true, since, true};
    if (!since) return;
    QStringList match;
    for (int i = 0; i < columns.size(); ++i) match << QStringLiteral("c.%1 = %2.%3").arg(headerColumns[i], table.Name, columns[i]);
    table.Upgrades << TkxTableDecl::Upgrade{
        version, QStringLiteral("DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 c WHERE %3)").arg(table.Name, cab, match.join(QStringLiteral(" AND ")))};
}

// Purchase quotes (TipoDoc 1) and orders (TipoDoc 2): the header with the
// supplier's data copied into it, and its lines with the quantities still
// to receive, those of the next receipt and those received so far.
void AddPurchaseOrders(QList<TkxTableDecl>& tables)
{
    TkxTableDecl cab;
    cab.Name = QStringLiteral("DocumentosComprasCab");
    cab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("TipoDoc", T::Smallint)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "1", true),
        NotNull(Text("Numero", 20)),
        SchemaColumn("Fecha", T::DateTime),
        SchemaColumn("FechaEntrega", T::DateTime),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        WithDefault(SchemaColumn("Conforme", T::Smallint), "1"),
        Text("Centro", 30),
        SchemaColumn("ComProveedor", T::Integer),
    };
    cab.Columns << SupplierDataColumns() << SchemaColumn("FrarProveedor", T::Integer) << DeliveryAndPaymentColumns()
                << Text("Almacen", 30) << Text("Transportista", 30) << Text("Portes", 30) << IntrastatColumns()
                << SchemaColumn("Bultos", T::Smallint) << Text("Moneda", 30)
                << WithDefault(SchemaColumn("Cotizacion", T::Float), "1", true) << SchemaColumn("MonedaDecimales", T::Smallint)
                << Text("NumAlbaran", 20) << Text("Comentario", 255) << SchemaColumn("Peso", T::Float)
                << SchemaColumn("Volumen", T::Float) << StampAndFreeColumns();
    cab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero")};
    // A supplier's open orders, newest first, are what a sales order line
    // proposes to add to.
    cab.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("ComProveedor"), QStringLiteral("TipoDoc")}, false, false}};
    cab = PurchaseOrdersTable(std::move(cab));
    // The find windows list a kind's documents newest first: read backwards
    // through this index, a search stops at the rows it shows.
    cab.Indexes << TkxIndexDecl{QString(), Names({"Empresa", "TipoDoc", "Fecha", "Numero"}), false, false};
    // The state beside the key, for what a typed line asks of a product's
    // other orders (the lines' index below), which joins their header.
    cab.Indexes << TkxIndexDecl{QString(), Names({"Empresa", "TipoDoc", "Numero", "Estado"}), false, false};
    cab.Upgrades << TkxTableDecl::Upgrade{kPurchaseOrdersByDateVersion,
                                          QStringLiteral("CREATE INDEX IF NOT EXISTS IX_DocumentosComprasCab_Empresa_TipoDoc_Fecha_Numero "
                                                         "ON DocumentosComprasCab (Empresa, TipoDoc, Fecha, Numero)")}
                 << TkxTableDecl::Upgrade{kPurchaseOrderLinesCoveredVersion,
                                          QStringLiteral("CREATE INDEX IF NOT EXISTS IX_DocumentosComprasCab_Empresa_TipoDoc_Numero_Estado "
                                                         "ON DocumentosComprasCab (Empresa, TipoDoc, Numero, Estado)")};
    AddHeaderListKeys(cab);
    tables << cab;

    TkxTableDecl lin;
    lin.Name = QStringLiteral("DocumentosComprasLin");
    lin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("TipoDoc", T::Smallint)),
        NotNull(Text("Numero", 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        Text("Producto", 30),
    };
    lin.Columns << LineProductColumns()
                << Money0("Unidades") << Money0("UnidadesRecibidas") << Money0("Cantidad") << Money0("CantRecibida")
                << Money0("CantAFacturar") << WithDefault(SchemaColumn("CantPorEnvase", T::Float), "1")
                << WithDefault(SchemaColumn("Envases", T::Float), "0") << WithDefault(SchemaColumn("EnvasesRecibidos", T::Float), "0")
                << LinePriceColumns() << Money0("Importe") << Money0("ImporteDL") << Money0("ImporteDtos") << Money0("PrecioNetoDL")
                << SchemaColumn("FechaEntrega", T::DateTime) << Money0("IVA") << Money0("RE") << Money0("IPV")
                << Money0("TotUnidadesRecibidas") << Money0("TotCantRecibida")
                << WithDefault(SchemaColumn("TotEnvasesRecibidos", T::Float), "0") << Money0("CantPorUnidadMedida")
                << SchemaColumn("PesoBruto", T::Float) << SchemaColumn("PesoNeto", T::Float) << SchemaColumn("Volumen", T::Float)
                << Money0("PorcRendimientoFS") << Text("PedidoVentaNumero", 20) << SchemaColumn("PedidoVentaLinea", T::Integer)
                << Text("Proyecto", 30) << Text("NumeroOP", 20) << SchemaColumn("LineaOP", T::Integer) << Text("NumeroOT", 20)
                << SchemaColumn("LineaOT", T::Integer) << LineIntrastatColumns()
                << WithDefault(SchemaColumn("DimVariantes", T::Smallint), "0") << LineFreeColumns()
                << SchemaColumn("ToleranciaHumedImpur", T::Float) << SchemaColumn("ToleranciaAcidez", T::Float)
                // What the purchase totals sum besides Importe: the outlays
                // (none on a quote or order) and the amount with its VAT and
                // surcharge, which the line amounts fill.
                << Money0("ImporteSuplidos") << Money0("ImporteConIVA");
    lin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    lin = PurchaseOrdersTable(std::move(lin));
    // A product's lines with what a typed line reads of its other orders
    // (the units still to receive, the other lines pending): those
    // questions read the index alone, not the lines' rows. It takes the
    // place of the index by product.
    const QStringList pendientes = Names({"Empresa", "Producto", "TipoDoc", "Numero", "Almacen", "Atributo1", "Atributo2", "Atributo3",
                                          "Unidades", "UnidadesRecibidas", "Linea", "TotCantRecibida", "Cantidad", "DimVariantes"});
    lin.Indexes = {{QStringLiteral("IX_DocumentosComprasLin_Pendientes"), pendientes, false, false}};
    lin.Upgrades << TkxTableDecl::Upgrade{kPurchaseOrderLinesCoveredVersion,
                                          QStringLiteral("CREATE INDEX IF NOT EXISTS IX_DocumentosComprasLin_Pendientes ON "
                                                         "DocumentosComprasLin (%1)")
                                              .arg(pendientes.join(QStringLiteral(", ")))}
                 << TkxTableDecl::Upgrade{kPurchaseOrderLinesCoveredVersion,
                                          QStringLiteral("DROP INDEX IF EXISTS IX_DocumentosComprasLin_Empresa_Producto")};
    AddHeaderKey(lin, "DocumentosComprasCab", Names({"Empresa", "TipoDoc", "Numero"}), Names({"Empresa", "TipoDoc", "Numero"}),
                 kPurchaseDocumentsDataVersion);
    AddLineListKeys(lin);
    tables << lin;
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

// A column of a table that was there before its whole record: new with it.
TkxColumnDecl Whole(TkxColumnDecl column) { return Since(kPurchaseDocumentsDataVersion, std::move(column)); }

QList<TkxColumnDecl> Whole(QList<TkxColumnDecl> columns)
{
    for (TkxColumnDecl& c : columns) c = Whole(std::move(c));
    return columns;
}

// A table new with the whole purchase documents: it and every column.
TkxTableDecl PurchaseDocumentsTable(TkxTableDecl table)
{
    table.Version = kPurchaseDocumentsDataVersion;
    table.PerCompany = true;
    for (TkxColumnDecl& c : table.Columns) c.Version = kPurchaseDocumentsDataVersion;
    return table;
}

// A table of the first delivery notes: its first columns came with it.
void NotesTable(TkxTableDecl& table)
{
    table.Version = kPurchaseNotesVersion;
    for (TkxColumnDecl& c : table.Columns)
        if (!c.Version) c.Version = kPurchaseNotesVersion;
}

// Purchase delivery notes: the header (its supplier's data and numbers, the
// transport, the note it was copied from or into) and its lines (the
// product received, what is still pending on the order it came from,
// freight and surcharge, the analyses' results), and the analyses of a
// line. The number, date, supplier and rate of the header and the
// product, quantity and amount of a line came first, with the purchase
// history; the rest with the whole documents.
void AddPurchaseNotes(QList<TkxTableDecl>& tables)
{
    TkxTableDecl cab;
    cab.Name = QStringLiteral("AlbaranesComprasCab");
    cab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        Whole(WithDefault(SchemaColumn("Serie", T::Smallint), "1", true)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        SchemaColumn("Fecha", T::DateTime),
        Whole(WithDefault(SchemaColumn("Estado", T::Smallint), "0", true)),
        Whole(WithDefault(SchemaColumn("Conforme", T::Smallint), "1")),
        Whole(Text("Centro", 30)),
        SchemaColumn("ComProveedor", T::Integer),
    };
    cab.Columns << Whole(SupplierDataColumns())
                << Whole(QList<TkxColumnDecl>{Text("ProvPedido", 20), Text("ProvAlbaran", 20), Text("ProvFactura", 20),
                                              SchemaColumn("FrarProveedor", T::Integer)})
                << Whole(DeliveryAndPaymentColumns())
                << Whole(QList<TkxColumnDecl>{Text("Almacen", 30), Text("Transportista", 30), Text("TransMatricula", 20),
                                              Text("TransNombre", 100), Text("TransNIF", 20), Text("TransTelefono", 20),
                                              Text("TransLocalizador", 50), Text("TransMatriculaCisterna", 20),
                                              Text("TransPrecintos", 100), Text("Portes", 30)})
                << Whole(IntrastatColumns()) << Whole(Text("Moneda", 30)) << SchemaColumn("Cotizacion", T::Float)
                << Whole(QList<TkxColumnDecl>{SchemaColumn("MonedaDecimales", T::Smallint), Text("NumPedido", 20),
                                              Text("NumFactura", 20), Text("Comentario", 255),
                                              SchemaColumn("OrigenEmpresa", T::Integer), SchemaColumn("OrigenTipoDoc", T::Smallint),
                                              Text("OrigenNumDoc", 20), SchemaColumn("DestinoEmpresa", T::Integer),
                                              SchemaColumn("DestinoTipoDoc", T::Smallint), Text("DestinoNumDoc", 20)})
                << Whole(StampAndFreeColumns());
    cab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero")};
    cab.PerCompany = true;
    NotesTable(cab);
    // A supplier's notes, the notes of a date and those of an invoice.
    cab.Indexes = {{QString(), Names({"Empresa", "ComProveedor"}), false, false},
                   {QString(), Names({"Empresa", "Fecha"}), false, false},
                   {QString(), Names({"Empresa", "NumFactura"}), false, false}};
    AddHeaderListKeys(cab);
    tables << cab;

    TkxTableDecl lin;
    lin.Name = QStringLiteral("AlbaranesComprasLin");
    lin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::String, 20)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Producto", T::String, 20),
    };
    lin.Columns << Whole(LineProductColumns())
                << Whole(QList<TkxColumnDecl>{Money0("Unidades"), Money0("UnidadesPdtes")}) << SchemaColumn("Cantidad", T::BCD)
                << Whole(QList<TkxColumnDecl>{Money0("CantPdte"), Money0("CantAFacturar"),
                                              WithDefault(SchemaColumn("CantPorEnvase", T::Float), "1"),
                                              WithDefault(SchemaColumn("Envases", T::Float), "0"),
                                              WithDefault(SchemaColumn("EnvasesPdtes", T::Float), "0")})
                << Whole(LinePriceColumns())
                << Whole(QList<TkxColumnDecl>{SchemaColumn("PrecioPortes", T::Float), Money0("CostePortes"), Money0("ImporteRecargo")})
                << SchemaColumn("Importe", T::BCD)
                << Whole(QList<TkxColumnDecl>{
                       Money0("ImporteDL"), Money0("ImporteSuplidos"), Money0("ImporteDtos"), Money0("PrecioNetoDL"), Money0("IVA"),
                       Money0("RE"), Money0("IPV"), Money0("CantPorUnidadMedida"), Text("Proyecto", 30),
                       SchemaColumn("PesoBruto", T::Float), SchemaColumn("PesoNeto", T::Float), SchemaColumn("Volumen", T::Float),
                       Money0("PorcRendimientoFS")})
                << Whole(LineIntrastatColumns())
                << Whole(QList<TkxColumnDecl>{
                       WithDefault(SchemaColumn("DimVariantes", T::Smallint), "0"), SchemaColumn("FechaAnalitica", T::DateTime),
                       SchemaColumn("Humeded", T::Float), SchemaColumn("Impurezas", T::Float),
                       SchemaColumn("ToleranciaHumedImpur", T::Float), SchemaColumn("PorcDtoHumedImpur", T::Float),
                       SchemaColumn("CantDtoPorHumedImpur", T::Float), SchemaColumn("Acidez", T::Float),
                       SchemaColumn("ToleranciaAcidez", T::Float), SchemaColumn("PorcDtoAcidez", T::Float),
                       SchemaColumn("CantDtoPorAcidez", T::Float), Text("PedidoVentaNumero", 20),
                       SchemaColumn("PedidoVentaLinea", T::Integer), Text("PedidoCompraNumero", 20),
                       SchemaColumn("PedidoCompraLinea", T::Integer), Text("NumeroOP", 20), SchemaColumn("LineaOP", T::Integer),
                       Text("NumeroOT", 20), SchemaColumn("LineaOT", T::Integer)})
                << Whole(LineFreeColumns())
                // The amount with its VAT and surcharge, which the line
                // amounts fill, for the purchase totals.
                << Whole(Money0("ImporteConIVA"));
    lin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea")};
    lin.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Producto")}, false, false},
                   {QString(), Names({"Empresa", "PedidoCompraNumero", "PedidoCompraLinea"}), false, false}};
    lin.PerCompany = true;
    NotesTable(lin);
    AddHeaderKey(lin, "AlbaranesComprasCab", Names({"Empresa", "Numero"}), Names({"Empresa", "Numero"}), kPurchaseDocumentsDataVersion);
    AddLineListKeys(lin);
    tables << lin;

    TkxTableDecl analisis;
    analisis.Name = QStringLiteral("AlbaranesComprasLinAnalisis");
    analisis.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(Text("AlbaranNumero", 20)),
        NotNull(SchemaColumn("AlbaranLinea", T::Integer)),
        NotNull(Text("Analisis", 20)),
        SchemaColumn("Valor", T::Float),
    };
    analisis.PrimaryKey = Names({"Empresa", "AlbaranNumero", "AlbaranLinea", "Analisis"});
    analisis = PurchaseDocumentsTable(std::move(analisis));
    AddHeaderKey(analisis, "AlbaranesComprasLin", Names({"Empresa", "AlbaranNumero", "AlbaranLinea"}), Names({"Empresa", "Numero", "Linea"}),
                 kPurchaseDocumentsDataVersion);
    AddListKeys(analisis, {{"Analisis", "CodigosAnalisis", true}});
    tables << analisis;
}

// Purchase invoices: the header (the supplier's invoice as registered, its
// amounts and its entry), one row per VAT type and one per delivery note
// invoiced.
void AddPurchaseInvoices(QList<TkxTableDecl>& tables)
{
    TkxTableDecl fra;
    fra.Name = QStringLiteral("FacturasCompras");
    fra.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(Text("Numero", 20)),
        WithDefault(SchemaColumn("Serie", T::Smallint), "1", true),
        SchemaColumn("FechaFra", T::DateTime),
        SchemaColumn("FechaRegistro", T::DateTime),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
        Text("FraProveedor", 30),
        SchemaColumn("Proveedor", T::Integer),
        Text("Nombre", 100),
        Text("NombreFiscal", 100),
        Text("Direc1", 100),
        Text("Direc2", 100),
        Text("Poblacion", 50),
        Text("CPostal", 10),
        Text("ProveedorEstado", 50),
        Text("Pais", 3),
        Text("Responsable", 50),
        WithDefault(SchemaColumn("TipoNIF", T::Smallint), "0"),
        Text("NIF", 20),
        Text("FormaPago", 30),
        Text("CtaPago", 20),
        WithDefault(SchemaColumn("RegimenIVA", T::Smallint), "0"),
        Text("GrupoContable", 30),
        Text("Moneda", 30),
        WithDefault(SchemaColumn("Cotizacion", T::Float), "1"),
        SchemaColumn("MonedaDecimales", T::Smallint),
        Money0("ImporteDtos"),
        Money0("ImporteNeto"),
        Money0("ImporteIVA"),
        Money0("PorcFinan"),
        Text("TipoIRPF", 20),
        WithDefault(SchemaColumn("CalculoIRPF", T::Smallint), "0"),
        WithDefault(SchemaColumn("GrupoIRPF", T::Smallint), "0"),
        Money0("PorcIRPF"),
        Money0("ImporteIRPF"),
        Money0("ImporteFinan"),
        Money0("ImporteIPV"),
        Money0("ImporteSuplidos"),
        Money0("TotalFactura"),
        Money0("ImportePagado"),
        SchemaColumn("DescripcionOperacion", T::Memo),
        Text("Observaciones", 255),
        SchemaColumn("AsientoEjercicio", T::Smallint),
        WithDefault(SchemaColumn("AsientoNumero", T::Integer), "0"),
        SchemaColumn("FechaCreado", T::DateTime),
        SchemaColumn("FechaActualizado", T::DateTime),
        SchemaColumn("Operador", T::Smallint),
        Text("LibreTexto1", 100),
        Text("LibreTexto2", 100),
        SchemaColumn("LibreFecha1", T::DateTime),
        SchemaColumn("LibreEntero1", T::Smallint),
        SchemaColumn("LibreNumerico1", T::BCD),
    };
    fra.PrimaryKey = Names({"Empresa", "Numero"});
    // A supplier's invoices, those of a registration date, and the
    // supplier's own number.
    fra.Indexes = {{QString(), Names({"Empresa", "Proveedor", "FraProveedor"}), false, false},
                   {QString(), Names({"Empresa", "FechaRegistro"}), false, false}};
    fra = PurchaseDocumentsTable(std::move(fra));
    AddListKeys(fra,
                {{"Proveedor", "Proveedores", true},
                 {"Pais", "Paises", false},
                 {"GrupoContable", "GruposContablesNegocio", true},
                 {"Moneda", "Monedas", false},
                 {"TipoIRPF", "TiposIRPF", true}});
    AddListKeys(fra, {{"FormaPago", "FormasPago", true}}, kPurchaseListKeysVersion);
    tables << fra;

    TkxTableDecl iva;
    iva.Name = QStringLiteral("FacturasComprasIVA");
    iva.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(Text("Numero", 20)),
        NotNull(Text("Tipo", 30)),
        Money0("Base"),
        Money0("PorcIVA"),
        Money0("CuotaIVA"),
        Money0("PorcRE"),
        Money0("CuotaRE"),
    };
    iva.PrimaryKey = Names({"Empresa", "Numero", "Tipo"});
    iva = PurchaseDocumentsTable(std::move(iva));
    AddHeaderKey(iva, "FacturasCompras", Names({"Empresa", "Numero"}), Names({"Empresa", "Numero"}), kPurchaseDocumentsDataVersion);
    AddListKeys(iva, {{"Tipo", "TiposIVA", true, "Nombre"}});
    tables << iva;

    TkxTableDecl alba;
    alba.Name = QStringLiteral("FacturasComprasAlba");
    alba.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(Text("Numero", 20)),
        NotNull(Text("NumAlbaran", 20)),
    };
    alba.PrimaryKey = Names({"Empresa", "Numero", "NumAlbaran"});
    // The invoice of a note.
    alba.Indexes = {{QString(), Names({"Empresa", "NumAlbaran"}), false, false}};
    alba = PurchaseDocumentsTable(std::move(alba));
    AddHeaderKey(alba, "FacturasCompras", Names({"Empresa", "Numero"}), Names({"Empresa", "Numero"}), kPurchaseDocumentsDataVersion);
    tables << alba;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;

    AddSuppliers(tables);

    AddPurchaseOrders(tables);
    AddPurchaseNotes(tables);
    AddPurchaseInvoices(tables);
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
