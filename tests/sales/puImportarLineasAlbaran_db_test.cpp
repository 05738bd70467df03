// Importing the lines of another delivery note, once per backend: the lines
// follow the target's last one in steps of 10000 with the source's values,
// without the pending quantities, one package per unit where the source
// had none; nothing goes into a note that is not in edition; the target
// itself can be the source; a line the stock check refuses leaves the
// target as it was and the message names the line. The rows are read back
// from the tables.
#include "sales/puImportarLineasAlbaran.h"

#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "documentosDbTest.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

class ImportarLineas : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        NuevoAlbaran("DEST", 1);
        NuevoAlbaran("ORIG", 1, {{"Estado", 1}});
    }
    bool Importar(const char* origen, const char* destino = "DEST")
    {
        TpuImportarLineasAlbaran importar(nullptr, conn.get());
        importar.NumeroDestino = QString::fromLatin1(destino);
        const bool hecho = importar.ImportarLineas(QString::fromLatin1(origen));
        avisos = importar.Avisos;
        return hecho;
    }
    QStringList avisos; // the stock warnings of the last import
    // Linea|Producto|Unidades|PrecioVenta|Importe|Envases|CantPorEnvase|UnidadesPdtes|CantPdte of a note.
    QStringList Filas(const char* numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Producto, Unidades, PrecioVenta, Importe, CAST(Envases * 100 AS INTEGER) AS E, "
                                   "CAST(CantPorEnvase * 100 AS INTEGER) AS CE, UnidadesPdtes, CantPdte FROM AlbaranesVentasLin "
                                   "WHERE Empresa = 1 AND Numero = '%1' ORDER BY Linea")
                        .arg(QString::fromLatin1(numero)));
    }
    static QString M(const char* texto) { return D(texto).ToSqlText(); }
};

// The lines arrive after the last one, as stored in the source (amounts
// not recomputed), without the pending quantities; a line without packages
// gets one package per unit, one with packages keeps them.
TEST_F(ImportarLineas, LinesFollowTheLastOneWithTheSourceValues)
{
    NuevaLinea("DEST", 30000, "P1", "1", "7", "7");
    NuevaLinea("ORIG", 10000, "P1", "5", "3", "99",
               {{"Envases", 0.0}, {"CantPorEnvase", 0.0}, {"UnidadesPdtes", D("5")}, {"CantPdte", D("5")}});
    NuevaLinea("ORIG", 20000, "P2", "6", "2", "12", {{"Envases", 2.0}, {"CantPorEnvase", 3.0}});
    NuevaLinea("ORIG", 25000, "", "0", "0", "0", {{"Descripcion", "Texto"}, {"Envases", 0.0}});

    ASSERT_TRUE(Importar("ORIG"));

    const QString nulo = QStringLiteral("<null>");
    EXPECT_EQ(Texto(Filas("DEST")),
              Texto({QStringLiteral("30000|P1|%1|%2|%3|<null>|<null>|<null>|<null>").arg(M("1"), M("7"), M("7")),
                     QStringLiteral("40000|P1|%1|%2|%3|500|100|%4|%4").arg(M("5"), M("3"), M("99"), nulo),
                     QStringLiteral("50000|P2|%1|%2|%3|200|300|%4|%4").arg(M("6"), M("2"), M("12"), nulo),
                     QStringLiteral("60000||%1|%1|%1|0|<null>|%2|%2").arg(M("0"), nulo)}));
    // The source is left alone.
    EXPECT_EQ(Filas("ORIG").size(), 3);
}

// Nothing is copied into a note that is not in edition or does not exist,
// and a source without lines imports nothing.
TEST_F(ImportarLineas, NothingIsImportedIntoANoteOutOfEditionOrFromAnEmptyNote)
{
    NuevaLinea("ORIG", 10000, "P1", "1", "3", "3");
    NuevoAlbaran("VACIO", 1);
    struct Caso {
        const char* nombre;
        const char* destino;
        const char* origen;
        int estado; // of the target
    };
    const Caso casos[] = {
        {"printed", "DEST", "ORIG", 1},
        {"invoiced", "DEST", "ORIG", 2},
        {"missing", "NOEXISTE", "ORIG", 0},
        {"empty source", "DEST", "VACIO", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = %1 WHERE Numero = 'DEST'").arg(c.estado));
        EXPECT_FALSE(Importar(c.origen, c.destino));
        EXPECT_TRUE(Filas("DEST").isEmpty());
        EXPECT_TRUE(Filas("NOEXISTE").isEmpty());
    }
}

// Choosing the target itself copies its own lines once more, after them.
TEST_F(ImportarLineas, TheTargetItselfCopiesItsLinesOnceMore)
{
    NuevaLinea("DEST", 10000, "P1", "1", "3", "3", {{"Envases", 1.0}, {"CantPorEnvase", 1.0}});
    NuevaLinea("DEST", 20000, "P2", "2", "4", "8", {{"Envases", 2.0}, {"CantPorEnvase", 1.0}});
    ASSERT_TRUE(Importar("DEST"));
    QStringList productos;
    for (const QString& f : Filas("DEST")) productos << f.section(u'|', 0, 2);
    EXPECT_EQ(productos, (QStringList{QStringLiteral("10000|P1|") + M("1"), QStringLiteral("20000|P2|") + M("2"),
                                      QStringLiteral("30000|P1|") + M("1"), QStringLiteral("40000|P2|") + M("2")}));
}

// A refusal of the stock check on the second line: the first line does not
// stay, the target keeps only its own line, and the message names the line
// and carries the checker's text.
TEST_F(ImportarLineas, AStockRefusalLeavesTheTargetAsItWasAndNamesTheLine)
{
    Exec(QStringLiteral("UPDATE Productos SET Bloqueado = 1 WHERE Codigo = 'P2'"));
    NuevaLinea("DEST", 10000, "P1", "1", "7", "7");
    NuevaLinea("ORIG", 10000, "P1", "2", "3", "6");
    NuevaLinea("ORIG", 20000, "P2", "4", "2", "8");
    NuevaLinea("ORIG", 30000, "P1", "1", "3", "3");
    const QStringList antes = Filas("DEST");
    try {
        Importar("ORIG");
        FAIL() << "the blocked product was imported";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Línea 20000 del Albarán ORIG:\r\n\r\nProducto Bloqueado")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Filas("DEST"), antes);
    // Once the product may move again, the same import goes through.
    Exec(QStringLiteral("UPDATE Productos SET Bloqueado = 0 WHERE Codigo = 'P2'"));
    ASSERT_TRUE(Importar("ORIG"));
    EXPECT_EQ(Filas("DEST").size(), 4);
}

// A stock warning (more units than the 60 of P1 while the company lets
// stock go negative) lets the line in and is kept, naming the line, for the
// window to show.
TEST_F(ImportarLineas, AStockWarningLetsTheLineInAndIsKept)
{
    masters::TqzRegistroEmpresaActiva& registro = masters::RegistroEmpresaActiva();
    const bool avisa = registro.AvisaStockNegativo, permite = registro.PermiteSalidaStockNegativo;
    registro.AvisaStockNegativo = true;
    registro.PermiteSalidaStockNegativo = true;
    NuevaLinea("ORIG", 10000, "P1", "70", "3", "210");
    const bool hecho = Importar("ORIG");
    registro.AvisaStockNegativo = avisa;
    registro.PermiteSalidaStockNegativo = permite;
    EXPECT_TRUE(hecho);
    EXPECT_EQ(Filas("DEST").size(), 1);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().startsWith(QStringLiteral("Línea 10000 del Albarán ORIG:\r\nStock Insuficiente"))) << avisos.first().toStdString();
}

} // namespace
