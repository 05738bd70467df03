// The packages of a transfer on a real database, once per backend: the SSCC
// drawn from counter 28 with the company's GS1 prefix (the codes worked out
// by python3-stdnum's ean.calc_check_digit on the 17 digits), the lines
// still to pack and the completeness test (a line of no containers has
// nothing to pack), lines added to a package all or none, the pallets read
// made packages, the first package without SSCC and the totals per unit of
// measure of a package's lines, and the spreadsheet packing list. Figures
// are worked out by hand from the rows each test writes.
#include "stock/pcEmbalajesTraspasos.h"

#include "traspasosDatabase.h"

#include "framework/data/kxDBQuery.h"
#include "masters/qzParametrosEmpresa.h"
#include "stock/stockLectores.h"
#include "stock/stockPackingExcel.h"
#include "support/kxTestCertificate.h"
#include "support/kxTestDb.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace stock;

namespace {

class EmbalajesTraspasos : public TraspasosDatabase {
protected:
    // Transfer T1: line 10000 of P with 10 containers, 20000 of E12 (CAJA)
    // with 4, 30000 of P with none, 40000 a text line; package 10000 holds
    // 3 of line 10000 and all 4 of line 20000.
    void SetUp() override
    {
        TraspasosDatabase::SetUp();
        Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Serie, Fecha, AlmacenOrigen, AlmacenDestino, Estado, "
                            "FechaCreado) VALUES (1, 'T1', 3, %1, 'ALM', 'NORTE', 0, %1)")
                 .arg(Fecha(Dia(9))));
        Exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, Descripcion, AlmacenOrigen, "
                            "AlmacenDestino, UnidadMedida, Unidades, Cantidad, Envases, CantPorEnvase, NumeroSerie) VALUES "
                            "(1, 'T1', 10000, 'P', 'Producto P', 'ALM', 'NORTE', NULL, 10, 10, 10, 1, 'L7'), "
                            "(1, 'T1', 20000, 'E12', 'Cajas de 12', 'ALM', 'NORTE', 'CAJA', 48, 4, 4, 12, NULL), "
                            "(1, 'T1', 30000, 'P', 'Sin envases', 'ALM', 'NORTE', NULL, 1, 1, 0, 1, NULL), "
                            "(1, 'T1', 40000, NULL, 'Texto', NULL, NULL, NULL, 0, 0, 0, 1, NULL)"));
        Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos, EAN) VALUES (1, 'T1', 10000, '100123450000000178')"));
        Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                            "(1, 'T1', 10000, 10000, 3), (1, 'T1', 10000, 20000, 4)"));
    }
    QStringList Pendientes()
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        SQLLineasPdtesEmbalar(1, QStringLiteral("T1")).Aplicar(q);
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("Linea"))->AsString() + u'|' + q.FieldByName(QStringLiteral("CALEnvasesAsignados"))->AsString() +
                     u'|' + q.FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsString();
        return r;
    }
    std::string Contenido()
    {
        return Unidas(QStringLiteral("SELECT Pos, Linea, Cantidad FROM TraspasosProductosEmbalajesContenido ORDER BY Pos, Linea")).toStdString();
    }
};

TEST_F(EmbalajesTraspasos, AnSSCCTakesTheNextNumberOfCounter28AndTheCompanysPrefix)
{
    Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 28, 0, %1, '16')")
             .arg(Fecha(Dia(1, 1))));
    // No prefix: a conversion error and no number drawn.
    EXPECT_FALSE(Intentar([&] { NuevoSSCC(conn.get()); }).isEmpty());
    EXPECT_EQ(Unidas(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 28")), QStringLiteral("16"));

    masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("NumeroEANFabricante"), QStringLiteral("12345"));
    // "1" + "0012345" + "000000017" + 8 and the next, by python3-stdnum.
    EXPECT_EQ(NuevoSSCC(conn.get()), QStringLiteral("100123450000000178"));
    EXPECT_EQ(NuevoSSCC(conn.get()), QStringLiteral("100123450000000185"));
    EXPECT_EQ(Unidas(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 28")), QStringLiteral("18"));
}

// A line with 10 containers of which 3 are packed offers 7; a line without
// containers and a text line offer nothing and do not stop the print; once
// the 7 go in, everything is packed.
TEST_F(EmbalajesTraspasos, TheLinesLeftToPackAndTheCompletenessTest)
{
    EXPECT_EQ(Pendientes(), QStringList{QStringLiteral("10000|3|7")});
    EXPECT_FALSE(EmbalajeCompleto(conn.get(), 1, QStringLiteral("T1")));
    // Another transfer's number finds nothing of T1, and a quote in the
    // number is only a character of it.
    EXPECT_TRUE(EmbalajeCompleto(conn.get(), 1, QStringLiteral("T1' OR '1'='1")));

    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos) VALUES (1, 'T1', 20000)"));
    AgregarLineasEmbalajeTraspaso(conn.get(), QStringLiteral("T1"), 20000, {{10000, D("7")}});
    EXPECT_TRUE(Pendientes().isEmpty());
    EXPECT_TRUE(EmbalajeCompleto(conn.get(), 1, QStringLiteral("T1")));
    // A line with containers and no content at all is not complete.
    Exec(QStringLiteral("UPDATE TraspasosProductosLin SET Envases = 2 WHERE Linea = 30000"));
    EXPECT_FALSE(EmbalajeCompleto(conn.get(), 1, QStringLiteral("T1")));
}

// More than the line's containers is refused and nothing of the call stays.
TEST_F(EmbalajesTraspasos, LinesAreAddedToAPackageAllOrNone)
{
    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos) VALUES (1, 'T1', 20000)"));
    const QString error =
        Intentar([&] { AgregarLineasEmbalajeTraspaso(conn.get(), QStringLiteral("T1"), 20000, {{30000, D("0")}, {10000, D("11")}}); });
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Contenido(), "10000|10000|3 10000|20000|4");
    EXPECT_THAT(Intentar([&] { AgregarLineasEmbalajeTraspaso(conn.get(), QStringLiteral("T1"), 20000, {{10000, D("11")}}); }).toStdString(),
                testing::HasSubstr("El valor no puede ser superior al campo \"Cantidad Total\" "));
    EXPECT_THAT(Intentar([&] { AgregarLineasEmbalajeTraspaso(conn.get(), QStringLiteral("T1"), 20000, {{10000, D("0")}}); }).toStdString(),
                testing::HasSubstr("El valor no puede ser inferior o igual a 0"));
    AgregarLineasEmbalajeTraspaso(conn.get(), QStringLiteral("T1"), 20000, {{10000, D("7")}});
    EXPECT_EQ(Contenido(), "10000|10000|3 10000|20000|4 20000|10000|7");
    EXPECT_EQ(SiguientePosEmbalaje(conn.get(), 1, QStringLiteral("T1")), 30000);
    EXPECT_EQ(SiguientePosEmbalaje(conn.get(), 1, QStringLiteral("T2")), 10000);
}

// Readings matched to no line or read twice make nothing; each other makes
// a package after the last with its SSCC and what was read, even beyond
// the line's containers.
TEST_F(EmbalajesTraspasos, PalletsReadBecomePackagesAfterTheLast)
{
    const QList<TLineaDocumentoPalet> lineas = LineasPaletTraspaso(conn.get(), QStringLiteral("T1"));
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[0].Lote, QStringLiteral("L7"));
    EXPECT_EQ(lineas[1].Envases, D("4"));
    auto lectura = [](const char* sscc, int linea, const char* cantidad, bool duplicado = false) {
        TLecturaPalet l;
        l.SSCC = QString::fromLatin1(sscc);
        l.LiniaDocumento = linea;
        l.CantPorPalet = D(cantidad);
        l.Duplicado = duplicado;
        return l;
    };
    const int hechos = ImportarPaletsTraspaso(conn.get(), QStringLiteral("T1"),
                                              {lectura("100123450000000185", 10000, "5"), lectura("100123450000000192", -1, "2"),
                                               lectura("100123450000000185", 10000, "5", true), lectura("100123450000000208", 20000, "40")});
    EXPECT_EQ(hechos, 2);
    EXPECT_EQ(Unidas(QStringLiteral("SELECT Pos, EAN FROM TraspasosProductosEmbalajes ORDER BY Pos")).toStdString(),
              "10000|100123450000000178 20000|100123450000000185 30000|100123450000000208");
    EXPECT_EQ(Contenido(), "10000|10000|3 10000|20000|4 20000|10000|5 30000|20000|40");
}

TEST_F(EmbalajesTraspasos, TheFirstPackageWithoutSSCC)
{
    EXPECT_EQ(PrimerEmbalajeSinSSCC(conn.get(), 1, QStringLiteral("T1")), 0);
    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos, EAN) VALUES (1, 'T1', 30000, '  '), "
                        "(1, 'T1', 20000, NULL)"));
    EXPECT_EQ(PrimerEmbalajeSinSSCC(conn.get(), 1, QStringLiteral("T1")), 20000);
    EXPECT_EQ(TextoSSCCEnBlanco(QStringLiteral("SSCC")), QStringLiteral("El Campo: SSCC no puede quedar en blanco"));
}

// The units of the package's lines make their own groups (P has none,
// E12 is in CAJA), compared without case.
TEST_F(EmbalajesTraspasos, APackagesTotalsGoByTheUnitOfMeasureOfItsLines)
{
    Exec(QStringLiteral("UPDATE TraspasosProductosLin SET UnidadMedida = 'caja' WHERE Linea = 30000"));
    Exec(QStringLiteral("UPDATE TraspasosProductosLin SET Envases = 2 WHERE Linea = 30000"));
    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                        "(1, 'T1', 10000, 30000, 2)"));
    const TTotalesEmbalaje t = TotalesContenido(conn.get(), 1, QStringLiteral("T1"), 10000);
    ASSERT_EQ(t.Unidades.size(), 2);
    EXPECT_EQ(t.Unidades[0].Unidad, QString());
    EXPECT_EQ(t.Unidades[0].Total, D("3"));
    EXPECT_EQ(t.Unidades[1].Unidad, QStringLiteral("CAJA"));
    EXPECT_EQ(t.Unidades[1].Total, D("6"));
    EXPECT_EQ(t.Total, D("9"));
}

} // namespace

// The spreadsheet packing list: the title row, then a row per package
// content, by package and line, read back with openpyxl (Debian's Python).
// A package of two lines gives two rows of its SSCC, each with the EAN of
// its own line's unit of measure (none for P, sold by the unit); "Unid" is
// CantPorEnvase times the containers (12 x 4 = 48). Worked out by hand from
// the rows written here.
TEST_F(EmbalajesTraspasos, TheSpreadsheetPackingListHasARowPerPackageContent)
{
    Exec(QStringLiteral("UPDATE TraspasosProductosCab SET TransMatricula = '1234-BCD' WHERE Numero = 'T1'"));
    Exec(QStringLiteral("UPDATE TraspasosProductosLin SET FechaCaducidad = %1 WHERE Linea = 10000").arg(Fecha(Dia(31, 12))));
    Exec(QStringLiteral("UPDATE ProductosUnidadesMed SET EAN = '8400000000028' WHERE Producto = 'E12' AND UnidadMedida = 'CAJA'"));
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad, EAN) VALUES "
                        "(1, 'E12', 'PALET', 480, '8400000000035')"));
    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos, EAN) VALUES (1, 'T1', 20000, '100123450000000185')"));
    Exec(QStringLiteral("INSERT INTO TraspasosProductosEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) VALUES "
                        "(1, 'T1', 20000, 10000, 7)"));
    EXPECT_EQ(NombrePackingListExcel(QStringLiteral("TC0008")), QStringLiteral("TC0008.xlsx"));

    const QString fichero = KxTestFilePath(QStringLiteral("packing_list_t1.xlsx"));
    QFile::remove(fichero);
    EscribirPackingListExcel(conn.get(), QStringLiteral("T1"), fichero);
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
        "for row in ws.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else (v.strftime('%d-%m-%Y') if hasattr(v, 'strftime') else str(v)) for v in row))\n");
    const QStringList filas =
        KxRunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, fichero}).Output.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_THAT(filas, ::testing::ElementsAre(
                           "Cliente|Fecha|Matricula|Almacén|Artículo|Palets|Cajas|Unid|Hora|SSCC|Lote|FechaCad|DescParte|NumParte|"
                           "DescArt|CodPalProv|CodBarras|CodPalet",
                           "Empresa 1|09-03-2026|1234-BCD|NORTE|P|0|3|3|0|100123450000000178|L7|31-12-2026||T1|Producto P|||",
                           "Empresa 1|09-03-2026|1234-BCD|NORTE|E12|0|4|48|0|100123450000000178||||T1|Cajas de 12||8400000000028|",
                           "Empresa 1|09-03-2026|1234-BCD|NORTE|P|0|7|7|0|100123450000000185|L7|31-12-2026||T1|Producto P|||"));
    // A file that cannot be written stops with the writer's error.
    EXPECT_FALSE(Intentar([&] { EscribirPackingListExcel(conn.get(), QStringLiteral("T1"), QStringLiteral("/nonexistent/x/t1.xlsx")); })
                     .isEmpty());
}
