// The builder of transfers for code outside the transfer window, once per
// backend: the header of the user's centre numbered by counter 15 of its
// series at its date, refused inside the protected stock period; the
// lines 10000 apart (again from 10000 on the next header), a product line
// carrying the product's name, attributes, base unit and free fields
// whatever description it was given, a line without product its
// description, an unknown product refused. Nothing is posted by the
// builder: the test posts what it keeps. Expected rows are written by hand
// from the rows the test makes.
#include "stock/puCrearTraspaso.h"

#include "traspasosDatabase.h"

#include "framework/data/kxFields.h"
#include "stock/dmTraspasos.h"
#include "support/kxTestEmpresa.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

class CrearTraspaso : public TraspasosDatabase {
protected:
    std::string Texto(const QString& sql) { return Unidas(sql).toStdString(); }
    static TField* F(const TkxDataComponent* dc, const char* nombre) { return dc->FieldByName(QString::fromLatin1(nombre)); }
};

TEST_F(CrearTraspaso, AHeaderAndItsLinesAsANewTransferOfTheCentre)
{
    Exec(QStringLiteral("UPDATE Productos SET Atributo1 = 'ROJO', Atributo4 = 'XL', UnidadMedidaBase = 'UD', LibreClave1 = 'K1', "
                        "LibreNumerico1 = 7.5, LibreTexto1 = NULL WHERE Empresa = 1 AND Codigo = 'P'"));
    conn->BeginTrans();
    TpuTraspaso builder(nullptr, conn.get());
    TdcTraspasosProductosCab* cab = builder.NuevoTraspaso(3, QStringLiteral("ALM"), QStringLiteral("NORTE"), Dia(12));
    // Not posted yet: the caller sets what it wants first.
    EXPECT_EQ(cab->GetState(), TDataSetState::Insert);
    F(cab, "Comentario")->SetAsString(QStringLiteral("Del builder"));
    cab->Post();
    struct {
        const char* Producto;
        const char* Descripcion;
        const char* Unidades;
    } lineas[] = {{"P", "Otra descripcion", "4"}, {"", "Solo texto", "0"}, {"E12", "", "2"}};
    for (const auto& l : lineas)
        builder.AddLinea(QString::fromLatin1(l.Producto), QString::fromLatin1(l.Descripcion), D(l.Unidades), D(l.Unidades),
                         QStringLiteral("NORTE"), QStringLiteral("ALM"))
            ->Post();
    conn->CommitTrans();
    EXPECT_EQ(Texto(QStringLiteral("SELECT Numero, Serie, Centro, AlmacenOrigen, AlmacenDestino, Comentario, Operador FROM "
                                   "TraspasosProductosCab")),
              "TC0008|3|CEN|ALM|NORTE|Del builder|7");
    EXPECT_EQ(Filas(QStringLiteral("SELECT Fecha, FechaCreado FROM TraspasosProductosCab")).value(0).left(10), QStringLiteral("12-03-2026"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 15 AND Serie = 3")), "TC0008");
    EXPECT_EQ(Texto(QStringLiteral("SELECT Linea, Numero, Producto, Descripcion, Atributo1, Atributo4, UnidadMedida, AlmacenOrigen, "
                                   "AlmacenDestino, Unidades, Cantidad, LibreClave1, LibreNumerico1, LibreTexto1 FROM TraspasosProductosLin "
                                   "ORDER BY Linea")),
              "10000|TC0008|P|Producto P|ROJO|XL|UD|ALM|NORTE|4|4|K1|7.5| "
              "20000|TC0008||Solo texto||||ALM|NORTE|0|0||| "
              "30000|TC0008|E12|Cajas de 12||||ALM|NORTE|2|2|||");

    // The next header numbers its lines from 10000 again.
    TdcTraspasosProductosCab* otro = builder.NuevoTraspaso(3, QStringLiteral("NORTE"), QStringLiteral("ALM"), Dia(12));
    otro->Post();
    builder.AddLinea(QStringLiteral("P"), QString(), D("1"), D("1"), QStringLiteral("ALM"), QStringLiteral("NORTE"))->Post();
    EXPECT_EQ(Texto(QStringLiteral("SELECT Numero, Linea FROM TraspasosProductosLin WHERE Numero = 'TC0009'")), "TC0009|10000");
}

TEST_F(CrearTraspaso, TheProtectedPeriodAndAnUnknownProductAreRefused)
{
    KxPeriodoProtegido(*conn, 1, QDate(2026, 3, 20));
    TpuTraspaso builder(nullptr, conn.get());
    EXPECT_TRUE(Intentar([&] { builder.NuevoTraspaso(3, QStringLiteral("ALM"), QStringLiteral("NORTE"), Dia(12)); })
                    .startsWith(QStringLiteral("Periodo Bloqueado")));
    // The day itself passes.
    TdcTraspasosProductosCab* cab = builder.NuevoTraspaso(3, QStringLiteral("ALM"), QStringLiteral("NORTE"), Dia(20));
    cab->Post();
    EXPECT_FALSE(Intentar([&] {
                     builder.AddLinea(QStringLiteral("NOEXISTE"), QString(), D("1"), D("1"), QStringLiteral("NORTE"), QStringLiteral("ALM"));
                 }).isEmpty());
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin")), "0");
}

} // namespace
