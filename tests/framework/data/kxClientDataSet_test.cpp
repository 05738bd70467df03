/*
 * Saves in-memory record sets to a SQLite file, loads them back and checks that values, types and
 * existing data survive, also when a step fails. Small subclasses declare the fields in
 * DefineFields, which runs on creation and again on Rebuild. Rows from one shared table are posted
 * by Fill, written by SaveToFile and read into a second data set, or inspected with a plain SQLite
 * driver. A data set must be open before it is filled or saved, while loading opens it by itself.
 * Each test works in its own temporary folder, where leftover files can be counted.
 */
#include "framework/data/kxClientDataSet.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// An invoice record set with every field maker; Extended adds a column.
class TdmFacturas : public TkxClientDataSet {
public:
    using TkxClientDataSet::TkxClientDataSet;

    bool Extended = false;
    // Counts the runs of DefineFields, so that a test can tell a Rebuild that did nothing from one
    // that declared the fields again.
    int Declarations = 0;

protected:
    // The order here is a contract: kRows, Fill and the expected column lists address fields by
    // position. A new field belongs at the end, as the optional "Estado" does, so that the first
    // eight positions hold.
    void DefineFields() override
    {
        ++Declarations;
        AddStringField(QStringLiteral("NIF"), 9);
        AddStringField(QStringLiteral("Nombre"), 120);
        AddSmallintField(QStringLiteral("Ejercicio"));
        AddIntegerField(QStringLiteral("Numero"));
        AddLargeintField(QStringLiteral("Referencia"));
        AddBCDField(QStringLiteral("Importe"));
        AddDateField(QStringLiteral("Fecha"));
        AddDateTimeField(QStringLiteral("Enviado"));
        if (Extended) AddStringField(QStringLiteral("Estado"), 20);
    }
};

// Other columns: "Nombre" and "Importe" shared with TdmFacturas, "Pais"
// missing from it, the rest of TdmFacturas' unknown here.
class TdmResumen : public TkxClientDataSet {
public:
    using TkxClientDataSet::TkxClientDataSet;

protected:
    // The changed case of "nombre" and "IMPORTE" is deliberate input: loading must match them to
    // the file's "Nombre" and "Importe" regardless of case.
    void DefineFields() override
    {
        AddStringField(QStringLiteral("nombre"), 120);
        AddStringField(QStringLiteral("Pais"), 2);
        AddBCDField(QStringLiteral("IMPORTE"));
    }
};

// Two fields of one name: a table that SQLite refuses to create.
class TdmDuplicado : public TkxClientDataSet {
public:
    using TkxClientDataSet::TkxClientDataSet;

protected:
    void DefineFields() override
    {
        // The data set itself accepts the repeated name and can be opened; the failure comes only
        // when saving tries to create the table.
        AddIntegerField(QStringLiteral("Numero"));
        AddIntegerField(QStringLiteral("Numero"));
    }
};

// Declares a text field of length 0, which makes the creation of the data set fail.
class TdmSinLongitud : public TkxClientDataSet {
public:
    using TkxClientDataSet::TkxClientDataSet;

protected:
    void DefineFields() override { AddStringField(QStringLiteral("Descripcion"), 0); }
};

// The text must be a readable amount, because the parsed result is dereferenced without a check.
Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

// The time defaults to midnight, so the same helper also gives the values of plain date fields.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// One record of TdmFacturas, in field order.
using Row = std::vector<Variant>;

// Each row holds limits that a careless conversion would change: 9000000000000000001 is beyond
// what a double holds exactly, "007" would lose its zeros as a number, and the fourth row sets an
// empty text beside a null one. Tests pick rows by index, so new ones go at the end.
const std::vector<Row> kRows = {
    {QStringLiteral("B12345678"), QStringLiteral("Peñas y Cía. «Ñandú» — 東京 😀"), 2024, 1, 9000000000000000001LL,
     M("1234567.8912"), At(2024, 2, 29), At(2024, 3, 1, 23, 59, 59, 999)},
    {QStringLiteral("00000001R"), QStringLiteral("  espacios  "), -32768, std::numeric_limits<int>::min(),
     std::numeric_limits<long long>::min(), M("-0.0001"), At(1753, 1, 1), At(2000, 1, 1, 0, 0, 0, 1)},
    // Texts that look like numbers stay texts; a whole amount stays exact.
    {QStringLiteral("007"), QStringLiteral("1e5"), 32767, std::numeric_limits<int>::max(),
     std::numeric_limits<long long>::max(), M("99999999999.9999"), At(9999, 12, 31), At(1970, 1, 1, 12, 0, 0, 500)},
    {QStringLiteral(""), Variant::Null(), 0, 0, 0LL, M("42"), Variant::Null(), Variant::Null()},
    // Every field null.
    {Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
     Variant::Null(), Variant::Null()},
};

// Needs an open data set with at least as many fields as the row has values. Records are added
// after those already there, so a second call extends the set.
void Fill(TDataSet* ds, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        ds->Append();
        for (size_t k = 0; k < row.size(); ++k) ds->Fields().at(static_cast<int>(k))->SetValue(row[k]);
        ds->Post();
    }
}

// Files in the folder (the record set and anything left beside it).
QStringList FilesIn(const QTemporaryDir& dir)
{
    // Hidden and system files are listed too, otherwise a leftover temporary file with a leading
    // dot would go unnoticed.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class ClientDataSet : public ::testing::Test {
protected:
    QString FilePath() const { return dir.filePath(QStringLiteral("sii.rs")); }

    // The order of these members matters: the owner must exist before the data set is created
    // under it, and on destruction it frees the data sets before the folder is removed.
    QTemporaryDir dir;
    QObject owner;
    TdmFacturas* facturas = CreateClientDataSet<TdmFacturas>(&owner, QStringLiteral("dmFacturas"));
};

} // namespace

TEST_F(ClientDataSet, DeclaresPlainFieldsOwnedByTheDataSet)
{
    TDataSet* ds = facturas->DataSet();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Name(), QStringLiteral("dmFacturas"));
    EXPECT_EQ(facturas->objectName(), QStringLiteral("dmFacturas"));
    EXPECT_FALSE(ds->Active());
    const struct {
        const char* name;
        TFieldType type;
        int size;
    } cases[] = {
        {"NIF", TFieldType::String, 9},     {"Nombre", TFieldType::String, 120},   {"Ejercicio", TFieldType::Smallint, 0},
        {"Numero", TFieldType::Integer, 0}, {"Referencia", TFieldType::Largeint, 0}, {"Importe", TFieldType::BCD, 0},
        {"Fecha", TFieldType::Date, 0},     {"Enviado", TFieldType::DateTime, 0},
    };
    // Stops the test on a different count, since the loop uses the same index for the fields and
    // for the expected cases.
    ASSERT_EQ(ds->Fields().size(), static_cast<int>(std::size(cases)));
    for (int k = 0; k < ds->Fields().size(); ++k) {
        const TField* f = ds->Fields().at(k);
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(f->FieldName(), QString::fromLatin1(cases[k].name));
        EXPECT_EQ(f->DataType(), cases[k].type);
        EXPECT_EQ(f->Size(), cases[k].size);
        // As a child of the data set, the field is freed with it and needs no other owner.
        EXPECT_EQ(f->parent(), ds);
        EXPECT_EQ(f->DesignInfo(), 0); // not a framework field
    }
}

TEST_F(ClientDataSet, StringFieldWithoutSizeIsRefused)
{
    // The children are noted first to show that a creation that throws leaves no half-built object
    // under the owner.
    const QObjectList before = owner.children();
    try {
        CreateClientDataSet<TdmSinLongitud>(&owner, QStringLiteral("dmSinLongitud"));
        FAIL() << "no exception";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Descripcion: No se ha indicado la longitud del campo"));
    }
    EXPECT_EQ(owner.children(), before);
}

TEST_F(ClientDataSet, RebuildLeavesAnOpenDataSetOpenAndEmpty)
{
    TDataSet* ds = facturas->DataSet();
    facturas->Rebuild();
    EXPECT_FALSE(ds->Active());

    ds->Open();
    // Two records are stored so that the count of 0 after the rebuild means they were really
    // dropped.
    Fill(ds, {kRows[0], kRows[1]});
    // The field object must survive the rebuild, because code outside may hold pointers to it;
    // only the added "Estado" is new, which makes nine fields.
    TField* nif = ds->FieldByName(QStringLiteral("NIF"));
    facturas->Extended = true;
    facturas->Rebuild();
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->Fields().size(), 9);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NIF")), nif);
    // The table has the new column.
    ds->Append();
    ds->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Aceptada"));
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Estado"))->AsString(), QStringLiteral("Aceptada"));
}

TEST_F(ClientDataSet, DataSetFreedFromOutsideIsForgotten)
{
    // Deleting the data set directly must clear the pointer held by its wrapper. Afterwards
    // Rebuild returns without declaring fields, and SaveToFile throws before it creates a file.
    delete facturas->DataSet();
    EXPECT_EQ(facturas->DataSet(), nullptr);
    const int declarations = facturas->Declarations;
    facturas->Rebuild();
    EXPECT_EQ(facturas->Declarations, declarations);
    EXPECT_THROW(facturas->SaveToFile(FilePath()), EDatabaseError);
    EXPECT_FALSE(QFile::exists(FilePath()));
}

TEST_F(ClientDataSet, FileKeepsEveryValue)
{
    TDataSet* ds = facturas->DataSet();
    ds->Open();
    Fill(ds, kRows);
    facturas->SaveToFile(FilePath());
    // Only the record set itself: no journal or temporary file beside it.
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("sii.rs")});

    auto* copy = CreateClientDataSet<TdmFacturas>(&owner, QStringLiteral("dmCopia"));
    // The copy was never opened: loading opens it and leaves it on the first record.
    copy->LoadFromFile(FilePath());
    TDataSet* in = copy->DataSet();
    ASSERT_TRUE(in->Active());
    ASSERT_EQ(in->RecordCount(), static_cast<int>(kRows.size()));
    EXPECT_EQ(in->RecNo(), 1);
    for (size_t r = 0; r < kRows.size(); ++r) {
        // SetRecNo counts from 1, while kRows and RecordValues count from 0.
        in->SetRecNo(static_cast<int>(r) + 1);
        for (size_t k = 0; k < kRows[r].size(); ++k) {
            const TField* f = in->Fields().at(static_cast<int>(k));
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r).arg(f->FieldName()).toStdString());
            const Variant v = f->Value();
            const Variant& want = kRows[r][k];
            // Nulls are settled first, as the typed comparisons below would turn a null into some
            // value and hide the difference.
            if (want.IsNull()) {
                EXPECT_TRUE(v.IsNull());
                continue;
            }
            EXPECT_FALSE(v.IsNull());
            // The same kind of value that the field kept before saving.
            EXPECT_EQ(v.Type(), ds->RecordValues(static_cast<int>(r)).at(k).Type());
            // Date-times and amounts are compared after conversion to their own type, the
            // remaining kinds as variants.
            if (want.Type() == TVarType::DateTime) {
                EXPECT_EQ(v.ToDateTime(), want.ToDateTime());
            } else if (want.Type() == TVarType::Money) {
                EXPECT_EQ(v.ToMoney(), want.ToMoney());
            } else {
                EXPECT_TRUE(v == want) << v.ToString().toStdString() << " != " << want.ToString().toStdString();
            }
        }
    }
}

TEST_F(ClientDataSet, FileIsATypedSQLiteTable)
{
    TDataSet* ds = facturas->DataSet();
    ds->Open();
    // The record of nulls goes in first, so the column types checked below have to come from the
    // field declarations and not from the first values stored.
    Fill(ds, {kRows[4], kRows[0]});
    facturas->SaveToFile(FilePath());

    // The file is read here without LoadFromFile, so an error made alike in saving and loading
    // could not cancel itself out.
    std::unique_ptr<TkxDbDriver> db = CreateSQLiteDriver();
    TkxConnectParams params;
    params.Database = FilePath();
    db->Open(params);
    // The table name "RecordSet" is part of the file format, and sorting by cid returns the
    // columns in the order of their declaration.
    auto info = db->Prepare(QStringLiteral("SELECT name, type FROM pragma_table_info('RecordSet') ORDER BY cid"));
    info->Execute();
    QStringList columns;
    while (info->Next()) columns << info->Value(0).ToString() + u' ' + info->Value(1).ToString();
    EXPECT_EQ(columns, QStringList({"NIF VARCHAR(9)", "Nombre VARCHAR(120)", "Ejercicio SMALLINT", "Numero INTEGER",
                                    "Referencia BIGINT", "Importe NUMERIC(19,4)", "Fecha DATE", "Enviado TIMESTAMP"}));
    // Nulls are SQL nulls, not empty texts or zeros.
    auto nulls = db->Prepare(QStringLiteral("SELECT COUNT(*) FROM RecordSet WHERE NIF IS NULL AND Importe IS NULL "
                                            "AND Fecha IS NULL AND Referencia IS NULL"));
    nulls->Execute();
    ASSERT_TRUE(nulls->Next());
    // Of the two records only the one made of nulls may match; kRows[0] has a value in each of the
    // four columns.
    EXPECT_EQ(nulls->Value(0).ToInt(), 1);
}

TEST_F(ClientDataSet, LoadMatchesColumnsByName)
{
    TDataSet* ds = facturas->DataSet();
    ds->Open();
    Fill(ds, {kRows[0], kRows[1]});
    facturas->SaveToFile(FilePath());

    auto* resumen = CreateClientDataSet<TdmResumen>(&owner, QStringLiteral("dmResumen"));
    // The file has eight columns and this set three fields: columns without a field are skipped,
    // and "Pais", which the file lacks, is left null.
    resumen->LoadFromFile(FilePath());
    TDataSet* in = resumen->DataSet();
    ASSERT_EQ(in->RecordCount(), 2);
    EXPECT_EQ(in->FieldByName(QStringLiteral("nombre"))->Value(), kRows[0][1]);
    EXPECT_TRUE(in->FieldByName(QStringLiteral("Pais"))->IsNull());
    EXPECT_EQ(in->FieldByName(QStringLiteral("IMPORTE"))->AsCurrency(), M("1234567.8912"));
    // The second amount shows that each record got its own values and that the saved order was
    // kept.
    in->Next();
    EXPECT_EQ(in->FieldByName(QStringLiteral("IMPORTE"))->AsCurrency(), M("-0.0001"));
}

TEST_F(ClientDataSet, SaveReplacesTheFileInOneStep)
{
    TDataSet* ds = facturas->DataSet();
    ds->Open();
    Fill(ds, {kRows[0]});
    facturas->SaveToFile(FilePath());
    // Access is narrowed to the owner before the second save, so that a replacement file made with
    // default permissions could be noticed.
    QFile::setPermissions(FilePath(), QFile::ReadOwner | QFile::WriteOwner);
    // These two join the record already present, so the second save writes three; the count at the
    // end relies on it.
    Fill(ds, {kRows[1], kRows[2]});
    facturas->SaveToFile(FilePath());
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("sii.rs")});
    // The new file keeps the old one's permissions.
    EXPECT_FALSE(QFile::permissions(FilePath()) & (QFile::ReadGroup | QFile::ReadOther));

    // A save that fails half-way leaves the old file as it was and nothing beside it.
    auto* broken = CreateClientDataSet<TdmDuplicado>(&owner, QStringLiteral("dmDuplicado"));
    broken->DataSet()->Open();
    try {
        broken->SaveToFile(FilePath());
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        // Only the beginning of the message is compared, with the path in it; what follows the
        // colon is the detail of the failure.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se puede guardar el fichero \"%1\": ").arg(FilePath())))
            << e.what();
    }
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("sii.rs")});
    auto* copy = CreateClientDataSet<TdmFacturas>(&owner, QStringLiteral("dmCopia"));
    copy->LoadFromFile(FilePath());
    // Three records are those of the last successful save: the failed one did not reach the file.
    EXPECT_EQ(copy->DataSet()->RecordCount(), 3);

    // A folder that does not exist.
    EXPECT_THROW(facturas->SaveToFile(dir.filePath(QStringLiteral("no/sii.rs"))), EDatabaseError);
}

TEST_F(ClientDataSet, SavePostsAPendingEditAndRefusesAClosedDataSet)
{
    // A closed data set is refused with an exception rather than saved as an empty file.
    EXPECT_THROW(facturas->SaveToFile(FilePath()), EDatabaseError);
    TDataSet* ds = facturas->DataSet();
    ds->Open();
    // The appended record is left unposted. Saving posts it first, which is why the state returns
    // to Browse and the number 5 reaches the file.
    ds->Append();
    ds->FieldByName(QStringLiteral("Numero"))->SetValue(5);
    facturas->SaveToFile(FilePath());
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    auto* copy = CreateClientDataSet<TdmFacturas>(&owner, QStringLiteral("dmCopia"));
    copy->LoadFromFile(FilePath());
    EXPECT_EQ(copy->DataSet()->FieldByName(QStringLiteral("Numero"))->AsInteger(), 5);
}

TEST_F(ClientDataSet, FailedLoadLeavesTheDataSetAsItWas)
{
    TDataSet* ds = facturas->DataSet();
    ds->Open();
    Fill(ds, {kRows[0], kRows[1]});

    QFile garbage(dir.filePath(QStringLiteral("basura.rs")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // A block of one repeated letter lacks the header of a SQLite database, so this file exists
    // but cannot be read as one.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    // A SQLite file without the record-set table.
    {
        // The driver lives only in this block, so its connection is closed before the file is
        // loaded below.
        std::unique_ptr<TkxDbDriver> db = CreateSQLiteDriver();
        TkxConnectParams params;
        params.Database = dir.filePath(QStringLiteral("otra.db"));
        db->Open(params);
        db->ExecScript(QStringLiteral("CREATE TABLE Otra (A INTEGER)"));
    }
    // Three ways to fail, each at a different point: no file, a file that is no database, and a
    // database without the expected table. The same data set goes through all of them, so damage
    // done by one would show in the next.
    const QString cases[] = {QStringLiteral("falta.rs"), QStringLiteral("basura.rs"), QStringLiteral("otra.db")};
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        try {
            facturas->LoadFromFile(path);
            FAIL() << "no exception";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se puede leer el fichero \"%1\": ").arg(path)))
                << e.what();
        }
        EXPECT_TRUE(ds->Active());
        EXPECT_EQ(ds->RecordCount(), 2);
    }
    // SQLite normally creates a missing database when it opens one; a failed load must not leave
    // such an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("falta.rs"))));
}
