#include "accounting/accountingSchema.h"

namespace accounting {

namespace {

constexpr int kJournalVersion = 33;

using T = TFieldType;

// A table new in a version, with every column of that version.
TkxTableDecl NewTable(TkxTableDecl table, int version)
{
    table.Version = version;
    for (TkxColumnDecl& c : table.Columns) c.Version = version;
    return table;
}

// The chart of accounts and the fiscal years with their counters.
void ChartTables(QList<TkxTableDecl>& tables)
{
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
    tables << NewTable(zevEjercicios, kJournalVersion);

}

// The journal entries: headers and lines.
void JournalTables(QList<TkxTableDecl>& tables)
{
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
    tables << NewTable(asientosCab, kJournalVersion);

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
    tables << NewTable(asientosLin, kJournalVersion);
}

// The two VAT books: invoices, their bases, cash-basis movements and the SII log.
void VatBookTables(QList<TkxTableDecl>& tables)
{
    Q_UNUSED(tables);
}

// Analytic centres, fixed assets and budgets.
void AnalyticTables(QList<TkxTableDecl>& tables)
{
    Q_UNUSED(tables);
}

// Bank reconciliation links of entry lines.
void ReconciliationTables(QList<TkxTableDecl>& tables)
{
    Q_UNUSED(tables);
}

QList<TkxTableDecl> Build()
{
    QList<TkxTableDecl> tables;
    ChartTables(tables);
    JournalTables(tables);
    VatBookTables(tables);
    AnalyticTables(tables);
    ReconciliationTables(tables);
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
