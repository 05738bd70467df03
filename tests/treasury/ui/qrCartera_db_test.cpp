// The receivables portfolio listing ("Listado de Cartera Cobros") run to a
// text file, once per backend: each bill shows the name of its sales agent,
// whose code the bill keeps as a number and the agents' table as a text.
#include "accounting/accountingSchema.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "sales/salesSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "treasury/ui/qrCartera.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs the listing on a test database with the treasury windows registered; the tables come from
// four schemas because a bill and its agent's name are kept in different ones.
class ListadoCartera : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + accounting::AccountingTables() + sales::SalesTables() + portfolio::PortfolioTables();
    }
    TkxLibraryList Libraries() const override { return {&FrameworkWindowsLibrary(), &treasury::UiLibrary()}; }
};

TEST_F(ListadoCartera, EachBillShowsItsSalesAgent)
{
    masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("0.00");
    // Code '7' exists in companies 1 and 2 with different names. A join on the code alone would
    // also match OTRA EMPRESA for bill 1, giving a wrong name or a second line.
    Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (1, '7', 'PEDRO AGENTE'), (1, '8', 'LUISA AGENTE'), "
                        "(2, '7', 'OTRA EMPRESA')"));
    // Bill 3 has no agent.
    for (const auto& [numero, vendedor] : {std::pair{1, "7"}, std::pair{2, "8"}, std::pair{3, "NULL"}})
        Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, ImporteInicial, ImportePdte, Cancelado, "
                            "VendedorComprador) VALUES (1, %1, 0, 'F-%1', '43000001', 10, 10, 0, %2)")
                 .arg(numero)
                 .arg(QString::fromLatin1(vendedor)));

    treasury::TqrCartera report(nullptr, conn.get());
    // The default columns are dropped so that a line holds just the document and the agent's name,
    // which lets whole lines be compared.
    report.DesignColumns.Clear();
    report.DesignColumns.Add(QStringLiteral("Documento"), QStringLiteral("Efectos"));
    report.DesignColumns.Add(QStringLiteral("Nombre"), QStringLiteral("Vendedores"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cartera.txt"));
    report.Output = TkxLineReportOutput::lroTextFile;
    report.ExportFileName = path;
    report.Execute();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lineas;
    // Only lines with a bill's document are kept, which leaves out headings, and simplified()
    // folds the padding between columns into one blank.
    for (const QString& linea : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (linea.contains(QStringLiteral("F-"))) lineas << linea.simplified();
    // The whole list is compared, so a missing, repeated or reordered bill fails too. F-3 must
    // still be listed, with nothing after it: a bill without agent keeps its line.
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("F-1 PEDRO AGENTE"), QStringLiteral("F-2 LUISA AGENTE"), QStringLiteral("F-3")}));
}

} // namespace
