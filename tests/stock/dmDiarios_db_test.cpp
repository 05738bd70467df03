// The records of stock journals, transfer packages and batch costs on a
// real database, once per backend: the line arithmetic, the units and
// quantity a line stands for, the line checks in their order, the header's
// stamps and its navigation kept to its kind, the captions named after the
// program, the checks of a package's contents, and what the packages and
// batch costs stamp and keep.
#include "stock/dmDiarios.h"
#include "stock/dmLotesCostes.h"
#include "stock/dmMovimientos.h"
#include "stock/dmTraspasos.h"
#include "stockDatabase.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace stock;

namespace {

Money D(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The journal rows of the tests: kind, number, date.
class Diarios : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        cab = Make<TdcDiarioMovProductosCab>();
        lin = Make<TdcDiarioMovProductosLin>();
    }
    void TearDown() override
    {
        SetCurrentDateTime(QDateTime());
        lin.reset();
        cab.reset();
        StockDatabase::TearDown();
    }
    TField* L(const char* campo) { return lin->FieldByName(QString::fromLatin1(campo)); }
    TField* C(const char* campo) { return cab->FieldByName(QString::fromLatin1(campo)); }
    // A new line of journal kind `diario` in memory: quantity, units, price,
    // unit of measure and its factor, quantity per container.
    void Linea(int diario, const char* cantidad, const char* unidades, const char* precio, const char* unidad = "",
               const char* factor = "0", double porEnvase = 1)
    {
        lin->AppendRecord();
        L("CodDiario")->SetAsInteger(diario);
        L("Numero")->SetAsString(QStringLiteral("D1"));
        L("Linea")->SetAsInteger(10000);
        L("Producto")->SetAsString(QStringLiteral("P1"));
        L("Almacen")->SetAsString(QStringLiteral("ALM"));
        L("Cantidad")->SetAsCurrency(D(cantidad));
        L("Unidades")->SetAsCurrency(D(unidades));
        L("Precio")->SetAsCurrency(D(precio));
        if (*unidad) L("UnidadMedida")->SetAsString(QString::fromLatin1(unidad));
        L("CantPorUnidadMedida")->SetAsCurrency(D(factor));
        L("CantPorEnvase")->SetAsFloat(porEnvase);
    }
    // The journal of that kind and number, stored.
    void Cabecera(int diario, const char* numero)
    {
        cab->AppendRecord();
        C("CodDiario")->SetAsInteger(diario);
        C("Numero")->SetAsString(QString::fromLatin1(numero));
        C("Centro")->SetAsString(QStringLiteral("CEN"));
        C("Motivo")->SetAsString(QStringLiteral("Inventario"));
        cab->Post();
    }
    // The error of posting the line (empty: stored), the line given up.
    QString Guardar()
    {
        try {
            lin->Post();
        } catch (const EkxBase& e) {
            lin->Cancel();
            return e.Message();
        }
        return QString();
    }

    std::unique_ptr<TdcDiarioMovProductosCab> cab;
    std::unique_ptr<TdcDiarioMovProductosLin> lin;
};

// Importe is Cantidad × Precio to 4 decimals; PrecioNeto the amount per
// stock unit (per unit of the quantity without a unit of measure), never
// negative, and kept when there is nothing to divide by.
TEST_F(Diarios, TheLineAmountIsQuantityByPriceAndTheNetPricePerStockUnit)
{
    const struct {
        const char* Caso;
        const char* Cantidad;
        const char* Unidades;
        const char* Precio;
        const char* Unidad;
        const char* Factor;
        const char* Importe;
        const char* Neto;
    } casos[] = {
        {"3 at 1.3333", "3", "3", "1.3333", "", "0", "3.9999", "1.3333"},
        {"rounded to 4 decimals, half away from zero", "0.5", "0.5", "0.0001", "", "0", "0.0001", "0.0002"},
        {"a negative quantity", "-2", "-2", "5", "", "0", "-10", "5"},
        {"a negative price", "2", "2", "-3", "", "0", "-6", "3"},
        {"2 boxes of 12 out at a negative price: per stock unit", "2", "24", "-6", "CAJA", "12", "-12", "0.5"},
        {"2 boxes of 12: per stock unit", "2", "24", "6", "CAJA", "12", "12", "0.5"},
        {"a unit of factor 0: per quantity", "2", "5", "6", "CAJA", "0", "12", "6"},
        {"a unit of factor 12 without units: per quantity", "2", "0", "6", "CAJA", "12", "12", "6"},
        {"nothing to divide by: kept", "0", "0", "6", "", "0", "0", "7"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Linea(0, c.Cantidad, c.Unidades, c.Precio, c.Unidad, c.Factor);
        L("PrecioNeto")->SetAsCurrency(D("7"));
        lin->CalcImporte();
        EXPECT_EQ(L("Importe")->AsCurrency(), D(c.Importe));
        EXPECT_EQ(L("PrecioNeto")->AsCurrency(), D(c.Neto));
        lin->Cancel();
    }
}

// The stock units a line's quantity stands for, in the order of the five
// cases, and the quantity its units stand for.
TEST_F(Diarios, TheUnitsAndTheQuantityALineStandsFor)
{
    const struct {
        const char* Caso;
        const char* Cantidad;
        const char* Unidades;
        const char* Unidad;
        const char* Factor;
        double PorEnvase;
        const char* Esperadas;
        const char* CantidadEsperada;
    } casos[] = {
        {"no quantity", "0", "5", "CAJA", "12", 1, "0", "0.4167"},
        {"a unit of factor 12", "2", "30", "CAJA", "12", 1, "24", "2.5"},
        {"a unit of factor 0, containers of 6", "2", "30", "CAJA", "0", 6, "2", "30"},
        {"a unit of factor 0, no containers: free", "2", "30", "CAJA", "0", 0, "30", "30"},
        {"no unit of measure", "2", "30", "", "12", 1, "2", "30"},
        {"no units: the quantity as it is", "3", "0", "CAJA", "12", 1, "36", "3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Linea(0, c.Cantidad, c.Unidades, "1", c.Unidad, c.Factor, c.PorEnvase);
        EXPECT_EQ(lin->UnidadesEsperadas(), D(c.Esperadas));
        EXPECT_EQ(lin->CantidadEsperada(), D(c.CantidadEsperada));
        lin->Cancel();
    }
}

// The checks of a line before it is stored, in their order, each on its
// field and naming the product; counted stock only on a regularisation;
// NoValidar stores what the checks would refuse.
TEST_F(Diarios, ALineIsCheckedBeforeItIsStored)
{
    Cabecera(0, "D1");
    Cabecera(1, "D1");
    const struct {
        const char* Caso;
        int Diario;
        const char* Cantidad;
        const char* Unidades;
        const char* Precio;
        const char* Unidad;
        const char* Factor;
        const char* Fisico;
        const char* EnvasesFisico;
        const char* Error; // empty: stored
    } casos[] = {
        {"a negative price, before the units", 0, "0", "5", "-1", "", "0", "0", "0",
         "Precio Coste Medio: No puede ser Negativo (Producto: P1)"},
        {"units without quantity", 0, "0", "5", "1", "", "0", "0", "0", "Unidades: Valor Incorrecto (Producto: P1)"},
        {"quantity without units", 0, "5", "0", "1", "", "0", "0", "0", "Unidades: Valor Incorrecto (Producto: P1)"},
        {"2 boxes of 12 are not 20", 0, "2", "20", "1", "CAJA", "12", "0", "0", "Unidades: Valor Incorrecto (Producto: P1)"},
        {"2 boxes of 12 are 24", 0, "2", "24", "1", "CAJA", "12", "0", "0", ""},
        {"a unit of factor 0 and no containers takes any units", 0, "2", "7", "1", "CAJA", "0", "0", "0", ""},
        {"both quantities 0", 0, "0", "0", "1", "", "0", "0", "0", ""},
        {"counted units on entries and exits, before the units", 0, "2", "5", "1", "", "0", "3", "1",
         "Unidades: Valor Incorrecto (Producto: P1)"},
        {"counted units on entries and exits", 0, "2", "2", "1", "", "0", "3", "1",
         "Stock Físico (Cant.): Este campo no puede ser usado en este contexto (Producto: P1)"},
        {"counted containers on entries and exits", 0, "2", "2", "1", "", "0", "0", "1",
         "Envases Stock Físico: Este campo no puede ser usado en este contexto (Producto: P1)"},
        {"counted stock on a regularisation", 1, "2", "2", "1", "", "0", "3", "1", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Exec(QStringLiteral("DELETE FROM DiarioMovProductosLin"));
        lin->SelectByPK(Variant());
        Linea(c.Diario, c.Cantidad, c.Unidades, c.Precio, c.Unidad, c.Factor, c.Unidad[0] ? 0 : 1);
        L("UnidStockFisico")->SetAsCurrency(D(c.Fisico));
        L("EnvasesStockFisico")->SetAsCurrency(D(c.EnvasesFisico));
        const QString error = Guardar();
        if (*c.Error) EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Error))) << error.toStdString();
        else EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Without the checks the same line is stored.
    Exec(QStringLiteral("DELETE FROM DiarioMovProductosLin"));
    lin->SelectByPK(Variant());
    lin->NoValidar = true;
    Linea(0, "0", "5", "-1");
    L("UnidStockFisico")->SetAsCurrency(D("3"));
    EXPECT_EQ(Guardar(), QString());
}

// A new journal is of series A, dated today and stamped created once; every
// post stamps the change and the user. A new line is an entry of 1 per
// container.
TEST_F(Diarios, TheHeaderIsStampedCreatedOnceAndChangedAtEveryPost)
{
    const QDateTime creado(QDate(2026, 3, 2), QTime(9, 30));
    SetCurrentDateTime(creado);
    Session().CurrentUserNumber = 7;
    Cabecera(0, "D1");
    EXPECT_EQ(C("Serie")->AsInteger(), 1);
    EXPECT_EQ(C("Fecha")->AsDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(C("Estado")->AsInteger(), 0);

    const QDateTime cambiado(QDate(2026, 3, 5), QTime(17, 0));
    SetCurrentDateTime(cambiado);
    Session().CurrentUserNumber = 9;
    ASSERT_TRUE(cab->SelectByPK(VarArrayOf({Variant(0), Variant(QStringLiteral("D1"))})));
    cab->Edit();
    C("Motivo")->SetAsString(QStringLiteral("Rotura"));
    cab->Post();
    ASSERT_TRUE(cab->SelectByPK(VarArrayOf({Variant(0), Variant(QStringLiteral("D1"))})));
    EXPECT_EQ(C("FechaCreado")->AsDateTime(), creado);
    EXPECT_EQ(C("FechaActualizado")->AsDateTime(), cambiado);
    EXPECT_EQ(C("Operador")->AsInteger(), 9);
    EXPECT_EQ(C("Fecha")->AsDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));

    lin->AppendRecord();
    EXPECT_EQ(L("Tipo")->AsInteger(), 0);
    EXPECT_EQ(L("CantPorEnvase")->AsFloat(), 1.0);
    EXPECT_EQ(L("DimVariantes")->AsInteger(), 0);
    lin->Cancel();
}

// First, prior, next and last move among the journals of the kind set
// (entries and exits until set), by number, whatever kind the record shown
// is of.
TEST_F(Diarios, NavigationKeepsToTheKindSet)
{
    for (const auto& [diario, numero] : {std::pair{0, "E1"}, {1, "R2"}, {0, "E3"}, {1, "R4"}, {0, "E5"}, {1, "R0"}})
        Cabecera(diario, numero);
    const auto numero = [&] { return C("Numero")->AsString(); };
    EXPECT_EQ(cab->CodDiario(), 0);
    ASSERT_TRUE(cab->Navigate(0));
    EXPECT_EQ(numero(), QStringLiteral("E1"));
    ASSERT_TRUE(cab->Navigate(2));
    EXPECT_EQ(numero(), QStringLiteral("E3"));
    ASSERT_TRUE(cab->Navigate(2));
    EXPECT_EQ(numero(), QStringLiteral("E5"));
    EXPECT_FALSE(cab->Navigate(2));
    EXPECT_EQ(numero(), QStringLiteral("E5"));
    ASSERT_TRUE(cab->Navigate(1));
    EXPECT_EQ(numero(), QStringLiteral("E3"));

    cab->SetCodDiario(1);
    // From a journal of the other kind, the regularisations numbered before
    // and after its number.
    EXPECT_FALSE(cab->Navigate(1));
    EXPECT_EQ(numero(), QStringLiteral("E3"));
    ASSERT_TRUE(cab->Navigate(2));
    EXPECT_EQ(numero(), QStringLiteral("R0"));
    EXPECT_EQ(C("CodDiario")->AsInteger(), 1);
    ASSERT_TRUE(cab->Navigate(3));
    EXPECT_EQ(numero(), QStringLiteral("R4"));
    ASSERT_TRUE(cab->Navigate(1));
    EXPECT_EQ(numero(), QStringLiteral("R2"));
    ASSERT_TRUE(cab->Navigate(0));
    EXPECT_EQ(numero(), QStringLiteral("R0"));
    EXPECT_FALSE(cab->Navigate(1));
    EXPECT_EQ(numero(), QStringLiteral("R0"));
}

// The stock the program held is named after the program's display name.
TEST_F(Diarios, TheCalculatedStockIsNamedAfterTheProgram)
{
    QCoreApplication* app = QCoreApplication::instance();
    ASSERT_NE(app, nullptr);
    const QVariant antes = app->property("applicationDisplayName");
    app->setProperty("applicationDisplayName", QStringLiteral("VAVAZ"));
    auto lineas = Make<TdcDiarioMovProductosLin>();
    app->setProperty("applicationDisplayName", antes);
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("UnidStockCalculadas"))->DisplayLabel(), QStringLiteral("Stock VAVAZ (Cant.)"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("EnvasesStockCalculados"))->DisplayLabel(), QStringLiteral("Envases Stock VAVAZ"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("UnidStockFisico"))->DisplayLabel(), QStringLiteral("Stock Físico (Cant.)"));
}

// The variant attributes of a journal line and of a movement take the
// company's titles and masks; the first three are picked among the
// product's values.
TEST_F(Diarios, TheVariantAttributesAreTheCompanysOnes)
{
    products::ProductsOptions().ProAtributoTitulo = {QStringLiteral("Color"), QStringLiteral("Talla"), QStringLiteral("Copa"),
                                                     QStringLiteral("Atributo 4")};
    products::ProductsOptions().ProAtributoMascara[0] = QStringLiteral(">AAA");
    auto lineas = Make<TdcDiarioMovProductosLin>();
    auto movimientos = Make<TdcMovimientos>();
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{lineas.get(), movimientos.get()}) {
        SCOPED_TRACE(dc->ClassName());
        const auto campo = [&](int n) { return dc->FieldByName(QStringLiteral("Atributo%1").arg(n)); };
        EXPECT_EQ(campo(1)->DisplayLabel(), QStringLiteral("Color"));
        EXPECT_EQ(campo(2)->DisplayLabel(), QStringLiteral("Talla"));
        EXPECT_EQ(campo(1)->EditMask(), QStringLiteral(">AAA"));
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(GetFieldAnnex(campo(n))->KeyPrefixFields, n < 4 ? QStringLiteral("Producto") : QString()) << n;
    }
}

class Embalajes : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado) VALUES (1, 'T1', %1, %1)")
                 .arg(conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 3, 2), QTime(0, 0)))));
    }
};

// A package is an ISO pallet coded EAN 128 until told otherwise and reads
// "Contenido"; its contents are checked against the line's containers
// first, then for a positive count, each naming the line.
TEST_F(Embalajes, APackageAndTheChecksOfItsContents)
{
    auto embalajes = Make<TdcTraspasosProductosEmbalajes>();
    embalajes->AppendRecord();
    embalajes->FieldByName(QStringLiteral("Numero"))->SetAsString(QStringLiteral("T1"));
    embalajes->FieldByName(QStringLiteral("Pos"))->SetAsInteger(1);
    EXPECT_EQ(embalajes->FieldByName(QStringLiteral("TipoEmbalaje"))->AsInteger(), 0);
    EXPECT_EQ(embalajes->FieldByName(QStringLiteral("TipoCodigoEAN"))->AsInteger(), 0);
    embalajes->Post();
    ASSERT_TRUE(embalajes->SelectByPK(VarArrayOf({Variant(QStringLiteral("T1")), Variant(1)})));
    EXPECT_EQ(embalajes->FieldByName(QStringLiteral("CALContenido"))->AsString(), QStringLiteral("Contenido"));

    // The line's containers in total, read from the line.
    auto contenido = Make<TdcTraspasosProductosEmbalajesContenido>();
    Exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, Descripcion, UnidadMedida, Envases, "
                        "CantPorEnvase) VALUES (1, 'T1', 10000, 'P', 'Producto P', 'CAJA', 0, 12)"));
    const QString superior = QStringLiteral("Envases en Embalaje: El valor no puede ser superior al campo \"Cantidad Total\"  (Línea: 10000)");
    const QString positivo = QStringLiteral("Envases en Embalaje: El valor no puede ser inferior o igual a 0 (Línea: 10000)");
    const struct {
        const char* Caso;
        const char* Total;
        const char* Cantidad;
        QString Error; // empty: stored
    } casos[] = {
        {"more than the line's containers", "3", "5", superior},
        {"none", "3", "0", positivo},
        {"negative and above a negative total: the total first", "-5", "-1", superior},
        {"negative", "3", "-1", positivo},
        {"all of them", "3", "3", QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        Exec(QStringLiteral("DELETE FROM TraspasosProductosEmbalajesContenido"));
        contenido->SelectByPK(Variant());
        contenido->AppendRecord();
        contenido->FieldByName(QStringLiteral("Numero"))->SetAsString(QStringLiteral("T1"));
        contenido->FieldByName(QStringLiteral("Pos"))->SetAsInteger(1);
        contenido->FieldByName(QStringLiteral("Linea"))->SetAsInteger(10000);
        Exec(QStringLiteral("UPDATE TraspasosProductosLin SET Envases = %1").arg(QLatin1String(c.Total)));
        contenido->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(D(c.Cantidad));
        QString error;
        try {
            contenido->Post();
        } catch (const EkxBase& e) {
            error = e.Message();
            contenido->Cancel();
        }
        if (c.Error.isEmpty()) EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else EXPECT_TRUE(error.startsWith(c.Error)) << error.toStdString();
    }
    // The stored row shows its line: product, description, unit of
    // measure, quantity per container and containers.
    ASSERT_TRUE(contenido->SelectByPK(VarArrayOf({Variant(QStringLiteral("T1")), Variant(1), Variant(10000)})));
    QStringList calculados;
    for (const char* f : {"CALProducto", "CALDescripcion", "CALUnidadMedida", "CALCantPorEnvase", "CALCantidad"})
        calculados << contenido->FieldByName(QString::fromLatin1(f))->AsString();
    EXPECT_EQ(calculados.join(u'|'), QStringLiteral("P|Producto P|CAJA|12|3"));
    // The packages and their contents go with their transfer.
    Exec(QStringLiteral("DELETE FROM TraspasosProductosCab"));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT (SELECT COUNT(*) FROM TraspasosProductosEmbalajes) + "
                                                "(SELECT COUNT(*) FROM TraspasosProductosEmbalajesContenido)")),
              QStringList{QStringLiteral("0")});
}

// A batch's manual cost is active when new; the first post stamps its
// creation and every post its change, each with the user and the time.
TEST_F(Embalajes, ABatchCostIsStampedCreatedOnceAndChangedAtEveryPost)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Producto')"));
    auto costes = Make<TdcProductosLotesCostesManuales>();
    const QDateTime creado(QDate(2026, 3, 2), QTime(9, 30)), cambiado(QDate(2026, 4, 1), QTime(12, 0));
    SetCurrentDateTime(creado);
    Session().CurrentUserNumber = 7;
    costes->AppendRecord();
    EXPECT_EQ(costes->FieldByName(QStringLiteral("Activo"))->AsInteger(), 1);
    costes->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("P1"));
    costes->FieldByName(QStringLiteral("Lote"))->SetAsString(QStringLiteral("L1"));
    costes->FieldByName(QStringLiteral("FechaCaducidad"))->SetAsDateTime(QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
    costes->FieldByName(QStringLiteral("Coste"))->SetAsFloat(2.5);
    costes->Post();
    SetCurrentDateTime(cambiado);
    Session().CurrentUserNumber = 9;
    costes->Edit();
    costes->FieldByName(QStringLiteral("Coste"))->SetAsFloat(3);
    costes->Post();
    SetCurrentDateTime(QDateTime());
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Coste, Activo, CreadoPorUsuario, ModificadoPorUsuario FROM "
                                                "ProductosLotesCostesManuales")),
              QStringList{QStringLiteral("3|1|7|9")});
    ASSERT_TRUE(costes->SelectByPK(VarArrayOf({Variant(QStringLiteral("P1")), Variant(QStringLiteral("L1")),
                                               Variant(QDateTime(QDate(2027, 1, 31), QTime(0, 0)))})));
    EXPECT_EQ(costes->FieldByName(QStringLiteral("FechaCreado"))->AsDateTime(), creado);
    EXPECT_EQ(costes->FieldByName(QStringLiteral("FechaModificado"))->AsDateTime(), cambiado);
    // The costs of a product go with it.
    Exec(QStringLiteral("DELETE FROM Productos"));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM ProductosLotesCostesManuales")), QStringList{QStringLiteral("0")});
}

} // namespace
