// The chart of accounts as a text file on both backends: a chart written
// out and read into another company with every value, the file's lines as
// the layout lays them down, a file of another kind refused, a file written
// by hand read over an existing chart, a file with a code outside the
// chart's shape refused whole, and the blocking date that only a user with
// the restricted-area right may bring in.
#include "accounting/qzZEVCuentasIE.h"
#include "journalDatabase.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"

#include <QFile>
#include <QTemporaryDir>

using namespace accounting;

namespace {

// Every column of the file, in its order, for a SELECT.
const char* const kColumns =
    "Cuenta, Titulo, Comentario, FechaBloqueo, Estatus, MensajeAviso, NombreComercial, Responsable, NIF, DirFiscal1, "
    "DirFiscal2, Poblacion, CPostal, Estado, Pais, DireccionPostal, Telefono1, Telefono2, Fax, EMail1, CuentaBanco, IBAN, "
    "Swift, LibreTexto1, LibreTexto2, LibreFecha1, LibreEntero1, LibreNumerico1";

class ChartFile : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        ASSERT_TRUE(dir.isValid());
        ie = std::make_unique<TqzZEVCuentasIE>(nullptr, conn.get());
    }
    void TearDown() override
    {
        ie.reset();
        JournalDatabase::TearDown();
    }
    void Insert(int company, const QList<std::pair<const char*, Variant>>& values)
    {
        QStringList names{QStringLiteral("Empresa")}, params{QStringLiteral(":PEMPRESA")};
        int n = 0;
        for (const auto& v : values) {
            names << QString::fromLatin1(v.first);
            params << QStringLiteral(":P%1").arg(n++);
        }
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO ZEVCuentas (%1) VALUES (%2)").arg(names.join(u','), params.join(u','))});
        q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(company);
        n = 0;
        for (const auto& v : values) q.ParamByName(QStringLiteral("P%1").arg(n++)).SetValue(v.second);
        q.ExecSQL();
    }
    // The account with a value in every column of the file.
    void FullAccount(int company)
    {
        Insert(company, {{"Cuenta", Variant(QStringLiteral("43000001"))},
                         {"Titulo", Variant(QStringLiteral("Ferretería Sol SL"))},
                         {"Comentario", Variant(QStringLiteral("Buen pagador"))},
                         {"FechaBloqueo", Variant(QDateTime(QDate(2024, 3, 15), QTime(0, 0)))},
                         {"Estatus", Variant(1)},
                         {"MensajeAviso", Variant(QStringLiteral("Llamar antes"))},
                         {"NombreComercial", Variant(QStringLiteral("Sol"))},
                         {"Responsable", Variant(QStringLiteral("Ana Pérez"))},
                         {"NIF", Variant(QStringLiteral("B12345674"))},
                         {"DirFiscal1", Variant(QStringLiteral("Calle Mayor 1"))},
                         {"DirFiscal2", Variant(QStringLiteral("Bajo"))},
                         {"Poblacion", Variant(QStringLiteral("Valencia"))},
                         {"CPostal", Variant(QStringLiteral("46001"))},
                         {"Estado", Variant(QStringLiteral("VALENCIA"))},
                         {"Pais", Variant(QStringLiteral("ES"))},
                         {"DireccionPostal", Variant(QStringLiteral("Apartado 12"))},
                         {"Telefono1", Variant(QStringLiteral("961000001"))},
                         {"Telefono2", Variant(QStringLiteral("961000002"))},
                         {"Fax", Variant(QStringLiteral("961000003"))},
                         {"EMail1", Variant(QStringLiteral("sol@example.com"))},
                         {"CuentaBanco", Variant(QStringLiteral("ES9121000418450200051332"))},
                         {"IBAN", Variant(QStringLiteral("ES00"))},
                         {"Swift", Variant(QStringLiteral("CAIXESBBXXX"))},
                         {"LibreTexto1", Variant(QStringLiteral("uno"))},
                         {"LibreTexto2", Variant(QStringLiteral("dos"))},
                         {"LibreFecha1", Variant(QDateTime(QDate(2025, 1, 31), QTime(0, 0)))},
                         {"LibreEntero1", Variant(3)},
                         {"LibreNumerico1", Variant(*Money::FromSqlText(QStringLiteral("12.5")))}});
    }
    QStringList Chart(int company)
    {
        return Rows(QStringLiteral("SELECT %1 FROM ZEVCuentas WHERE Empresa = %2 ORDER BY Cuenta")
                        .arg(QString::fromLatin1(kColumns))
                        .arg(company));
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return f.readAll();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The message of an import, empty when it went through.
    QString ImportMessage(const QString& path)
    {
        try {
            ie->Importar(path);
            return QString();
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }

    // A line of the tag and the 28 values, those not given empty: the
    // columns counted from 0 (Cuenta) to 27 (LibreNumerico1).
    static QByteArray Line(const char* tag, std::initializer_list<std::pair<int, const char*>> values)
    {
        QStringList fields(29);
        fields[0] = QString::fromLatin1(tag);
        for (const auto& [column, value] : values) fields[column + 1] = QString::fromUtf8(value);
        return fields.join(u'\t').toLatin1() + "\r\n";
    }

    QTemporaryDir dir;
    std::unique_ptr<TqzZEVCuentasIE> ie;
};

// The rows of the full account, as the database gives them back.
const QString kFullRow = QStringLiteral(
    "43000001|Ferretería Sol SL|Buen pagador|15-03-2024|1|Llamar antes|Sol|Ana Pérez|B12345674|Calle Mayor 1|Bajo|Valencia|"
    "46001|VALENCIA|ES|Apartado 12|961000001|961000002|961000003|sol@example.com|ES9121000418450200051332|ES00|CAIXESBBXXX|"
    "uno|dos|31-01-2025|3|12.5");

TEST_F(ChartFile, AChartWrittenOutIsReadIntoAnotherCompanyWithEveryValue)
{
    Insert(1, {{"Cuenta", Variant(QStringLiteral("4"))}, {"Titulo", Variant(QStringLiteral("Acreedores y deudores"))}});
    FullAccount(1);
    Insert(2, {{"Cuenta", Variant(QStringLiteral("57000001"))}, {"Titulo", Variant(QStringLiteral("Caja de otra empresa"))}});
    const QString path = Path("plan.txt");
    ie->Exportar(path);

    // The lines as the layout lays them down, in Windows-1252 with CR LF:
    // the header, then one "[CTA]" line per account of the open company in
    // code order, 28 values each; the decimal comma, dates day-month-year,
    // the status and the withholding group as numbers.
    QStringList blanks;
    for (int i = 0; i < 21; ++i) blanks << QString();
    const QString group = (QStringList{QStringLiteral("[CTA]"), QStringLiteral("4"), QStringLiteral("Acreedores y deudores"),
                                       QString(), QString(), QStringLiteral("0")} +
                           blanks + QStringList{QStringLiteral("0"), QStringLiteral("0")})
                              .join(u'\t');
    const QString full =
        QStringLiteral("[CTA]\t43000001\tFerretería Sol SL\tBuen pagador\t15-03-2024\t1\tLlamar antes\tSol\tAna Pérez\tB12345674\t"
                       "Calle Mayor 1\tBajo\tValencia\t46001\tVALENCIA\tES\tApartado 12\t961000001\t961000002\t961000003\t"
                       "sol@example.com\tES9121000418450200051332\tES00\tCAIXESBBXXX\tuno\tdos\t31-01-2025\t3\t12,5");
    const QByteArray expected = QByteArray("[ZEV CUENTAS]\t1.0\r\n") + group.toLatin1() + "\r\n" + full.toLatin1() + "\r\n";
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(expected.count("\t"), 1 + 2 * 28); // 28 values after each tag

    // Read back into company 2, which has an account of its own.
    Session().CurrentCompany = 2;
    ie->Importar(path);
    EXPECT_EQ(Chart(2), (QStringList{QStringLiteral("4|Acreedores y deudores|<null>|<null>|0|<null>|<null>|<null>|<null>|<null>|"
                                                     "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                                                     "<null>|<null>|<null>|<null>|<null>|<null>|0|0"),
                                     kFullRow, QStringLiteral("57000001|Caja de otra empresa|<null>|<null>|0|<null>|<null>|<null>|"
                                                              "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                                                              "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|0|0")}));
    // Company 1 as it was.
    EXPECT_EQ(Chart(1).value(1), kFullRow);
    EXPECT_EQ(Chart(1).size(), 2);
}

TEST_F(ChartFile, AFileOfAnotherKindIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"models", "[ZEV ASIENTOS MODELO]\t1.0\r\n[CTA]\t43000009\tNo\r\n"},
        {"short", "[ZEV CUENTA]\r\n[CTA]\t43000009\tNo\r\n"},
        {"spaced", " [ZEV CUENTAS]\t1.0\r\n[CTA]\t43000009\tNo\r\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        Write(path, c.content);
        EXPECT_EQ(ImportMessage(path), QStringLiteral("El contenido del fichero ") + path + QStringLiteral(" es desconocido"));
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVCuentas")), QStringList{QStringLiteral("0")});
    }
    try {
        ie->Importar(Path("models"));
        ADD_FAILURE() << "no refusal";
    } catch (const EStop&) {
    }
}

TEST_F(ChartFile, AFileWrittenByHandAddsAndUpdatesByCode)
{
    FullAccount(1);
    // The header in lower case and of another version; the tag of a line is
    // not looked at; values with blanks around them; an empty value keeps
    // what the account has; a short line sets only what it carries; a blank
    // line is passed over.
    const QByteArray text = QByteArray("[zev cuentas]\t2.0\r\n") +
                            Line("[CTA]", {{0, " 43000001 "}, {1, " Sol Ferreteria "}, {4, "0"}, {26, "0"}, {27, "7,25"}}) +
                            "\r\n" + "XXXXX\t4300\tClientes\r\n" +
                            Line("[CTA]", {{0, "43000002"}, {1, "Otro cliente"}, {2, "Nota"}, {4, "1"}, {8, "X1234567L"},
                                           {25, "01-06-2025"}, {26, "2"}, {27, "-3,5"}});
    const QString path = Path("mano.txt");
    Write(path, text);
    ie->Importar(path);
    EXPECT_EQ(Chart(1),
              (QStringList{QStringLiteral("4300|Clientes|<null>|<null>|0|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                                          "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                                          "<null>|0|0"),
                           QStringLiteral("43000001|Sol Ferreteria|Buen pagador|15-03-2024|0|Llamar antes|Sol|Ana Pérez|"
                                          "B12345674|Calle Mayor 1|Bajo|Valencia|46001|VALENCIA|ES|Apartado 12|961000001|"
                                          "961000002|961000003|sol@example.com|ES9121000418450200051332|ES00|CAIXESBBXXX|uno|"
                                          "dos|31-01-2025|0|7.25"),
                           QStringLiteral("43000002|Otro cliente|Nota|<null>|1|<null>|<null>|<null>|X1234567L|<null>|<null>|"
                                          "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                                          "<null>|<null>|01-06-2025|2|-3.5")}));
    // The accounts it wrote are stamped by their user.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Operador FROM ZEVCuentas WHERE Operador IS NOT NULL ORDER BY Cuenta")),
              (QStringList{QStringLiteral("4300|7"), QStringLiteral("43000001|7"), QStringLiteral("43000002|7")}));
}

// Every code of the file is checked against the chart (sub-accounts of 8
// digits, levels 1 to 4) before anything is written: a file with one code
// that is none of the chart's refuses naming its line, and the chart stays
// as it was.
TEST_F(ChartFile, AFileWithACodeOutsideTheChartsShapeIsRefusedWholeNamingItsLine)
{
    FullAccount(1);
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"empty", ""},
        {"blanks", "   "},
        {"bracket", "]"},
        {"header", "[ZEV CUENTAS]"},
        {"letters", "43A0"},
        {"level5", "43000"},
        {"between", "4300000"},
        {"long", "430000001"},
        {"sign", "-4300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        // Good lines before and after the bad one, a blank line that counts.
        Write(path, QByteArray("[ZEV CUENTAS]\t1.0\r\n") + Line("[CTA]", {{0, "43000009"}, {1, "Nueva"}}) + "\r\n" +
                        Line("[CTA]", {{0, c.code}, {1, "Mala"}}) + Line("[CTA]", {{0, "43000001"}, {1, "Cambiada"}}));
        EXPECT_EQ(ImportMessage(path), QStringLiteral("No se ha importado el fichero %1: la línea 4 tiene la cuenta \"%2\", que no "
                                                      "es un código del plan contable (sólo dígitos, de 1 a 4 o de 8).")
                                           .arg(path, QString::fromLatin1(c.code).trimmed()));
        EXPECT_EQ(Chart(1), QStringList{kFullRow});
    }
    // Codes of each level and a sub-account go in.
    const QString path = Path("good");
    Write(path, QByteArray("[ZEV CUENTAS]\t1.0\r\n") + Line("[CTA]", {{0, "4"}, {1, "Uno"}}) +
                    Line("[CTA]", {{0, "4300"}, {1, "Cuatro"}}) + Line("[CTA]", {{0, "43000009"}, {1, "Ocho"}}));
    EXPECT_EQ(ImportMessage(path), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas ORDER BY Cuenta")),
              (QStringList{QStringLiteral("4"), QStringLiteral("4300"), QStringLiteral("43000001"), QStringLiteral("43000009")}));
}

// The input with which fuzzing found the chart's data component reaching
// the annex of its memo through the wrong field class (a sanitizer build
// reports it): a Windows-1252 title and the last two columns only.
TEST_F(ChartFile, AWindows1252LineWithOnlyItsLastColumnsIsRead)
{
    const QString path = Path("fuzz");
    Write(path, QByteArray("[zev cuentas]\t2.0\r\n\r\nXX\t57000001\tCaja\xe1") + QByteArray(25, '\t') + "7\t-3,5\r\n");
    EXPECT_EQ(ImportMessage(path), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, LibreEntero1, LibreNumerico1 FROM ZEVCuentas")),
              QStringList{QStringLiteral("57000001|Cajaá|7|-3.5")});
}

TEST_F(ChartFile, OnlyAUserWithTheRestrictedRightBringsInABlockingDate)
{
    FullAccount(1);
    const QString path = Path("bloqueo.txt");
    Write(path, "[ZEV CUENTAS]\t1.0\r\n"
                "[CTA]\t43000002\tNueva\r\n"
                "[CTA]\t43000001\tCambiada\t\t20-04-2024\r\n"
                "[CTA]\t43000003\tNo llega\r\n");
    Session().UserLoggedIn = true;
    Session().UserRestrictedAreaAccess = false;
    EXPECT_EQ(ImportMessage(path), kxNoPermissionMessage);
    // What was posted before the refusal stays; the blocked account and
    // the lines after it are untouched.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, Titulo, FechaBloqueo FROM ZEVCuentas ORDER BY Cuenta")),
              (QStringList{QStringLiteral("43000001|Ferretería Sol SL|15-03-2024"), QStringLiteral("43000002|Nueva|<null>")}));

    // The same date again is no change; with the right the new one goes in.
    Write(path, "[ZEV CUENTAS]\t1.0\r\n[CTA]\t43000001\tOtra vez\t\t15-03-2024\r\n");
    EXPECT_EQ(ImportMessage(path), QString());
    Write(path, "[ZEV CUENTAS]\t1.0\r\n[CTA]\t43000001\tCambiada\t\t20-04-2024\r\n");
    Session().UserRestrictedAreaAccess = true;
    EXPECT_EQ(ImportMessage(path), QString());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo, FechaBloqueo FROM ZEVCuentas WHERE Cuenta = '43000001'")),
              QStringList{QStringLiteral("Cambiada|20-04-2024")});
}

} // namespace
