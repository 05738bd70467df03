// Company copy, empty, export and import, and company deletion, over every
// table whose declaration carries the company column: the masters' own and
// those of another library (here the test's), on both backends.
#include "masters/qzZEVEmpresas.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/qmAudit.h"
#include "masters/mastersLibrary.h"
#include "masters/qzEmpresaBorrar.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace masters;

namespace {

using T = TFieldType;

// A library declared after the masters: its tables must move with the
// rest. "ZEVFacturasCab" gets its issue date filled on import.
const QList<TkxTableDecl>& LaterTables()
{
    // Built once, on the first call, and then returned by reference, so later readers of the
    // library's declarations see the same list object.
    static const QList<TkxTableDecl> tables = [] {
        QList<TkxTableDecl> t;
        TkxTableDecl lines;
        lines.Name = QStringLiteral("PruebaLineas");
        // The database numbers this column, so a copied or imported row gets a new Id; Rows()
        // leaves it out for that reason. The columns below cover each kind of value a transfer has
        // to carry: text, money, float, date, bytes and memo.
        lines.Columns = {AsIdentity(SchemaColumn("Id", T::Integer)),
                         NotNull(SchemaColumn("Empresa", T::Smallint)),
                         SchemaColumn("Texto", T::String, 40),
                         SchemaColumn("Importe", T::BCD),
                         SchemaColumn("Valor", T::Float),
                         SchemaColumn("Fecha", T::DateTime),
                         SchemaColumn("Datos", T::Blob),
                         SchemaColumn("Nota", T::Memo)};
        lines.PerCompany = true;
        t << lines;
        // The column order matters: Rows() yields Numero|Fecha|FechaEmision, and the round-trip
        // test picks the dates out by position. Empresa is not listed, yet Fill() inserts into it,
        // so the helper supplies it when its last argument is true.
        t << KxTestTable(QStringLiteral("ZEVFacturasCab"),
                         {NotNull(SchemaColumn("Numero", T::Integer)), SchemaColumn("Fecha", T::DateTime),
                          SchemaColumn("FechaEmision", T::DateTime)},
                         {QStringLiteral("Numero")}, true);
        // A table not of a company: never touched.
        t << KxTestTable(QStringLiteral("PruebaComun"), {NotNull(SchemaColumn("Codigo", T::Integer))}, {QStringLiteral("Codigo")});
        return t;
    }();
    return tables;
}

const TkxLibrary& LaterLibrary()
{
    // Static because SetUp() registers its address, which has to stay valid after this function
    // returns.
    static const TkxLibrary library{QStringLiteral("pruebaTransfer"), &LaterTables, nullptr};
    return library;
}

// Starts each test with a fresh database holding companies 1 and 2. Their rows have the same
// shape, but values that include the company number, so rows that land in the wrong company show
// up when snapshots are compared.
class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration must come before the tables are created: DeclaredTables() is what the
        // callback below creates, and it has to include the later library. The order of the list
        // matters too, as some tests depend on which table is declared first or read last.
        RegisterLibraries({&FrameworkDataLibrary(), &masters::Library(), &LaterLibrary()});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, DeclaredTables());
        });
        // The two records differ in NIF and Parametros, so a test can tell which company's
        // settings a copy or an import brought in.
        Exec("INSERT INTO Empresa (ID, Nombre, NIF, Parametros) VALUES (1, 'Uno', 'B11111111', 'Moneda=EUR')");
        Exec("INSERT INTO Empresa (ID, Nombre, NIF, Parametros) VALUES (2, 'Dos', 'B22222222', 'Moneda=USD')");
        for (int company : {1, 2}) Fill(company);
        Exec("INSERT INTO PruebaComun (Codigo) VALUES (7)");
    }
    void TearDown() override { conn.reset(); }

    void Exec(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }

    // Binds by position from 0, so values must follow the order in which the placeholders appear
    // in the SQL; their names play no part.
    void Run(const QString& sql, const VariantList& values)
    {
        TkxConnection::Prepared& p = conn->Prepare(sql);
        for (int k = 0; k < values.size(); ++k) p.Statement->Bind(k, values[k]);
        p.Statement->Execute();
        p.Statement->Reset();
    }

    // A company's fixture rows: a few in each table, values of every kind,
    // nulls among them.
    void Fill(int company)
    {
        const Variant e(company);
        // The loop counter k gives each row its own key. Three rows in each of five tables make 15
        // per company; the other company tables get none here and are still part of the snapshots.
        for (int k = 0; k < 3; ++k) {
            // Codigo runs 1 to 3 and UltimoUsado is "A" plus company * 10 + k, so company 1 has
            // A10, A11 and A12 and company 2 has A20, A21 and A22. Later tests search the exported
            // file for Codigo="2" and for A10, so changing these values breaks them.
            Run(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (:E, :C, 0, :F, :U)"),
                {e, Variant(k + 1), Variant(QDateTime(QDate(2026, 1, 1), QTime(0, 0))), Variant(QStringLiteral("A%1").arg(company * 10 + k))});
            Run(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion, Cliente, Estado, MetodoFacturacion, LibreNumerico1) "
                               "VALUES (:E, :C, :D, :CL, :ES, 0, :N)"),
                {e, Variant(QStringLiteral("P%1").arg(k)), Variant(QStringLiteral("Obra «%1» de %2").arg(k).arg(company)), Variant(40 + k),
                 Variant(k), Variant(Money::FromUnits(123456 * (k + 1)))});
            // All three links belong to project P0. The path holds <, >, & and double quotes,
            // which have to be escaped in an XML attribute to read back unchanged.
            Run(QStringLiteral("INSERT INTO ProyectosVinculos (Empresa, Proyecto, Nombre, Tipo, Vinculo) VALUES (:E, 'P0', :N, 1, :V)"),
                {e, Variant(QStringLiteral("Plano %1").arg(k)), Variant(QStringLiteral("/planos/<%1>&\"x\".pdf").arg(k))});
            // Row 1 has a null Texto and row 2 a null Fecha. Importe is -5, 9996 and 19997 units,
            // so a negative amount is included. Valor is about 1.1, 1.2 and 1.3 for company 1,
            // which binary floats hold inexactly, and Fecha carries milliseconds. The length 3 on
            // the bytes is needed because the literal begins with a zero byte, and the line break
            // in Nota would become a space in an unescaped attribute.
            Run(QStringLiteral("INSERT INTO PruebaLineas (Empresa, Texto, Importe, Valor, Fecha, Datos, Nota) VALUES (:E, :T, :I, :V, :F, :D, :N)"),
                {e, k == 1 ? Variant::Null() : Variant(QStringLiteral("línea %1 '%2'").arg(k).arg(company)),
                 Variant(Money::FromUnits(-5 + k * 10001)), Variant(0.1 * (k + 1) + company),
                 k == 2 ? Variant::Null() : Variant(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58, 125 + k))),
                 Variant(QByteArray("\0\xff\x01", 3) + QByteArray::number(company)), Variant(QStringLiteral("uno\ndos"))});
            // Row 0 has its own issue date, 1 March; the other two have none, so an import has
            // both cases to deal with: a date to keep and a date to fill.
            Run(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Numero, Fecha, FechaEmision) VALUES (:E, :N, :F, :FE)"),
                {e, Variant(k + 1), Variant(QDateTime(QDate(2026, 2, k + 1), QTime(0, 0))),
                 k == 0 ? Variant(QDateTime(QDate(2026, 3, 1), QTime(0, 0))) : Variant::Null()});
        }
    }

    // A company's rows of a table as texts, without the company and the
    // columns the database numbers, sorted.
    QStringList Rows(const TkxTableDecl& table, int company)
    {
        QStringList names;
        // Both exclusions let rows of different companies compare equal: a copy differs from its
        // source in Empresa and in the numbers the database assigns.
        for (const TkxColumnDecl& c : table.Columns)
            if (!c.Identity && c.Name != QLatin1String("Empresa")) names << c.Name;
        TkxConnection::Prepared& p = conn->Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE Empresa = :E").arg(names.join(u','), table.Name));
        p.Statement->Bind(0, Variant(company));
        p.Statement->Execute();
        QStringList rows;
        while (p.Statement->Next()) {
            QStringList values;
            for (int c = 0; c < names.size(); ++c) {
                const Variant v = p.Statement->Value(c);
                // Nulls get a visible marker that tests look for, and blobs are shown in hex
                // because they may hold zero bytes: Datos of company 1 reads 00ff0131, the last
                // byte being the digit 1.
                values << (v.IsEmpty() ? QStringLiteral("<null>") : v.Type() == TVarType::Blob ? QString::fromLatin1(v.ToBlob().toHex()) : v.ToString());
            }
            rows << values.join(u'|');
        }
        p.Statement->Reset();
        // The query has no ORDER BY, so the rows may come in any order. Sorting makes two lists
        // comparable, and a row that is there twice still counts twice.
        rows.sort();
        return rows;
    }

    // Every company table's rows of a company.
    QMap<QString, QStringList> Snapshot(int company)
    {
        // A table without rows still gets an entry with an empty list. Two snapshots are therefore
        // equal only if each table matches, the empty ones included.
        QMap<QString, QStringList> all;
        for (const TkxTableDecl& t : DeclaredTables())
            if (t.PerCompany) all.insert(t.Name, Rows(t, company));
        return all;
    }

    int CountAll(int company)
    {
        int n = 0;
        // Iterating a QMap this way walks its values, here the row lists, and not the table names.
        for (const QStringList& rows : Snapshot(company)) n += int(rows.size());
        return n;
    }

    QStringList CompanyRecord(int id)
    {
        TkxConnection::Prepared& p = conn->Prepare(QStringLiteral("SELECT Nombre, NIF, Parametros FROM Empresa WHERE ID = :ID"));
        p.Statement->Bind(0, Variant(id));
        p.Statement->Execute();
        // Stays empty when there is no such company. Tests use isEmpty() to check for absence, and
        // value(0) to read the name without an out-of-range access.
        QStringList r;
        if (p.Statement->Next())
            for (int c = 0; c < 3; ++c) r << p.Statement->Value(c).ToString();
        p.Statement->Reset();
        return r;
    }

    // Declared before conn so that it is destroyed after it: the database has to outlast the
    // connection to it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(Transfer, TheCompanyTablesAreThoseThatCarryTheCompanyColumn)
{
    QStringList names;
    for (const TkxTableDecl& t : CompanyTables()) names << t.Name;
    for (const char* name : {"Contadores", "Proyectos", "ProyectosVinculos", "ProyectosProductos", "ProyectosCompra", "PruebaLineas",
                             "ZEVFacturasCab"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    // The company record's own table is keyed by ID and has no Empresa column. Copy and import
    // deal with the record separately from the rows.
    EXPECT_FALSE(names.contains(QStringLiteral("Empresa")));
    EXPECT_FALSE(names.contains(QStringLiteral("PruebaComun")));
}

TEST_F(Transfer, CopiedExportedEmptiedAndImportedBackRowForRow)
{
    const QMap<QString, QStringList> original = Snapshot(1);
    const QMap<QString, QStringList> other = Snapshot(2);
    // Guards the comparisons below, which would also hold between two empty lists.
    ASSERT_EQ(original.value(QStringLiteral("PruebaLineas")).size(), 3);

    TNUREmpresas tool(conn.get());
    // Company 3 does not exist yet, so the copy also creates its record: the name comes from the
    // argument, NIF and Parametros from company 1.
    tool.CopyCompany(1, 3, QStringLiteral("Copia"));
    EXPECT_EQ(CompanyRecord(3), (QStringList{"Copia", "B11111111", "Moneda=EUR"}));
    EXPECT_EQ(Snapshot(3), original);

    QTemporaryDir folder;
    tool.ExportCompany(3, folder.path());
    EXPECT_TRUE(QFile::exists(folder.filePath("VAVAZ_Empresa.xml")));
    EXPECT_TRUE(QFile::exists(folder.filePath("VAVAZ_PruebaLineas.xml")));
    QString name;
    // Static and without a connection: the name is read from the folder alone and handed back
    // through the second argument.
    EXPECT_TRUE(TNUREmpresas::ReadExportCompanyName(folder.path(), name));
    EXPECT_EQ(name, QStringLiteral("Copia"));

    tool.EmptyCompany(3);
    EXPECT_EQ(CountAll(3), 0);
    EXPECT_EQ(CompanyRecord(3).value(0), QStringLiteral("Copia")); // the record stays

    // Spoils the record so that the check after the import proves NIF and Parametros came from the
    // file. The name is left as it was.
    Run(QStringLiteral("UPDATE Empresa SET NIF = 'X', Parametros = NULL WHERE ID = 3"), {});
    tool.ImportCompany(3, folder.path());
    EXPECT_EQ(CompanyRecord(3), (QStringList{"Copia", "B11111111", "Moneda=EUR"}));
    QMap<QString, QStringList> imported = Snapshot(3);
    // Invoices without an issue date take their date on import.
    QStringList invoices = original.value(QStringLiteral("ZEVFacturasCab"));
    // Builds the expected rows from the originals: in Numero|Fecha|FechaEmision, a null at index 2
    // takes the value at index 1. Invoice 2, for instance, gets 2 February as its issue date. The
    // list stays sorted because the distinct Numero comes first in each row.
    for (QString& row : invoices) {
        QStringList v = row.split(u'|');
        if (v[2] == QLatin1String("<null>")) v[2] = v[1];
        row = v.join(u'|');
    }
    // take() also removes the invoices from the imported map, so that the remaining tables can be
    // compared with the originals as they are.
    EXPECT_EQ(imported.take(QStringLiteral("ZEVFacturasCab")), invoices);
    QMap<QString, QStringList> rest = original;
    rest.remove(QStringLiteral("ZEVFacturasCab"));
    EXPECT_EQ(imported, rest);

    // The other company and the shared table are never touched.
    EXPECT_EQ(Snapshot(2), other);
    EXPECT_EQ(Snapshot(1), original);
}

TEST_F(Transfer, CopyingIntoAnExistingCompanyReplacesItsRowsAndKeepsItsName)
{
    TNUREmpresas tool(conn.get());
    const QMap<QString, QStringList> original = Snapshot(1);
    tool.CopyCompany(1, 2, QStringLiteral("Otro nombre"));
    // Company 2 already exists, so the name passed in is ignored, while NIF and Parametros are
    // taken from company 1.
    EXPECT_EQ(CompanyRecord(2), (QStringList{"Dos", "B11111111", "Moneda=EUR"}));
    // Equality shows replacement and not merging: with company 2's old rows kept, PruebaLineas
    // would hold six rows instead of three.
    EXPECT_EQ(Snapshot(2), original);
}

// One table copied on the same connection (the database copies) and from
// another connection (read and written through the bulk path).
TEST_F(Transfer, OneTableIsCopiedFromTheSameOrAnotherConnection)
{
    const TkxTableDecl& lines = *FindDeclaredTable(QStringLiteral("PruebaLineas"));
    const QStringList original = Rows(lines, 1);
    ASSERT_EQ(original.size(), 3);
    // A second connection to the same database. No callback is passed, because the tables are
    // already there.
    std::unique_ptr<TkxConnection> other = KxConnectTestDatabase(db);
    for (TkxConnection* source : {conn.get(), other.get()}) {
        // The arguments are source company, target company, target connection and source
        // connection. Company 2 has rows before both passes and is not emptied in between, so the
        // copy must replace them each time for the lists to match.
        TkxDuplicarTabla::CopyTable(1, 2, *conn, *source, QStringLiteral("PruebaLineas"));
        EXPECT_EQ(Rows(lines, 2), original) << (source == conn.get() ? "same" : "other");
    }
    EXPECT_EQ(Rows(lines, 1), original);
    other.reset();
}

// The open company's settings follow a copy or an import into it.
TEST_F(Transfer, CopyingOrImportingIntoTheOpenCompanyReloadsItsSettings)
{
    // The export stores General, and the record is changed to Recargo afterwards. The copy and the
    // import thus bring different values into company 2, and each reload can be seen on its own.
    Run(QStringLiteral("UPDATE Empresa SET Parametros = 'TipoIVA=General' WHERE ID = 1"), {});
    QTemporaryDir folder;
    TNUREmpresas tool(conn.get());
    tool.ExportCompany(1, folder.path());
    Run(QStringLiteral("UPDATE Empresa SET Parametros = 'TipoIVA=Recargo' WHERE ID = 1"), {});
    // The session is shared by the whole process, so the open company is put back at the end for
    // the tests that follow.
    const int open = Session().CurrentCompany;
    Session().CurrentCompany = 2;
    tool.CopyCompany(1, 2, QString());
    EXPECT_EQ(RegistroEmpresaActiva().Nombre, QStringLiteral("Dos"));
    EXPECT_EQ(RegistroEmpresaActiva().TipoIVA, QStringLiteral("Recargo"));
    tool.ImportCompany(2, folder.path());
    EXPECT_EQ(RegistroEmpresaActiva().TipoIVA, QStringLiteral("General"));
    Session().CurrentCompany = open;
}

TEST_F(Transfer, CopyRefusals)
{
    TNUREmpresas tool(conn.get());
    try {
        tool.CopyCompany(1, 1, QStringLiteral("x"));
        // FAIL() ends the test at this point, so a copy that goes through cannot pass unnoticed.
        FAIL() << "copied into itself";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La Empresa Destino no puede ser igual a la empresa Origen"));
    }
    // The source is missing. The target record must not be left behind either, since company 3 did
    // not exist before the call.
    EXPECT_THROW(tool.CopyCompany(9, 3, QStringLiteral("x")), EkxDCRecordNotFound);
    EXPECT_TRUE(CompanyRecord(3).isEmpty());
}

// A folder with a fault in one file: the import names that file's table and
// changes nothing at all.
TEST_F(Transfer, AFaultyFileChangesNothingAndIsNamed)
{
    // Each case names the table whose file it damages, and that same name must appear in the
    // error. The file for the last table read matters most: by the time its fault is found, the
    // other tables have been gone through.
    struct Case {
        const char* what;
        const char* table;
        std::function<void(const QString& path)> spoil;
    } cases[] = {
        {"missing", "Proyectos", [](const QString& path) { QFile::remove(path); }},
        {"missing, the last table read", "ZEVFacturasCab", [](const QString& path) { QFile::remove(path); }},
        {"not XML", "PruebaLineas",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // Cut off in the middle of a tag, so the parser fails before it reaches a row.
             f.write("<xml><rs:data");
         }},
        {"a value of the wrong type", "Contadores",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             QByteArray text = f.readAll();
             f.close();
             // The file stays well-formed XML; only the conversion of "dos" to an integer can
             // fail. Should the text not be found, the import would succeed and the case would be
             // reported as a failure.
             text.replace("Codigo=\"2\"", "Codigo=\"dos\"");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(text);
         }},
    };
    TNUREmpresas tool(conn.get());
    QTemporaryDir folder;
    // Company 2's export is imported into company 1. Their values differ, so even a partly applied
    // import would alter the snapshot or the NIF checked below.
    tool.ExportCompany(2, folder.path());
    const QMap<QString, QStringList> before = Snapshot(1);
    for (const Case& c : cases) {
        // Without the manifest, as an earlier version wrote the folder: the
        // reader's own checks find the fault.
        QTemporaryDir copy;
        for (const QString& f : QDir(folder.path()).entryList(QDir::Files))
            if (f != CompanyManifestFileName()) QFile::copy(folder.filePath(f), copy.filePath(f));
        c.spoil(copy.filePath(CompanyFileName(QString::fromLatin1(c.table))));
        try {
            tool.ImportCompany(1, copy.path());
            // Not fatal, unlike FAIL(), so the remaining cases still run and the checks after the
            // catch are made.
            ADD_FAILURE() << c.what << ": imported";
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Problema al Importar la Tabla ") + QString::fromLatin1(c.table) + ": "))
                << c.what << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(Snapshot(1), before) << c.what;
        EXPECT_EQ(CompanyRecord(1), (QStringList{"Uno", "B11111111", "Moneda=EUR"})) << c.what;
    }
}

TEST_F(Transfer, FileColumnsTheTableLacksAreIgnoredAndMissingOnesLeftUnassigned)
{
    TNUREmpresas tool(conn.get());
    QTemporaryDir folder;
    tool.ExportCompany(1, folder.path());
    // A folder another program wrote: no manifest.
    ASSERT_TRUE(QFile::remove(folder.filePath(CompanyManifestFileName())));
    const QString path = folder.filePath(CompanyFileName(QStringLiteral("ProyectosVinculos")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    // One replacement creates both situations: the file now has the unknown column Ajeno and lacks
    // Vinculo. The manifest had to go first, because a file changed after its export is refused
    // while the manifest is there.
    text.replace("Vinculo=", "Ajeno=");           // a column the table does not have
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    tool.ImportCompany(1, folder.path());
    const QStringList rows = Rows(*FindDeclaredTable(QStringLiteral("ProyectosVinculos")), 1);
    ASSERT_EQ(rows.size(), 3);
    // The last two columns are Tipo and Vinculo. Tipo keeps its 1 from the file, while Vinculo is
    // null although the rows had a path before the import, so the old rows were replaced and not
    // updated.
    for (const QString& row : rows) EXPECT_TRUE(row.endsWith(QStringLiteral("|1|<null>"))) << row.toStdString();
}

// ------------------------------------------------------------ files that stay in their folder

namespace {

// Turns an EkxBase into its message. A run that succeeds gives a marker that matches none of the
// expected texts; other kinds of exception pass through and fail the test.
QString ErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// A file that cannot be opened gives the same empty result as an empty file, so callers must
// compare with, or search for, content they expect.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. A failed assertion here returns from this helper only, and the
// caller goes on. The file is closed when f goes out of scope.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// An export writes its files for the user only, and never through a name
// that is a symbolic link or a special file: a link planted in the folder
// does not let it overwrite a file elsewhere, a FIFO does not make it wait.
TEST_F(Transfer, ExportWritesPrivateFilesAndNeverThroughALink)
{
    TNUREmpresas tool(conn.get());
    QTemporaryDir folder, elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("importante.txt"));
    WriteBytes(victim, "intacto");
    // The name is computed exactly as the export computes it, so the planted link sits where the
    // Proyectos file would be written.
    const QString planted = folder.filePath(CompanyFileName(QStringLiteral("Proyectos")));
    ASSERT_TRUE(QFile::link(victim, planted));
    EXPECT_EQ(ErrorOf([&] { tool.ExportCompany(1, folder.path()); }),
              QStringLiteral("No se escribe el fichero %1: es un enlace simbólico, y una exportación no escribe fuera de su carpeta.")
                  .arg(planted));
    EXPECT_EQ(ReadBytes(victim), QByteArray("intacto"));
    // The link must still be there: the export refuses, and does not swap it for a file of its
    // own.
    EXPECT_TRUE(QFileInfo(planted).isSymLink());

    // Removes the link and not its target, which frees the name for the FIFO.
    ASSERT_TRUE(QFile::remove(planted));
    // Opening a FIFO for writing normally blocks until someone opens it for reading, and here
    // nobody does. The export must therefore find out what kind of file it is without such an
    // open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(planted).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ErrorOf([&] { tool.ExportCompany(1, folder.path()); }),
              QStringLiteral("No se escribe el fichero %1: no es un fichero normal (es una carpeta, una tubería o un dispositivo).")
                  .arg(planted));
    EXPECT_LT(timer.elapsed(), 5000);

    ASSERT_TRUE(QFile::remove(planted));
    ::umask(022);
    // Under umask 022 a file created with the usual mode 0666 ends up as 0644, so the 0600 checked
    // below has to come from the export itself.
    tool.ExportCompany(1, folder.path());
    // Hidden files are listed as well, since a temporary file left behind could have a name that
    // starts with a dot.
    const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), CompanyTables().size() + 2); // the record's, the manifest, nothing left over
    for (const QString& f : files) {
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(f)).constData(), &st), 0);
        // The mask drops the file type from st_mode and keeps the permission bits together with
        // setuid, setgid and sticky.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << f.toStdString();
    }
}

// A folder that is not one whole export is not imported: a re-export that
// failed half way (its files mix two exports), a file changed since, a file
// of another export. Nothing changes.
TEST_F(Transfer, OnlyTheFilesOfOneFinishedExportAreImported)
{
    TNUREmpresas tool(conn.get());
    QTemporaryDir other;
    // A finished export of company 2, from which the last case borrows a file that is valid in
    // itself.
    tool.ExportCompany(2, other.path());
    struct Case {
        const char* what;
        std::function<void(const QString& folder)> spoil;
        QString message; // %1: the folder
    };
    const QList<Case> cases = {
        {"a re-export that failed half way",
         [&](const QString& folder) {
             // The folder first receives a complete export of company 2. The export of company 1
             // over it then stops at the control character, which XML does not admit, and so does
             // not finish.
             tool.ExportCompany(2, folder);
             Exec("UPDATE Proyectos SET Descripcion = 'mal \x01' WHERE Empresa = 1 AND Codigo = 'P2'");
             EXPECT_THROW(tool.ExportCompany(1, folder), EkxException);
             // Gives the row a valid text again. The database has been changed by now, which is
             // why the loop takes its snapshot after spoil and not before.
             Exec("UPDATE Proyectos SET Descripcion = 'bien' WHERE Empresa = 1 AND Codigo = 'P2'");
         },
         QStringLiteral("La exportación de la carpeta %1, empezada el ")},
        {"a file changed since the export",
         [&](const QString& folder) {
             tool.ExportCompany(1, folder);
             const QString path = QDir(folder).filePath(CompanyFileName(QStringLiteral("Contadores")));
             QByteArray xml = ReadBytes(path);
             // Makes sure there is something to replace; otherwise the file would stay as exported
             // and the import would rightly accept it.
             ASSERT_TRUE(xml.contains("UltimoUsado=\"A10\""));
             // A10 becomes A19: same length, valid XML and the right type, so only a comparison of
             // the content can reveal the change.
             WriteBytes(path, xml.replace("UltimoUsado=\"A10\"", "UltimoUsado=\"A19\""));
         },
         QStringLiteral("Problema al Importar la Tabla Contadores: El fichero VAVAZ_Contadores.xml no es el que escribió la "
                        "exportación del ")},
        {"a file of another export",
         [&](const QString& folder) {
             tool.ExportCompany(1, folder);
             const QString name = CompanyFileName(QStringLiteral("Proyectos"));
             // QFile::copy does not overwrite an existing file, so the old one has to be removed
             // first.
             ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name)));
             ASSERT_TRUE(QFile::copy(QDir(other.path()).filePath(name), QDir(folder).filePath(name)));
         },
         QStringLiteral("Problema al Importar la Tabla Proyectos: El fichero VAVAZ_Proyectos.xml no es el que escribió la "
                        "exportación del ")},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        c.spoil(folder.path());
        const QMap<QString, QStringList> before = Snapshot(1);
        // Just the first message has a place for the folder, and calling arg() on a text without a
        // marker makes Qt print a warning. The expected texts are beginnings because a date that
        // varies follows.
        const QString expected = c.message.contains(QStringLiteral("%1")) ? c.message.arg(folder.path()) : c.message;
        EXPECT_TRUE(ErrorOf([&] { tool.ImportCompany(1, folder.path()); }).startsWith(expected)) << c.what;
        EXPECT_EQ(Snapshot(1), before) << c.what;
        EXPECT_EQ(CompanyRecord(1), (QStringList{"Uno", "B11111111", "Moneda=EUR"})) << c.what;
    }
}

// Every text the database holds is written so that it reads back as it
// is, or refused before its file is written, naming the table, the row
// and the column, never as an unknown error.
TEST_F(Transfer, ATextTheFileCannotCarryIsRefusedNamingTableRowAndColumn)
{
    TNUREmpresas tool(conn.get());
    // These characters are allowed in XML but easily altered: a parser turns an unescaped CR LF
    // into a single LF, and an unescaped tab in an attribute into a space. The emoji lies beyond
    // U+FFFF and takes two UTF-16 units.
    const QString kept = QStringLiteral("tab\there\r\nCR LF, \U0001F600 and \u20ac");
    Run(QStringLiteral("UPDATE Proyectos SET Descripcion = :D WHERE Empresa = 1 AND Codigo = 'P0'"), {Variant(kept)});
    // (A database stores no half of a character pair: the texts it holds
    // are the ones to test.)
    for (const char16_t bad : {u'\x01', u'\x1f', u'\xffff'}) {
        SCOPED_TRACE(int(bad));
        // Two control characters and the noncharacter U+FFFF, none of which XML 1.0 admits, even
        // as a character reference. The bad character sits between two plain letters in row P1,
        // the row the message must name. Its code is padded to four digits, so 0x1f appears as
        // U+001F.
        Run(QStringLiteral("UPDATE Proyectos SET LibreMemo = :D WHERE Empresa = 1 AND Codigo = 'P1'"),
            {Variant(QStringLiteral("a") + QChar(bad) + u'b')});
        QTemporaryDir folder;
        const QString path = folder.filePath(CompanyFileName(QStringLiteral("Proyectos")));
        EXPECT_EQ(ErrorOf([&] { tool.ExportCompany(1, folder.path()); }),
                  QStringLiteral("La tabla Proyectos, fila con Empresa=1, Codigo=P1, columna LibreMemo, contiene un carácter que el "
                                 "fichero XML no admite (U+%1): no se ha escrito el fichero %2.")
                      .arg(QString::number(uint(bad), 16).toUpper().rightJustified(4, u'0'), path));
        EXPECT_FALSE(QFile::exists(path));
    }
    // Clears the last bad character; with it in place the export below would be refused as well.
    Run(QStringLiteral("UPDATE Proyectos SET LibreMemo = NULL WHERE Empresa = 1"), {});
    QTemporaryDir folder;
    tool.ExportCompany(1, folder.path());
    // Overwrites the text in the database, so that the value checked at the end can only have come
    // from the file.
    Run(QStringLiteral("UPDATE Proyectos SET Descripcion = 'otra' WHERE Empresa = 1"), {});
    tool.ImportCompany(1, folder.path());
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Descripcion FROM Proyectos WHERE Empresa = 1 AND Codigo = 'P0'")),
              QStringList{kept});
}

// A write that fails (a full disk; here the file-size limit) names the
// file, the table, the row and the system's reason, and leaves no file
// of its own behind.
TEST_F(Transfer, AWriteThatFailsNamesTheFileTableRowAndReason)
{
    // Twenty notes of 100,000 characters make about 2 MB, well over the limit of 524,288 bytes set
    // below. Five of them still fit and the sixth does not, so the write fails among the rows and
    // not on opening the file.
    for (int k = 0; k < 20; ++k)
        Run(QStringLiteral("INSERT INTO PruebaLineas (Empresa, Nota) VALUES (1, :N)"), {Variant(QString(100000, QChar(u'n')))});
    QTemporaryDir folder;
    const QString path = folder.filePath(CompanyFileName(QStringLiteral("PruebaLineas")));
    QString message;
    {
        // Lowers the limit for the inner block only. It applies to the whole process, so its
        // destructor puts it back even if the export throws something ErrorOf does not catch.
        struct Limit {
            rlimit saved{};
            void (*handler)(int) = nullptr;
            Limit()
            {
                ::getrlimit(RLIMIT_FSIZE, &saved);
                // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it
                // lets the write fail with EFBIG, which the export can report.
                handler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = saved;
                // Only the soft limit is lowered. The hard limit stays, because an ordinary
                // process could not raise it again afterwards.
                small.rlim_cur = 512 * 1024;
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            ~Limit()
            {
                ::setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, handler);
            }
        } limit;
        // Only the message leaves the block. The checks run once the limit is lifted, so the
        // test's own output is not subject to it.
        message = ErrorOf([&] { TNUREmpresas(conn.get()).ExportCompany(1, folder.path()); });
    }
    EXPECT_TRUE(message.startsWith(QStringLiteral("No se puede escribir el fichero %1 (tabla PruebaLineas, fila ").arg(path)))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("): ") + QString::fromLocal8Bit(std::strerror(EFBIG)))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Unknown error")));
    // Looks for leftover names that begin with a dot, which is why hidden files are listed.
    // Finished files of tables exported earlier do not count as leftovers here.
    for (const QString& f : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(u'.')) << f.toStdString();
}

// A FIFO in the company folder is refused at once; the import never waits
// for someone to write into it.
TEST_F(Transfer, AFifoInTheFolderIsRefusedWithoutWaiting)
{
    TNUREmpresas tool(conn.get());
    // Both ways of importing are tried, with the manifest to check the files against and without
    // it, and both must refuse the FIFO with the same message.
    for (const bool manifest : {true, false}) {
        SCOPED_TRACE(manifest);
        QTemporaryDir folder;
        tool.ExportCompany(1, folder.path());
        if (!manifest) {
            ASSERT_TRUE(QFile::remove(folder.filePath(CompanyManifestFileName())));
        }
        const QString fifo = folder.filePath(CompanyFileName(QStringLiteral("Proyectos")));
        ASSERT_TRUE(QFile::remove(fifo));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Should the import wait on the FIFO, a writer comes after three
        // seconds, so that the test ends (and fails on its time).
        std::atomic<bool> done{false};
        // Waits in steps of 10 ms and does nothing until about 3000 ms have been counted. If the
        // import ends sooner, done stops the loop and the FIFO is not opened.
        std::thread writer([&] {
            for (int waited = 0; !done; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (waited < 3000) continue;
                // With O_NONBLOCK the open fails at once when nobody is reading, instead of
                // blocking this thread too, and is tried again in the next step. Once it succeeds,
                // closing gives a waiting reader its end of file.
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    break;
                }
            }
        });
        QElapsedTimer timer;
        timer.start();
        const QString message = ErrorOf([&] { tool.ImportCompany(1, folder.path()); });
        // Taken before the join, which can add another step of the writer's sleep.
        const qint64 elapsed = timer.elapsed();
        // Must be set before join(): with no reader on the FIFO, the writer's loop has no other
        // way to end.
        done = true;
        writer.join();
        // Lower than the writer's 3000 ms, so an import that had to be released by the writer
        // cannot pass.
        EXPECT_LT(elapsed, 2500);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Problema al Importar la Tabla Proyectos: ")) &&
                    message.contains(QStringLiteral("no es un fichero normal")))
            << message.toStdString();
    }
}

TEST_F(Transfer, DeletingACompanyLeavesNoRowInAnyCompanyTable)
{
    const QMap<QString, QStringList> other = Snapshot(2);
    // Without rows to begin with, the zero expected after the deletion would prove nothing.
    ASSERT_GT(CountAll(1), 0);
    TEmpresaBorrar(conn.get()).DeleteCompany(1);
    EXPECT_EQ(CountAll(1), 0);
    EXPECT_TRUE(CompanyRecord(1).isEmpty());
    EXPECT_EQ(Snapshot(2), other);
    EXPECT_EQ(CompanyRecord(2).value(0), QStringLiteral("Dos"));

    // A new company with the deleted number starts empty.
    Exec("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Nueva')");
    EXPECT_EQ(CountAll(1), 0);
}

TEST_F(Transfer, DeletingACompanyAuditsTheEmptyingOfEachCompanyTable)
{
    // A copy of the whole session, because the test changes both the audit switch and the user
    // number and has to restore them together.
    const TkxSession saved = Session();
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    Session().CurrentUserNumber = 7;
    TEmpresaBorrar(conn.get()).DeleteCompany(1);
    // Detaches the writer from this test's connection, which TearDown() destroys; the writer
    // itself lives on beyond the test.
    AuditWriter()->SetConnection(nullptr);
    Session() = saved;

    // One deletion record (action 2) per company table, for company 1 and
    // the current user, with the comment "Vaciar Tabla".
    QStringList expected;
    // For Contadores this gives "1|7|2|Vaciar Tabla|contadores". Tables without rows are expected
    // too, so emptying is recorded per table and not per deleted row. Names are in lower case on
    // both sides, so differences in case do not matter.
    for (const TkxTableDecl& t : CompanyTables()) expected << QStringLiteral("1|7|2|Vaciar Tabla|") + t.Name.toLower();
    expected.sort();
    QStringList audited = KxQueryRows(*conn, QStringLiteral("SELECT Company, UserCode, Action, Comment, LOWER(TableName) "
                                                             "FROM _Audit WHERE TableId = 0"));
    audited.sort();
    // Joined into one text with a line per table, so that a failure shows which tables are missing
    // or extra. Both lists are sorted because the query sets no order.
    EXPECT_EQ(audited.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

TEST_F(Transfer, DeletingAMissingCompanyDeletesNothing)
{
    EXPECT_THROW(TEmpresaBorrar(conn.get()).DeleteCompany(5), EkxDCRecordNotFound);
    EXPECT_GT(CountAll(1), 0);
}

TEST_F(Transfer, ADeletionThatFailsOnOneTableDeletesNothing)
{
    const QMap<QString, QStringList> before = Snapshot(1);
    // The table the deletion reaches last fails (the first declared, as
    // referencing rows go first): the tables emptied before it are restored.
    const QString last = CompanyTables().first().Name;
    // With the table gone, the deletion fails when it gets there, after the other company tables
    // have been emptied.
    Exec(QStringLiteral("DROP TABLE %1").arg(last).toUtf8().constData());
    try {
        TEmpresaBorrar(conn.get()).DeleteCompany(1);
        FAIL() << "deleted";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ERROR Borrando datos en Tabla: ") + last + QStringLiteral("\r\n\r\n")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(CompanyRecord(1).value(0), QStringLiteral("Uno"));
    // Snapshot() cannot be used here, as it would query the dropped table. The others are compared
    // one by one with the rows saved at the start.
    for (const TkxTableDecl& t : CompanyTables()) {
        if (t.Name == last) continue;
        EXPECT_EQ(Rows(t, 1), before.value(t.Name)) << t.Name.toStdString();
    }
}

} // namespace
