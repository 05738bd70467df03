#include "accounting/accountingSchema.h"

namespace accounting {

namespace {

constexpr int kJournalVersion = 33;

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

    // New with version 32: the fiscal years and the journal entries, so far
    // with the columns the customer explorer and the current balance read.
    const auto newTable = [](TkxTableDecl table) {
        table.Version = kJournalVersion;
        for (TkxColumnDecl& c : table.Columns) c.Version = kJournalVersion;
        return table;
    };
    // The company's fiscal years; Estado 0 "Abierto", 1 "Cerrado".
    TkxTableDecl zevEjercicios;
    zevEjercicios.Name = QStringLiteral("ZEVEjercicios");
    zevEjercicios.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
    };
    zevEjercicios.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio")};
    zevEjercicios.PerCompany = true;
    tables << newTable(zevEjercicios);

    // The header of a journal entry; Estado 0 "Borrador", 1 "Diario".
    TkxTableDecl asientosCab;
    asientosCab.Name = QStringLiteral("ZEVAsientosCab");
    asientosCab.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        WithDefault(SchemaColumn("Estado", T::Word), "0", true),
        SchemaColumn("Fecha", T::DateTime),
    };
    asientosCab.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero")};
    asientosCab.PerCompany = true;
    tables << newTable(asientosCab);

    // The lines of a journal entry: Debe and Haber are the line's debit and
    // credit amounts.
    TkxTableDecl asientosLin;
    asientosLin.Name = QStringLiteral("ZEVAsientosLin");
    asientosLin.Columns = {
        NotNull(SchemaColumn("Empresa", T::Smallint)),
        NotNull(SchemaColumn("Ejercicio", T::Smallint)),
        NotNull(SchemaColumn("Numero", T::Integer)),
        NotNull(SchemaColumn("Linea", T::Integer)),
        SchemaColumn("Cuenta", T::String, 20),
        SchemaColumn("Proyecto", T::String, 20),
        SchemaColumn("Documento", T::String, 20),
        WithDefault(SchemaColumn("Debe", T::BCD), "0"),
        WithDefault(SchemaColumn("Haber", T::BCD), "0"),
    };
    asientosLin.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Numero"),
                              QStringLiteral("Linea")};
    asientosLin.Indexes = {{QString(), {QStringLiteral("Empresa"), QStringLiteral("Cuenta")}, false, false}};
    asientosLin.PerCompany = true;
    tables << newTable(asientosLin);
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
