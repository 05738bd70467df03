// What the program ships for the accounts, on both backends: a new database
// loads the entry models and the report models (the balance sheet and the
// profit and loss account of small and medium companies); a new company
// that answers yes to the model chart gets the chart of small and medium
// companies (groups 1 to 7, the accounts checked by hand against the
// official list) with every level above each account, its sub-accounts
// widened to a longer company length, and Spain's VAT types with their
// surcharges, whose accounts are in the chart. The imports' own rules on
// small files: report lines renumbered in file order with the letters of
// style and print rule, a model of a code that exists replaced, a folder
// without reports, files of another kind refused.
#include "accounting/qzZEVInformesIE.h"
#include "accounting/qzZEVModelosAsientoIE.h"
#include "journalDatabase.h"

#include "app/qzStartup.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProgramFolder.h"
#include "masters/pcNuevaEmpresa.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <ostream>

using namespace accounting;

static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

class ModelosPredefinidos : public JournalDatabase {
protected:
    void SetUp() override
    {
        JournalDatabase::SetUp();
        SetProgramDataFolder(QStringLiteral(KX_DATA_FOLDER));
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        SetProgramDataFolder(QString());
        JournalDatabase::TearDown();
    }
    // A file of the test's folder in Windows-1252 with CR LF ends.
    QString File(const QString& name, const QStringList& lines)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        return path;
    }
    // A new company gets the rows of every library registered so far, and
    // other tests of this program register more than accounting (the
    // products' warehouse): the tables of those rows are made too.
    void SeedNewCompany(int company)
    {
        QSet<QString> made;
        for (const QList<TkxTableDecl>& list :
             {FrameworkTables(), masters::MastersTables(), portfolio::PortfolioTables(), accounting::AccountingTables()})
            for (const TkxTableDecl& t : list) made << t.Name.toLower();
        QList<TkxTableDecl> missing;
        for (const TkxTableDecl& t : DeclaredTables())
            if (!made.contains(t.Name.toLower())) missing << t;
        CreateTables(*conn, missing);
        masters::SeedNewCompany(*conn, company, QDate(2026, 3, 1));
    }
    QString Refusal(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }

    QStringList messages;
    int answer = mrYes;
    QTemporaryDir dir;
    TkxMessagePresenter m_presenter;
};

// The load of a new database's basic tables brings the entry models and the
// two reports without a warning of theirs.
TEST_F(ModelosPredefinidos, ANewDatabaseGetsTheEntryModelsAndTheReportModels)
{
    app::LoadPredefinedData(*conn);

    // No step of the models warns: the shipped files load whole.
    for (const QString& m : messages) EXPECT_FALSE(m.contains(QStringLiteral("Modelos"))) << m.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion, Grupo FROM ZEVModelosAsientoCab ORDER BY Codigo")),
              (QStringList{"1|Venta con IVA|Ventas", "2|Compra con IVA|Compras", "3|Cobro de cliente|Tesorería",
                           "4|Pago a proveedor|Tesorería", "5|Gastos bancarios|Tesorería"}));
    // The sale: the customer's line records the issued invoice and its bills
    // to collect, the VAT line only when there is VAT, the sales line
    // balances the entry.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Descripcion, Cuenta, Signo, Importe, LibroFras, TipoIVA, Condicion, Cartera "
                                  "FROM ZEVModelosAsientoLin WHERE Codigo = 1 ORDER BY Linea")),
              (QStringList{"10000|Cliente|430|1|FraTotal|2|1|0|2", "20000|IVA repercutido|47700001|2|FraTotalCuotas|0|0|1|0",
                           "30000|Ventas|70000001|2|AstCuadre|0|0|0|0"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVModelosAsientoLin")), QStringList{"12"});

    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM ZEVInformesCab ORDER BY Codigo")),
              (QStringList{"PYMES-BAL|Balance abreviado PYMES", "PYMES-PYG|Cuenta de pérdidas y ganancias PYMES"}));
    // Lines numbered from 1; the first gives the columns' titles (not
    // printed), the last the totals.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, TextoI, ImprimirI, FormulaI, TextoD, ImprimirD, FormulaD, EstiloLetra "
                                  "FROM ZEVInformesLin WHERE Codigo = 'PYMES-BAL' AND Linea IN (1, 29) ORDER BY Linea")),
              (QStringList{"1|ACTIVO|1|@TI1|PATRIMONIO NETO Y PASIVO|1|@TD1|2",
                           "29|TOTAL ACTIVO (A + B)|0|TI1|TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)|0|TD1|2"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MAX(Linea) FROM ZEVInformesLin WHERE Codigo = 'PYMES-PYG'")),
              QStringList{"23|23"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT TextoI, FormulaI FROM ZEVInformesLin WHERE Codigo = 'PYMES-PYG' AND Linea = 23")),
              QStringList{"D) RESULTADO DEL EJERCICIO (C + 18)|TI3"});
}

// A new company that takes the model chart: the groups, accounts and
// sub-accounts of the official list with their titles, every level above
// each account, and the four VAT types with accounts of the chart.
TEST_F(ModelosPredefinidos, ANewCompanyAnsweringYesGetsTheChartAndSpainsVATTypes)
{
    SeedNewCompany(3);
    EXPECT_EQ(messages, QStringList{"¿Desea Copiar el Plan Contable Modelo?"}) << messages.join(u'|').toStdString();

    // Checked by hand against the chart of the Real Decreto 1515/2007.
    const std::pair<const char*, const char*> cuentas[] = {
        {"1", "FINANCIACIÓN BÁSICA"},
        {"100", "Capital social"},
        {"129", "Resultado del ejercicio"},
        {"400", "Proveedores"},
        {"4000", "Proveedores (euros)"},
        {"430", "Clientes"},
        {"4300", "Clientes (euros)"},
        {"472", "Hacienda Pública, IVA soportado"},
        {"4751", "Hacienda Pública, acreedora por retenciones practicadas"},
        {"477", "Hacienda Pública, IVA repercutido"},
        {"570", "Caja, euros"},
        {"572", "Bancos e instituciones de crédito c/c vista, euros"},
        {"600", "Compras de mercaderías"},
        {"700", "Ventas de mercaderías"},
        {"7", "VENTAS E INGRESOS"},
    };
    for (const auto& [cuenta, titulo] : cuentas)
        EXPECT_EQ(Rows(QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Empresa = 3 AND Cuenta = '%1'").arg(QLatin1String(cuenta))),
                  QStringList{QString::fromUtf8(titulo)})
            << cuenta;
    // Groups 1 to 7 and their subgroups of two digits, as the official list
    // numbers them (1: 10-19; 2: 20-26, 28, 29; 3: 30-36, 39; 4: 40, 41, 43,
    // 44, 46-49; 5: 50-57, 59; 6: 60-69; 7: 70, 71, 73-77, 79).
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 3 AND LENGTH(Cuenta) = 1 ORDER BY Cuenta")),
              (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT SUBSTR(Cuenta, 1, 1), COUNT(*) FROM ZEVCuentas WHERE Empresa = 3 AND LENGTH(Cuenta) = 2 "
                                  "GROUP BY SUBSTR(Cuenta, 1, 1) ORDER BY 1")),
              (QStringList{"1|10", "2|9", "3|8", "4|8", "5|9", "6|10", "7|8"}));
    // Every account stands under its levels: a sub-account under its four
    // digits, an account under its code less the last digit.
    QSet<QString> codigos;
    for (const QString& c : Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 3"))) codigos.insert(c);
    EXPECT_GT(codigos.size(), 700);
    for (const QString& c : std::as_const(codigos)) {
        EXPECT_TRUE(c.size() <= 4 || c.size() == 8) << c.toStdString();
        if (c.size() > 1) EXPECT_TRUE(codigos.contains(c.left(c.size() == 8 ? 4 : c.size() - 1))) << c.toStdString();
    }

    // Spain's rates with their equivalence surcharges, and the exempt type.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, IVA, RE, CtaSoportado, CtaRepercutido, CtaSoportadoRE, CtaRepercutidoRE "
                                  "FROM TiposIVA WHERE Empresa = 3 ORDER BY IVA DESC")),
              (QStringList{"Normal|21|5.2|47200001|47700001|47200002|47700002",
                           "Reducido|10|1.4|47200001|47700001|47200002|47700002",
                           "Superreducido|4|0.5|47200001|47700001|47200002|47700002",
                           "Exento|0|0|47200001|47700001|47200002|47700002"}));
    // The accounts the new company's VAT types and accounting groups post
    // to are sub-accounts of its chart.
    QStringList usadas = Rows(QStringLiteral("SELECT CtaVentas, CtaCompras, CtaExistencias, CtaCostes FROM GruposContablesCtas WHERE Empresa = 3"))
                             .join(u'|')
                             .split(u'|');
    usadas << QStringList{"47200001", "47700001", "47200002", "47700002"};
    for (const QString& c : usadas) EXPECT_TRUE(codigos.contains(c)) << c.toStdString();
}

// A company whose sub-accounts are longer than 8 gets the chart's
// sub-accounts widened to its length.
TEST_F(ModelosPredefinidos, TheChartsSubaccountsTakeTheCompanysLength)
{
    Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre, Parametros) VALUES (4, 'LARGA', 'ContableSubcuentasLong=10')"));
    SeedNewCompany(4);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = 4 AND Cuenta LIKE '7000%' ORDER BY Cuenta")),
              (QStringList{"7000", "7000000001"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVCuentas WHERE Empresa = 4 AND LENGTH(Cuenta) = 8")), QStringList{"0"});
}

// The report files' own rules: lines numbered in file order whatever their
// numbers, the second half-line of a side wins, letters of style and
// print rule, a report of the same code replaced; a folder without reports.
TEST_F(ModelosPredefinidos, AReportFileIsReadAsItsFormatSays)
{
    TqzZEVInformesIE ie(nullptr, conn.get());
    const QString first = File(QStringLiteral("NURINFA.TXT"), {"CA\tX1\tPrimero", "LI\t10\t1\tViejo\tN\tS\t100\t"});
    ie.Importar(QString(), first);
    const QString file = File(QStringLiteral("otro.txt"),
                              {"CA\tX1\t Balance \t", "LI\t10\t1\tActivo   \tG\t>\t(+430)\t", "LI\t10\t2\tPasivo\t0\t1\t-400\t",
                               "LI\t10\t1\tActivo bis\tG\t<\t430\t", "LI\t20\t2\tTotal\tD\tC\tTD1\t",
                               "LI\t20\t1\tLarga\t3\t9\t430+\t572+\t573"});
    ie.Importar(QString(), file);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM ZEVInformesCab")), QStringList{"X1|Balance"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, EstiloLetra, TextoI, ImprimirI, FormulaI, TextoD, ImprimirD, FormulaD "
                                  "FROM ZEVInformesLin ORDER BY Linea")),
              (QStringList{"1|2|Activo bis|3|430|Pasivo|1|-400", "2|2|Larga|9|430+572+573|Total|1|TD1"}));
    // Another code given: the file's code is not used.
    ie.Importar(QStringLiteral(" X2 "), first);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM ZEVInformesCab ORDER BY Codigo")), (QStringList{"X1", "X2"}));

    EXPECT_EQ(Refusal([&] { ie.Importar(QString(), File(QStringLiteral("mal.txt"), {"XX\tX3\tNo"})); }),
              QStringLiteral("El Contenido del fichero no es valido"));
    QTemporaryDir vacia;
    EXPECT_FALSE(ie.ImportarCarpeta(vacia.path()));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVInformesCab")), QStringList{"2"});
}

// A model file: a model whose code exists is replaced with its lines; other
// tags are passed over; a file of another kind is refused by name.
TEST_F(ModelosPredefinidos, AModelFileReplacesTheModelsOfItsCodes)
{
    TqzZEVModelosAsientoIE ie(nullptr, conn.get());
    ie.Importar(File(QStringLiteral("m1.txt"), {"[ZEV ASIENTOS MODELO]\t1.0", "[CAB]\t7\tViejo\tG\tC",
                                                "[LIN]\t10000\tA\t430\t1\tFraTotal\t2\t1\t0\t2",
                                                "[LIN]\t20000\tB\t700\t2\tAstCuadre\t0\t0\t0\t0"}));
    ie.Importar(File(QStringLiteral("m2.txt"), {"[zev asientos modelo]\t2.5", "[CAB]\t7\tNuevo\t\t",
                                                "[XXX]\tnada", "[LIN]\t10000\tBanco\t572\t2\t\t0\t0\t1\t0"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion, Grupo, Comentario FROM ZEVModelosAsientoCab")),
              QStringList{"7|Nuevo|<null>|<null>"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Linea, Descripcion, Cuenta, Signo, Importe, Condicion FROM ZEVModelosAsientoLin")),
              QStringList{"7|10000|Banco|572|2|<null>|1"});
    const QString otro = File(QStringLiteral("otro.txt"), {"[ZEV CUENTAS]\t1.0"});
    EXPECT_EQ(Refusal([&] { ie.Importar(otro); }),
              QStringLiteral("El contenido del fichero %1 es desconocido").arg(otro));
}

} // namespace
