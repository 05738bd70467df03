/*
 * Fills one row of a declared table from its column types and reads a company's rows back as
 * sorted texts. Both directions work from the declaration alone, so a new table needs no code
 * here. The company column is set on writing and left out on reading, which lets the rows of two
 * companies be compared directly.
 */
#include "support/kxTestCompanyRows.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMoney.h"
#include "support/kxTestConnection.h"

#include <QDateTime>

namespace {

const QString kCompany = QStringLiteral("Empresa");

// Sorted here by QString's own order and not by ORDER BY, whose result would depend on the
// database's collation. Nulls are marked so that they differ from empty texts.
QStringList SortedRows(TkxConnection& connection, const QString& table, const QStringList& columns, int company)
{
    QStringList rows = KxQueryRows(
        connection, QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = %3").arg(columns.join(u','), table).arg(company), true);
    rows.sort();
    return rows;
}

} // namespace

Variant KxSampleValue(const TkxColumnDecl& c)
{
    switch (c.Type) {
    case TFieldType::String: return Variant(QStringLiteral("A"));
    case TFieldType::Memo: return Variant(QStringLiteral("nota\r\ncon «acentos» y 'comillas'"));
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::Largeint: return Variant(1);
    case TFieldType::Boolean: return Variant(true);
    case TFieldType::Float: return Variant(2.25);
    case TFieldType::Currency:
    // Units are ten-thousandths, so this is 12.3456: it uses all four decimals.
    case TFieldType::BCD: return Variant(Money::FromUnits(123456));
    // The length is given because the first byte is zero and would otherwise end the data.
    case TFieldType::Blob: return Variant(QByteArray("\0\xff\x01", 3));
    default: return Variant(QDateTime(QDate(2026, 3, 5), QTime(10, 20, 30)));
    }
}

void KxInsertSampleRow(TkxConnection& connection, const TkxTableDecl& table, int company)
{
    QStringList names, marks;
    VariantList values;
    for (const TkxColumnDecl& c : table.Columns) {
        // The database numbers identity columns and computes generated ones.
        if (c.Identity || !c.Generated.isEmpty()) continue;
        names << c.Name;
        // Numbered by the values collected so far, not by the column's position, so that skipped
        // columns leave no gap: after an identity column the next one is still :P0, bound at index
        // 0.
        marks << QStringLiteral(":P%1").arg(values.size());
        values << (c.Name == kCompany ? Variant(company) : KxSampleValue(c));
    }
    TkxConnection::Prepared& p =
        connection.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.Name, names.join(u','), marks.join(u',')));
    for (int k = 0; k < values.size(); ++k) p.Statement->Bind(k, values[k]);
    p.Statement->Execute();
    p.Statement->Reset();
}

QStringList KxCompanyRows(TkxConnection& connection, const TkxTableDecl& table, int company)
{
    QStringList names;
    for (const TkxColumnDecl& c : table.Columns)
        if (!c.Identity && c.Name != kCompany) names << c.Name;
    return SortedRows(connection, table.Name, names, company);
}

QStringList KxCompanyRows(TkxConnection& connection, const TkxViewDecl& view, int company)
{
    QStringList names = view.Columns;
    names.removeAll(kCompany);
    return SortedRows(connection, view.Name, names, company);
}
