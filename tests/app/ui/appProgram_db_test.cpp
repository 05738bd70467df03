// The program's libraries, registered as the program registers them, on a
// database the program prepares: every declared table exists with exactly
// its declared columns, and every data component of every library has, for
// each of its fields, the column of its table with the same type and size.
#include "app/appSchema.h"
#include "app/ui/appProgram.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <gtest/gtest.h>

#include <map>

using namespace app;

namespace {

using T = TFieldType;

// The columns of a table as the database reports them, by lower-case name.
std::map<QString, TkxColumnInfo> DatabaseColumns(TkxConnection& conn, const QString& table)
{
    const TkxDialect& d = conn.Dialect();
    TkxConnection::Prepared& p = conn.Prepare(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(d.QuoteIdentifier(table)));
    p.Statement->Execute();
    std::map<QString, TkxColumnInfo> columns;
    for (int i = 0; i < p.Statement->ColumnCount(); ++i) columns[p.Statement->Column(i).Name.toLower()] = p.Statement->Column(i);
    p.Statement->Reset();
    return columns;
}

// The type a backend reports for a declared column.
T StoredType(const TkxColumnDecl& c, TkxBackend backend)
{
    switch (c.Type) {
    case T::Boolean:
    case T::Word: return T::Smallint;
    case T::AutoInc: return T::Integer;
    case T::Currency: return T::BCD;
    case T::Largeint:
        // SQLite numbers rows in its INTEGER key column, 64 bits wide.
        return c.Identity && backend == TkxBackend::SQLite ? T::Integer : T::Largeint;
    default: return c.Type;
    }
}

// Whether a field of `field` type holds the values of a declared column.
bool FieldFits(T field, const TkxColumnDecl& c)
{
    switch (c.Type) {
    case T::Smallint:
    case T::Boolean: return field == T::Smallint;
    case T::Integer: return field == (c.Identity ? T::AutoInc : T::Integer);
    case T::AutoInc: return field == T::AutoInc;
    case T::Currency:
    case T::BCD: return field == T::BCD;
    case T::Date:
    case T::DateTime: return field == T::DateTime;
    default: return field == c.Type;
    }
}

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLibraries(ProgramLibraries());
        conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
    }
    void TearDown() override { conn.reset(); }

    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

TEST_F(Program, EveryDeclaredTableHasExactlyItsColumns)
{
    const QList<TkxTableDecl> tables = DeclaredTables();
    ASSERT_FALSE(tables.isEmpty());
    for (const TkxTableDecl& t : tables) {
        SCOPED_TRACE(t.Name.toStdString());
        std::map<QString, TkxColumnInfo> stored = DatabaseColumns(*conn, t.Name);
        for (const TkxColumnDecl& c : t.Columns) {
            SCOPED_TRACE(c.Name.toStdString());
            auto it = stored.find(c.Name.toLower());
            ASSERT_NE(it, stored.end()) << "column missing in the database";
            EXPECT_EQ(int(it->second.Type), int(StoredType(c, conn->Backend())));
            if (c.Type == T::String) {
                EXPECT_EQ(it->second.Size, c.Size > 0 ? c.Size : 255);
            }
            stored.erase(it);
        }
        for (const auto& [name, info] : stored) ADD_FAILURE() << "undeclared column " << name.toStdString();
    }
}

TEST_F(Program, EveryDataComponentHasTheFieldsOfItsTable)
{
    const QStringList classes = RegisteredDataComponentClasses();
    ASSERT_FALSE(classes.isEmpty());
    for (const QString& className : classes) {
        SCOPED_TRACE(className.toStdString());
        QObject owner;
        TkxDataComponent* dc = CreateDataComponentByName(className, &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(dc->Table(), nullptr);
        EXPECT_EQ(dc->Table(), FindDeclaredTable(dc->TableName())) << "the table of another declaration";
        const std::map<QString, TkxColumnInfo> stored = DatabaseColumns(*conn, dc->TableName());
        int dataFields = 0;
        for (TField* f : dc->DataSet()->Fields()) {
            if (f->FieldKind() != TFieldKind::Data) continue;
            ++dataFields;
            SCOPED_TRACE(f->FieldName().toStdString());
            const TkxColumnDecl* declared = FindColumn(*dc->Table(), f->FieldName());
            ASSERT_NE(declared, nullptr) << "a field its table does not declare";
            EXPECT_TRUE(FieldFits(f->DataType(), *declared)) << "field type " << int(f->DataType());
            auto it = stored.find(f->FieldName().toLower());
            ASSERT_NE(it, stored.end()) << "no such column in the database";
            if (f->DataType() == T::String) {
                EXPECT_EQ(f->Size(), it->second.Size);
            }
            // A column that must hold a value is asked of the user (a component may ask more).
            if (declared->NotNull && declared->Default.isEmpty() && !declared->Identity &&
                f != static_cast<TField*>(dc->GetCompanyField())) {
                EXPECT_TRUE(f->Required());
            }
        }
        EXPECT_GT(dataFields, 0);
        // The component's own statements run on the table as it is.
        EXPECT_NO_THROW(dc->SelectAll());
    }
}
