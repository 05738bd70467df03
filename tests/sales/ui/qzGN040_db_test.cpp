// The windows of the sales tables among the general masters (discounts by
// categories, administrative centres): each opens by class name with its
// title and columns, shows its rows in order, and adds, edits and deletes a
// row through the standard actions; the discounts window edits through its
// grid with no main dataset, and its screenshot shows every cell.
#include "sales/ui/qzGN040.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmClientes.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"

#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDateTime>

using namespace sales;

namespace {

// A test that leaves a modal window open is named, and the window closed:
// every later window opened modally would otherwise become a dialog of its
// own over it, where the next test does not look for it.
class TModalesAbiertas : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) {
            QWidget* m = QApplication::activeModalWidget();
            fprintf(stderr, "%s.%s left a modal window open: %s \"%s\"\n", test.test_suite_name(), test.name(),
                    m->metaObject()->className(), qPrintable(m->windowTitle()));
            m->close();
            QApplication::processEvents();
        }
    }
};

} // namespace

// The windows need the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TModalesAbiertas);
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

class SalesWindows : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, SalesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" SalesWindows"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // The base's presenter comes back in its TearDown.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return mrYes;
        });
    }
};

TEST_F(SalesWindows, EachWindowAddsEditsAndDeletesARow)
{
    const TGridWindowCase cases[] = {
        {"TqzGN040", "Descuentos por Categorias", "CategoriaCliente;CategoriaProducto;Dto1;Dto2",
         "CategoriaCliente=may;CategoriaProducto=fruta;Dto1=5", "SELECT Empresa, CategoriaCliente, CategoriaProducto FROM CategoriasDtos",
         "1|May|Fruta", "CategoriaProducto=verdura", "1|May|Verdura"},
        {"TqzGN045", "Tabla Centros Administrativos (e-Factura)", "Codigo;Nombre;Direccion;Poblacion;CPostal;Estado;Pais",
         "Codigo=L01;Nombre=Oficina;Direccion=Mayor 1;Poblacion=Madrid;CPostal=28001;Estado=Madrid",
         "SELECT Codigo, Nombre, Pais FROM CentrosAdministrativos", "L01|Oficina|ESP", "Nombre=Intervención",
         "L01|Intervención|ESP"},
    };
    for (const auto& c : cases) CheckGridWindow(c);
}

TEST_F(SalesWindows, WindowsShowTheirRowsInOrder)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CategoriasDtos (Empresa, CategoriaCliente, CategoriaProducto) VALUES "
                                       "(1, 'B', 'A'), (1, 'A', 'Z'), (1, 'A', 'B'), (2, 'A', 'A')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CentrosAdministrativos (Codigo, Nombre) VALUES ('Q2', 'q'), ('Q1', 'q')"));
    // The discounts are the company's; the centres are the same in every company.
    const struct {
        const char* window;
        const char* field;
        const char* company1;
        const char* company2;
    } cases[] = {
        {"TqzGN040", "CategoriaProducto", "B;Z;A", "A"},
        {"TqzGN045", "Codigo", "Q1;Q2", "Q1;Q2"},
    };
    for (int company : {1, 2}) {
        Session().CurrentCompany = company;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.window) + " company " + std::to_string(company));
            auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(Column(w->GetGridDataSet(), QString::fromLatin1(c.field)),
                      QString::fromLatin1(company == 1 ? c.company1 : c.company2).split(u';'));
            w->close();
            FlushDeletes();
        }
    }
}

TEST_F(SalesWindows, DiscountsWindowHasNoMainDatasetAndEditsThroughTheGrid)
{
    auto* w = Open<TqzGN040>(QStringLiteral("TqzGN040"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->MainDataSet(), nullptr);
    EXPECT_EQ(w->GetGridDataSet(), w->dcCategoriasDtos->Query());
    TDataSet* ds = w->GetGridDataSet();
    w->Grid()->setFocus();
    Command("actDataSetInsert");
    Fill(ds, "CategoriaCliente=a;CategoriaProducto=b");
    // Pending changes of the grid's dataset are the window's.
    EXPECT_TRUE(w->HasPendingChanges());
    w->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT CategoriaCliente, CategoriaProducto FROM CategoriasDtos")), QStringList{"A|B"});
}

} // namespace

namespace {

// The discounts window as the menu entry "Descuentos Categorias" (GN040)
// opens it: the rows of the company, one of them valid from a date on with
// no end, each cell shown with its text.
TEST_F(SalesWindows, DiscountsWindowScreenshot)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CategoriasDtos (Empresa, CategoriaCliente, CategoriaProducto, Dto1, Dto2, "
                                       "FechaInicio) VALUES (1, 'Mayorista', 'Fruta', 5, 2, %1), (1, 'Detalle', 'Verdura', 3, 0, NULL)")
                            .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 1), QTime(0, 0)))));
    auto* w = Open<TqzGN040>(QStringLiteral("Tqz") + QStringLiteral("GN040"));
    ASSERT_NE(w, nullptr);
    w->show();
    QApplication::processEvents();
    const QImage shot = KxCheckedShot(w);
    const QString file = KxTestFilePath(QStringLiteral("qzGN040.png"));
    ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    EXPECT_EQ(w->GetGridDataSet()->RecordCount(), 2);
    // "Detalle" first; its second discount, 0, shows blank.
    EXPECT_EQ(w->GetGridDataSet()->FieldByName(QStringLiteral("CategoriaCliente"))->AsString(), QStringLiteral("Detalle"));
    EXPECT_EQ(KxCellsShownProblems(shot, w, w->Grid(), {0, 1}, {0, 1, 2}), QString()) << file.toStdString();
    EXPECT_EQ(KxCellsShownProblems(shot, w, w->Grid(), {1}, {3}), QString()) << file.toStdString();
}

} // namespace
