// The price list's query and prices on a real database, once per backend:
// without a tariff, with a tariff (a product with rows only for other
// tariffs still listed once), the net price per unit of measure with a unit
// quantity of 0, the VAT-inclusive prices, the net cost with and without
// the levy, restricted products, and a tariff text that is bound, never
// part of the statement. Expected prices were worked out with Python's
// decimal module (four decimals halves to even, amounts to two decimals
// halves away from zero).
#include "products/kxListadoTarifas.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliares.h"
#include "masters/mastersSchema.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/productsSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace products;

namespace {

class ListadoTarifas : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, ProductsTables());
        });
        for (const char* sql : {
                 "INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21), (1, 'Reducido', 10)",
                 // P1 plain; P2 with a tariff T1 by boxes of 12 and a cost;
                 // P3 with a row of T2 only; P4 sold in packs of 0 units, its
                 // base unit of 3; P5 restricted; P6 a mixed-VAT kit.
                 "INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TVTarifaVenta, UnidadMedidaVenta, UnidadMedidaBase, "
                 "TCCosteEstandard, TCDto1, TCDto2, TCRecargo1, TCRecargo2, IPV, AccesoRestringido) VALUES "
                 "(1, 'P1', 'Uno', 'General', 12.5, 'UD', NULL, 0, 0, 0, 0, 0, 0, 0), "
                 "(1, 'P2', 'Dos', 'General', 10, 'UD', 'UD', 5, 10, 5, 0.3, 0.2, 0.1, 0), "
                 "(1, 'P3', 'Tres', 'General', 3, NULL, 'KG', 0, 0, 0, 0, 0, 0, 0), "
                 "(1, 'P4', 'Cuatro', 'Reducido', 7, 'PACK', 'UD', 0, 0, 0, 0, 0, 0, 0), "
                 "(1, 'P5', 'Cinco', 'General', 1, NULL, NULL, 0, 0, 0, 0, 0, 0, 1), "
                 "(1, 'P6', 'Seis', 'Lote', 4, NULL, NULL, 0, 0, 0, 0, 0, 0, 0)",
                 "INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES "
                 "(1, 'P2', 'CAJA', 12), (1, 'P4', 'PACK', 0), (1, 'P4', 'UD', 3)",
                 "INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Unidad, PrecioVenta, Dto) VALUES "
                 "(1, 'P2', 'T1', 'CAJA', 10, 15), (1, 'P3', 'T2', NULL, 99, 0)",
             })
            conn->ExecuteDirect(QString::fromLatin1(sql));
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // One line per row: code|tariff|unit|quantity|price|dto|net|net per unit|with VAT|net with VAT|cost.
    QString Run(const QString& tarifa, bool ipv = true, const QString& idioma = QString())
    {
        std::unique_ptr<TdcProductos> productos(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
        std::unique_ptr<TdcProductosCategorias> categorias(CreateDataComponent<TdcProductosCategorias>(nullptr, conn.get()));
        std::unique_ptr<masters::TdcTiposIVA> tipos(CreateDataComponent<masters::TdcTiposIVA>(nullptr, conn.get()));
        TkxQueryMaker maker;
        maker.Sources.Add(productos.get());
        maker.Sources.Add(categorias.get());
        maker.Sources.Add(tipos.get());
        maker.Columns.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
        maker.Order.Add(QStringLiteral("Productos"), QStringLiteral("Codigo"));
        DefinirConsultaListadoTarifas(maker, tarifa, idioma, ipv);
        maker.Prepare();
        maker.Open();
        struct TDoble : TPrecioConIVALote {
            Money PrecioConIVA(const QString&, Money tarifa) override { return tarifa * 2; }
        } lote;
        QStringList lines;
        TDataSet* q = maker.GetQuery();
        for (q->First(); !q->Eof(); q->Next()) {
            const TFilaListadoTarifas fila = LeerFilaListadoTarifas(*q, !tarifa.isEmpty(), !idioma.isEmpty());
            const TPreciosListadoTarifas p = CalcularPreciosListadoTarifas(fila);
            lines << QStringList{fila.Codigo,
                                 fila.Tarifa,
                                 p.Unidad,
                                 p.Cantidad ? p.Cantidad->ToSqlText() : QStringLiteral("-"),
                                 p.Precio.ToSqlText(),
                                 p.Dto.ToSqlText(),
                                 p.Neto.ToSqlText(),
                                 p.NetoUnidad.ToSqlText(),
                                 PrecioConIVAListado(fila, p.Precio, 2, &lote).ToSqlText(),
                                 PrecioConIVAListado(fila, p.Neto, 2, &lote).ToSqlText(),
                                 fila.CosteNeto.ToSqlText()}
                             .join(u'|') +
                         (idioma.isEmpty() ? QString() : u'|' + fila.Traduccion);
        }
        return lines.join(u'\n');
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

TEST_F(ListadoTarifas, WithoutATariffEveryProductOnceAtItsOwnPrice)
{
    EXPECT_EQ(Run(QString()).toStdString(), (QStringList{
                                  "P1||UD|-|12.5|0|12.5|12.5|15.13|15.13|0",
                                  "P2||UD|-|10|0|10|10|12.1|12.1|4.875",
                                  "P3||KG|-|3|0|3|3|3.63|3.63|0",
                                  "P4||PACK|0|7|0|7|2.3333|7.7|7.7|0",
                                  "P5|||-|1|0|1|1|1.21|1.21|0",
                                  "P6|||-|4|0|4|4|8|8|0",
                              }).join(u'\n').toStdString());
}

TEST_F(ListadoTarifas, WithATariffItsRowsAndEveryOtherProductOnce)
{
    // P2: 10.00 less 15 % by boxes of 12: net 8.50, 0.7083 a unit. P3 has
    // only a row of T2: listed with its own price. The cost without the levy.
    EXPECT_EQ(Run(QStringLiteral("T1"), false).toStdString(), (QStringList{
                                                    "P1||UD|-|12.5|0|12.5|12.5|15.13|15.13|0",
                                                    "P2|T1|CAJA|12|10|15|8.5|0.7083|12.1|10.29|4.775",
                                                    "P3||KG|-|3|0|3|3|3.63|3.63|0",
                                                    "P4||PACK|0|7|0|7|2.3333|7.7|7.7|0",
                                                    "P5|||-|1|0|1|1|1.21|1.21|0",
                                                    "P6|||-|4|0|4|4|8|8|0",
                                                }).join(u'\n').toStdString());
}

TEST_F(ListadoTarifas, ATariffTextIsAValueNotPartOfTheStatement)
{
    const QStringList rows = Run(QStringLiteral("T1') OR ('1'='1")).split(u'\n');
    ASSERT_EQ(rows.size(), 6);
    for (const QString& row : rows) EXPECT_EQ(row.section(u'|', 1, 1), QString()) << row.toStdString();
}

TEST_F(ListadoTarifas, RestrictedProductsOnlyForUsersWithTheRight)
{
    Session().UserLoggedIn = true;
    for (bool right : {false, true}) {
        Session().UserRestrictedAreaAccess = right;
        QStringList codes;
        for (const QString& row : Run(QStringLiteral("T1")).split(u'\n')) codes << row.section(u'|', 0, 0);
        EXPECT_EQ(codes.contains(QStringLiteral("P5")), right);
        EXPECT_EQ(codes.size(), right ? 6 : 5);
    }
}

TEST_F(ListadoTarifas, ALanguageAddsTheTranslationAndLeavesNoProductOut)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosTraducciones (Empresa, Codigo, Idioma, Nombre) VALUES "
                                       "(1, 'P1', 'EN', 'One'), (1, 'P1', 'FR', 'Un'), (1, 'P2', 'FR', 'Deux')"));
    for (const auto& [idioma, traducciones] :
         {std::pair{QStringLiteral("EN"), QStringList{"One", "", "", "", "", ""}},
          std::pair{QStringLiteral("EN' OR '1'='1"), QStringList{"", "", "", "", "", ""}}}) {
        QStringList found;
        for (const QString& row : Run(QStringLiteral("T1"), true, idioma).split(u'\n')) found << row.section(u'|', -1);
        EXPECT_EQ(found, traducciones) << idioma.toStdString();
    }
}
