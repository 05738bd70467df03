#include "accounting/accountingSchema.h"

namespace accounting {

namespace {

QList<TkxTableDecl> Build()
{
    using T = TFieldType;
    QList<TkxTableDecl> tables;
    // The accounts of each company's chart: so far the columns of the
    // account holder's tax identifier and bank account.
    TkxTableDecl zevCuentas;
    zevCuentas.Name = QStringLiteral("ZEVCuentas");
    zevCuentas.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Cuenta", T::String, 20)),
        SchemaColumn("Descripcion", T::String, 100),
        SchemaColumn("NIF", T::String, 20),
        SchemaColumn("CuentaBanco", T::String, 34),
        SchemaColumn("Swift", T::String, 11),
    };
    zevCuentas.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Cuenta")};
    zevCuentas.PerCompany = true;
    tables << zevCuentas;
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
