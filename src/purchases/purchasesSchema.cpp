#include "purchases/purchasesSchema.h"

namespace purchases {

namespace {

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;

    // Suppliers of each company: so far the columns the general utilities
    // and look-ups use.
    tables << DeclareTable("Proveedores",
                           {NotNull(SchemaColumn("Codigo", T::Integer)), SchemaColumn("Nombre", T::String, 100),
                            WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true), SchemaColumn("NIF", T::String, 20),
                            SchemaColumn("FormatoDocumentos", T::String, 50), SchemaColumn("Email1", T::String, 100),
                            SchemaColumn("Email2", T::String, 100), SchemaColumn("Idioma", T::String, 10)},
                           {QStringLiteral("Codigo")}, true);

    // The bank accounts each supplier is paid to.
    tables << DeclareTable("ProveedoresCtaPago",
                           {NotNull(SchemaColumn("Proveedor", T::Integer)), NotNull(SchemaColumn("Codigo", T::Smallint)),
                            SchemaColumn("NumeroCuenta", T::String, 34), SchemaColumn("Swift", T::String, 11)},
                           {QStringLiteral("Proveedor"), QStringLiteral("Codigo")}, true);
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
