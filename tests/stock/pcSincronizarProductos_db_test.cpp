// The copy of a product between companies on a real database, once per
// backend: the masters the destination lacks and no others, the note, the
// rows an existing destination lacks, an existing product overwritten but
// for the eight fields that stay, a row the destination refuses left out,
// the copy refused before any write to a user without the products right or
// into a company his group may not use (by every way in), a copy failing
// half way that leaves nothing, and the duplication's destination codes and
// question.
#include "stock/pcSincronizarProductos.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "masters/dmContadores.h"
#include "stock/pcFichaProducto.h"
#include "support/kxTestQuestions.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

class CopiaProductos : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        for (int e : {1, 2, 3})
            Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (%1, 'Empresa %1')").arg(e));
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21), (1, 'Reducido', 10), "
                            "(2, 'General', 20)"));
        Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'CAT', 'Uno'), "
                            "(2, 'CAT', 'Dos')"));
        Exec(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (1, 'Mercaderias', 'M')"));
        Exec(QStringLiteral("INSERT INTO UnidadesMedida (Empresa, Codigo) VALUES (1, 'UD'), (1, 'CAJA')"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Categoria, GrupoContable, TipoIVA, TipoIVAEspecial, "
                            "UnidadMedidaBase, UnidadMedidaVenta, PreveedorHabitual, TCCosteEstandard) VALUES "
                            "(1, 'SRC', 'Origen', 'CAT', 'Mercaderias', 'General', 'Reducido', 'UD', 'CAJA', 44, 7)"));
        Exec(QStringLiteral("INSERT INTO ProductosNotas (Empresa, Producto, Notas) VALUES (1, 'SRC', 'Nota origen')"));
        Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'SRC', 'PVP', 12), "
                            "(1, 'SRC', 'MAYOR', 9)"));
        Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES "
                            "(1, 'SRC', 1, 'ROJO'), (1, 'SRC', 1, 'AZUL')"));
        Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES "
                            "(1, 'SRC', 'CAJA', 12)"));
    }
    void TearDown() override
    {
        SetCompanyRightCheck({});
        StockDatabase::TearDown();
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    // Rows of every company but 1 in the tables a copy writes.
    QStringList Written()
    {
        QStringList rows;
        for (const char* t : {"Productos", "ProductosNotas", "ProductosTarifas", "ProductosVariantes", "ProductosUnidadesMed",
                              "TiposIVA", "ProductosCategorias", "GruposContablesProductos", "UnidadesMedida"})
            rows << QString::fromLatin1(t) + QStringLiteral(": ") +
                        Rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Empresa <> 1").arg(QString::fromLatin1(t))).join(u',');
        return rows;
    }
};

TEST_F(CopiaProductos, CopyToAnotherCompanyBringsTheMissingMasters)
{
    CopiarProducto(conn.get(), 1, QStringLiteral("SRC"), QStringLiteral("DST"), 2);
    // The category company 2 had stays its own; the VAT type it lacked comes,
    // the one it had stays; so do the group and the units.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion FROM ProductosCategorias WHERE Empresa = 2")),
              QStringList{QStringLiteral("CAT|Dos")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre, IVA FROM TiposIVA WHERE Empresa = 2 ORDER BY Nombre")),
              (QStringList{QStringLiteral("General|20"), QStringLiteral("Reducido|10")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM GruposContablesProductos WHERE Empresa = 2")),
              QStringList{QStringLiteral("Mercaderias")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM UnidadesMedida WHERE Empresa = 2 ORDER BY Codigo")),
              (QStringList{QStringLiteral("CAJA"), QStringLiteral("UD")}));
    // The product under its new code, without the supplier link.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, COALESCE(PreveedorHabitual, 0) FROM Productos WHERE Empresa = 2")),
              QStringList{QStringLiteral("DST|Origen|0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Notas FROM ProductosNotas WHERE Empresa = 2")),
              QStringList{QStringLiteral("DST|Nota origen")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Tarifa FROM ProductosTarifas WHERE Empresa = 2 ORDER BY Tarifa")),
              (QStringList{QStringLiteral("DST|MAYOR"), QStringLiteral("DST|PVP")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT CodProducto, Atributo FROM ProductosVariantes WHERE Empresa = 2 ORDER BY Atributo")),
              (QStringList{QStringLiteral("DST|AZUL"), QStringLiteral("DST|ROJO")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, UnidadMedida FROM ProductosUnidadesMed WHERE Empresa = 2")),
              QStringList{QStringLiteral("DST|CAJA")});
}

TEST_F(CopiaProductos, ExistingDestinationKeepsItsDataAndGetsWhatItLacks)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (2, 'DST', 'Propio')"));
    Exec(QStringLiteral("INSERT INTO ProductosNotas (Empresa, Producto, Notas) VALUES (2, 'DST', 'Nota propia')"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (2, 'DST', 'PVP', 99)"));
    Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (2, 'DST', 1, 'ROJO')"));
    CopiarProducto(conn.get(), 1, QStringLiteral("SRC"), QStringLiteral("DST"), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Empresa = 2")), QStringList{QStringLiteral("Propio")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Notas FROM ProductosNotas WHERE Empresa = 2")), QStringList{QStringLiteral("Nota propia")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa, PrecioVenta FROM ProductosTarifas WHERE Empresa = 2 ORDER BY Tarifa")).size(), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioVenta FROM ProductosTarifas WHERE Empresa = 2 AND Tarifa = 'PVP'")).size(), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Atributo FROM ProductosVariantes WHERE Empresa = 2 ORDER BY Atributo")),
              (QStringList{QStringLiteral("AZUL"), QStringLiteral("ROJO")}));
}

// The base copy onto an existing product writes every field of the source
// but the company, the dates of the cost and price updates, the date the
// product was created, the last change and its operator, and the two
// supplier links; the note follows the source's.
TEST_F(CopiaProductos, TheBaseCopyOverwritesAllButEightFields)
{
    Exec(QStringLiteral("UPDATE Productos SET ProveedorUltimo = 45, FechaAlta = '2020-01-01' WHERE Codigo = 'SRC'"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TCCosteEstandard, PreveedorHabitual, "
                        "ProveedorUltimo, FechaAlta, TCActualizada, TVActualizada) VALUES (2, 'DST', 'Propio', 'Otro', 7, 88, 89, "
                        "'2025-05-05', '2025-06-06', '2025-07-07')"));
    Exec(QStringLiteral("INSERT INTO ProductosNotas (Empresa, Producto, Notas) VALUES (2, 'DST', 'Nota propia')"));
    const QString kept = QStringLiteral("SELECT Nombre, TipoIVA, Categoria, PreveedorHabitual, ProveedorUltimo, FechaAlta, "
                                        "TCActualizada, TVActualizada FROM Productos WHERE Empresa = 2");
    const auto fechas = [&](QStringList rows) {
        // Only the day of the dates counts here.
        for (QString& row : rows) {
            QStringList parts = row.split(u'|');
            for (int i = 5; i < parts.size(); ++i) parts[i] = parts[i].left(10);
            row = parts.join(u'|');
        }
        return rows;
    };
    TSincronizarProductos copia(nullptr, conn.get());
    copia.CopyProductoBase(1, QStringLiteral("SRC"), QStringLiteral("DST"), 2);
    EXPECT_EQ(fechas(Rows(kept)), QStringList{QStringLiteral("Origen|General|CAT|88|89|05-05-2025|06-06-2025|07-07-2025")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Notas FROM ProductosNotas WHERE Empresa = 2")), QStringList{QStringLiteral("Nota origen")});
    // The base copy brings no tariffs, variants or units.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosTarifas WHERE Empresa = 2")), QStringList{QStringLiteral("0")});
    // A source without a note leaves the destination's as it is, and a new
    // product gets none.
    Exec(QStringLiteral("DELETE FROM ProductosNotas WHERE Empresa = 1"));
    Exec(QStringLiteral("UPDATE ProductosNotas SET Notas = 'Nota segunda' WHERE Empresa = 2"));
    copia.CopyProductoBase(1, QStringLiteral("SRC"), QStringLiteral("DST"), 2);
    copia.CopyProductoBase(1, QStringLiteral("SRC"), QStringLiteral("NUEVO"), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Notas FROM ProductosNotas WHERE Empresa = 2")),
              QStringList{QStringLiteral("DST|Nota segunda")});
    // Nothing for an empty code.
    copia.CopyProductoBase(1, QStringLiteral(" "), QStringLiteral("OTRO"), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Productos WHERE Empresa = 2 ORDER BY Codigo")),
              (QStringList{QStringLiteral("DST"), QStringLiteral("NUEVO")}));
}

// A tariff the destination refuses (it ends before it starts) is left out
// without a word; the rest are copied.
TEST_F(CopiaProductos, ARowTheDestinationRefusesIsLeftOut)
{
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, FechaInicio, FechaFin) VALUES "
                        "(1, 'SRC', 'ZZ', '2024-05-01', '2024-01-01')"));
    TkxScriptedQuestions q;
    CopiarProducto(conn.get(), 1, QStringLiteral("SRC"), QStringLiteral("DST"), 2);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa FROM ProductosTarifas WHERE Empresa = 2 ORDER BY Tarifa")),
              (QStringList{QStringLiteral("MAYOR"), QStringLiteral("PVP")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosVariantes WHERE Empresa = 2")), QStringList{QStringLiteral("2")});
    EXPECT_TRUE(q.Asked.isEmpty());
}

TEST_F(CopiaProductos, RefusedBeforeAnyWrite)
{
    Session().UserLoggedIn = true;
    Session().UserCanDelete = true;
    SetCompanyRightCheck([](int company) { return company != 3; });
    const QStringList before = Written();
    // A company the user's group may not use.
    EXPECT_THROW(CopiarProducto(conn.get(), 1, QStringLiteral("SRC"), QStringLiteral("DST"), 3), EkxException);
    TDuplicacionProducto d;
    d.Origen = QStringLiteral("SRC");
    d.EmpresaDestino = 3;
    EXPECT_THROW(DuplicarProducto(conn.get(), d), EkxException);
    // A user who may only read products.
    Session().UserProductsRight = 1;
    EXPECT_THROW(CopiarProducto(conn.get(), 1, QStringLiteral("SRC"), QStringLiteral("DST"), 2), EStop);
    d.EmpresaDestino = 2;
    EXPECT_THROW(DuplicarProducto(conn.get(), d), EStop);
    // The copier itself, whoever calls it.
    TSincronizarProductos copia(nullptr, conn.get());
    EXPECT_THROW(copia.CopyProducto(1, QStringLiteral("SRC"), QStringLiteral("DST"), 2), EStop);
    EXPECT_THROW(copia.CopyProductoBase(1, QStringLiteral("SRC"), QStringLiteral("DST"), 2), EStop);
    Session().UserProductsRight = 0;
    EXPECT_THROW(copia.CopyProducto(1, QStringLiteral("SRC"), QStringLiteral("DST"), 3), EkxException);
    EXPECT_THROW(copia.CopyProductoBase(1, QStringLiteral("SRC"), QStringLiteral("DST"), 3), EkxException);
    EXPECT_EQ(Written(), before);
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM Contadores")).isEmpty());
}

TEST_F(CopiaProductos, FailureHalfWayLeavesNothing)
{
    // The category company 2 lacks is written before the VAT type, which
    // company 1 does not have either: its key error stops the copy.
    Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'CAT2', 'Otra')"));
    Exec(QStringLiteral("UPDATE Productos SET Categoria = 'CAT2', TipoIVAEspecial = 'Ninguno' WHERE Codigo = 'SRC'"));
    const QStringList before = Written();
    try {
        CopiarProducto(conn.get(), 1, QStringLiteral("SRC"), QStringLiteral("DST"), 2);
        FAIL() << "the copy went through";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se ha copiado el Producto SRC en DST de la Empresa 2: ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Written(), before);
}

TEST_F(CopiaProductos, DuplicationCodes)
{
    const QDate today = QDate::currentDate();
    auto counter = Make<masters::TdcContadores>();
    // Within the company "[Automatico]" takes the next number of counter 2.
    const QString next = counter->GetNextNumber(kContadorProductos, 0, today, false, QStringLiteral("00000"));
    counter->ReturnNumber(kContadorProductos, 0, today, next);
    EXPECT_EQ(PropuestaCodigoDestino(0, QStringLiteral("SRC")), kCodigoAutomatico);
    EXPECT_EQ(PropuestaCodigoDestino(1, QStringLiteral("SRC")), kCodigoAutomatico);
    EXPECT_EQ(PropuestaCodigoDestino(2, QStringLiteral("SRC")), QStringLiteral("SRC"));
    TDuplicacionProducto d;
    d.Origen = QStringLiteral("SRC");
    d.Destino = QStringLiteral("[automatico]");
    DuplicarProducto(conn.get(), d);
    EXPECT_TRUE(d.Copiado);
    EXPECT_EQ(d.Codigo, next);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa FROM ProductosTarifas WHERE Empresa = 1 AND Producto = '%1' ORDER BY Tarifa").arg(next)),
              (QStringList{QStringLiteral("MAYOR"), QStringLiteral("PVP")}));
    // The same code in the same company is refused.
    d.Destino = QStringLiteral("src");
    EXPECT_THROW(DuplicarProducto(conn.get(), d), EStop);
    // Another company keeps the code.
    d.Destino.clear();
    d.EmpresaDestino = 2;
    DuplicarProducto(conn.get(), d);
    EXPECT_EQ(d.Codigo, QStringLiteral("SRC"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Productos WHERE Empresa = 2")), QStringList{QStringLiteral("SRC")});
    // An unknown company stops.
    d.EmpresaDestino = 9;
    EXPECT_THROW(DuplicarProducto(conn.get(), d), EkxDCRecordNotFound);
}

TEST_F(CopiaProductos, DuplicationOntoAnExistingProductAsksFirst)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (2, 'DST', 'Propio')"));
    Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
                        "(1, 'SRC', 1, 'SRC', 1)"));
    TDuplicacionProducto d;
    d.Origen = QStringLiteral("SRC");
    d.Destino = QStringLiteral("DST");
    d.EmpresaDestino = 2;
    const QStringList before = Written();
    {
        TkxScriptedQuestions q;
        q.Answers = {mrNo};
        DuplicarProducto(conn.get(), d);
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_EQ(q.Asked[0].Message, QStringLiteral("El Coódigo DST ya existe. ¿Desea continuar?"));
    }
    EXPECT_FALSE(d.Copiado);
    EXPECT_EQ(Written(), before);
    {
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        DuplicarProducto(conn.get(), d);
    }
    EXPECT_TRUE(d.Copiado);
    EXPECT_TRUE(d.Conjunto);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosTarifas WHERE Empresa = 2")), QStringList{QStringLiteral("2")});
}

} // namespace
