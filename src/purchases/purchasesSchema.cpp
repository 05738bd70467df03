#include "purchases/purchasesSchema.h"

namespace purchases {

namespace {

// The suppliers of each company: their code, name, tax identifier and
// state, and what documents sent to them use (print format, e-mail
// addresses, language).
void AddSuppliers(QList<TkxTableDecl>& tables)
{
    using T = TFieldType;

    TkxTableDecl proveedores;
    proveedores.Name = QStringLiteral("Proveedores");
    proveedores.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Codigo", T::String, 20)),
        SchemaColumn("Nombre", T::String, 100),
        SchemaColumn("NIF", T::String, 20),
        WithDefault(SchemaColumn("Estatus", T::Smallint), "0", true),
        SchemaColumn("FormatoDocumentos", T::String, 50),
        SchemaColumn("Email1", T::String, 100),
        SchemaColumn("Email2", T::String, 100),
        SchemaColumn("Idioma", T::String, 10),
    };
    proveedores.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    proveedores.PerCompany = true;
    tables << proveedores;
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    AddSuppliers(tables);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& PurchasesTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

} // namespace purchases
