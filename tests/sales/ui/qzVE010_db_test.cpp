// The customer search and explorer windows over a real database, once per
// backend: digits search the code, words the names, town, contact and
// alias (and the tax identifier only for a text longer than five
// characters), "Solo Activos", prospects never listed, a user limited to
// his agent's customers in every mode, one pick "PK" and several "MS", a
// typed quote that is only text; the explorer run from its filters with its
// coloured lines (screenshot).
#include "sales/ui/qzVE010.h"
#include "sales/ui/qzVE015.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcExplorarClientes.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxMemData.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsFactory.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

using namespace sales;

namespace {

class CustomerFind : public MastersWindows {
protected:
    CustomerFind() { MainWindowSize = QSize(1400, 700); }
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
        CreateTables(c, SalesTables());
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CustomerFind"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        Exec(QStringLiteral(
            "INSERT INTO Clientes (Empresa, Codigo, Nombre, NombreFiscal, Poblacion, Responsable, Alias, NIF, Estatus, Vendedor, "
            "CuentaContable, FacturarA, LimiteCredito) VALUES "
            "(1, 1, 'Juan Pérez García', 'Talleres Norte SL', 'Madrid', 'Ana', '', 'B12345678', 0, 'V1', '43000001', 1, 100), "
            "(1, 2, 'Pedro Ruiz', 'Ruiz Madera SA', 'Toledo', 'Juan', 'Perico', 'A87654321', 0, 'V2', '43000002', 2, 0), "
            "(1, 3, 'O''Brien Ltd', '', 'Dublin', '', '', 'IE1234567', 1, 'v1', '43000003', 3, 0), "
            "(1, 12, 'Doce', '', 'Madrid', '', 'B123', '12', 0, 'V1', '43000012', 12, 0), "
            "(1, -5, 'Juan Posible', '', 'Madrid', '', '', '', 0, 'V1', '', -5, 0), "
            "(2, 1, 'Juan Otra Empresa', '', '', '', '', '', 0, 'V1', '', 1, 0)"));
    }
    // The codes found for the text, in the window's order (by name).
    QStringList Search(TqzVE010* w, const QString& text)
    {
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        QApplication::processEvents();
        QStringList rows;
        TDataSet* ds = w->gridQuery->DataSet();
        if (!ds) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) rows << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        return rows;
    }
};

TEST_F(CustomerFind, DigitsTheCodeWordsTheNamesAndTheTaxIdOnlyWhenLong)
{
    auto* w = Open<TqzVE010>(QStringLiteral("TqzVE010"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Clientes"));
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(1); // "Todos"
    struct Case {
        const char* text;
        QStringList codes;
    } cases[] = {
        {"12", {"12"}},                  // the code, not the tax identifier "12" nor "B123"
        {"2", {"2"}},
        {"juan", {"1", "2"}},            // name, contact; the prospect never
        {"juan garcía", {"1"}},          // the words in that order, anything between
        {"garcía juan", {}},
        {"norte", {"1"}},                // fiscal name
        {"toledo", {"2"}},               // town
        {"perico", {"2"}},               // alias
        {"B123", {"12"}},                // five characters or fewer: no tax identifier
        {"B12345", {"1"}},               // six: the tax identifier too
        {"o'brien", {"3"}},              // a quote is only text
        {"' OR 1=1 --", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Search(w, QString::fromUtf8(c.text)), c.codes) << c.text;
    // "Solo Activos": customer 3 (Estatus 1) goes.
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(0);
    EXPECT_EQ(Search(w, QStringLiteral("o'brien")), QStringList());
    EXPECT_EQ(Search(w, QStringLiteral("madrid")), (QStringList{"12", "1"}));
}

TEST_F(CustomerFind, AUserLimitedToHisAgentSeesHisCustomersInEveryMode)
{
    Session().CRMOwnCustomersOnly = true;
    Session().UserSalesAgent = QStringLiteral("V1");
    auto* w = Open<TqzVE010>(QStringLiteral("TqzVE010"));
    ASSERT_NE(w, nullptr);
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(1);
    EXPECT_EQ(Search(w, QStringLiteral("juan")), QStringList{"1"});
    EXPECT_EQ(Search(w, QStringLiteral("2")), QStringList());
    EXPECT_EQ(Search(w, QStringLiteral("3")), QStringList{"3"}); // agent "v1", letter case aside
    w->SetSearchMode(false);
    w->Search();
    QStringList codes;
    TDataSet* ds = w->gridQuery->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    EXPECT_EQ(codes, (QStringList{"12", "1", "3"}));
}

TEST_F(CustomerFind, OnePickReturnsPKAndSeveralMS)
{
    auto* w = Open<TqzVE010>(QStringLiteral("TqzVE010"));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    EXPECT_EQ(Search(w, QStringLiteral("madrid")), (QStringList{"12", "1"}));
    w->gridQuery->DataSet()->First();
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("12"));
    w->SetMultiSelect(true);
    TDataSet* ds = w->gridQuery->DataSet();
    ds->First();
    w->gridQuery->SetCurrentRowSelected(true);
    ds->Last();
    w->gridQuery->SetCurrentRowSelected(true);
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("MS"));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("12|1"));
}

TEST_F(CustomerFind, TheExplorerRunsFromItsFiltersAndColoursItsLines)
{
    masters::RegistroEmpresaActiva().DiasCirculante = 58;
    masters::RegistroEmpresaActiva().Decimales = 2;
    const QString old = QDateTime(QDate::currentDate().addDays(-90), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte, FechaFra) VALUES "
                        "(1, 1, 0, 0, '43000001', 0, 40, '%1'), (1, 2, 0, 0, '43000001', 1, 25, '%1')")
             .arg(old));
    auto* w = Open<TqzVE015>(QStringLiteral("TqzVE015"));
    ASSERT_NE(w, nullptr);
    EXPECT_THROW(w->RefreshData(), EkxException);
    w->SetFiltroCliente(QStringLiteral("1"));
    w->RefreshData();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Juan Pérez García"));
    const TFilaExplorador* pendientes = w->Explorador()->Fila(71);
    ASSERT_NE(pendientes, nullptr);
    EXPECT_EQ(pendientes->Importe, Money::FromUnits(400000));
    // 100 - 40 - 25: green.
    EXPECT_EQ(w->Explorador()->Fila(75)->Importe, Money::FromUnits(350000));
    EXPECT_EQ(TExploradorClientes::Color(*pendientes, QDate::currentDate(), 58), TColorFilaExplorador::Rojo);
    EXPECT_EQ(TExploradorClientes::Color(*w->Explorador()->Fila(75), QDate::currentDate(), 58), TColorFilaExplorador::Verde);
    w->parentWidget()->showMaximized();
    QApplication::processEvents();
    Screenshot(QStringLiteral("qzVE015"));
}

// Stands for the project finder: it notes how it was asked and picks the
// project it is told to.
class TqzProyectoPrueba : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    static inline QString pick;
    static inline QString mode;
    static inline QStringList filters;
    void AfterShowModule() override
    {
        TkxModuleFind::AfterShowModule();
        mode = Link().Mode();
        filters.clear();
        if (HasFieldFilters())
            for (int i = 0; i < GetFieldFilters().Count(); ++i)
                filters << GetFieldFilters()[i]->TableName + u'.' + GetFieldFilters()[i]->FieldName + u'=' +
                               GetFieldFilters()[i]->Expression;
        QPointer<TqzProyectoPrueba> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            if (pick.isEmpty()) {
                self->SetModalResult(mrCancel);
                return;
            }
            self->Link().ResultValue = Variant(pick);
            self->SetModalResult(mrOk);
        });
    }
};

TEST_F(CustomerFind, TheExplorerRunsAgainOnTheProjectChosen)
{
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Proyecto, Fecha, Estado, Cotizacion) VALUES "
                        "(1, 'A1', 1, 'OBRA1', '2026-01-10 00:00:00', 0, 1), (1, 'A2', 1, NULL, '2026-01-11 00:00:00', 0, 1), "
                        "(1, 'A3', 1, 'OBRA1', '2026-01-12 00:00:00', 2, 1)"));
    auto* w = Open<TqzVE015>(QStringLiteral("TqzVE015"));
    ASSERT_NE(w, nullptr);
    w->SetFiltroCliente(QStringLiteral("1"));
    w->RefreshData();
    ASSERT_NE(w->Explorador()->Fila(41), nullptr);
    EXPECT_EQ(w->Explorador()->Fila(41)->Registros, 2);
    EXPECT_EQ(w->Explorador()->Fila(11), nullptr); // the history only with a project
    const auto proyecto = [w] { return w->OptionSheet->FindNode(QStringLiteral("Proyecto"))->GetValue().ToString(); };

    // Until the project finder exists, the factory says so and nothing changes.
    EXPECT_THROW(w->ElegirProyecto(), EkxBase);
    EXPECT_TRUE(proyecto().isEmpty());

    RegisterModuleClass<TqzProyectoPrueba>(QStringLiteral("TqzPY010"));
    // Closed without a choice: nothing changes.
    TqzProyectoPrueba::pick.clear();
    w->ElegirProyecto();
    EXPECT_TRUE(proyecto().isEmpty());
    EXPECT_EQ(w->Explorador()->Fila(41)->Registros, 2);

    // A project chosen among the customer's: in its row, and explored.
    TqzProyectoPrueba::pick = QStringLiteral("OBRA1");
    w->ElegirProyecto();
    EXPECT_EQ(TqzProyectoPrueba::mode, QStringLiteral("LOOKUP"));
    EXPECT_EQ(TqzProyectoPrueba::filters, QStringList{QStringLiteral("Proyectos.Cliente=1")});
    EXPECT_EQ(proyecto(), QStringLiteral("OBRA1"));
    ASSERT_NE(w->Explorador()->Fila(41), nullptr);
    EXPECT_EQ(w->Explorador()->Fila(41)->Registros, 1);
    ASSERT_NE(w->Explorador()->Fila(11), nullptr);
    EXPECT_EQ(w->Explorador()->Fila(11)->Registros, 1);
    EXPECT_EQ(w->Table()->RecordCount(), int(w->Explorador()->Filas().size()));

    // Without a customer the finder lists every project.
    w->OptionSheet->FindNode(QStringLiteral("Cliente"))->SetValue(QString());
    w->ElegirProyecto();
    EXPECT_TRUE(TqzProyectoPrueba::filters.isEmpty());
    EXPECT_EQ(w->Explorador()->Fila(41)->Registros, 1);
}
} // namespace
