// The editing rules of the warehouse transfers on a real database, once per
// backend, the database writing each line's movements: the number from
// counter 15 of the user's centre's series, the centre, warehouse and
// project rules, the protected period, finalising and stepping back (also
// against a second program that finalised first), the lines' numbers and
// "Insertar", the "es 0" question, the warehouses of a line, the exit check
// with an edited line's old units given back, the three barcode branches,
// units of measure, the price at the movement's cost, the variant messages
// and the reader's rows written in one transaction. Expected figures are
// worked out by hand from the rows each test writes.
#include "stock/pcEdicionTraspasos.h"

#include "traspasosDatabase.h"

#include "framework/data/kxFields.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/qzStock.h"
#include "stock/stockLectores.h"
#include "support/kxTestEmpresa.h"

#include "support/kxTestWorkers.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace stock;

namespace {

class EdicionTraspasos : public TraspasosDatabase {
protected:
    void TearDown() override
    {
        c.reset();
        TraspasosDatabase::TearDown();
    }
    TpcEdicionTraspasos& Componente(TkxConnection* connection = nullptr)
    {
        c = std::make_unique<TpcEdicionTraspasos>(nullptr, connection ? connection : conn.get());
        c->OpenTraspaso(QString());
        c->MostrarInfo = [this](const QString& t) { info << t; };
        c->Pitido = [this] { ++pitidos; };
        return *c;
    }
    TField* L(const char* campo) { return c->Lin()->FieldByName(QString::fromLatin1(campo)); }
    TField* C(const char* campo) { return c->Cab()->FieldByName(QString::fromLatin1(campo)); }
    // A new transfer from ALM to NORTE (unless one is shown) and a new
    // line typed with its product.
    void NuevaLinea(const char* producto)
    {
        if (c->Cab()->GetState() == TDataSetState::Browse && c->Cab()->IsEmpty()) {
            c->Cab()->Append();
            C("AlmacenDestino")->SetAsString(QStringLiteral("NORTE"));
        }
        c->Lin()->Append();
        L("Producto")->SetText(QString::fromLatin1(producto));
    }
    void Linea(const char* producto, const char* cantidad)
    {
        NuevaLinea(producto);
        L("Cantidad")->SetAsCurrency(D(cantidad));
        c->Lin()->Post();
    }
    std::string Lineas(const char* columnas)
    {
        return Unidas(QStringLiteral("SELECT %1 FROM TraspasosProductosLin ORDER BY Numero, Linea").arg(QLatin1String(columnas))).toStdString();
    }

    std::unique_ptr<TpcEdicionTraspasos> c;
    QStringList info;
    int pitidos = 0;
};

// ------------------------------------------------------------ header

// The user's centre CEN has series 3 and warehouse ALM: a new transfer
// takes both and the next number of counter 15, series 3, when its first
// line is saved; lines go 10000 apart and "Insertar" takes the midpoint.
TEST_F(EdicionTraspasos, ANewTransferIsNumberedFromItsCentresSeriesWithItsFirstLine)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    c->Cab()->Append();
    EXPECT_EQ(C("Serie")->AsInteger(), 3);
    EXPECT_EQ(C("AlmacenOrigen")->AsString(), QStringLiteral("ALM"));
    EXPECT_EQ(C("Centro")->AsString(), QStringLiteral("CEN"));
    EXPECT_TRUE(C("Numero")->AsString().isEmpty());
    C("AlmacenDestino")->SetAsString(QStringLiteral("NORTE"));
    Linea("P", "1");
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("TC0008"));
    Linea("P", "2");
    c->Lin()->Last();
    c->InsertLinea();
    EXPECT_EQ(L("Linea")->AsInteger(), 15000);
    EXPECT_EQ(Lineas("Numero, Linea, AlmacenOrigen, AlmacenDestino"),
              "TC0008|10000|ALM|NORTE TC0008|15000|ALM|NORTE TC0008|20000|ALM|NORTE");
    EXPECT_EQ(Unidas(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 15 AND Serie = 3")).toStdString(), "TC0008");
    // The movements of the lines: an exit from ALM and an entry into NORTE
    // each; the empty line inserted moves nothing.
    EXPECT_EQ(Unidas(QStringLiteral("SELECT Almacen, Tipo, Unidades FROM Movimientos WHERE Origen = 2 ORDER BY DocumentoLin, Tipo")).toStdString(), "NORTE|0|1 ALM|1|1 NORTE|0|2 ALM|1|2");
}

TEST_F(EdicionTraspasos, AUserWithoutCentreGetsSeriesOneAndNoWarehouse)
{
    Session().CurrentCentre.clear();
    Componente();
    c->Cab()->Append();
    EXPECT_EQ(C("Serie")->AsInteger(), 1);
    EXPECT_TRUE(C("AlmacenOrigen")->AsString().isEmpty());
}

// A centre without series (0) gives series 1: the number comes from
// counter 15, series 1 (last TA0041), the warehouse from the centre.
TEST_F(EdicionTraspasos, ACentreWithoutSeriesGivesSeriesOne)
{
    Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CERO', 'Sin serie', 'SUR', 0)"));
    Mover("P", "SUR", 0, "100", 1);
    Session().CurrentCentre = QStringLiteral("CERO");
    Componente();
    c->Cab()->Append();
    EXPECT_EQ(C("Serie")->AsInteger(), 1);
    EXPECT_EQ(C("AlmacenOrigen")->AsString(), QStringLiteral("SUR"));
    C("AlmacenDestino")->SetAsString(QStringLiteral("NORTE"));
    c->Lin()->Append();
    L("Producto")->SetText(QStringLiteral("P"));
    L("Cantidad")->SetAsCurrency(D("1"));
    c->Lin()->Post();
    EXPECT_EQ(Unidas(QStringLiteral("SELECT Serie, Numero, AlmacenOrigen FROM TraspasosProductosCab")), QStringLiteral("1|TA0042|SUR"));
}

// The containers follow the units: 15 units in containers of 6 are 2.5;
// with no container size they stay as they were.
TEST_F(EdicionTraspasos, TheContainersFollowTheUnits)
{
    Componente();
    NuevaLinea("P");
    L("CantPorEnvase")->SetAsFloat(6);
    L("Cantidad")->SetAsCurrency(D("15"));
    EXPECT_DOUBLE_EQ(L("Envases")->AsFloat(), 2.5);
    L("Unidades")->SetAsCurrency(D("3"));
    EXPECT_DOUBLE_EQ(L("Envases")->AsFloat(), 0.5);
    L("CantPorEnvase")->SetAsFloat(0);
    L("Envases")->SetAsFloat(7);
    L("Cantidad")->SetAsCurrency(D("4"));
    EXPECT_DOUBLE_EQ(L("Envases")->AsFloat(), 7);
    c->Lin()->Cancel();
}

TEST_F(EdicionTraspasos, TheCentreOfAnUnsavedTransferResetsSeriesAndNumber)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    c->Cab()->Append();
    C("Numero")->SetAsString(QStringLiteral("X1"));
    C("Centro")->SetAsString(QStringLiteral("OTRO"));
    EXPECT_EQ(C("Serie")->AsInteger(), 2);
    EXPECT_TRUE(C("Numero")->AsString().isEmpty());
    C("Centro")->SetAsString(QStringLiteral("CEN"));
    C("AlmacenDestino")->SetAsString(QStringLiteral("NORTE"));
    c->Cab()->Post();
    const QString numero = C("Numero")->AsString();
    // A saved transfer keeps both.
    c->Cab()->Edit();
    C("Centro")->SetAsString(QStringLiteral("OTRO"));
    EXPECT_EQ(C("Serie")->AsInteger(), 3);
    EXPECT_EQ(C("Numero")->AsString(), numero);
    EXPECT_NE(Intentar([&] { C("Centro")->SetAsString(QStringLiteral("NADA")); }), QString());
    c->Cab()->Cancel();
}

TEST_F(EdicionTraspasos, WarehousesOfTheHeader)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    const struct {
        const char* Origen;
        const char* Destino;
        const char* Resultado;
    } casos[] = {{"ALM", "alm", "El almacen origen y destino deben ser distintos"}, {"ALM", "", ""}, {"ALM", "NORTE", ""}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Destino);
        c->Cab()->Append();
        C("AlmacenOrigen")->SetAsString(QString::fromLatin1(k.Origen));
        C("AlmacenDestino")->SetAsString(QString::fromLatin1(k.Destino));
        EXPECT_EQ(Intentar([&] { c->Cab()->Post(); }), QString::fromLatin1(k.Resultado));
        if (c->Cab()->GetState() != TDataSetState::Browse) c->Cab()->Cancel();
    }
    // A saved transfer without lines takes another origin; with a line it
    // refuses it.
    c->Cab()->Edit();
    C("AlmacenOrigen")->SetAsString(QStringLiteral("SUR"));
    c->Cab()->Post();
    c->Cab()->Edit();
    C("AlmacenOrigen")->SetAsString(QStringLiteral("ALM"));
    c->Cab()->Post();
    Linea("P", "1");
    c->Cab()->Edit();
    EXPECT_EQ(Intentar([&] { C("AlmacenOrigen")->SetAsString(QStringLiteral("SUR")); }),
              QString::fromUtf8("No es posible modificar el campo: Almacén Origen si hay Líneas introducidas"));
    c->Cab()->Cancel();
}

TEST_F(EdicionTraspasos, AFinalisedTransferChangesNoMoreUntilSteppedBack)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    Linea("P", "1");
    c->ToggleEstado();
    EXPECT_EQ(preguntas.value(0), QString::fromUtf8("¿Confirma la Finalización del Traspaso?"));
    EXPECT_EQ(C("Estado")->AsInteger(), 1);
    // A line, the header, a new line: the information bar, nothing changed.
    EXPECT_EQ(Intentar([&] { c->Lin()->Edit(); }), QStringLiteral("abort"));
    EXPECT_EQ(Intentar([&] { c->Lin()->Append(); }), QStringLiteral("abort"));
    EXPECT_EQ(Intentar([&] { c->Cab()->Edit(); }), QStringLiteral("abort"));
    EXPECT_EQ(Intentar([&] { c->Lin()->Delete(); }), QStringLiteral("abort"));
    EXPECT_EQ(info.value(0), QStringLiteral("TRASPASO FINALIZADO"));
    EXPECT_EQ(pitidos, 4);
    EXPECT_EQ(Lineas("Linea, Unidades"), "10000|1");
    // Stepping back needs the restricted areas, before any question.
    preguntas.clear();
    Session().UserLoggedIn = true;
    EXPECT_EQ(Intentar([&] { c->ToggleEstado(); }), QString::fromUtf8("No tiene permiso para realizar esta acción"));
    EXPECT_TRUE(preguntas.isEmpty());
    Session().UserRestrictedAreaAccess = true;
    respuesta = mrNo;
    c->ToggleEstado();
    EXPECT_EQ(preguntas.value(0), QString::fromUtf8("¿Confirma el Retroceso del Traspaso?"));
    EXPECT_EQ(C("Estado")->AsInteger(), 1);
    respuesta = mrYes;
    c->ToggleEstado();
    EXPECT_EQ(Unidas(QStringLiteral("SELECT Estado FROM TraspasosProductosCab")).toStdString(), "0");
    c->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(D("3"));
    c->Lin()->Post();
    EXPECT_EQ(Lineas("Linea, Unidades"), "10000|3");
}

// Two programs on one transfer: the second, which read it before the first
// finalised it, is told it is finalised when it edits a line.
TEST_F(EdicionTraspasos, ASecondProgramMeetsTheFinalisationOfTheFirst)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    Linea("P", "1");
    const QString numero = C("Numero")->AsString();
    std::unique_ptr<TkxConnection> otra = KxConnectTestDatabase(db);
    TpcEdicionTraspasos segundo(nullptr, otra.get());
    QStringList infoSegundo;
    segundo.MostrarInfo = [&infoSegundo](const QString& t) { infoSegundo << t; };
    segundo.OpenTraspaso(numero);
    ASSERT_FALSE(segundo.Lin()->IsEmpty());
    c->ToggleEstado();
    EXPECT_EQ(Intentar([&] { segundo.Lin()->Edit(); }), QStringLiteral("abort"));
    EXPECT_EQ(infoSegundo.value(0), QStringLiteral("TRASPASO FINALIZADO"));
    EXPECT_EQ(Lineas("Unidades"), "1");
}

// Three programs (stock_worker) on one transfer, each through its rules as
// a window: one has put its line in edit and typed 7 units; the other two
// finalise at the same moment. One finalises, the other is told
// "TRASPASO FINALIZADO"; the line posted afterwards is refused the same
// way and the transfer keeps its 1 unit.
TEST_F(EdicionTraspasos, TwoProgramsFinalisingOneTransferAtOnceAndOneEditingIt)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    Linea("P", "1");
    const QString numero = C("Numero")->AsString();
    c.reset();
    const auto programa = [&](const char* modo) {
        auto p = KxStartWorkerProgram(db, QStringLiteral(KX_STOCK_WORKER), {QString::fromLatin1(modo), numero});
        EXPECT_EQ(KxReadWorkerLine(*p).trimmed(), QByteArray("ready")) << modo;
        return p;
    };
    auto editor = programa("editar");
    auto primero = programa("finalizar");
    auto segundo = programa("finalizar");
    primero->write("go\n");
    segundo->write("go\n");
    QStringList finales;
    for (QProcess* p : {primero.get(), segundo.get()}) {
        KxExpectWorkerEndsWell(*p);
        finales << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    }
    finales.sort();
    EXPECT_EQ(finales.join(u'|'), QStringLiteral("done|finalizado"));
    editor->write("go\n");
    KxExpectWorkerEndsWell(*editor);
    EXPECT_EQ(QString::fromUtf8(editor->readAllStandardOutput()).trimmed(), QStringLiteral("finalizado"));
    EXPECT_EQ(Lineas("Unidades"), "1");
    EXPECT_EQ(Unidas(QStringLiteral("SELECT Estado FROM TraspasosProductosCab")).toStdString(), "1");
}

TEST_F(EdicionTraspasos, TheProtectedPeriodGuardsSaveEditAndDelete)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    Linea("P", "1");
    KxPeriodoProtegido(*conn, 1, QDate(2026, 3, 20));
    Componente();
    c->OpenTraspaso(Unidas(QStringLiteral("SELECT Numero FROM TraspasosProductosCab")));
    const QString bloqueado = QStringLiteral("Periodo Bloqueado");
    EXPECT_TRUE(Intentar([&] { c->Cab()->Edit(); }).contains(bloqueado));
    EXPECT_TRUE(Intentar([&] { c->Cab()->Delete(); }).contains(bloqueado));
    c->Cab()->Append();
    C("AlmacenDestino")->SetAsString(QStringLiteral("NORTE"));
    EXPECT_TRUE(Intentar([&] { c->Cab()->Post(); }).contains(bloqueado));
    c->Cab()->Cancel();
    EXPECT_EQ(Unidas(QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab")).toStdString(), "1");
}

TEST_F(EdicionTraspasos, AProjectMustExistAndNotBeFinished)
{
    Exec(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion, Estado) VALUES (1, 'ACT', 'Activo', 1), (1, 'FIN', 'Fin', 2)"));
    Componente();
    c->Cab()->Append();
    EXPECT_EQ(Intentar([&] { C("Proyecto")->SetAsString(QStringLiteral("ACT")); }), QString());
    EXPECT_EQ(Intentar([&] { C("Proyecto")->SetAsString(QStringLiteral("FIN")); }), QStringLiteral("Este proyecto esta Terminado."));
    EXPECT_NE(Intentar([&] { C("Proyecto")->SetAsString(QStringLiteral("NADA")); }), QString());
    c->Cab()->Cancel();
}

// ------------------------------------------------------------ lines

TEST_F(EdicionTraspasos, LineChecksBeforeTheStockCheck)
{
    Mover("P", "ALM", 0, "100", 1);
    Componente();
    // A price without quantity asks "es 0"; declined, nothing is saved.
    NuevaLinea("P");
    L("Precio")->SetAsCurrency(D("2"));
    L("Cantidad")->SetAsCurrency(D("0"));
    L("Precio")->SetAsCurrency(D("2"));
    respuesta = mrNo;
    EXPECT_EQ(Intentar([&] { c->Lin()->Post(); }), QStringLiteral("abort"));
    EXPECT_TRUE(preguntas.value(0).endsWith(QStringLiteral(": es 0"))) << preguntas.value(0).toStdString();
    respuesta = mrYes;
    c->Lin()->Cancel();
    // One warehouse on both sides.
    NuevaLinea("P");
    L("Cantidad")->SetAsCurrency(D("1"));
    L("AlmacenDestino")->SetAsString(QStringLiteral("ALM"));
    EXPECT_EQ(Intentar([&] { c->Lin()->Post(); }), QStringLiteral("El almacen origen y destino deben ser distintos"));
    c->Lin()->Cancel();
    // More than the stock of the origin: the check's refusal; the entry
    // into the destination is never checked.
    NuevaLinea("P");
    L("Cantidad")->SetAsCurrency(D("101"));
    EXPECT_TRUE(Intentar([&] { c->Lin()->Post(); }).startsWith(QStringLiteral("Stock Insuficiente")));
    c->Lin()->Cancel();
    EXPECT_EQ(Lineas("Linea"), "");
}

// 12 in ALM, a line of 10 leaves 2; edited to 12 the check counts the old
// 10 back (12 against 12: the zero-stock warning), where counted against
// the 2 left it would be refused.
TEST_F(EdicionTraspasos, AnEditedLineIsCheckedWithItsOldUnitsGivenBack)
{
    Mover("P", "ALM", 0, "12", 1);
    Componente();
    Linea("P", "10");
    preguntas.clear();
    c->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(D("12"));
    opcion = 2;
    c->Lin()->Post();
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("El stock sera cero"))) << preguntas[0].toStdString();
    EXPECT_EQ(Lineas("Unidades"), "12");
}

TEST_F(EdicionTraspasos, BarcodesTypedAsTheProduct)
{
    Mover("P", "ALM", 0, "100", 1);
    Mover("12345", "ALM", 0, "100", 1);
    Componente();
    // The reader's lead character and a known barcode: the product, and a
    // quantity of 1 for a quantity of 0.
    NuevaLinea("*8412345000270");
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P"));
    EXPECT_EQ(L("Cantidad")->AsCurrency(), D("1"));
    c->Lin()->Post();
    // The lead character with a barcode nothing carries.
    c->Lin()->Append();
    EXPECT_EQ(Intentar([&] { L("Producto")->SetText(QStringLiteral("*999")); }),
              QString::fromUtf8("No existe ningun Producto con el Código de Barras: 999"));
    // 21 / 12345 / 01234 and the check digit python3-stdnum gives
    // (ean.calc_check_digit('211234501234') is 6): 1.234 of 12345, the
    // line posted and a new one opened.
    EXPECT_EQ(Intentar([&] { L("Producto")->SetText(QStringLiteral("2112345012346")); }), QStringLiteral("abort"));
    EXPECT_EQ(c->Lin()->GetState(), TDataSetState::Insert);
    c->Lin()->Cancel();
    EXPECT_EQ(Lineas("Producto, Cantidad, Unidades"), "P|1|1 12345|1.234|1.234");
    // A valid EAN-8 that nothing carries is stored as typed, then refused
    // as a product (96385074 is a valid EAN-8 by stdnum).
    c->Lin()->Append();
    EXPECT_NE(Intentar([&] { L("Producto")->SetText(QStringLiteral("96385074")); }), QString());
    c->Lin()->Cancel();
}

TEST_F(EdicionTraspasos, UnitsOfMeasurePricesAndPackages)
{
    // Cost of E12 in ALM: its entry of 24 at 3 a unit.
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Fecha, Origen, Recalcular, "
                        "CosteMedio) VALUES (1, 'E12', 'ALM', 0, 24, 24, %1, 9, 1, 3)")
             .arg(Fecha(Dia(1))));
    Componente();
    NuevaLinea("E12");
    const Money coste = c->Stock()->GetCosteMovimiento(QStringLiteral("E12"), QStringLiteral("ALM"), QString(), QDateTime());
    EXPECT_EQ(L("Descripcion")->AsString(), QStringLiteral("Cajas de 12"));
    EXPECT_FALSE(coste.IsZero());
    EXPECT_EQ(L("Precio")->AsCurrency(), coste);
    // Boxes of 12: 2 boxes are 24 units, priced at 12 times the unit cost.
    L("UnidadMedida")->SetAsString(QStringLiteral("CAJA"));
    EXPECT_EQ(L("CantPorUnidadMedida")->AsCurrency(), D("12"));
    L("Cantidad")->SetAsCurrency(D("2"));
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("24"));
    EXPECT_EQ(L("Precio")->AsCurrency(), coste * D("12"));
    EXPECT_EQ(L("Importe")->AsCurrency(), coste * D("24"));
    c->Lin()->Post();
    EXPECT_EQ(Lineas("Cantidad, Unidades, CantPorUnidadMedida"), "2|24|12");
    // Packages of 6 units: 3 packages are 18 units.
    c->Lin()->Append();
    L("Producto")->SetText(QStringLiteral("P"));
    L("CantPorEnvase")->SetAsFloat(6);
    L("Envases")->SetAsFloat(3);
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("18"));
    EXPECT_EQ(L("Cantidad")->AsCurrency(), D("18"));
    EXPECT_TRUE(Intentar([&] { L("CantPorEnvase")->SetAsFloat(-1); }).contains(QStringLiteral("Valor Incorrecto")));
    c->Lin()->Cancel();
}

TEST_F(EdicionTraspasos, VariantProductsNeedAnExistingVariant)
{
    Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (1, 'V', 1, 'ROJO')"));
    Mover("V", "ALM", 0, "10", 1);
    Componente();
    NuevaLinea("V");
    L("Cantidad")->SetAsCurrency(D("1"));
    EXPECT_EQ(Intentar([&] { c->Lin()->Post(); }).toStdString(),
              "Producto: " + QString::fromUtf8("V es un producto con variantes. Debe rellenar algún atributo o haga clic en el botón del campo cantidad  (Línea: 10000)").toStdString());
    L("Atributo1")->SetAsString(QStringLiteral("AZUL"));
    EXPECT_EQ(Intentar([&] { c->Lin()->Post(); }).toStdString(),
              "Producto: " + QString::fromUtf8("V no existe con la variante: AZUL. Asegurese que ha rellenado todos los atributos de este producto (Línea: 10000)").toStdString());
    c->Lin()->Cancel();
}

// The reader's rows: numbered on from the last line 10000 apart, rows
// without product skipped, the out quantity unused; a refused row (more
// than the stock) leaves the transfer as it was and the file unmoved.
TEST_F(EdicionTraspasos, TheReadersRowsAreWrittenInOneTransaction)
{
    Mover("P", "ALM", 0, "10", 1);
    Mover("E12", "ALM", 0, "10", 1);
    Componente();
    Linea("P", "1");
    TLecturaLector lectura;
    lectura.AlmacenSalida = QStringLiteral("ALM");
    lectura.AlmacenEntrada = QStringLiteral("SUR");
    lectura.Filas = {{QStringLiteral("E12"), QStringLiteral("L7"), Dia(31, 12), D("2"), D("5")},
                     {QString(), QString(), {}, D("9"), D("0")},
                     {QStringLiteral("P"), QString(), {}, D("3"), D("0")}};
    int movido = 0;
    c->ImportLector(lectura, [&] { ++movido; });
    EXPECT_EQ(movido, 1);
    EXPECT_EQ(Lineas("Linea, Producto, AlmacenDestino, NumeroSerie, Unidades"),
              "10000|P|NORTE||1 20000|E12|SUR|L7|2 30000|P|SUR||3");
    // 9 more of P than its stock: nothing of this reading stays.
    lectura.Filas = {{QStringLiteral("E12"), QString(), {}, D("1"), D("0")}, {QStringLiteral("P"), QString(), {}, D("20"), D("0")}};
    EXPECT_TRUE(Intentar([&] { c->ImportLector(lectura, [&] { ++movido; }); }).startsWith(QStringLiteral("Stock Insuficiente")));
    EXPECT_EQ(movido, 1);
    EXPECT_EQ(Lineas("Linea"), "10000 20000 30000");
    EXPECT_EQ(c->Lin()->DataSet()->RecordCount(), 3);
}

} // namespace

// The lines of one import are checked as if each were written before the
// next: a second row of P beyond what the first left is refused, and a
// blocked batch (the company's blocked batches read once for the run) is
// refused with its reason; nothing of either reading stays. The lines
// written are priced at each product's sale cost.
TEST_F(EdicionTraspasos, EachReaderRowIsCheckedAfterThoseBeforeIt)
{
    Mover("P", "ALM", 0, "10", 1);
    Mover("E12", "ALM", 0, "10", 1);
    Exec(QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Motivo) VALUES "
                        "(1, 'E12', 'L8', %1, 1, 'Humedad'), (1, 'E12', 'L9', %1, 0, 'Revisado')")
             .arg(Fecha(Dia(31, 12))));
    Componente();
    TLecturaLector lectura;
    lectura.AlmacenSalida = QStringLiteral("ALM");
    lectura.AlmacenEntrada = QStringLiteral("SUR");
    // 6 of P, then 5 more with 4 left.
    lectura.Filas = {{QStringLiteral("P"), QString(), {}, D("6"), D("0")},
                     {QStringLiteral("E12"), QStringLiteral("L9"), Dia(31, 12), D("1"), D("0")},
                     {QStringLiteral("P"), QStringLiteral("L1"), {}, D("5"), D("0")}};
    EXPECT_EQ(Intentar([&] { c->ImportLector(lectura); }).section(u'\r', 0, 0), QStringLiteral("Stock Insuficiente (Stock Actual:  4)"));
    EXPECT_EQ(Lineas("Linea"), "");
    // The batch L8 of E12 is blocked; L9 is not.
    lectura.Filas = {{QStringLiteral("E12"), QStringLiteral("L9"), Dia(31, 12), D("1"), D("0")},
                     {QStringLiteral("E12"), QStringLiteral("L8"), Dia(31, 12), D("1"), D("0")}};
    EXPECT_EQ(Intentar([&] { c->ImportLector(lectura); }).section(u'\r', 0, 0), QStringLiteral("LOTE BLOQUEADO. Motivo: Humedad"));
    EXPECT_EQ(Lineas("Linea"), "");
    lectura.Filas.removeLast();
    lectura.Filas << TFilaLector{QStringLiteral("P"), QString(), {}, D("6"), D("0")} << TFilaLector{QStringLiteral("P"), QStringLiteral("L1"), {}, D("3"), D("0")};
    // Priced at the sale cost: E12's average cost in ALM (-1.75 taken as
    // 1.75), P's last cost (2.5) where it has no average cost.
    Exec(QStringLiteral("DELETE FROM ProductosStocks WHERE Empresa = 1 AND Producto = 'E12' AND Almacen = 'ALM'"));
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES (1, 'E12', 'ALM', -1.75)"));
    c->ImportLector(lectura);
    EXPECT_EQ(Lineas("Linea, Producto, NumeroSerie, Unidades, Precio"), "10000|E12|L9|1|1.75 20000|P||6|2.5 30000|P|L1|3|2.5");
}

// A reader's file against the company's products, as the reader window
// reads it: each code is a product's barcode, else a unit's EAN, else a
// variant's barcode, else a product code; a barcode of two products gives
// the first code; the codes past the first 500 of the file are found as
// well (the look-ups read many codes a statement).
TEST_F(EdicionTraspasos, TheReadersFileFindsEveryKindOfCode)
{
    Exec(QStringLiteral("UPDATE ProductosUnidadesMed SET EAN = '8400000000028' WHERE Empresa = 1 AND Producto = 'E12'"));
    Exec(QStringLiteral("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, CodBarras) VALUES "
                        "(1, 'V', 'ROJO', '8400000000035'), (1, 'V', 'AZUL', '8400000000028')"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CodBarras) VALUES (1, 'B2', 'Barras 2', '12345'), "
                        "(1, 'Z9', 'Zeta', '8400000000042'), (1, 'A1', 'Uno A', '8400000000042'), (2, 'C2', 'Otra empresa', '8400000000059')"));
    QString texto;
    for (int i = 0; i < 600; ++i) texto += QStringLiteral("1,X%1,1,0\r\n").arg(i);
    for (const char* codigo : {"P", "8412345000270", "8400000000028", "8400000000035", "12345", "8400000000042", "8400000000059", "E12 L7 311226"})
        texto += QStringLiteral("1,%1,2,0\r\n").arg(QLatin1String(codigo));
    Componente();
    const QList<TLecturaDatosLector> lecturas = LeerDatosLector(texto, QString(), BuscadorProductos(nullptr, conn.get()));
    ASSERT_EQ(lecturas.size(), 608);
    EXPECT_EQ(lecturas[0].Incidencia, QStringLiteral("Producto Inexistente: X0"));
    EXPECT_EQ(lecturas[599].Incidencia, QStringLiteral("Producto Inexistente: X599"));
    QStringList vistas;
    for (qsizetype i = 600; i < lecturas.size(); ++i)
        vistas << lecturas[i].CodigoProducto + u'|' + lecturas[i].Nombre + u'|' + lecturas[i].CodigoEAN + u'|' + lecturas[i].Incidencia;
    EXPECT_EQ(vistas.join(u'\n').toStdString(),
              "P|Producto P||\n"
              "P|Producto P|8412345000270|\n"
              "E12|Cajas de 12|8400000000028|\n"
              "V|Variantes|8400000000035|\n"
              "B2|Barras 2|12345|\n"
              "A1|Uno A|8400000000042|\n"
              "|||Producto Inexistente: 8400000000059\n"
              "E12|Cajas de 12||");
}
