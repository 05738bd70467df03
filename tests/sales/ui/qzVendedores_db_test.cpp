// The windows of the sales agents (VE901), the commission groups (VE902)
// and the commission table (VE903): each opens by class name on a
// connection of its own with its title and columns, shows the company's
// rows in its order, and adds, edits and deletes a row; the commission
// table warns about a zero factor and posts the row all the same, and its
// picture shows the rows.
#include "sales/ui/qzVE903.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "sales/dmVendedores.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/ui/kxTestShots.h"

#include "framework/windows/kxGrids.h"

using namespace sales;

namespace {

class AgentsWindows : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the windows' own connections
        CreateTables(*conn, SalesTables());
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            return mrYes;
        });
    }
};

TEST_F(AgentsWindows, EachWindowAddsEditsAndDeletesARow)
{
    const TGridWindowCase cases[] = {
        {"TqzVE901", "Vendedores", "Codigo;Nombre;GrupoComis;EMail1", "Codigo=ana;Nombre=Ana Gil;GrupoComis=g1",
         "SELECT Empresa, Codigo, Nombre, GrupoComis FROM Vendedores", "1|Ana|Ana Gil|G1", "Nombre=Ana Gil Ruiz",
         "1|Ana|Ana Gil Ruiz|G1"},
        {"TqzVE902", "Grupos Comisiones", "Codigo;Descripcion", "Codigo=may;Descripcion=Mayoristas",
         "SELECT Empresa, Codigo, Descripcion FROM ComisionesGrupos", "1|May|Mayoristas", "Descripcion=Tiendas",
         "1|May|Tiendas"},
        {"TqzVE903", "Tabla Comisiones", "CategoriaProducto;GrupoComision;Comision",
         "CategoriaProducto=fruta;GrupoComision=may;Comision=5",
         "SELECT Empresa, CategoriaProducto, GrupoComision, Comision, FactorDirecto, FactorIndirecto FROM Comisiones",
         "1|Fruta|May|5|1|1", "Comision=7,5", "1|Fruta|May|7.5|1|1"},
    };
    for (const auto& c : cases) CheckGridWindow(c);
}

TEST_F(AgentsWindows, WindowsShowTheCompanysRowsInOrderOnTheirOwnConnection)
{
    Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (1, 'B', 'Zoe'), (1, 'A', 'Pepe'), (2, 'C', 'Otra')"));
    Exec(QStringLiteral("INSERT INTO ComisionesGrupos (Empresa, Codigo) VALUES (1, 'G2'), (1, 'G1'), (2, 'G3')"));
    Exec(QStringLiteral("INSERT INTO Comisiones (Empresa, GrupoComision, CategoriaProducto) VALUES "
                        "(1, 'G2', 'B'), (1, 'G1', 'B'), (1, 'G9', 'A'), (2, 'G1', 'A')"));
    const struct {
        const char* window;
        const char* field;
        const char* company1;
        const char* company2;
    } cases[] = {
        {"TqzVE901", "Codigo", "A;B", "C"},
        {"TqzVE902", "Codigo", "G1;G2", "G3"},
        {"TqzVE903", "GrupoComision", "G9;G1;G2", "G1"},
    };
    for (int company : {1, 2}) {
        Session().CurrentCompany = company;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.window) + " company " + std::to_string(company));
            auto* w = Open<TkxModuleFormGrid>(QString::fromLatin1(c.window));
            ASSERT_NE(w, nullptr);
            auto* dc = dynamic_cast<TkxDataQuery*>(w->GetGridDataSet());
            ASSERT_NE(dc, nullptr);
            EXPECT_NE(dc->Connection(), conn.get());
            EXPECT_EQ(Column(w->GetGridDataSet(), QString::fromLatin1(c.field)),
                      QString::fromLatin1(company == 1 ? c.company1 : c.company2).split(u';'));
            w->close();
            FlushDeletes();
        }
    }
}

TEST_F(AgentsWindows, TheCommissionTableWarnsAboutAZeroFactorAndPosts)
{
    Exec(QStringLiteral("INSERT INTO Comisiones (Empresa, GrupoComision, CategoriaProducto, Comision, FactorDirecto, "
                        "FactorIndirecto) VALUES (1, 'Tiendas', 'Fruta', 4.5, 1, 1.2)"));
    auto* w = Open<TqzVE903>(QStringLiteral("TqzVE903"));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    const struct {
        const char* fill;
        QStringList warnings;
    } cases[] = {
        {"CategoriaProducto=verdura;GrupoComision=tiendas;Comision=3;FactorIndirecto=0",
         {QStringLiteral("Atención el factor Indirecto es 0, las ventas Indirectas no tendrán comisión")}},
        {"CategoriaProducto=carne;GrupoComision=tiendas;Comision=2;FactorDirecto=0;FactorIndirecto=0",
         {QStringLiteral("Atención el factor Directo es 0, las ventas Directas no tendrán comisión"),
          QStringLiteral("Atención el factor Indirecto es 0, las ventas Indirectas no tendrán comisión")}},
        {"CategoriaProducto=pan;GrupoComision=tiendas;Comision=1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        asked.clear();
        w->Grid()->setFocus();
        Command("actDataSetInsert");
        Fill(ds, c.fill);
        Command("actDataSetPost");
        EXPECT_EQ(asked, c.warnings);
        EXPECT_EQ(ds->State(), TDataSetState::Browse);
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT CategoriaProducto, FactorDirecto, FactorIndirecto FROM Comisiones ORDER BY CategoriaProducto")),
              (QStringList{"Carne|0|0", "Fruta|1|1.2", "Pan|1|1", "Verdura|1|0"}));

    w->RefreshData();
    QApplication::processEvents();
    Screenshot(QStringLiteral("qzVE903"));
    const QImage shot = w->grab().toImage();
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("qzVE903.png")), "PNG"));
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla Comisiones"));
    EXPECT_EQ(KxCellsShownProblems(shot, w, w->Grid(), {0, 1, 2, 3}, {0, 1, 2}), QString());
}

} // namespace
