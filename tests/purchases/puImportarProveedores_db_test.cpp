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
#include "support/kxTestWorkers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

using namespace purchases;

namespace {

class ImportarProveedores : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // A text file in the code page, converted from UTF-8 by iconv.
    QString Fichero(const char* name, const QString& text, const char* codePage = "WINDOWS-1252")
    {
        const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
        QFile f(utf8);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QString::fromLatin1(codePage), utf8});
        EXPECT_TRUE(iconv.waitForFinished());
        EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(iconv.readAllStandardOutput());
        return path;
    }
    // A structure file: the "Structure" keys given and the fields in order.
    QString Estructura(const char* name, const QString& structure, const QStringList& fields)
    {
        QString text = QStringLiteral("[Structure]\r\n") + structure + QStringLiteral("\r\n[Fields]\r\n");
        for (int i = 0; i < fields.size(); ++i) text += QString::number(i) + u'=' + fields[i] + QStringLiteral("\r\n");
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
        return path;
    }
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
    QTemporaryDir dir;
};

TEST_F(ImportarProveedores, NamesComeBackAsWrittenAndABlankColumnKeepsTheStoredValue)
{
    struct Case {
        const char* codePage;
        const char* origin;
    };
    for (const Case& c : {Case{"WINDOWS-1252", "0"}, Case{"CP850", "1"}}) {
        Exec("DELETE FROM Proveedores");
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, Telefono1, DirFiscal1, FormaPago) VALUES (1, 1, 'Viejo', '111', 'Calle "
             "Vieja', 'CON')");
        const QString fichero = Fichero("proveedores.txt",
                                        QString::fromUtf8("Codigo\tNombre\tTelefono\tNada\tAlta\tPago\r\n"
                                                          "1\tPeñaranda Íñigo, S.L.\t\tx\t\t\r\n"
                                                          "2\tMüller Çà Ñ\t222\ty\t15/03/2026\tCON\r\n"),
                                        c.codePage);
        const QString estructura = Estructura(
            "proveedores.edd", QStringLiteral("Origin=") + QString::fromLatin1(c.origin) + QStringLiteral("\r\nStartRow=2\r\nDateOrder=0"),
            {QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("Telefono1,0"), QString(), QStringLiteral("FechaAlta,0"),
             QStringLiteral("FormaPago,0")});
        QStringList estados;
        EXPECT_EQ(ImportarFicheroProveedores(conn.get(), TImportacionProveedores::Proveedores, fichero, estructura,
                                             [&estados](const QString& t) { estados << t; }),
                  2)
            << c.codePage;
        EXPECT_EQ(estados, (QStringList{"Codigo: 1", "Codigo: 2"}));
        EXPECT_EQ(Rows("SELECT Codigo, Nombre, Telefono1, DirFiscal1 FROM Proveedores ORDER BY Codigo"),
                  (QStringList{QString::fromUtf8("1|Peñaranda Íñigo, S.L.|111|Calle Vieja"), QString::fromUtf8("2|Müller Çà Ñ|222|<null>")}))
            << c.codePage;
        EXPECT_EQ(Rows("SELECT FechaAlta FROM Proveedores WHERE Codigo = 2").value(0).left(10).toStdString(), "15-03-2026") << c.codePage;
    }
}

TEST_F(ImportarProveedores, AStructureWithoutItsKeyColumnStopsBeforeAnyLineIsRead)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 1, 'Viejo')");
    struct Case {
        TImportacionProveedores kind;
        QStringList fields;
        const char* message;
    };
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

TEST_F(ImportarProveedores, AccountsAreImportedByTheirSupplierAndCodeAndABrokenRowLeavesNothing)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 1, 'Uno')");
    const QString estructura =
        Estructura("cuentas.edd", QStringLiteral("Origin=0"),
                   {QStringLiteral("Proveedor,0"), QStringLiteral("Codigo,0"), QStringLiteral("NumeroCuenta,0"), QStringLiteral("Swift,0")});
    // Supplier 999 does not exist: its account breaks the table's rule.
    const QString roto = Fichero("rotas.txt", QStringLiteral("1\tA\tES9121000418450200051332\tCAIXESBBXXX\r\n"
                                                             "999\tB\tES9121000418450200051332\t\r\n"));
    EXPECT_FALSE(Error([&] { ImportarFicheroProveedores(conn.get(), TImportacionProveedores::CuentasPago, roto, estructura); }).isEmpty());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ProveedoresCtaPago"), QStringList{"0"});

    const QString bueno = Fichero("cuentas.txt", QStringLiteral("1\tA\tES9121000418450200051332\tCAIXESBBXXX\r\n"));
    QStringList estados;
    EXPECT_EQ(ImportarFicheroProveedores(conn.get(), TImportacionProveedores::CuentasPago, bueno, estructura,
                                         [&estados](const QString& t) { estados << t; }),
              1);
    EXPECT_EQ(estados, QStringList{"Codigo: 1.A"});
    EXPECT_EQ(Rows("SELECT Proveedor, Codigo, NumeroCuenta, Swift FROM ProveedoresCtaPago"),
              QStringList{"1|A|ES9121000418450200051332|CAIXESBBXXX"});
}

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
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Nombre FROM Proveedores"), QStringList{"1|5|Otra Empresa"});
}

TEST_F(ImportarProveedores, AnImportKilledHalfWayLeavesNoSupplierOfTheFile)
{
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 1, 'Viejo', 'CON')");
    constexpr int kProveedores = 10000;
    QString texto;
    for (int i = 1; i <= kProveedores; ++i) texto += QStringLiteral("%1;Proveedor %1;CON\r\n").arg(i + 1);
    const QString fichero = Fichero("diez-mil.txt", texto);
    const QString estructura = Estructura("diez-mil.edd", QStringLiteral("Origin=0\r\nFieldDelimiter=59"),
                                          {QStringLiteral("Codigo,0"), QStringLiteral("Nombre,0"), QStringLiteral("FormaPago,0")});
    std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_IMPORTAR_PROVEEDORES_WORKER),
                                                       {fichero, estructura, QString::number(kProveedores / 2)});
    const QByteArray salida = KxReadWorkerLine(*p);
    ASSERT_EQ(salida.toStdString(), "imported 5000\n") << p->readAllStandardError().constData();
    ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Rows("SELECT Codigo, Nombre FROM Proveedores"), QStringList{"1|Viejo"});
}

} // namespace
