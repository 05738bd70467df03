// The editing rules of the stock journals on a real database, once per
// backend, the database writing each line's movement: the regularisation
// of a counted stock (the stock up to and including the journal's date, by
// batch and variant), the counters of each kind, the dates a
// regularisation takes and the right old ones need, the finalised guard,
// the line before the edit handed to the stock check, the barcodes typed
// (the weight barcodes' validity from python3-stdnum), the locations
// written back, the reader's rows, the valuation in one transaction and
// the duplicate. Expected figures are worked out by hand from the
// movements each test writes.
#include "stock/pcEdicionDiariosMovProductos.h"

#include "stock/dmDiarios.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxUtilsCompany.h"

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace stock;

namespace {

const QDateTime kHoy(QDate(2026, 3, 10), QTime(10, 30));
QDateTime Dia(int d, int m = 3) { return QDateTime(QDate(2026, m, d), QTime(0, 0)); }
Money D(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// What an operation ended in: "" done, "abort" a silent stop, else the
// message.
QString Intentar(const std::function<void()>& paso)
{
    try {
        paso();
        return QString();
    } catch (const EAbort&) {
        return QStringLiteral("abort");
    } catch (const EkxBase& e) {
        return e.Message();
    }
}

class EdicionDiarios : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        CreateRowTriggers(*conn);
        SetCurrentDateTime(kHoy);
        Session().CurrentCentre = QStringLiteral("CEN");
        Session().UserRestrictedAreaAccess = false;
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.AvisaStockNegativo = true;
        r.PermiteSalidaStockNegativo = false;
        r.FmtStocks.clear();
        r.EANPesoDigitosPrefijo = QStringLiteral("21");
        r.EANPesoCodigoLong = 5;
        r.EANPesoPesoLong = 5;
        r.EANPesoPesoPosDecimales = 3;
        r.TPVCharLectorOptico = QStringLiteral("*");
        savedPrefijo = WeightBarcodePrefix();
        SetWeightBarcodePrefix(QStringLiteral("21"));
        savedOpen = TkxLookUpList::OpenModuleHook();
        TkxLookUpList::OpenModuleHook() = [this](const QString& clase, const std::optional<Variant>&) { abiertos << clase; };
        previo = SetMessagePresenter([this](const TkxMessageRequest& q) {
            preguntas << q.message;
            return respuesta;
        });
        previoOpciones = SetOptionsPresenter([this](const TkxOptionsRequest& q) {
            preguntas << q.message;
            return opcion;
        });

        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Centro', 'ALM', 1)"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'NORTE', 1)"));
        Exec(QStringLiteral(
            "INSERT INTO Productos (Empresa, Codigo, Nombre, CodBarras, CantPorEnvase, Trazabilidad, DimVariantes, UltimoCoste, "
            "TCCosteEstandard, AvisaFaltaStock) VALUES "
            "(1, 'P', 'Producto P', '8412345000270', 1, 0, 0, 2.5, 0, 1), "
            "(1, 'P2', 'Producto P2', NULL, 1, 0, 0, 0, 8, 1), "
            "(1, 'E6', 'Cajas de 6', NULL, 6, 0, 0, 1, 0, 1), "
            "(1, 'T', 'Con Lotes', NULL, 1, 1, 0, 0, 0, 1), "
            "(1, 'V', 'Variantes', NULL, 1, 0, 1, 0, 0, 1), "
            "(1, '12345', 'A peso', NULL, 1, 0, 0, 0, 0, 1), "
            "(1, '54321', 'Otro a peso', NULL, 1, 0, 0, 0, 0, 1)"));
        // Counters of the journals of entries and exits, regularisations
        // and batches, series 1.
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                            "(1, 13, 1, %1, 'E0041'), (1, 14, 1, %1, 'R0007'), (1, 23, 1, %1, 'L0099')")
                     .arg(Fecha(Dia(1, 1))));
    }
    void TearDown() override
    {
        c.reset();
        SetMessagePresenter(previo);
        SetOptionsPresenter(previoOpciones);
        TkxLookUpList::OpenModuleHook() = savedOpen;
        SetWeightBarcodePrefix(savedPrefijo);
        SetCurrentDateTime(QDateTime());
        StockDatabase::TearDown();
    }
    QString Fecha(const QDateTime& d) const { return conn->Dialect().DateTimeLiteral(d); }
    // A movement of the product in the warehouse on a day of March (Tipo 0
    // an entry, 1 an exit), of a batch or a first attribute.
    void Mover(const char* producto, const char* almacen, int tipo, const char* unidades, int dia,
               const char* lote = nullptr, const char* atributo1 = nullptr)
    {
        const auto texto = [](const char* t) { return t ? QStringLiteral("'%1'").arg(QLatin1String(t)) : QStringLiteral("NULL"); };
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Fecha, NumeroSerie, "
                            "Atributo1, Origen, Recalcular) VALUES (1, '%1', '%2', %3, %4, %4, %5, %6, %7, 9, 1)")
                 .arg(QLatin1String(producto), QLatin1String(almacen))
                 .arg(tipo)
                 .arg(QLatin1String(unidades), Fecha(Dia(dia)), texto(lote), texto(atributo1)));
    }
    // The component editing the kind, its hooks noted.
    TpcEdicionDiariosMovProductos& Componente(int diario)
    {
        c = std::make_unique<TpcEdicionDiariosMovProductos>(nullptr, conn.get());
        c->SetDiario(diario);
        c->OpenDiario(VarArrayOf({Variant(diario), Variant(QString())}));
        c->MostrarInfo = [this](const QString& t) { info << t; };
        c->Pitido = [this] { ++pitidos; };
        c->AbrirModulo = [this](const QString& clase, const Variant& v, bool) { abiertos << clase + u':' + v.ToString(); };
        return *c;
    }
    TField* L(const char* campo) { return c->Lin()->FieldByName(QString::fromLatin1(campo)); }
    TField* C(const char* campo) { return c->Cab()->FieldByName(QString::fromLatin1(campo)); }
    // A new journal of today and its first line on a product.
    void NuevaLinea(const char* producto)
    {
        if (c->Cab()->GetState() == TDataSetState::Browse && c->Cab()->IsEmpty()) {
            c->Cab()->Append();
            if (C("Motivo")->AsString().isEmpty()) C("Motivo")->SetAsString(QStringLiteral("Prueba"));
        }
        c->Lin()->Append();
        L("Producto")->SetText(QString::fromLatin1(producto));
    }
    QStringList Filas(const QString& sql) { return KxQueryRows(*conn, sql); }
    Money Suma(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        return q.Fields()[0]->AsCurrency();
    }
    QString Lineas(const char* columnas)
    {
        return Filas(QStringLiteral("SELECT %1 FROM DiarioMovProductosLin ORDER BY CodDiario, Numero, Linea")
                         .arg(QLatin1String(columnas)))
            .join(u' ');
    }

    std::unique_ptr<TpcEdicionDiariosMovProductos> c;
    QStringList preguntas, info, abiertos;
    int pitidos = 0;
    int respuesta = mrYes;
    int opcion = 2;
    QString savedPrefijo;
    TkxMessagePresenter previo;
    TkxOptionsPresenter previoOpciones;
    TkxLookUpList::TOpenModuleHook savedOpen;
};

// ------------------------------------------------------------ regularisation

// Calculated 10 (4 on the 1st and 6 on the journal's own day; the 5 of the
// next day do not count): counted 7 is an exit of 3, 10 moves nothing, 12
// is an entry of 2; the database's movement takes the stock to the count.
TEST_F(EdicionDiarios, ACountedStockBecomesTheMovementThatReachesIt)
{
    Mover("P", "ALM", 0, "4", 1);
    Mover("P", "ALM", 0, "6", 10);
    Mover("P", "ALM", 0, "5", 11);
    const struct {
        const char* Contado;
        int Tipo;
        const char* Cantidad;
    } casos[] = {{"7", 1, "3"}, {"10", 0, "0"}, {"12", 0, "2"}};
    Componente(1);
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Contado);
        NuevaLinea("P");
        EXPECT_EQ(L("UnidStockCalculadas")->AsCurrency(), D("10"));
        L("UnidStockFisico")->SetAsCurrency(D(k.Contado));
        EXPECT_EQ(L("Tipo")->AsInteger(), k.Tipo);
        EXPECT_EQ(L("Cantidad")->AsCurrency(), D(k.Cantidad));
        EXPECT_EQ(L("Unidades")->AsCurrency(), D(k.Cantidad));
        c->Lin()->Post();
        // Posted alone: the stock up to today is the count.
        EXPECT_EQ(Suma(QStringLiteral("SELECT SUM(CASE WHEN Tipo = 0 THEN Unidades ELSE -Unidades END) FROM Movimientos "
                                      "WHERE Producto = 'P' AND Fecha <= %1")
                           .arg(Fecha(Dia(10)))),
                  D(k.Contado));
        c->Lin()->Edit();
        L("UnidStockFisico")->SetAsCurrency(D("10"));
        c->Lin()->Post();
    }
    // The header took the regularisation's reason; the lines went 10000 apart.
    EXPECT_EQ(C("Motivo")->AsString(), QString::fromUtf8("REGULARIZACIÓN STOCK"));
    EXPECT_EQ(Lineas("Linea, Tipo, Cantidad"), QStringLiteral("10000|0|0 20000|0|0 30000|0|0"));
}

// Packages counted are units counted: 2 packages of 6 are 12; the stock
// is read by the line's batch (all batches without one) and variant.
TEST_F(EdicionDiarios, PackagesBatchesAndVariantsOfTheCount)
{
    Mover("E6", "ALM", 0, "18", 2);
    Mover("T", "ALM", 0, "4", 2, "L1");
    Mover("T", "ALM", 0, "3", 3, "L2");
    Mover("V", "ALM", 0, "6", 2, nullptr, "ROJO");
    Mover("V", "ALM", 0, "4", 2, nullptr, "AZUL");
    Componente(1);
    NuevaLinea("E6");
    L("EnvasesStockFisico")->SetAsCurrency(D("2"));
    EXPECT_EQ(L("UnidStockFisico")->AsCurrency(), D("12"));
    EXPECT_EQ(L("UnidStockCalculadas")->AsCurrency(), D("18"));
    EXPECT_EQ(L("EnvasesStockCalculados")->AsCurrency(), D("3"));
    EXPECT_EQ(L("Tipo")->AsInteger(), 1);
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("6"));
    L("UnidStockFisico")->SetAsCurrency(D("24"));
    EXPECT_EQ(L("EnvasesStockFisico")->AsCurrency(), D("4"));
    c->Lin()->Cancel();

    NuevaLinea("T");
    EXPECT_EQ(L("UnidStockCalculadas")->AsCurrency(), D("7"));
    L("NumeroSerie")->SetAsString(QStringLiteral("L1"));
    EXPECT_EQ(L("UnidStockCalculadas")->AsCurrency(), D("4"));
    c->Lin()->Cancel();

    NuevaLinea("V");
    EXPECT_EQ(L("DimVariantes")->AsInteger(), 1);
    L("Atributo1")->SetAsString(QStringLiteral("ROJO"));
    EXPECT_EQ(L("UnidStockCalculadas")->AsCurrency(), D("6"));
    c->Lin()->Cancel();
}

// Counted stock belongs to regularisations; a regularisation's exit asks
// nothing of the stock check, where the same exit in a journal of entries
// and exits is warned of (the stock left would be 0).
TEST_F(EdicionDiarios, CountsOnlyOnRegularisationsWhichGetNoStockCheck)
{
    Mover("P", "ALM", 0, "12", 1);
    Componente(0);
    NuevaLinea("P");
    EXPECT_EQ(Intentar([&] { L("UnidStockFisico")->SetAsCurrency(D("3")); }),
              QString::fromUtf8("El campo \"Stock Físico (Cant.)\" no se puede usar en esta situación"));
    // An exit of the 12 there are is warned of, and "&Cancelar" stops it.
    L("Tipo")->SetAsInteger(1);
    L("Cantidad")->SetAsCurrency(D("12"));
    opcion = 1;
    EXPECT_EQ(Intentar([&] { c->Lin()->Post(); }), QStringLiteral("abort"));
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].startsWith(QStringLiteral("El stock sera cero"))) << preguntas[0].toStdString();
    c->Lin()->Cancel();

    // The same exit as a regularisation to 0 asks nothing.
    preguntas.clear();
    Componente(1);
    NuevaLinea("P");
    L("UnidStockFisico")->SetAsCurrency(D("0"));
    EXPECT_EQ(L("Tipo")->AsInteger(), 1);
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("12"));
    EXPECT_EQ(Intentar([&] { c->Lin()->Post(); }), QString());
    EXPECT_TRUE(preguntas.isEmpty()) << preguntas.join(u'\n').toStdString();
    EXPECT_EQ(Suma(QStringLiteral("SELECT SUM(CASE WHEN Tipo = 0 THEN Unidades ELSE -Unidades END) FROM Movimientos")), Money());
}

// A unit of measure of 12: 2 boxes are 24 units, priced at 12 times the
// unit's cost (1, the last cost); counted 24 on a regularisation is an
// entry of 24 units, 2 boxes. A unit the product lacks is refused.
TEST_F(EdicionDiarios, UnitsOfMeasure)
{
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad, CantPorEnvase) VALUES "
                        "(1, 'E6', 'CAJA', 12, 0)"));
    Componente(0);
    NuevaLinea("E6");
    L("UnidadMedida")->SetText(QStringLiteral("CAJA"));
    EXPECT_EQ(L("CantPorUnidadMedida")->AsCurrency(), D("12"));
    L("Cantidad")->SetAsCurrency(D("2"));
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("24"));
    EXPECT_EQ(L("Precio")->AsCurrency(), D("12"));
    EXPECT_EQ(L("Importe")->AsCurrency(), D("24"));
    EXPECT_FALSE(Intentar([&] { L("UnidadMedida")->SetText(QStringLiteral("SACO")); }).isEmpty());
    c->Lin()->Cancel();

    Componente(1);
    NuevaLinea("E6");
    L("UnidadMedida")->SetText(QStringLiteral("CAJA"));
    L("UnidStockFisico")->SetAsCurrency(D("24"));
    EXPECT_EQ(L("Tipo")->AsInteger(), 0);
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("24"));
    EXPECT_EQ(L("Cantidad")->AsCurrency(), D("2"));
    c->Lin()->Cancel();
}

// The variant selector writes a line per variant picked with a quantity,
// the current line first, and begins a new one; only on a new or the last
// line. A line of a product with variants needs an existing variant.
TEST_F(EdicionDiarios, VariantsArePickedAndChecked)
{
    Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES "
                        "(1, 'V', 1, 'ROJO'), (1, 'V', 1, 'AZUL')"));
    Mover("V", "ALM", 0, "6", 2, nullptr, "ROJO");
    Mover("V", "ALM", 0, "4", 2, nullptr, "AZUL");
    Componente(1);
    c->EnfocarColumnaLinea = [this](const QString& campo) { abiertos << QStringLiteral("columna:") + campo; };
    c->ElegirVariantes = [](const QString& producto, const QString&, const QString&, const QString&, Money,
                            QList<TVarianteDiario>& variantes) {
        EXPECT_EQ(producto, QStringLiteral("V"));
        variantes = {{QStringLiteral("ROJO"), {}, {}, D("5")}, {QStringLiteral("VERDE"), {}, {}, D("0")},
                     {QStringLiteral("AZUL"), {}, {}, D("4")}};
        return true;
    };
    NuevaLinea("V");
    c->SelectVariantes();
    EXPECT_EQ(Lineas("Linea, Producto, Atributo1, Tipo, UnidStockCalculadas, UnidStockFisico, Unidades"),
              QStringLiteral("10000|V|ROJO|1|6|5|1 20000|V|AZUL|0|4|4|0"));
    EXPECT_EQ(c->Lin()->GetState(), TDataSetState::Insert);
    EXPECT_TRUE(abiertos.contains(QStringLiteral("columna:")));
    c->Lin()->Cancel();

    // Not on a line in the middle.
    c->Lin()->First();
    c->SelectVariantes();
    EXPECT_EQ(preguntas.value(0),
              QString::fromUtf8("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));

    // The checks before a line is stored.
    c->Lin()->Append();
    L("Producto")->SetText(QStringLiteral("V"));
    EXPECT_TRUE(Intentar([&] { c->Lin()->Post(); })
                    .contains(QString::fromUtf8("V es un producto con variantes. Debe rellenar algún atributo")));
    L("Atributo1")->SetAsString(QStringLiteral("VERDE"));
    EXPECT_TRUE(Intentar([&] { c->Lin()->Post(); }).contains(QStringLiteral("V no existe con la variante: VERDE.")));
    c->Lin()->Cancel();

    // A product without variants shows its stocks instead.
    NuevaLinea("P");
    abiertos.clear();
    c->SelectVariantes();
    EXPECT_EQ(abiertos, QStringList{QStringLiteral("TqzPR032:P")});
    c->Lin()->Cancel();
}

// A journal deleted takes its lines.
TEST_F(EdicionDiarios, DeletingAJournalTakesItsLines)
{
    Componente(0);
    NuevaLinea("P2");
    c->Lin()->Post();
    c->Lin()->Append();
    L("Producto")->SetText(QStringLiteral("P"));
    c->Lin()->Post();
    QString pregunta;
    c->GetDeleteQuestion(c->Lin()->DataSet(), pregunta);
    EXPECT_EQ(pregunta, QString::fromUtf8("¿Borrar Línea?"));
    c->Cab()->Delete();
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosCab")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosLin")), QStringList{QStringLiteral("0")});
}

// ------------------------------------------------------------ counters and numbering

TEST_F(EdicionDiarios, EachKindTakesItsCounterAndLinesGoTenThousandApart)
{
    Componente(0);
    EXPECT_EQ(c->SerieDefecto(), 1);
    EXPECT_EQ(c->AlmacenDefecto(), QStringLiteral("ALM"));
    NuevaLinea("P");
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("E0042"));
    EXPECT_EQ(C("Centro")->AsString(), QStringLiteral("CEN"));
    EXPECT_EQ(L("Almacen")->AsString(), QStringLiteral("ALM"));
    L("Cantidad")->SetAsCurrency(D("1"));
    c->Lin()->Post();
    c->Lin()->Append();
    L("Producto")->SetText(QStringLiteral("P2"));
    L("Cantidad")->SetAsCurrency(D("2"));
    c->Lin()->Post();
    // The number is kept once given.
    EXPECT_EQ(Intentar([&] {
                  c->Cab()->Edit();
                  C("Serie")->SetAsInteger(2);
              }),
              QString::fromUtf8("No es posible cambiar la Serie si ya ha asignado un número al documento. "));
    c->Cab()->Cancel();

    Componente(1);
    NuevaLinea("P2");
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("R0008"));
    c->Lin()->Post();
    EXPECT_EQ(Lineas("CodDiario, Numero, Linea"), QStringLiteral("0|E0042|10000 0|E0042|20000 1|R0008|10000"));

    // Batches from counter 23; a batch already there is replaced on Yes only.
    c->Lin()->Edit();
    c->AssignLote();
    EXPECT_EQ(L("NumeroSerie")->AsString(), QStringLiteral("L0100"));
    respuesta = mrNo;
    c->AssignLote();
    EXPECT_EQ(L("NumeroSerie")->AsString(), QStringLiteral("L0100"));
    EXPECT_EQ(preguntas.value(0), QString::fromUtf8("¿Desea sustituir el número actual?"));
    c->Lin()->Cancel();

    // No other kind has a counter.
    EXPECT_EQ(Intentar([] { ContadorDiario(2); }), QStringLiteral("Tipo Diario Incorrecto"));
    Componente(2);
    c->Cab()->Append();
    EXPECT_EQ(Intentar([&] { c->Cab()->Post(); }), QStringLiteral("Tipo Diario Incorrecto"));
    c->Cab()->Cancel();
    TpcDuplicarMovimientoDiario duplicar(nullptr, conn.get());
    Exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha) VALUES (1, 2, 'X1', %1)")
             .arg(Fecha(Dia(1))));
    EXPECT_EQ(Intentar([&] { duplicar.Duplicar(2, 1, Dia(10), QStringLiteral("X1")); }),
              QStringLiteral("Tipo Diario Incorrecto"));
}

// ------------------------------------------------------------ dates

// Today is 10 March: the 11th is accepted, the 12th refused; the 2nd (8
// days back) passes unasked, the 1st needs access to restricted areas and a
// Yes. Journals of entries and exits take any date.
TEST_F(EdicionDiarios, RegularisationDatesAndTheRightOldOnesNeed)
{
    const QString futuras = QStringLiteral("No se admiten Regularizaciones Futuras ");
    const QString administradores =
        QStringLiteral("Solo los administradores tienen permiso crear Regularizaciones con Fechas tan antiguas.");
    const struct {
        int Dia;
        int Mes;
        bool Derecho;
        int Respuesta;
        const char* Resultado;
        bool Pregunta;
    } casos[] = {
        {10, 3, false, mrYes, "", false},   {11, 3, false, mrYes, "", false}, {12, 3, false, mrYes, "futuras", false},
        {30, 4, true, mrYes, "futuras", false}, {2, 3, false, mrYes, "", false},  {1, 3, false, mrYes, "admin", false},
        {1, 3, true, mrNo, "abort", true},   {1, 3, true, mrYes, "", true},    {15, 1, true, mrYes, "", true},
    };
    Componente(1);
    for (const auto& k : casos) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(k.Dia).arg(k.Mes).toStdString());
        Session().UserRestrictedAreaAccess = k.Derecho;
        respuesta = k.Respuesta;
        preguntas.clear();
        const QString esperado = QString::fromLatin1(k.Resultado) == u"futuras" ? futuras
                                 : QString::fromLatin1(k.Resultado) == u"admin" ? administradores
                                                                                : QString::fromLatin1(k.Resultado);
        EXPECT_EQ(Intentar([&] { c->CheckFechaRegularizacion(Dia(k.Dia, k.Mes)); }), esperado);
        EXPECT_EQ(preguntas.size(), k.Pregunta ? 1 : 0);
        // The header's date goes through the same rule.
        c->Cab()->Append();
        EXPECT_EQ(Intentar([&] { C("Fecha")->SetAsDateTime(Dia(k.Dia, k.Mes)); }), esperado);
        c->Cab()->Cancel();
    }
    EXPECT_EQ(preguntas.value(0), QString::fromUtf8("¿Confirma que desea crear una Regularización con esta fecha tan antigua?"));
    Session().UserRestrictedAreaAccess = false;
    Componente(0);
    EXPECT_EQ(Intentar([&] { c->CheckFechaRegularizacion(Dia(30, 4)); }), QString());
    EXPECT_EQ(Intentar([&] { c->CheckFechaRegularizacion(Dia(1, 1)); }), QString());
}

// ------------------------------------------------------------ the finalised guard

TEST_F(EdicionDiarios, AFinalisedRegularisationChangesNoMore)
{
    Componente(1);
    NuevaLinea("P2");
    c->Lin()->Post();
    const QString numero = C("Numero")->AsString();
    // No keeps it in edition; Yes finalises it.
    respuesta = mrNo;
    c->FinalizarRegularizacion();
    EXPECT_EQ(C("Estado")->AsInteger(), 0);
    respuesta = mrYes;
    c->FinalizarRegularizacion();
    EXPECT_EQ(Filas(QStringLiteral("SELECT Estado FROM DiarioMovProductosCab")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(preguntas, QStringList(2, QString::fromUtf8("¿Confirma que desea Finalizar esta Regularización?")));

    const struct {
        const char* Caso;
        std::function<void()> Paso;
    } intentos[] = {
        {"header edited", [&] { c->Cab()->Edit(); }},
        {"header deleted", [&] { c->Cab()->Delete(); }},
        {"line edited", [&] { c->Lin()->Edit(); }},
        {"line added", [&] { c->Lin()->Append(); }},
        {"line deleted", [&] { c->Lin()->Delete(); }},
        {"valued", [&] { c->CambiarPrecioValoracion(0); }},
        {"reader rows", [&] { c->ImportLector(TLecturaLector{QStringLiteral("ALM"), {}, {}, {{QStringLiteral("P"), {}, {}, D("1"), {}}}, {}}); }},
        {"product group", [&] { c->AgregarGrupoProductos({QStringLiteral("P")}, QStringLiteral("ALM"), true); }},
    };
    for (const auto& k : intentos) {
        SCOPED_TRACE(k.Caso);
        info.clear();
        const int antes = pitidos;
        EXPECT_EQ(Intentar(k.Paso), QStringLiteral("abort"));
        EXPECT_EQ(info, QStringList{kDiarioFinalizado});
        EXPECT_EQ(pitidos, antes + 1);
        if (c->Lin()->GetState() != TDataSetState::Browse) c->Lin()->Cancel();
        if (c->Cab()->GetState() != TDataSetState::Browse) c->Cab()->Cancel();
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Estado FROM DiarioMovProductosCab")), QStringList{numero + QStringLiteral("|1")});
    EXPECT_EQ(Lineas("Linea, Producto"), QStringLiteral("10000|P2"));

    // Moving away from an unfinished regularisation offers its finalisation.
    Exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha, Estado) VALUES (1, 1, 'R0001', %1, 0)")
             .arg(Fecha(Dia(9))));
    preguntas.clear();
    c->OpenDiario(VarArrayOf({Variant(1), Variant(QStringLiteral("R0001"))}));
    respuesta = mrNo;
    EXPECT_TRUE(c->Navigate(3));
    EXPECT_EQ(preguntas.size(), 1);
    EXPECT_EQ(C("Numero")->AsString(), numero);
    EXPECT_FALSE(c->Navigate(2));
    EXPECT_EQ(pitidos, 9);
}

// ------------------------------------------------------------ the stock check

// Stock 12; an exit of 10 leaves 2. Raised to 12 the edited line is
// checked against 2 + 10 - 12 = 0: the zero warning, answered "&Continuar
// con la salida"; without the old line it would be short by 10.
TEST_F(EdicionDiarios, AnEditedExitLineCountsItsOldUnitsBack)
{
    Mover("P", "ALM", 0, "12", 1);
    Componente(0);
    NuevaLinea("P");
    L("Tipo")->SetAsInteger(1);
    L("Cantidad")->SetAsCurrency(D("10"));
    c->Lin()->Post();
    EXPECT_TRUE(preguntas.isEmpty());
    c->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(D("12"));
    opcion = 2;
    EXPECT_EQ(Intentar([&] { c->Lin()->Post(); }), QString());
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].startsWith(QStringLiteral("El stock sera cero"))) << preguntas[0].toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT Tipo, Unidades FROM Movimientos WHERE Origen = 0")), QStringList{QStringLiteral("1|12")});
}

// ------------------------------------------------------------ barcodes

// Weight labels of the company: prefix "21", product 5 digits, weight 5
// digits of which the last 3 are decimals. The codes and whether each is a
// valid EAN-13 come from python3-stdnum (stdnum.ean) at test time: a
// valid one stores its line (the product, the weight as quantity) and
// starts the next; any other check digit is no barcode, and the text is
// no product either.
struct TCodigoOraculo {
    QString Codigo;
    bool Valido;
};

std::vector<TCodigoOraculo> CodigosPeso()
{
    const QString script = QStringLiteral(
        "import random\n"
        "from stdnum import ean\n"
        "r = random.Random(11106)\n"
        "bases = ['211234501250']\n"
        "for i in range(40):\n"
        "    bases.append('21' + r.choice(['12345', '54321']) + '%05d' % r.randrange(0, 100000))\n"
        "for b in bases:\n"
        "    d = int(ean.calc_check_digit(b))\n"
        "    for x in (d, (d + r.randrange(1, 10)) % 10):\n"
        "        print(b + str(x), int(ean.is_valid(b + str(x))))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    if (!python.waitForStarted()) return {};
    python.waitForFinished(60000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    std::vector<TCodigoOraculo> codigos;
    for (const QString& linea : QString::fromLatin1(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList partes = linea.split(u' ');
        if (partes.size() == 2) codigos.push_back({partes[0], partes[1] == u"1"});
    }
    return codigos;
}

TEST_F(EdicionDiarios, WeightBarcodesAgreeWithPythonStdnum)
{
    const std::vector<TCodigoOraculo> codigos = CodigosPeso();
    ASSERT_EQ(codigos.size(), 82u) << "python3-stdnum (Debian python3-stdnum) answered nothing";
    // The example: 12345 weighing 1.25.
    ASSERT_TRUE(codigos[0].Valido);
    EXPECT_TRUE(codigos[0].Codigo.startsWith(QStringLiteral("211234501250")));
    Componente(0);
    c->EnfocarColumnaLinea = [this](const QString& campo) { abiertos << QStringLiteral("columna:") + campo; };
    QStringList esperadas;
    int linea = 0;
    for (const TCodigoOraculo& k : codigos) {
        SCOPED_TRACE(k.Codigo.toStdString());
        if (c->Lin()->GetState() != TDataSetState::Insert) {
            if (c->Cab()->IsEmpty()) {
                c->Cab()->Append();
                C("Motivo")->SetAsString(QStringLiteral("Pesos"));
            }
            c->Lin()->Append();
        }
        const QString resultado = Intentar([&] { L("Producto")->SetText(k.Codigo); });
        if (k.Valido) {
            EXPECT_EQ(resultado, QStringLiteral("abort"));
            // The weight read independently: the last five digits before
            // the check digit, in thousandths.
            const Money peso = Money::FromUnits(k.Codigo.mid(7, 5).toLongLong() * 10);
            esperadas << QStringLiteral("%1|%2|%3").arg(linea += 10000).arg(k.Codigo.mid(2, 5), peso.ToSqlText());
            EXPECT_EQ(c->Lin()->GetState(), TDataSetState::Insert);
            EXPECT_TRUE(L("Producto")->AsString().isEmpty());
        } else {
            EXPECT_NE(resultado, QStringLiteral("abort"));
            EXPECT_FALSE(resultado.isEmpty());
            c->Lin()->Cancel();
        }
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto, Cantidad FROM DiarioMovProductosLin ORDER BY Linea")), esperadas);
    EXPECT_EQ(esperadas.value(0), QStringLiteral("10000|12345|1.25"));
    EXPECT_TRUE(abiertos.contains(QStringLiteral("columna:")));
}

// A product's barcode, the reader's prefix with a barcode, a code.
TEST_F(EdicionDiarios, BarcodesAndTheReadersPrefix)
{
    const struct {
        const char* Texto;
        const char* Resultado;
        const char* Producto;
        const char* Cantidad;
    } casos[] = {
        {"8412345000270", "", "P", "1"},
        {"*8412345000270", "", "P", "1"},
        {"*999", "No existe ningun Producto con el Código de Barras: 999", "", "0"},
        {"P2", "", "P2", "0"},
    };
    Componente(0);
    for (const auto& k : casos) {
        SCOPED_TRACE(k.Texto);
        NuevaLinea("");
        EXPECT_EQ(Intentar([&] { L("Producto")->SetText(QString::fromUtf8(k.Texto)); }), QString::fromUtf8(k.Resultado));
        EXPECT_EQ(L("Producto")->AsString(), QString::fromLatin1(k.Producto));
        EXPECT_EQ(L("Cantidad")->AsCurrency(), D(k.Cantidad));
        c->Lin()->Cancel();
    }
}

// ------------------------------------------------------------ what a line reads

// A line's rules read its product, stock row and cost once while it stays
// in edit, yet every change is seen: the price is the average cost of the
// product in the line's warehouse (3 in ALM, 4 in NORTE, 6 for P2 in
// NORTE) as the warehouse and product change, back and forth; a cost
// changed in the database is read by the next line; an unknown warehouse
// is refused, in bulk mode too, after a known one was found.
TEST_F(EdicionDiarios, ALinesRulesSeeEveryChangeOfItsProductAndWarehouse)
{
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES "
                        "(1, 'P', 'ALM', 3), (1, 'P', 'NORTE', 4), (1, 'P2', 'NORTE', 6)"));
    Componente(0);
    NuevaLinea("P");
    const auto linea = [&] {
        return L("Producto")->AsString() + u'|' + L("Almacen")->AsString() + u'|' + L("Descripcion")->AsString() + u'|' +
               L("Precio")->AsCurrency().ToSqlText();
    };
    EXPECT_EQ(linea(), QStringLiteral("P|ALM|Producto P|3"));
    L("Almacen")->SetAsString(QStringLiteral("NORTE"));
    EXPECT_EQ(linea(), QStringLiteral("P|NORTE|Producto P|4"));
    L("Producto")->SetText(QStringLiteral("P2"));
    EXPECT_EQ(linea(), QStringLiteral("P2|NORTE|Producto P2|6"));
    L("Producto")->SetText(QStringLiteral("P"));
    EXPECT_EQ(linea(), QStringLiteral("P|NORTE|Producto P|4"));
    L("Cantidad")->SetAsCurrency(D("2"));
    c->Lin()->Post();
    Exec(QStringLiteral("UPDATE ProductosStocks SET CosteMedio = 5 WHERE Producto = 'P' AND Almacen = 'NORTE'"));
    c->Lin()->Append();
    L("Almacen")->SetAsString(QStringLiteral("NORTE"));
    L("Producto")->SetText(QStringLiteral("P"));
    EXPECT_EQ(linea(), QStringLiteral("P|NORTE|Producto P|5"));
    c->Lin()->Cancel();
    for (const bool masivo : {false, true}) {
        SCOPED_TRACE(masivo ? "bulk" : "typed");
        c->SetModoMasivo(masivo);
        c->Lin()->Append();
        L("Almacen")->SetAsString(QStringLiteral("NORTE"));
        EXPECT_NE(Intentar([&] { L("Almacen")->SetAsString(QStringLiteral("SUR")); }), QString());
        c->Lin()->Cancel();
        c->SetModoMasivo(false);
    }
    EXPECT_EQ(Lineas("Producto, Almacen, Precio, Cantidad"), QStringLiteral("P|NORTE|4|2"));
}

// ------------------------------------------------------------ locations, reader rows

// A line's location goes to the product's stock row when it differs, the
// other one kept; a line that moves nothing leaves the row.
TEST_F(EdicionDiarios, LocationsAreWrittenBackWhenTheyDiffer)
{
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion, Ubicacion2) VALUES "
                        "(1, 'P', 'ALM', 'A1', 'X')"));
    Componente(0);
    NuevaLinea("P");
    EXPECT_EQ(L("Ubicacion")->AsString(), QStringLiteral("A1"));
    L("Ubicacion")->SetAsString(QStringLiteral("B2"));
    c->Lin()->Post();
    EXPECT_EQ(Filas(QStringLiteral("SELECT Ubicacion, Ubicacion2 FROM ProductosStocks")), QStringList{QStringLiteral("A1|X")});
    c->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(D("1"));
    L("Ubicacion")->SetAsString(QStringLiteral("C3"));
    c->Lin()->Post();
    EXPECT_EQ(Filas(QStringLiteral("SELECT Ubicacion, Ubicacion2 FROM ProductosStocks")), QStringList{QStringLiteral("C3|X")});
}

// A row read in and out is an entry in the entry warehouse and an exit in
// the exit warehouse, numbered from the last line + 20000; a
// regularisation takes the count and the new location.
TEST_F(EdicionDiarios, ReaderRowsBecomeLines)
{
    Mover("P", "NORTE", 0, "10", 1);
    int inicio = 0, pasos = 0, fin = 0;
    Componente(0);
    c->ProgresoInicio = [&](const QString& fase, int n) {
        EXPECT_EQ(fase, QStringLiteral("Importando datos del Lector"));
        inicio = n;
    };
    c->ProgresoPaso = [&](const QString&) { ++pasos; };
    c->ProgresoFin = [&] { ++fin; };
    NuevaLinea("P2");
    c->Lin()->Post();
    TLecturaLector lectura{QStringLiteral("NORTE"), QStringLiteral("ALM"), QString(), {}, {}};
    lectura.Filas = {{QStringLiteral("P"), QString(), {}, D("2"), D("3")},
                     {QString(), QString(), {}, D("1"), D("0")},
                     {QStringLiteral("P"), QStringLiteral("L1"), Dia(31, 12), D("0"), D("1")}};
    c->ImportLector(lectura);
    EXPECT_EQ(Lineas("Linea, Producto, Tipo, Almacen, Cantidad, NumeroSerie"),
              QStringLiteral("10000|P2|0|ALM|0| 30000|P|0|ALM|2| 40000|P|1|NORTE|3| 50000|P|1|NORTE|1|L1"));
    EXPECT_EQ(inicio, 3);
    EXPECT_EQ(pasos, 3);
    EXPECT_EQ(fin, 1);
    EXPECT_FALSE(c->ModoMasivo());

    // A row of an unknown product refuses the whole reading: no line of it
    // stays and what follows the kept lines (the file's move) never runs.
    int grabado = 0;
    lectura.AlGrabar = [&] { ++grabado; };
    lectura.Filas = {{QStringLiteral("P2"), QString(), {}, D("1"), D("0")}, {QStringLiteral("NOHAY"), QString(), {}, D("1"), D("0")}};
    EXPECT_FALSE(Intentar([&] { c->ImportLector(lectura); }).isEmpty());
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto FROM DiarioMovProductosLin WHERE Linea > 50000")), QStringList{});
    EXPECT_EQ(c->Lin()->DataSet()->RecordCount(), 4);
    EXPECT_EQ(grabado, 0);
    EXPECT_EQ(fin, 2);
    EXPECT_FALSE(c->ModoMasivo());

    // P in NORTE: 10 less the exits of 3 and 1 is 6; 2 counted. (P2, with
    // no stock in ALM since the refused reading left none, typed and left
    // uncounted, moves nothing.)
    Componente(1);
    NuevaLinea("P2");
    c->Lin()->Post();
    lectura = {QStringLiteral("NORTE"), QString(), QStringLiteral(" R-7 "), {{QStringLiteral("P"), QString(), {}, D("2"), D("0")}}, [&] { ++grabado; }};
    c->ImportLector(lectura);
    EXPECT_EQ(grabado, 1);
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto, Tipo, Almacen, UnidStockCalculadas, UnidStockFisico, Cantidad "
                                   "FROM DiarioMovProductosLin WHERE CodDiario = 1 ORDER BY Linea"))
                  .join(u' ')
                  .toStdString(),
              "10000|P2|0|ALM|0|0|0 30000|P|1|NORTE|6|2|4");
    EXPECT_EQ(Filas(QStringLiteral("SELECT Producto, Almacen, Ubicacion FROM ProductosStocks")),
              QStringList{QStringLiteral("P|NORTE|R-7")});
}

// ------------------------------------------------------------ a product group

// A product group added to a regularisation dated the 10th, in NORTE: P
// has 5 (the 1st), P2 3 in and 3 out (0), E6 4 on the 10th itself (it
// counts), 12345 2 on the 11th (it does not: 0). Without "Todos" the
// products at 0 get no line and no number; each line counts 0, so that it
// takes the calculated stock out; with "Todos" every product has its line.
TEST_F(EdicionDiarios, AProductGroupBecomesLinesCountedAtZero)
{
    Mover("P", "NORTE", 0, "5", 1);
    Mover("P2", "NORTE", 0, "3", 1);
    Mover("P2", "NORTE", 1, "3", 2);
    Mover("E6", "NORTE", 0, "4", 10);
    Mover("12345", "NORTE", 0, "2", 11);
    Componente(1);
    QString fase;
    int inicio = 0, fin = 0;
    QStringList pasos;
    c->ProgresoInicio = [&](const QString& f, int n) {
        fase = f;
        inicio = n;
    };
    c->ProgresoPaso = [&](const QString& producto) { pasos << producto; };
    c->ProgresoFin = [&] { ++fin; };
    // A line typed and left in edition: it is posted first.
    NuevaLinea("P2");
    const auto lineas = [&] {
        return Lineas("Linea, Producto, Almacen, UnidStockCalculadas, UnidStockFisico, Tipo, Unidades").toStdString();
    };
    c->AgregarGrupoProductos({QStringLiteral("P"), QStringLiteral("P2"), QStringLiteral("E6"), QStringLiteral("12345")},
                             QStringLiteral("NORTE"), false);
    EXPECT_EQ(lineas(), "10000|P2|ALM|0|0|0|0 20000|P|NORTE|5|0|1|5 30000|E6|NORTE|4|0|1|4");
    EXPECT_EQ(fase, QString::fromUtf8("Creando líneas de los productos a Regularizar"));
    EXPECT_EQ(inicio, 4);
    EXPECT_EQ(pasos, (QStringList{QStringLiteral("P"), QStringLiteral("P2"), QStringLiteral("E6"), QStringLiteral("12345")}));
    EXPECT_EQ(fin, 1);
    EXPECT_FALSE(c->ModoMasivo());
    // The database took the stock of P and E6 in NORTE to zero.
    EXPECT_EQ(Suma(QStringLiteral("SELECT SUM(CASE Tipo WHEN 0 THEN Unidades ELSE -Unidades END) FROM Movimientos "
                                  "WHERE Almacen = 'NORTE' AND Producto IN ('P', 'E6')")),
              Money());

    c->AgregarGrupoProductos({QStringLiteral("P2"), QStringLiteral("12345")}, QStringLiteral("NORTE"), true);
    EXPECT_EQ(lineas(), "10000|P2|ALM|0|0|0|0 20000|P|NORTE|5|0|1|5 30000|E6|NORTE|4|0|1|4 40000|P2|NORTE|0|0|0|0 "
                        "50000|12345|NORTE|0|0|0|0");

    // An unknown product stops the run there with its message; the line
    // before it stays, the ones after it are not written.
    const QString error = Intentar([&] {
        c->AgregarGrupoProductos({QStringLiteral("E6"), QStringLiteral("NOHAY"), QStringLiteral("P")}, QStringLiteral("ALM"), true);
    });
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(error, QStringLiteral("abort"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto FROM DiarioMovProductosLin WHERE Linea > 50000")),
              QStringList{QStringLiteral("60000|E6")});
    EXPECT_EQ(c->Lin()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(fin, 3);
    EXPECT_FALSE(c->ModoMasivo());
}

// ------------------------------------------------------------ prices

// "&Ultimo Coste": the last cost, else the net cost; "&Coste Neto
// Actual": the net cost, else the last cost. All in one transaction: a
// line that cannot be valued leaves every price as it was and is named.
TEST_F(EdicionDiarios, TheValuationIsAllOrNothing)
{
    Componente(1);
    NuevaLinea("P");
    c->Lin()->Post();
    c->Lin()->Append();
    L("Producto")->SetText(QStringLiteral("P2"));
    c->Lin()->Post();
    const auto precios = [&] { return Lineas("Linea, Precio"); };
    opcion = 0;
    c->CambiarPrecioValoracion(0);
    EXPECT_EQ(precios(), QStringLiteral("10000|2.5 20000|8"));
    c->CambiarPrecioValoracion(1);
    EXPECT_EQ(precios(), QStringLiteral("10000|2.5 20000|8"));
    Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 3 WHERE Codigo = 'P2'"));
    c->CambiarPrecioValoracion(0);
    EXPECT_EQ(precios(), QStringLiteral("10000|2.5 20000|3"));
    c->CambiarPrecioValoracion(1);
    EXPECT_EQ(precios(), QStringLiteral("10000|2.5 20000|8"));

    // The product of the second line is gone: nothing is valued.
    Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 4 WHERE Codigo = 'P'"));
    Exec(QStringLiteral("DELETE FROM Productos WHERE Codigo = 'P2'"));
    const QString error = Intentar([&] { c->CambiarPrecioValoracion(0); });
    EXPECT_TRUE(error.contains(QStringLiteral("20000 (P2)"))) << error.toStdString();
    EXPECT_EQ(precios(), QStringLiteral("10000|2.5 20000|8"));
    EXPECT_EQ(L("Precio")->AsCurrency(), D("2.5"));
    EXPECT_FALSE(c->ModoMasivo());
}

// One line's price typed with a point as decimal separator.
TEST_F(EdicionDiarios, ModifyingOneLinesPrice)
{
    Componente(0);
    NuevaLinea("P");
    L("Cantidad")->SetAsCurrency(D("2"));
    c->Lin()->Post();
    QString preguntado;
    c->PedirTexto = [&](const QString& titulo, const QString& prompt, QString& valor) {
        preguntado = titulo + u'|' + prompt;
        valor = QStringLiteral("3.75");
        return true;
    };
    c->ModificarPrecio();
    EXPECT_EQ(preguntado, QStringLiteral("Modificar Precio|Indique el nuevo Precio"));
    EXPECT_EQ(Lineas("Precio, Importe"), QStringLiteral("3.75|7.5"));
}

// ------------------------------------------------------------ the duplicate

// A regularisation copied to the 20th: products, warehouses, variants and
// line numbers kept; batches, quantities and prices dropped; the stock at
// the new date calculated (P 12; V red 6 - 10 = -4, an exit; the exit of
// the 21st is later); in edition, in the series given, numbered from
// counter 14, opened in its window.
TEST_F(EdicionDiarios, TheDuplicateRecalculatesTheStockAtItsDate)
{
    Mover("P", "ALM", 0, "12", 1);
    Mover("V", "ALM", 0, "6", 1, nullptr, "ROJO");
    Mover("V", "ALM", 1, "10", 15, nullptr, "ROJO");
    Mover("V", "ALM", 1, "1", 21, nullptr, "ROJO");
    Exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Serie, Fecha, Centro, Motivo, "
                        "Estado, DocumentoExterno) VALUES (1, 1, 'R0003', 2, %1, 'CEN', 'Inventario', 1, 'EXT')")
             .arg(Fecha(Dia(2))));
    Exec(QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, NumeroSerie, "
                        "Atributo1, DimVariantes, Tipo, UnidStockFisico, UnidStockCalculadas, Precio) VALUES "
                        "(1, 1, 'R0003', 10000, 'P', 'ALM', 'L9', NULL, 0, 0, 5, 5, 2), "
                        "(1, 1, 'R0003', 30000, 'V', 'ALM', NULL, 'ROJO', 1, 0, 7, 7, 3)"));
    TpcDuplicarMovimientoDiario duplicar(nullptr, conn.get());
    QStringList abiertas;
    duplicar.AbrirModulo = [&](const QString& clase, const Variant& v, bool modal) {
        abiertas << clase + u':' + v.ToArray().value(0).ToString() + u':' + v.ToArray().value(1).ToString() +
                        (modal ? QStringLiteral(":modal") : QString());
    };
    EXPECT_EQ(duplicar.Duplicar(1, 1, Dia(20), QStringLiteral("R0003")), QStringLiteral("R0008"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Serie, Motivo, Estado, DocumentoExterno FROM DiarioMovProductosCab "
                                   "ORDER BY Numero")),
              (QStringList{QStringLiteral("R0003|2|Inventario|1|EXT"), QStringLiteral("R0008|1|Inventario|0|")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM DiarioMovProductosCab WHERE Numero = 'R0008' AND Fecha = %1")
                        .arg(Fecha(Dia(20)))),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto, Almacen, Atributo1, NumeroSerie, Tipo, UnidStockFisico, "
                                   "UnidStockCalculadas, Cantidad, Unidades, Precio FROM DiarioMovProductosLin "
                                   "WHERE Numero = 'R0008' ORDER BY Linea")),
              (QStringList{QStringLiteral("10000|P|ALM|||0|0|12|0|0|0"), QStringLiteral("30000|V|ALM|ROJO||1|0|-4|0|0|0")}));
    EXPECT_EQ(abiertas, QStringList{QStringLiteral("TqzPR320:1:R0008")});
}

} // namespace
