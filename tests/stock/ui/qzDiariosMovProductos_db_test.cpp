// The stock journal windows on both backends, offscreen: "Diario de
// Entradas/Salidas" (PR310) and "Regularización Stocks" (PR320) with their
// menus in order, the designs they ship (data/designs/PR310.xml and
// PR320.xml, written with KX_WRITE_DESIGNS=1), the finalisation question
// and the bulk actions of a finalised regularisation; the find windows and
// listings kept to their kind; the labels a line prints; the wizard of the
// products to regularise with its warehouse and date bound, the stock of
// the day itself counted and of the next day not.
#include "stock/ui/qzPR305.h"
#include "stock/ui/qzPR310.h"
#include "stock/ui/qzPR311.h"
#include "stock/ui/qzPR312.h"
#include "stock/ui/qzPR320.h"
#include "stock/ui/qzPR320R.h"
#include "stock/ui/qzPR321.h"
#include "stock/ui/qzPR322.h"
#include "stock/ui/stockUiLibrary.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsSchema.h"
#include "stock/dmDiarios.h"
#include "stock/dmMovimientos.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/stockSchema.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxVentanasTest.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

using namespace stock;

// The journal windows' tests run in the program's application object.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

const QDateTime kHoyDiarios(QDate(2026, 3, 10), QTime(10, 30));

class VentanasDiarios : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + products::ProductsTables() + stock::StockTables();
    }
    TkxLibraryList Libraries() const override { return {&stock::UiLibrary()}; }
    void MoreTables(TkxConnection& c) const override
    {
        TkxMainWindowTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return TkxMainWindowTest::MoreTablesName() + QStringLiteral(" VentanasDiarios"); }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        KxPointSettingsAtTestDatabase(db);
        CreateRowTriggers(*conn);
        SetCurrentDateTime(kHoyDiarios);
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
        Session().CurrentCentre = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Centro', 'ALM', 1)"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'O''NEIL', 1)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CantPorEnvase) VALUES "
                            "(1, 'A', 'Producto A', 1), (1, 'B', 'Producto B', 1), (1, 'C', 'Producto C', 1), (1, 'D', 'Producto D', 1)"));
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        SetCurrentDateTime(QDateTime());
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    QString Fecha(int dia) const { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, dia), QTime(0, 0))); }
    // A journal's header: kind, number, day of March, state.
    void Diario(int cod, const char* numero, int dia, int estado = 0)
    {
        Exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Serie, Fecha, Estado, Centro, Motivo) "
                            "VALUES (1, %1, '%2', 1, %3, %4, 'CEN', 'Recuento')")
                 .arg(cod)
                 .arg(QLatin1String(numero), Fecha(dia))
                 .arg(estado));
    }
    // A line: an entry (tipo 0) or exit (1) of units of a product in a warehouse.
    void Linea(int cod, const char* numero, int linea, const char* producto, const char* almacen, int tipo, const char* unidades)
    {
        Exec(QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Descripcion, Almacen, Tipo, "
                            "Unidades, Cantidad, CantPorEnvase) VALUES (1, %1, '%2', %3, '%4', 'Linea', '%5', %6, %7, %7, 1)")
                 .arg(cod)
                 .arg(QLatin1String(numero))
                 .arg(linea)
                 .arg(QLatin1String(producto), QString::fromLatin1(almacen).replace(u'\'', QStringLiteral("''")))
                 .arg(tipo)
                 .arg(QLatin1String(unidades)));
    }
    static QStringList Menu(QWidget* w, const char* nombre) { return KxTextosMenu(w, nombre); }
    // The rows of a query window's result, their journals' numbers.
    static QStringList Numeros(TDataSet* ds)
    {
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next()) r << ds->FieldByName(QStringLiteral("Numero"))->AsString().trimmed();
        return r;
    }

    // The shipped design's round trip (support/ui/kxVentanasTest.h).
    void DisenoEnviado(const QString& clase, const QString& titulo, const QString& fichero)
    {
        KxDisenoEnviado(conn.get(), clase, titulo, fichero);
    }

    masters::TqzRegistroEmpresaActiva savedRegistro;
};

// A line's labels: its units rounded to whole labels, halves to even; none
// for no units and none without description.
TEST(EtiquetasDiario, UnitsRoundedHalvesToEven)
{
    struct Caso {
        const char* Descripcion;
        const char* Unidades;
        int Etiquetas;
    };
    const Caso casos[] = {{"x", "2.5", 2},  {"x", "3.5", 4},    {"x", "2.5001", 3}, {"x", "1.4999", 1}, {"x", "1", 1},
                          {"x", "0", 0},    {"x", "-3", 0},     {"x", "0.5", 0},    {"x", "1.5", 2},    {"", "4", 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(qzPR305::EtiquetasLinea(QString::fromLatin1(c.Descripcion), *Money::FromSqlText(QString::fromLatin1(c.Unidades))),
                  c.Etiquetas)
            << c.Descripcion << " " << c.Unidades;
}

// The entries-and-exits window opens on the journal shown last, with its
// menus in order; its design is the one shipped.
TEST_F(VentanasDiarios, EntriesAndExitsWindowMenusAndShippedDesign)
{
    Diario(0, "E1", 9);
    Linea(0, "E1", 10000, "A", "ALM", 0, "5");
    auto* w = Open<TqzPR310>(QStringLiteral("TqzPR310"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Diario de Entradas/Salidas"));
    w->AbrirDiario(QStringLiteral("E1"));
    EXPECT_EQ(w->Numero(), QStringLiteral("E1"));
    EXPECT_EQ(Menu(w, "maAcciones"), (QStringList{QStringLiteral("Nuevo F6"), QStringLiteral("-"), QStringLiteral("Duplicar"),
                                                  QStringLiteral("-"), QStringLiteral("Importar Datos de Lector")}));
    EXPECT_EQ(Menu(w, "maImprimir"), (QStringList{QStringLiteral("Documento..."), QStringLiteral("Etiquetas...")}));
    EXPECT_EQ(Menu(w, "maProducto"), (QStringList{QStringLiteral("Ficha"), QStringLiteral("Explorar"), QStringLiteral("Extracto"),
                                                  QStringLiteral("Stocks"), QString::fromUtf8("Histórico")}));
    ASSERT_NE(w->Rejilla(), nullptr);
    EXPECT_EQ(w->Rejilla()->DataSet(), w->Edicion->Lin()->Query());
    EXPECT_EQ(w->Edicion->Lin()->Query()->RecordCount(), 1);
    EXPECT_EQ(w->DesignText(), diarios::Diseno(QStringLiteral("TqzPR310"), w->Edicion->Cab()->Query(), w->Edicion->Lin()->Query(), 0));
    DisenoEnviado(QStringLiteral("TqzPR310"), QStringLiteral("Diario de Entradas/Salidas"), QStringLiteral("PR310.xml"));
}

// The regularisation window: its menu; the three bulk actions only while
// the regularisation is in edition; closing it unfinished asks for the
// finalisation, a No keeps it open and unfinished, a Yes finalises it.
TEST_F(VentanasDiarios, RegularisationFinalisationAndBulkActions)
{
    Diario(1, "R1", 9);
    Diario(1, "R2", 9, 1);
    auto* w = Open<TqzPR320>(QStringLiteral("TqzPR320"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QString::fromUtf8("Regularización Stocks"));
    EXPECT_EQ(Menu(w, "maRegularizacion"),
              (QStringList{QStringLiteral("Nueva F6"), QStringLiteral("-"), QStringLiteral("Imprmir..."), QStringLiteral("-"),
                           QStringLiteral("Duplicar"), QStringLiteral("Importar del Lector"), QStringLiteral("-"),
                           QStringLiteral("Agregar Grupo Productos..."), QStringLiteral("-"),
                           QString::fromUtf8("Cambiar Precio de Valoración...")}));
    EXPECT_EQ(w->DesignText(), diarios::Diseno(QStringLiteral("TqzPR320"), w->Edicion->Cab()->Query(), w->Edicion->Lin()->Query(), 1));
    DisenoEnviado(QStringLiteral("TqzPR320"), QString::fromUtf8("Regularización Stocks"), QStringLiteral("PR320.xml"));
    w->AbrirDiario(QStringLiteral("R2"));
    for (QAction* a : {w->actImportarLector, w->actAgregarGrupo, w->actCambiarPrecio}) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    w->AbrirDiario(QStringLiteral("R1"));
    for (QAction* a : {w->actImportarLector, w->actAgregarGrupo, w->actCambiarPrecio}) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // No: the window stays on the unfinished regularisation.
    asked.clear();
    answer = mrNo;
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("¿Confirma que desea Finalizar esta Regularización?")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM DiarioMovProductosCab WHERE CodDiario = 1 AND Numero = 'R1'")), QStringList{"0"});
    // Navigating away asks too; No stays.
    w->Navigate(2);
    EXPECT_EQ(w->Numero(), QStringLiteral("R1"));
    answer = mrYes;
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM DiarioMovProductosCab WHERE CodDiario = 1 AND Numero = 'R1'")), QStringList{"1"});
    for (QAction* a : {w->actImportarLector, w->actAgregarGrupo, w->actCambiarPrecio}) EXPECT_FALSE(a->isEnabled());
}

// The find windows list the journals of their kind only.
TEST_F(VentanasDiarios, FindWindowsKeepToTheirKind)
{
    Diario(0, "E1", 9);
    Diario(0, "E2", 9);
    Diario(1, "R1", 9);
    auto* e = Open<TqzPR311>(QStringLiteral("TqzPR311"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Title(), QStringLiteral("Buscar Entradas/Salidas"));
    e->BuildQuery();
    QStringList numeros = Numeros(e->QueryMaker()->GetQuery());
    numeros.sort();
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    auto* r = Open<TqzPR321>(QStringLiteral("TqzPR321"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Title(), QStringLiteral("Buscar Regularizaciones"));
    r->BuildQuery();
    EXPECT_EQ(Numeros(r->QueryMaker()->GetQuery()), QStringList{QStringLiteral("R1")});
}

// The stock components' option fields carry their texts, so that any
// window over them shows, offers and takes the texts: each field's value
// read as the framework reads an option field, and a find window's rows.
TEST_F(VentanasDiarios, OptionFieldsCarryTheirTexts)
{
    struct TCaso {
        TkxDataComponent* dc;
        const char* campo;
        int valor;
        const char* texto;
    };
    QObject dueno;
    auto* cab = CreateDataComponent<TdcDiarioMovProductosCab>(&dueno, conn.get());
    auto* lin = CreateDataComponent<TdcDiarioMovProductosLin>(&dueno, conn.get());
    auto* mov = CreateDataComponent<TdcMovimientos>(&dueno, conn.get());
    auto* tra = CreateDataComponent<TdcTraspasosProductosCab>(&dueno, conn.get());
    auto* emb = CreateDataComponent<TdcTraspasosProductosEmbalajes>(&dueno, conn.get());
    const TCaso casos[] = {
        {cab, "CodDiario", 0, "Ent/Sal"},          {cab, "CodDiario", 1, "Regularización"},
        {cab, "Serie", 1, "A"},                    {cab, "Serie", 26, "Z"},
        {cab, "Estado", 0, "Edición"},             {cab, "Estado", 1, "Finalizado"},
        {cab, "OrigenTipoDoc", 5, "Venta"},        {cab, "DestinoTipoDoc", 8, "OT"},
        {lin, "Tipo", 0, "Entrada"},               {lin, "Tipo", 1, "Salida"},
        {mov, "Tipo", 1, "Salida"},                {mov, "Origen", 1, "Regulariz"},
        {mov, "Origen", 3, "Producción"},          {mov, "Origen", 6, ""},
        {tra, "Serie", 2, "B"},                    {tra, "Estado", 1, "Finalizado"},
        {tra, "OrigenTipoDoc", 4, "Compra"},       {emb, "TipoEmbalaje", 1, "Caja Cartón"},
        {emb, "TipoCodigoEAN", 0, "EAN 128"},      {emb, "TipoCodigoEAN", 1, "EAN-13"},
    };
    for (const TCaso& c : casos) {
        const TField* f = c.dc->FieldByName(QString::fromLatin1(c.campo));
        const std::string donde = "case " + std::to_string(&c - casos) + " " + c.campo;
        EXPECT_TRUE(IsOptionField(f)) << donde;
        EXPECT_EQ(GetOptionText(c.valor, f->DisplayFormat()), QString::fromUtf8(c.texto)) << donde << " " << c.valor;
    }

    // The find window over the headers shows the states as texts.
    Diario(0, "E1", 9);
    Diario(0, "E2", 9, 1);
    auto* e = Open<TqzPR311>(QStringLiteral("TqzPR311"));
    ASSERT_NE(e, nullptr);
    e->BuildQuery();
    TDataSet* ds = e->QueryMaker()->GetQuery();
    QStringList estados;
    for (ds->First(); !ds->Eof(); ds->Next())
        estados << ds->FieldByName(QStringLiteral("Numero"))->AsString().trimmed() + u'=' +
                       ds->FieldByName(QStringLiteral("Estado"))->DisplayText();
    estados.sort();
    EXPECT_EQ(estados, (QStringList{QString::fromUtf8("E1=Edición"), QStringLiteral("E2=Finalizado")}));
}

// The listings read the lines of their kind only.
TEST_F(VentanasDiarios, ListingsKeepToTheirKind)
{
    Diario(0, "E1", 9);
    Linea(0, "E1", 10000, "A", "ALM", 0, "5");
    Diario(1, "R1", 9);
    Linea(1, "R1", 10000, "B", "ALM", 0, "7");
    for (const auto& [clase, producto] : {std::pair{"TqzPR312", "A"}, std::pair{"TqzPR322", "B"}}) {
        auto* w = Open<TqzListadoDiarios>(QString::fromLatin1(clase));
        ASSERT_NE(w, nullptr) << clase;
        TkxQueryMaker maker;
        maker.SetConnection(conn.get());
        for (int i = 0; i < w->report->GetSources().Count(); ++i) maker.Sources.Add(w->report->GetSources().Items(i)->DataComponent());
        maker.Columns.Add(QStringLiteral("DiarioMovProductosLin"), QStringLiteral("Producto"));
        w->report->DefineQuery(&maker);
        maker.Prepare();
        maker.Open();
        QStringList productos;
        for (TDataSet* ds = maker.GetQuery(); ds && !ds->Eof(); ds->Next()) productos << ds->FieldByName(QStringLiteral("Producto"))->AsString();
        EXPECT_EQ(productos, QStringList{QString::fromLatin1(producto)}) << clase;
    }
}

// The wizard of the products to regularise: a warehouse is required; the
// warehouse and date are bound (a warehouse whose code holds a quote
// works); "Solo Con Movimiento" counts the movements of the date itself and
// not those of the next day, "Solo con Stock Negativo" those below 0,
// "Todos" every product.
TEST_F(VentanasDiarios, WizardBindsWarehouseAndDate)
{
    // Movements through saved journal lines: A +5 on the 10th, B -2 on the
    // 10th, C +4 on the 11th (after the date), D none.
    Diario(0, "E1", 10);
    Linea(0, "E1", 10000, "A", "O'NEIL", 0, "5");
    Linea(0, "E1", 20000, "B", "O'NEIL", 1, "2");
    Diario(0, "E2", 11);
    Linea(0, "E2", 10000, "C", "O'NEIL", 0, "4");
    auto* w = Open<TqzPR320R>(QStringLiteral("TqzPR320R"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Seleccionar Productos a Regularizar"));
    w->SetFecha(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    try {
        w->BuildQuery();
        ADD_FAILURE() << "no warehouse accepted";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Debe seleccionar un almacen"));
    }
    w->Options().FindByName(QStringLiteral("Almacen"))->SetValue(Variant(QStringLiteral("O'NEIL")));
    const auto filas = [w](int seleccion) {
        w->Options().FindByName(QStringLiteral("Seleccionar"))->SetValue(Variant(seleccion));
        w->QueryMaker()->Clear();
        w->BuildQuery();
        EXPECT_FALSE(w->QueryMaker()->BuildSQL().contains(QStringLiteral("NEIL")));
        QStringList r;
        TDataSet* ds = w->QueryMaker()->GetQuery();
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QStringLiteral("Codigo"))->AsString() + u'=' +
                     ds->FieldByName(QStringLiteral("Stock"))->AsCurrency().Format(0, false);
        r.sort();
        return r;
    };
    EXPECT_EQ(filas(0), (QStringList{QStringLiteral("A=5"), QStringLiteral("B=-2")}));
    EXPECT_EQ(filas(1), QStringList{QStringLiteral("B=-2")});
    EXPECT_EQ(filas(2), (QStringList{QStringLiteral("A=5"), QStringLiteral("B=-2"), QStringLiteral("C=0"), QStringLiteral("D=0")}));
}

} // namespace
