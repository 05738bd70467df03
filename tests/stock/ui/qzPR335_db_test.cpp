// The transfer windows on a real database, once per backend: "Traspasos"
// (PR335) and "Preparar Traspaso" (PR337) with their menus in order, the
// caption of "Finalizar" following the state, the preparation window's
// read-only lines and ignored new, delete and navigation, and the designs
// they ship (data/designs/PR335.xml and PR337.xml, the program's export of
// what the window builds).
#include "stock/ui/qzPR335.h"
#include "stock/ui/qzPR336.h"

#include "stock/ui/stockUiLibrary.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsSchema.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionTraspasos.h"
#include "stock/stockSchema.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxVentanasTest.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

using namespace stock;

namespace {

// Each test starts from the same two transfers from ALM to NORTE, both in state 0: T1 with one
// line and T2 with none. The window tests open T1 and use T2 as the record a stray navigation
// would land on; the listing test needs the difference between the two.
class VentanasTraspasos : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + products::ProductsTables() + stock::StockTables();
    }
    TkxLibraryList Libraries() const override { return {&stock::UiLibrary()}; }
    // The stock views are not in the list TestTables gives, so they are created here, after
    // whatever the base class adds.
    void MoreTables(TkxConnection& c) const override
    {
        TkxMainWindowTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    // The extra set differs from the base's by the stock views, so it carries a name of its own
    // built on the base's.
    QString MoreTablesName() const override { return TkxMainWindowTest::MoreTablesName() + QStringLiteral(" VentanasTraspasos"); }
    void SetUp() override
    {
        // The base goes first: the lines below already work on its db and conn.
        TkxMainWindowTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        CreateRowTriggers(*conn);
        // Time stands still at 10 March 2026, 10:30, so nothing that reads this clock depends on
        // the day the tests run.
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 30)));
        // Copied before the test can change it. The registry outlives the test, and TearDown
        // writes this copy back.
        savedRegistro = masters::RegistroEmpresaActiva();
        // The same centre as the Centros row below and the Centro of both transfers.
        Session().CurrentCentre = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Centro', 'ALM', 1)"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'NORTE', 1)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CantPorEnvase) VALUES (1, 'A', 'Producto A', 1)"));
        // The dialect writes the date, because the same statement runs on each backend. It is the
        // day before the fixed clock, and fills both Fecha and FechaCreado through %2.
        const QString fecha = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
        for (const char* numero : {"T1", "T2"})
            Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Serie, Fecha, Centro, AlmacenOrigen, AlmacenDestino, Estado, "
                                "FechaCreado, Operador) VALUES (1, '%1', 1, %2, 'CEN', 'ALM', 'NORTE', 0, %2, 7)")
                     .arg(QLatin1String(numero), fecha));
        // Only T1 gets a line. Giving T2 one would break the listing test, which expects a row
        // without a product.
        Exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, Descripcion, AlmacenOrigen, "
                            "AlmacenDestino, Unidades, Cantidad, CantPorEnvase, DimVariantes, Imprimir) VALUES "
                            "(1, 'T1', 10000, 'A', 'Producto A', 'ALM', 'NORTE', 0, 0, 1, 0, 1)"));
    }
    void TearDown() override
    {
        // After the base has finished, the two things changed outside the database are put back:
        // an invalid QDateTime replaces the fixed time and the registry gets its saved value, so
        // neither reaches the next test.
        TkxMainWindowTest::TearDown();
        SetCurrentDateTime(QDateTime());
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    static QStringList Menu(QWidget* w, const char* nombre) { return KxTextosMenu(w, nombre); }
    // The shipped design's round trip (support/ui/kxVentanasTest.h).
    void DisenoEnviado(const QString& clase, const QString& titulo, const QString& fichero)
    {
        KxDisenoEnviado(conn.get(), clase, titulo, fichero);
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
};

TEST_F(VentanasTraspasos, TheTransferWindowItsMenusAndDesign)
{
    auto* w = Open<TqzPR335>(QStringLiteral("TqzPR335"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Traspasos"));
    w->AbrirTraspaso(QStringLiteral("T1"));
    EXPECT_EQ(w->Numero(), QStringLiteral("T1"));
    // The whole list is compared, so an added, missing or moved entry fails. A shortcut follows
    // its caption and "-" stands for a separator.
    EXPECT_EQ(Menu(w, "maLineas"), (QStringList{QStringLiteral("Insertar Ctrl+Ins"), QStringLiteral("-")}));
    EXPECT_EQ(Menu(w, "maTraspaso"),
              (QStringList{QStringLiteral("Nuevo F6"), QStringLiteral("-"), QStringLiteral("Finalizar"), QStringLiteral("-"),
                           QStringLiteral("Imprimir"), QStringLiteral("Imprimir Etiquetas"), QStringLiteral("-"), QStringLiteral("Duplicar"),
                           QStringLiteral("Crear como Entrada a otra Empresa"), QStringLiteral("Importar Datos de Lector"),
                           QStringLiteral("-"), QStringLiteral("Palets Alt+F6")}));
    EXPECT_EQ(Menu(w, "maProducto"), (QStringList{QStringLiteral("Ficha"), QStringLiteral("Explorar"), QStringLiteral("Extracto"),
                                                  QStringLiteral("Stocks"), QString::fromUtf8("Histórico")}));
    ASSERT_NE(w->Rejilla(), nullptr);
    // The one line SetUp gave T1, which shows that opening the header brought its lines too.
    EXPECT_EQ(w->Edicion->Lin()->Query()->RecordCount(), 1);
    // "Finalizar" reads "Restroceder" on a finalised transfer.
    w->ToggleEstado();
    // T1 was inserted with Estado 0, so one toggle must leave it at 1.
    EXPECT_EQ(w->Estado(), 1);
    EXPECT_EQ(w->actFinalizar->text(), QStringLiteral("Restroceder"));
    // The design the window holds must equal the one built from its own header and line queries;
    // the next call then checks the window's class and title against the shipped file.
    EXPECT_EQ(w->DesignText(), traspasos::Diseno(QStringLiteral("TqzPR335"), w->Edicion->Cab()->Query(), w->Edicion->Lin()->Query()));
    DisenoEnviado(QStringLiteral("TqzPR335"), QStringLiteral("Traspasos"), QStringLiteral("PR335.xml"));
}

TEST_F(VentanasTraspasos, ThePreparationWindowChangesNothing)
{
    auto* w = Open<TqzPR337>(QStringLiteral("TqzPR337"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Preparar Traspaso"));
    w->AbrirTraspaso(QStringLiteral("T1"));
    // Unlike in TqzPR335, this menu has no "Nuevo", "Finalizar" or "Duplicar", and "Palets" sits
    // in a menu of its own, maPalets.
    EXPECT_EQ(Menu(w, "maTraspaso"), (QStringList{QStringLiteral("Imprimir"), QStringLiteral("Imprimir Etiquetas"), QStringLiteral("-")}));
    EXPECT_EQ(Menu(w, "maPalets"), (QStringList{QStringLiteral("Palets Alt+F6")}));
    // New, delete and the navigation do nothing.
    for (uint8_t kind : {0, 2, 7, 8, 9, 10}) w->ExecuteCommand(kind);
    // Still T1, although T2 exists to move to, so an ignored navigation is told apart from one
    // with nowhere to go.
    EXPECT_EQ(w->Numero(), QStringLiteral("T1"));
    // Browse rules out a new header begun by one of the commands and left unsaved, which the
    // number alone might not show.
    EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Browse);
    // The lines take no change.
    EXPECT_THROW(w->Edicion->Lin()->Edit(), EAbort);
    EXPECT_THROW(w->Edicion->Lin()->Append(), EAbort);
    // Still the single line from SetUp: the refused Append left no row behind.
    EXPECT_EQ(w->Edicion->Lin()->Query()->RecordCount(), 1);
    DisenoEnviado(QStringLiteral("TqzPR337"), QStringLiteral("Preparar Traspaso"), QStringLiteral("PR337.xml"));
}

} // namespace

namespace {

// The listing joins each transfer to its lines (a transfer without lines
// still shows), the lines to their products and the header to its project;
// the line's Unidades is always read and a row's key is its line's.
TEST_F(VentanasTraspasos, TheListingOfTransfersWithTheirLinesAndProjects)
{
    Exec(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion) VALUES (1, 'PRY', 'Obra del puerto')"));
    // The project goes to T2, the transfer without lines. Each row then lacks one side, T1 its
    // project and T2 its product, so a join that dropped unmatched rows would lose one of them.
    Exec(QStringLiteral("UPDATE TraspasosProductosCab SET Proyecto = 'PRY' WHERE Numero = 'T2'"));
    auto* w = Open<TqzPR336>(QStringLiteral("TqzPR336"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Listado Traspasos"));
    TkxQueryMaker maker;
    maker.SetConnection(conn.get());
    // The sources come from the window's own report, so the joins under test are the ones it
    // declares and not a copy kept here.
    for (int i = 0; i < w->report->GetSources().Count(); ++i) maker.Sources.Add(w->report->GetSources().Items(i)->DataComponent());
    maker.Columns.Add(QStringLiteral("TraspasosProductosCab"), QStringLiteral("Numero"));
    maker.Columns.Add(QStringLiteral("Productos"), QStringLiteral("Nombre"));
    maker.Columns.Add(QStringLiteral("Proyectos"), QStringLiteral("Descripcion"));
    // Without an order the database may return the rows in any sequence, and the comparison below
    // depends on it.
    maker.Order.Add(QStringLiteral("TraspasosProductosCab"), QStringLiteral("Numero"));
    // The report receives the maker with sources, columns and order in place, and before Prepare,
    // so that what it defines counts in the query Open runs.
    w->report->DefineQuery(&maker);
    maker.Prepare();
    maker.Open();
    QStringList filas;
    // With no dataset the loop is skipped, and the comparison below fails instead of the test
    // crashing.
    for (TDataSet* ds = maker.GetQuery(); ds && !ds->Eof(); ds->Next())
        filas << ds->FieldByName(QStringLiteral("Numero"))->AsString() + u'|' + ds->FieldByName(QStringLiteral("Nombre"))->AsString() +
                     u'|' + ds->FieldByName(QStringLiteral("Descripcion"))->AsString();
    // A missing side reads as empty text: T1 ends in a bare "|", and T2 has nothing between its
    // two.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("T1|Producto A|"), QStringLiteral("T2||Obra del puerto")}));
}

} // namespace
