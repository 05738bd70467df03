#include "purchases/purchasesSchema.h"

namespace purchases {

namespace {

// The database version that brought the purchase delivery notes.
constexpr int kPurchaseNotesVersion = 33;
// The supplier's ledger account and the data it is kept in line with.
constexpr int kSupplierAccountVersion = 36;

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;

    // Suppliers of each company: so far the columns the general utilities
    // and look-ups use.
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
    };
    proveedores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    proveedores.PerCompany = true;
    tables << proveedores;

    // The bank accounts each supplier is paid to.
    TkxTableDecl proveedoresCtaPago;
    proveedoresCtaPago.Name = QStringLiteral("ProveedoresCtaPago");
    proveedoresCtaPago.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Proveedor", T::Integer)),
        NotNull(SchemaColumn("Codigo", T::Smallint)),
        SchemaColumn("NumeroCuenta", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
    };
    proveedoresCtaPago.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Proveedor"), QStringLiteral("Codigo")};
    proveedoresCtaPago.PerCompany = true;
    tables << proveedoresCtaPago;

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
