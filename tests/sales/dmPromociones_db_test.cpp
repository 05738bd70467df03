// Sales promotions on a real database, once per backend: the checks of a
// promotion, the numbering from counter 47, the customers and products
// added many at a time in one transaction, the customer list that sets
// Clientes, and the search that finds the promotion of a sales line.
#include "sales/dmPromociones.h"
#include "sales/qmPromocionesVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/dmContadores.h"

#include "salesDbTest.h"

#include <QDateTime>

using namespace sales;

namespace {

const QDateTime kDia(QDate(2026, 3, 10), QTime(0, 0));

class Promotions : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        for (int c : {10, 11, 12}) Insert(QStringLiteral("Clientes"), {{"Codigo", c}, {"Nombre", QStringLiteral("Cliente %1").arg(c)}});
        for (const char* p : {"P1", "P2", "P3"}) Insert(QStringLiteral("Productos"), {{"Codigo", p}, {"Nombre", p}});
    }
    // A new promotion in the component, to post.
    void Fill(TdcPromociones* dc, const QString& code, int tipo, double base, double regalo, const char* precio)
    {
        dc->Append();
        SetFields(dc, code, tipo, base, regalo, precio);
    }
    void SetFields(TdcPromociones* dc, const QString& code, int tipo, double base, double regalo, const char* precio)
    {
        dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(code);
        dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Promo ") + code);
        dc->FieldByName(QStringLiteral("FechaInicio"))->SetAsDateTime(kDia.addDays(-5));
        dc->FieldByName(QStringLiteral("FechaFin"))->SetAsDateTime(kDia);
        dc->FieldByName(QStringLiteral("TipoPromocion"))->SetAsInteger(tipo);
        dc->FieldByName(QStringLiteral("UnidadesCalculoSinCargo"))->SetAsFloat(base);
        dc->FieldByName(QStringLiteral("UnidadesSinCargo"))->SetAsFloat(regalo);
        dc->FieldByName(QStringLiteral("Precio"))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(precio)));
    }
    // The error text of a post, empty when it posts.
    QString PostError(TdcPromociones* dc)
    {
        try {
            dc->Post();
            return QString();
        } catch (const std::exception& e) {
            dc->Cancel();
            return QString::fromUtf8(e.what());
        }
    }
    void Row(const char* code, int clientes, const char* producto, const char* a1 = "", const char* a2 = "",
             const QDateTime& fin = kDia, int estado = 0)
    {
        if (Rows(QStringLiteral("SELECT Codigo FROM Promociones WHERE Codigo = '%1'").arg(QString::fromLatin1(code))).isEmpty())
            Insert(QStringLiteral("Promociones"), {{"Codigo", code}, {"Descripcion", code}, {"FechaInicio", kDia.addDays(-10)},
                                                   {"FechaFin", fin}, {"TipoPromocion", 0}, {"Precio", Money::FromInt(1)},
                                                   {"Clientes", clientes}, {"Estado", estado}});
        Insert(QStringLiteral("PromocionesProductos"),
               {{"Codigo", code}, {"Producto", producto}, {"Atributo1", a1}, {"Atributo2", a2}, {"Atributo3", ""}});
    }
};

// The checks of a promotion, in their order.
TEST_F(Promotions, Checks)
{
    auto dc = Make<TdcPromociones>();
    dc->SelectAll();
    const struct {
        const char* Name;
        int Tipo;
        double Base, Regalo;
        const char* Precio;
        bool FinAntes;
        QString Error; // a part of the message; empty: accepted
    } cases[] = {
        {"end before start", 0, 0, 0, "1", true, QStringLiteral("La \" Fecha Fin Promoción\" es inferior a \"Fecha Inicio Promoción\"")},
        {"price kind without price or discount", 0, 0, 0, "0", false,
         QStringLiteral("Debe rellenar al menus uno de los siguientes campos: Precio, % Dto. 1, % Dto. 2, % Dto. 3")},
        {"price kind with a price", 0, 0, 0, "2", false, QString()},
        {"free units without base units", 1, 0, 1, "0", false,
         QStringLiteral("Debe rellenar los campos: Unid. Base Calculo sin Cargo, Unid. Regalo")},
        {"free units not below the base", 1, 10, 10, "0", false,
         QStringLiteral("Las \"Unid. Regalo\" deben ser inferiores a \"Unid. Base Calculo sin Cargo\"")},
        {"free units below the base", 1, 10, 1, "0", false, QString()},
        {"both kinds need a price too", 2, 10, 1, "0", false, QStringLiteral("Debe rellenar al menus uno")},
        {"both kinds with price and units", 2, 10, 1, "3", false, QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fill(dc.get(), QStringLiteral("C%1").arg(++n), c.Tipo, c.Base, c.Regalo, c.Precio);
        if (c.FinAntes) dc->FieldByName(QStringLiteral("FechaFin"))->SetAsDateTime(kDia.addDays(-6));
        const QString error = PostError(dc.get());
        if (c.Error.isEmpty()) EXPECT_EQ(error, QString());
        else EXPECT_TRUE(error.contains(c.Error)) << error.toStdString();
    }
    // Posted rows are stamped with the user.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, CreadoPorUsuario, ModificadoPorUsuario FROM Promociones ORDER BY Codigo")),
              (QStringList{QStringLiteral("C3|7|7"), QStringLiteral("C6|7|7"), QStringLiteral("C8|7|7")}));
}

// Numbering from counter 47: a number on each new promotion, given back on
// cancel and when the promotion is saved under another code; a number a
// promotion has already brings the counter past the last code.
TEST_F(Promotions, Numbering)
{
    auto dc = Make<TdcPromociones>();
    TNumeracionPromociones numeracion(&owner, conn.get());
    numeracion.Seguir(*dc);
    dc->SelectAll();
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("000001"));
    dc->Cancel();
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("000001"));
    SetFields(dc.get(), QStringLiteral("000001"), 0, 0, 0, "1");
    dc->Cancel();
    // A code typed by hand: the counter's number goes back.
    dc->Append();
    SetFields(dc.get(), QStringLiteral("000050"), 0, 0, 0, "1");
    dc->Post();
    // The counter's number left blank: numbered before the post.
    dc->Append();
    const QString taken = dc->FieldByName(QStringLiteral("Codigo"))->AsString();
    SetFields(dc.get(), taken, 0, 0, 0, "1");
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QString());
    dc->Post();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("000001"));
    // Promotions numbered beyond the counter meanwhile: the counter catches up.
    Insert(QStringLiteral("Promociones"), {{"Codigo", "000002"}, {"Descripcion", "x"}});
    Insert(QStringLiteral("Promociones"), {{"Codigo", "000007"}, {"Descripcion", "x"}});
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("000051"));
    dc->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Promociones ORDER BY Codigo")),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000007"), QStringLiteral("000050")}));
}

// Many customers and products at once: duplicates and those listed skipped,
// all in one transaction; the customer list sets Clientes.
TEST_F(Promotions, CustomersAndProducts)
{
    Insert(QStringLiteral("Promociones"), {{"Codigo", "A"}, {"Descripcion", "A"}, {"Clientes", 0}, {"Precio", Money::FromInt(1)},
                                           {"FechaInicio", kDia}, {"FechaFin", kDia}});
    auto promo = Make<TdcPromociones>();
    auto clientes = Make<TdcPromocionesClientes>();
    auto productos = Make<TdcPromocionesProductos>();
    EXPECT_EQ(clientes->AgregarClientes(QStringLiteral("A"), {10, 11, 10, 0}), 2);
    EXPECT_EQ(clientes->AgregarClientes(QStringLiteral("A"), {11, 12}), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cliente, ClienteNombre, CreadoPorUsuario FROM PromocionesClientes ORDER BY Cliente")),
              (QStringList{QStringLiteral("10|Cliente 10|7"), QStringLiteral("11|Cliente 11|7"), QStringLiteral("12|Cliente 12|7")}));
    // A customer that does not exist: nothing of the call stays.
    EXPECT_THROW(clientes->AgregarClientes(QStringLiteral("A"), {99}), std::exception);
    EXPECT_THROW(productos->AgregarProductos(QStringLiteral("A"), {QStringLiteral("P1"), QStringLiteral("NO")}), std::exception);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM PromocionesProductos")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(productos->AgregarProductos(QStringLiteral("A"), {QStringLiteral(" P1 "), QStringLiteral("P3"), QString(),
                                                                QStringLiteral("P1")}),
              2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, NombreProducto FROM PromocionesProductos ORDER BY Producto")),
              (QStringList{QStringLiteral("P1|P1"), QStringLiteral("P3|P3")}));

    ASSERT_TRUE(promo->SelectByPK(QStringLiteral("A")));
    promo->SincronizarClientes();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Clientes FROM Promociones")), QStringList{QStringLiteral("1")});
    clientes->ExcluirTodos(QStringLiteral("A"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM PromocionesClientes")), QStringList{QStringLiteral("0")});
    promo->SelectByPK(QStringLiteral("A"));
    promo->SincronizarClientes();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Clientes FROM Promociones")), QStringList{QStringLiteral("0")});
}

// The promotion of a sales line.
TEST_F(Promotions, Search)
{
    // P1: a promotion for customer 10 and one for everyone.
    Row("SEL", 1, "P1");
    Insert(QStringLiteral("PromocionesClientes"), {{"Codigo", "SEL"}, {"Cliente", 10}});
    Row("ALL", 0, "P1");
    // P2: attribute rows; the row without attributes of another promotion wins.
    Row("ROJO", 0, "P2", "Rojo");
    Row("NADA", 0, "P2");
    Row("AZULXL", 0, "P2", "AZUL", "XL");
    // P3: two promotions alike on the same day: the lower code, on every
    // backend; one finished, one ended yesterday.
    Row("Z9", 0, "P3", "VERDE");
    Row("B2", 0, "P3", "VERDE");
    Row("A0", 0, "P3", "VERDE", "", kDia, 1);
    Row("A1", 0, "P3", "VERDE", "", kDia.addDays(-1));

    TqzPromocionesVentas search(nullptr, conn.get());
    const struct {
        const char* Name;
        int Cliente;
        const char* Producto;
        int Dims;
        const char *A1, *A2;
        const char* Found; // nullptr: none
    } cases[] = {
        {"selected customer first", 10, "P1", 0, "", "", "SEL"},
        {"another customer: for everyone", 11, "P1", 0, "", "", "ALL"},
        {"no attributes wins over attribute rows", 10, "P2", 2, "ROJO", "S", "NADA"},
        {"product without dimensions takes the first row", 10, "P3", 0, "", "", "B2"},
        {"same attributes: the lower code", 10, "P3", 1, "verde", "", "B2"},
        {"no row matches the variant", 10, "P3", 1, "AZUL", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool found = search.Execute(c.Cliente, QString::fromLatin1(c.Producto), kDia, c.Dims, QString::fromLatin1(c.A1),
                                          QString::fromLatin1(c.A2), QString());
        EXPECT_EQ(found, c.Found != nullptr);
        EXPECT_EQ(search.Codigo, c.Found ? QString::fromLatin1(c.Found) : QString());
    }
    // Without the row of no attributes, an attribute row narrows to its
    // first attribute whatever the others.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM PromocionesProductos WHERE Codigo = 'NADA'"));
    EXPECT_TRUE(search.Execute(10, QStringLiteral("P2"), kDia, 3, QStringLiteral("rojo"), QStringLiteral("M"), QStringLiteral("X")));
    EXPECT_EQ(search.Codigo, QStringLiteral("ROJO"));
    EXPECT_EQ(search.TipoPromocion, 0);
    EXPECT_EQ(search.Precio, Money::FromInt(1));
    EXPECT_TRUE(search.Execute(10, QStringLiteral("P2"), kDia, 2, QStringLiteral("azul"), QStringLiteral("xl"), QString()));
    EXPECT_EQ(search.Codigo, QStringLiteral("AZULXL"));
    EXPECT_FALSE(search.Execute(10, QStringLiteral("P2"), kDia.addDays(1), 2, QStringLiteral("AZUL"), QStringLiteral("XL"), QString()));
    EXPECT_EQ(search.TipoPromocion, 2);
    EXPECT_FALSE(search.Execute(10, QStringLiteral("  "), kDia, 0, QString(), QString(), QString()));
}

} // namespace
