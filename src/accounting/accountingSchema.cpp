#include "accounting/accountingSchema.h"

namespace accounting {

namespace {

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;
    // The accounts of each company's chart: so far the columns of the
    // account holder's tax identifier and bank account.
    tables << DeclareTable("ZEVCuentas",
                           {NotNull(SchemaColumn("Cuenta", T::String, 20)), SchemaColumn("Descripcion", T::String, 100),
                            SchemaColumn("NIF", T::String, 20), SchemaColumn("CuentaBanco", T::String, 34),
                            SchemaColumn("Swift", T::String, 11)},
                           {QStringLiteral("Cuenta")}, true);
    return tables;
}

} // namespace

const QList<TkxTableDecl>& AccountingTables()
{
    static const QList<TkxTableDecl> tables = Build();
    return tables;
}

const TkxTableDecl& Table(const QString& name) { return TableOf(AccountingTables(), name); }

} // namespace accounting
