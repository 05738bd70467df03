// The text imports of suppliers and of their payment accounts on a real
// database, once per backend, over files written in Windows-1252 and in
// code page 850 by iconv: names come back as they were written, a blank
// column keeps the stored value, lines before the first data row are
// skipped; a structure without its key column stops before any line is
// read; a row that breaks a rule, or a user who may only read, leaves
// nothing of the file; the company column is never taken from the file;
// an import of 10,000 suppliers killed (SIGKILL) half way leaves none.
#include "purchases/puImportarProveedores.h"

#include "framework/data/kxExceptions.h"

#include "comprasDbTest.h"
#include "support/kxTestTrace.h"
#include "support/kxTestWorkers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

using namespace purchases;

namespace {

// Pairs of small text files, one of data and one telling which column feeds which field, are
// written to a temporary directory and handed by path to ImportarFicheroProveedores on the test's
// connection. The outcome is judged from outside: the count returned, the progress texts, the
// exception thrown and the rows read back from the tables. Rows needed beforehand must be inserted
// before the call, since whether a line edits or adds depends on what is stored. The last test
// runs its import in a worker process instead, because it has to be killed.
class ImportarProveedores : public ComprasDbTest {
protected:
    void SetUp() override
    {
        // The base comes first, then the directory. A fatal failure here keeps the test body from
        // running, so no test tries to write into a directory that was not made.
        ComprasDbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // A text file in the code page, converted from UTF-8 by iconv.
    QString Fichero(const char* name, const QString& text, const char* codePage = "WINDOWS-1252")
    {
        // Every call overwrites this one intermediate file. That does no harm, because iconv has
        // finished with it before the function returns.
        const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
        QFile f(utf8);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // The file is closed before iconv starts, so that the buffered text is on disk; otherwise
        // iconv could read an empty or cut file.
        f.close();
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QString::fromLatin1(codePage), utf8});
        EXPECT_TRUE(iconv.waitForFinished());
        // iconv ends with an error when the code page lacks a character, so a text that cannot be
        // written in it fails here and not later as a puzzling difference in names.
        EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(iconv.readAllStandardOutput());
        // The destructor of out flushes and closes it as the function returns, so the caller gets
        // the path of a complete file.
        return path;
    }
    // A structure file: the "Structure" keys given and the fields in order.
    QString Estructura(const char* name, const QString& structure, const QStringList& fields)
    {
        // The structure argument may hold several keys, parted by line breaks but without one at
        // the end, since it is added here.
        QString text = QStringLiteral("[Structure]\r\n") + structure + QStringLiteral("\r\n[Fields]\r\n");
        // An empty field still gets its line, so the numbers of the fields after it keep matching
        // their columns: {"Codigo,0", "", "Nombre,0"} gives 0=Codigo,0 then 1= then 2=Nombre,0. An
        // empty list leaves the section with no lines.
        for (int i = 0; i < fields.size(); ++i) text += QString::number(i) + u'=' + fields[i] + QStringLiteral("\r\n");
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Characters outside Latin-1 would be lost here; the keys and field names passed by these
        // tests are plain ASCII.
        f.write(text.toLatin1());
        return path;
    }
    // An empty result means that nothing was thrown, so a test that expects a fault must compare
    // with a text or check that the result is not empty. A throw of a type not caught here goes on
    // to the test framework.
    QString Error(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const EkxBase& e) {
            return e.Message();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // Each test has a fixture object of its own, and so a directory of its own, removed with its
    // files when the object is destroyed; the same file name in two tests cannot clash.
    QTemporaryDir dir;
};

// Supplier 1 is stored and gets edited, supplier 2 is new and gets added, and both count in the
// result of 2. The same text goes through both code pages, so the expected rows are the same
// although the accented letters are different bytes in each file.
TEST_F(ImportarProveedores, NamesComeBackAsWrittenAndABlankColumnKeepsTheStoredValue)
{
    struct Case {
        const char* codePage;
        const char* origin;
    };
    // The code page the file is written in and the Origin key that tells the import how to read it
    // must go together; crossing them would spoil the accented names.
    for (const Case& c : {Case{"WINDOWS-1252", "0"}, Case{"CP850", "1"}}) {
        // The second pass must start from the old supplier 1 alone. With the rows of the first
        // pass still there, supplier 2 would be edited instead of added.
        Exec("DELETE FROM Proveedores");
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, Telefono1, DirFiscal1, FormaPago) VALUES (1, 1, 'Viejo', '111', 'Calle "
             "Vieja', 'CON')");
        // The first line holds titles, which StartRow=2 skips. The fourth column has values, x and
        // y, but its field in the structure is empty, so they go nowhere. Supplier 1 leaves
        // telephone, date and payment blank.
        const QString fichero = Fichero("proveedores.txt",
                                        QString::fromUtf8("Codigo\tNombre\tTelefono\tNada\tAlta\tPago\r\n"
                                                          "1\tPeñaranda Íñigo, S.L.\t\tx\t\t\r\n"
                                                          "2\tMüller Çà Ñ\t222\ty\t15/03/2026\tCON\r\n"),
                                        c.codePage);
        // With DateOrder=0 the date 15/03/2026 is read day first, as the check of 15-03-2026
        // further down shows.
        const QString estructura = Estructura(
            "proveedores.edd", QStringLiteral("Origin=") + QString::fromLatin1(c.origin) + QStringLiteral("\r\nStartRow=2\r\nDateOrder=0"),
            {QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("Telefono1,0"), QString(), QStringLiteral("FechaAlta,0"),
             QStringLiteral("FormaPago,0")});
        QStringList estados;
        EXPECT_EQ(ImportarFicheroProveedores(conn.get(), TImportacionProveedores::Proveedores, fichero, estructura,
                                             [&estados](const QString& t) { estados << t; }),
                  2)
            << c.codePage;
        // One progress text is given for each data line, in file order, and none for the line of
        // titles.
        EXPECT_EQ(estados, (QStringList{"Codigo: 1", "Codigo: 2"}));
        // The blank telephone of supplier 1 leaves 111 in place. The address is not among the
        // fields at all: the stored one stays for supplier 1, and the new supplier 2 has none.
        EXPECT_EQ(Rows("SELECT Codigo, Nombre, Telefono1, DirFiscal1 FROM Proveedores ORDER BY Codigo"),
                  (QStringList{QString::fromUtf8("1|Peñaranda Íñigo, S.L.|111|Calle Vieja"), QString::fromUtf8("2|Müller Çà Ñ|222|<null>")}))
            << c.codePage;
        // Only the first ten characters are compared, which leaves out a time after the date. If
        // the row were missing, value(0) would give an empty text and the check would fail without
        // reading out of range.
        EXPECT_EQ(Rows("SELECT FechaAlta FROM Proveedores WHERE Codigo = 2").value(0).left(10).toStdString(), "15-03-2026") << c.codePage;
    }
}

// The structure is checked on its own, before the data file is opened, and the message names the
// key column that is lacking.
TEST_F(ImportarProveedores, AStructureWithoutItsKeyColumnStopsBeforeAnyLineIsRead)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 1, 'Viejo')");
    struct Case {
        TImportacionProveedores kind;
        QStringList fields;
        const char* message;
    };
    // A key column counts only under its exact name: Codigox does not stand for Codigo. Suppliers
    // need Codigo, accounts need both Proveedor and Codigo, and each account case lacks one of
    // them. A structure with no fields has a message of its own.
    const Case cases[] = {
        {TImportacionProveedores::Proveedores, {QString(), QStringLiteral("Nombre,0")}, "Campo \"Código\" no definido en estructura"},
        {TImportacionProveedores::Proveedores, {QStringLiteral("Codigox,0"), QStringLiteral("Nombre,0")},
         "Campo \"Código\" no definido en estructura"},
        {TImportacionProveedores::CuentasPago, {QStringLiteral("Proveedor,0"), QStringLiteral("NumeroCuenta,0")},
         "Campo \"Código\" no definido en estructura"},
        {TImportacionProveedores::CuentasPago, {QStringLiteral("Codigo,0"), QStringLiteral("NumeroCuenta,0")},
         "Campo \"Proveedor\" no definido en estructura"},
        {TImportacionProveedores::Proveedores, {}, "No hay campos definidos para ser importados, verificar la estructura"},
    };
    // The file does not exist: reading a line would fail otherwise.
    const QString fichero = dir.filePath(QStringLiteral("no-existe.txt"));
    for (const Case& c : cases) {
        const QString estructura = Estructura("sin-clave.edd", QStringLiteral("Origin=0"), c.fields);
        EXPECT_EQ(Error([&] { ImportarFicheroProveedores(conn.get(), c.kind, fichero, estructura); }), QString::fromUtf8(c.message))
            << c.fields.join(u' ').toStdString();
    }
    EXPECT_EQ(Rows("SELECT Codigo, Nombre FROM Proveedores"), QStringList{"1|Viejo"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ProveedoresCtaPago"), QStringList{"0"});
}

// The broken file has a good first line, so the empty table after it shows that an account already
// accepted was withdrawn. The good file then goes in on the same connection, which shows that the
// failure left it usable.
TEST_F(ImportarProveedores, AccountsAreImportedByTheirSupplierAndCodeAndABrokenRowLeavesNothing)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 1, 'Uno')");
    const QString estructura =
        Estructura("cuentas.edd", QStringLiteral("Origin=0"),
                   {QStringLiteral("Proveedor,0"), QStringLiteral("Codigo,0"), QStringLiteral("NumeroCuenta,0"), QStringLiteral("Swift,0")});
    // Supplier 999 does not exist: its account breaks the table's rule.
    const QString roto = Fichero("rotas.txt", QStringLiteral("1\tA\tES9121000418450200051332\tCAIXESBBXXX\r\n"
                                                             "999\tB\tES9121000418450200051332\t\r\n"));
    // Only the presence of a message is checked, not its wording, because the refusal comes from
    // the database.
    EXPECT_FALSE(Error([&] { ImportarFicheroProveedores(conn.get(), TImportacionProveedores::CuentasPago, roto, estructura); }).isEmpty());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ProveedoresCtaPago"), QStringList{"0"});

    const QString bueno = Fichero("cuentas.txt", QStringLiteral("1\tA\tES9121000418450200051332\tCAIXESBBXXX\r\n"));
    QStringList estados;
    EXPECT_EQ(ImportarFicheroProveedores(conn.get(), TImportacionProveedores::CuentasPago, bueno, estructura,
                                         [&estados](const QString& t) { estados << t; }),
              1);
    // An account is identified by two keys, so its progress text joins supplier and code with a
    // dot.
    EXPECT_EQ(estados, QStringList{"Codigo: 1.A"});
    EXPECT_EQ(Rows("SELECT Proveedor, Codigo, NumeroCuenta, Swift FROM ProveedoresCtaPago"),
              QStringList{"1|A|ES9121000418450200051332|CAIXESBBXXX"});
}

// The same file and structure are imported twice and only the user's right changes: 1 is refused
// with nothing stored, 0 is let through. The refusal is therefore due to the right and not to the
// data.
TEST_F(ImportarProveedores, AReadOnlyUserImportsNothingAndTheCompanyIsNeverTakenFromTheFile)
{
    const QString estructura = Estructura("empresa.edd", QStringLiteral("Origin=0"),
                                          {QStringLiteral("Empresa,0"), QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("FormaPago,0")});
    const QString fichero = Fichero("empresa.txt", QStringLiteral("2\t5\tOtra Empresa\tCON\r\n"));
    Session().UserLoggedIn = true;
    Session().UserSuppliersRight = 1;
    EXPECT_EQ(Error([&] { ImportarFicheroProveedores(conn.get(), TImportacionProveedores::Proveedores, fichero, estructura); }).toStdString(),
              "No tiene permiso para realizar esta acción");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Proveedores"), QStringList{"0"});
    Session().UserSuppliersRight = 0;
    EXPECT_EQ(ImportarFicheroProveedores(conn.get(), TImportacionProveedores::Proveedores, fichero, estructura), 1);
    // The structure does list Empresa and the line says 2, yet the import does not fail: the value
    // is passed over and the supplier is stored under company 1.
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Nombre FROM Proveedores"), QStringList{"1|5|Otra Empresa"});
}

// A line edits an earlier line of its own file by the same rule as a stored row, blank columns
// included.
TEST_F(ImportarProveedores, ACodeRepeatedInTheFileEditsTheRowItsFirstLineMade)
{
    // The new rows wait to be written together: a later line of the same
    // key must find the row of the first, as if it had been written.
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 1, 'Uno', 'CON')");
    struct Case {
        TImportacionProveedores kind;
        QStringList fields;
        QString lines;
        const char* query;
        QStringList rows;
    };
    const Case cases[] = {
        {TImportacionProveedores::Proveedores,
         {QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("Telefono1,0"), QStringLiteral("FormaPago,0")},
         QStringLiteral("5\tCinco\t111\tCON\r\n6\tSeis\t\tCON\r\n5\t\t222\t\r\n"),
         "SELECT Codigo, Nombre, Telefono1 FROM Proveedores WHERE Codigo > 1 ORDER BY Codigo",
         {QStringLiteral("5|Cinco|222"), QStringLiteral("6|Seis|<null>")}},
        {TImportacionProveedores::CuentasPago,
         {QStringLiteral("Proveedor,0"), QStringLiteral("Codigo,0"), QStringLiteral("NumeroCuenta,0"), QStringLiteral("Swift,0")},
         QStringLiteral("1\tA\tES9121000418450200051332\tCAIXESBBXXX\r\n1\tB\tES7921000813610123456789\t\r\n"
                        "1\tA\t\tBSCHESMMXXX\r\n"),
         "SELECT Proveedor, Codigo, NumeroCuenta, Swift FROM ProveedoresCtaPago ORDER BY Codigo",
         {QStringLiteral("1|A|ES9121000418450200051332|BSCHESMMXXX"), QStringLiteral("1|B|ES7921000813610123456789|<null>")}},
    };
    for (const Case& c : cases) {
        const QString estructura = Estructura("repetido.edd", QStringLiteral("Origin=0"), c.fields);
        const QString fichero = Fichero("repetido.txt", c.lines);
        // The result counts lines, not rows: three lines give 3 although they leave two rows.
        EXPECT_EQ(ImportarFicheroProveedores(conn.get(), c.kind, fichero, estructura), 3) << c.query;
        EXPECT_EQ(Rows(c.query), c.rows);
    }
}

// Rows may be written later than they are read, so a fault found while reading can turn up before
// one on an earlier line that only the database would refuse. The import must still report the
// earlier line.
TEST_F(ImportarProveedores, TheFirstBrokenLineOfTheFileIsTheFaultGivenAndNothingIsKept)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 1, 'Uno', 'CON')");
    Exec("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')");
    const QStringList proveedores{QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("TipoNIF,0"),
                                  QStringLiteral("Pais,0"), QStringLiteral("FormaPago,0")};
    const QStringList cuentas{QStringLiteral("Proveedor,0"), QStringLiteral("Codigo,0"), QStringLiteral("NumeroCuenta,0"),
                              QStringLiteral("Swift,0")};
    struct Case {
        TImportacionProveedores kind;
        QStringList fields;
        QString lines;
        // The message the fault gives; empty: the database's refusal of
        // an account of a supplier that does not exist.
        QString message;
    };
    const Case cases[] = {
        // Good rows before and after a code of a list that is not in it,
        // whose first lines found the code that is.
        {TImportacionProveedores::Proveedores, proveedores,
         QStringLiteral("5\tCinco\t1\tES\tCON\r\n6\tSeis\t1\tES\tCON\r\n7\tSiete\t1\tXX\tCON\r\n8\tOcho\t1\tES\tCON\r\n"),
         QString::fromUtf8("El valor \"XX\" de País no existe en la tabla \"Paises\".")},
        // A rule of the supplier broken in the middle.
        {TImportacionProveedores::Proveedores, proveedores,
         QStringLiteral("5\tCinco\t1\tES\tCON\r\n6\tSeis\t9\tES\tCON\r\n7\tSiete\t1\tES\tCON\r\n"),
         QStringLiteral("9 no es un valor válido. El rango permitido es de 0 a 7")},
        // The account of line 2 is refused by the database when written,
        // line 4 by the rules when read: line 2's is the fault.
        {TImportacionProveedores::CuentasPago, cuentas,
         QStringLiteral("1\tA\tES9121000418450200051332\tCAIXESBBXXX\r\n999\tB\tES9121000418450200051332\t\r\n"
                        "1\tC\tES9121000418450200051332\t\r\n1\tD\tES9121000418450200051332\tCAIXESBBXXXXX\r\n"),
         QString()},
    };
    for (const Case& c : cases) {
        const QString estructura = Estructura("roto.edd", QStringLiteral("Origin=0"), c.fields);
        const QString fichero = Fichero("roto.txt", c.lines);
        QString error;
        bool baseDeDatos = false;
        // Error would give the text but lose the type, which the last case needs. The handler of
        // EDBForeignKey stands first, since one for a base class placed before it would take the
        // exception.
        try {
            ImportarFicheroProveedores(conn.get(), c.kind, fichero, estructura);
        } catch (const EDBForeignKey& e) {
            baseDeDatos = true;
            error = e.Message();
        } catch (const EkxBase& e) {
            error = e.Message();
        }
        // An import that throws nothing fails on either branch: the flag stays false, and the
        // empty text does not contain the message.
        if (c.message.isEmpty())
            EXPECT_TRUE(baseDeDatos) << error.toStdString();
        else
            EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        // The cases share the tables with no cleaning between them: supplier 1 alone, without
        // accounts, is both the result wanted here and the starting point of the next case.
        EXPECT_EQ(Rows("SELECT Codigo FROM Proveedores"), QStringList{"1"}) << c.message.toStdString();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM ProveedoresCtaPago"), QStringList{"0"}) << c.message.toStdString();
    }
}

TEST_F(ImportarProveedores, TheStatementsOfAnImportDoNotGrowWithItsLines)
{
    // Thirty new suppliers of one country: the stored codes read once, the
    // country checked once, the rows written together; a statement a line
    // would be thirty or more.
    Exec("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España')");
    QString texto;
    for (int i = 1; i <= 30; ++i) texto += QStringLiteral("%1\tProveedor %1\tES\tCON\r\n").arg(i);
    const QString fichero = Fichero("treinta.txt", texto);
    const QString estructura = Estructura("treinta.edd", QStringLiteral("Origin=0"),
                                          {QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("Pais,0"),
                                           QStringLiteral("FormaPago,0")});
    QStringList sentencias;
    {
        // The capture lives in a block of its own, so the query that reads the rows back
        // afterwards is not counted with the statements of the import.
        TkxTraceCapture trace;
        EXPECT_EQ(ImportarFicheroProveedores(conn.get(), TImportacionProveedores::Proveedores, fichero, estructura), 30);
        for (const QString& l : trace.Lines)
            if (!l.endsWith(QLatin1String(" ms")) && !l.startsWith(QLatin1String("----"))) sentencias << l.simplified();
    }
    // The limit is a bound with some room, not the exact number, so one more fixed statement does
    // not break the test while one for each line does.
    EXPECT_LT(sentencias.size(), 10) << sentencias.join(u'\n').toStdString();
    // MIN compares names as text, where Proveedor 1 comes before Proveedor 10 and Proveedor 2.
    EXPECT_EQ(Rows("SELECT COUNT(*), MIN(Nombre), MAX(Pais) FROM Proveedores"), QStringList{"30|Proveedor 1|ES"});
}

// SIGKILL cannot be caught, so the killed process runs no destructor and sends no rollback.
// Whatever it had sent must be discarded by the database itself, and that is why the import runs
// in another process.
TEST_F(ImportarProveedores, AnImportKilledHalfWayLeavesNoSupplierOfTheFile)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 1, 'Viejo', 'CON')");
    constexpr int kProveedores = 10000;
    QString texto;
    // Codes start at 2 because 1 belongs to the stored supplier, while the names count from 1: the
    // first line is 2;Proveedor 1;CON and the last has code 10001.
    for (int i = 1; i <= kProveedores; ++i) texto += QStringLiteral("%1;Proveedor %1;CON\r\n").arg(i + 1);
    const QString fichero = Fichero("diez-mil.txt", texto);
    // These lines are parted by semicolons, character 59, so the structure has to say so; the
    // other tests use tabs and leave the key out.
    const QString estructura = Estructura("diez-mil.edd", QStringLiteral("Origin=0\r\nFieldDelimiter=59"),
                                          {QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("FormaPago,0")});
    std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_IMPORTAR_PROVEEDORES_WORKER),
                                                       {fichero, estructura, QString::number(kProveedores / 2)});
    const QByteArray salida = KxReadWorkerLine(*p);
    // Waiting for this line makes the kill fall within the import. The check is fatal, because
    // killing a worker that had not got that far would prove nothing.
    ASSERT_EQ(salida.toStdString(), "imported 5000\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    // A crash exit shows that the signal ended the worker; a normal exit would mean that the
    // import could have run to its end.
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Rows("SELECT Codigo, Nombre FROM Proveedores"), QStringList{"1|Viejo"});
}

} // namespace
