// The customs deposit's data and editing rules on a real database, once per
// backend: the line's checks, units and amount, the stock of a batch per
// warehouse and over all of them, numbering, a typed number, exits stored
// negative and refused beyond the batch's stock (the old units of an edited
// exit given back), closing and reopening, and the invoicing of a line into
// a sales delivery note with the deposit charges and the storage in
// fortnights, refused to a user whose group may not use delivery notes;
// the record "Variables" beside the lines and the items of the pop-up
// menus of the number, the customer and the product.
#include "customs/customsLibrary.h"
#include "customs/customsSchema.h"
#include "customs/dmDepositoAlmacen.h"
#include "customs/pcEdicionDepositoAlmacen.h"
#include "documents/pcEdicionDocumentos.h"
#include "sales/albaranesDbTest.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"

#include <gtest/gtest.h>

using namespace customs;

namespace {

// Fixture that adds the customs tables and their seed rows to the delivery note database, and
// builds the editing rules on its connection. The rules' questions, notices and window openings
// are redirected into lists, so a test runs without a user and then asserts on what would have
// been shown.
class Depositos : public AlbaranesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        AlbaranesDbTest::MoreTables(c);
        CreateTables(c, CustomsTables());
    }
    // Grows together with MoreTables: a further set of tables added there needs its own mark in
    // this name too.
    QString MoreTablesName() const override { return AlbaranesDbTest::MoreTablesName() + QStringLiteral(" Depositos"); }
    void SetUp() override
    {
        AlbaranesDbTest::SetUp();
        RegisterLibraries({&customs::Library()});
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Segundo"}});
        // The last number used is D0000, so the first deposit a test posts gets D0001, the number
        // the tests expect.
        Insert(QStringLiteral("Contadores"), {{"Codigo", kContadorDepositos}, {"Serie", 1}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "D0000"}});
        // CAF is the goods kept in the deposit. DEP and ALMAC are the products under which the
        // deposit charges and the storage go into the delivery note.
        AltaProducto("CAF", "G21", "0", {});
        AltaProducto("DEP", "G21", "0", {});
        AltaProducto("ALMAC", "G21", "0", {});
        // One SACO of CAF holds 12 units, so a quantity of 10 in sacks becomes 120 units.
        Insert(QStringLiteral("ProductosUnidadesMed"), {{"Producto", "CAF"}, {"UnidadMedida", "SACO"}, {"Cantidad", D("12")}});
        // Answers the rules' questions with the current value of respuesta and keeps their text.
        // The lambda captures this fixture, so the earlier presenter is kept and put back in
        // TearDown.
        previo = SetOptionsPresenter([this](const TkxOptionsRequest& r) {
            preguntas << r.message;
            return respuesta;
        });
        pc = std::make_unique<TpcEdicionDepositoAlmacen>(nullptr, conn.get());
        // Without these callbacks replaced the rules would report through their own means; here
        // notices and opened windows are only recorded and the beep does nothing.
        pc->MostrarInfo = [this](const QString& t) { avisos << t; };
        pc->Pitido = [] {};
        pc->AbrirModulo = [this](const QString& clase, const Variant& valor, bool) { abiertos << clase + u' ' + valor.ToString(); };
        pc->OpenDeposito(QString());
    }
    void TearDown() override
    {
        // The rules hold the raw pointer of the fixture's connection, so they are destroyed before
        // the base class tears down.
        pc.reset();
        SetOptionsPresenter(previo);
        AlbaranesDbTest::TearDown();
    }
    // C reads a field of the header and L one of the lines. Both look it up by name at the call,
    // so they act on whatever record is current at that moment.
    TField* C(const char* campo) { return pc->Cab()->FieldByName(QString::fromLatin1(campo)); }
    TField* L(const char* campo) { return pc->Lin()->FieldByName(QString::fromLatin1(campo)); }

    // A new deposit of customer 1 in warehouse ALM, posted: its number.
    QString Deposito(const QDateTime& fecha = Dia(2026, 3, 2))
    {
        // The number is left untyped, so posting draws it from the counter; it can be read back
        // only after the post.
        pc->Cab()->Append();
        C("Fecha")->SetAsDateTime(fecha);
        C("VenCliente")->SetAsInteger(1);
        C("Almacen")->SetAsString(QStringLiteral("ALM"));
        pc->Cab()->Post();
        pc->LoadLineas();
        return C("Numero")->AsString();
    }
    // A line typed and posted: an entry (situation given) or an exit of the
    // product's batch, the quantity as typed.
    void Linea(int tipo, const char* partida, const char* cantidad, int situacion = kRevisado, const char* almacen = "ALM",
               const QDateTime& fecha = Dia(2026, 3, 2), const char* producto = "CAF")
    {
        // If the post is refused the line stays in edit, and the caller has to cancel it before
        // going on.
        pc->Lin()->Append();
        L("TipoMov")->SetAsInteger(tipo);
        L("Fecha")->SetAsDateTime(fecha);
        L("Producto")->SetAsString(QString::fromLatin1(producto));
        // Cleared after the product is set, so the quantity counts in plain units: 10 typed gives
        // 10 units, where a SACO would give 120.
        L("UnidadMedida")->Clear();
        L("Almacen")->SetAsString(QString::fromLatin1(almacen));
        L("Partida")->SetAsString(QString::fromLatin1(partida));
        // The situation belongs to entries. An exit gets 0, because the line's check refuses an
        // exit with this field filled.
        L("Situacion")->SetAsInteger(tipo == kEntrada ? situacion : 0);
        // Exits go to addressee 5; entries leave the field alone.
        if (tipo == kSalida) L("Destinatario")->SetAsInteger(5);
        // Set once the kind and the unit are in place, since the units are worked out as soon as
        // the quantity changes. An exit is typed positive and the rules turn its sign.
        L("Cantidad")->SetAsCurrency(D(cantidad));
        pc->Lin()->Post();
    }
    Money Stock(const char* partida, const char* almacen = nullptr)
    {
        // Without a warehouse the batch is summed over all of them: C2 with 5 in ALM and 3 in AL2
        // gives 5 and 3 apart, and 8 here.
        if (almacen)
            return TqzGetStockPartidaAlmacen(nullptr, conn.get())
                .Execute(1, 1, QString::fromLatin1(partida), QString::fromLatin1(almacen), QStringLiteral("CAF"));
        return TqzGetStockPartida(nullptr, conn.get()).Execute(1, 1, QString::fromLatin1(partida), QStringLiteral("CAF"));
    }
    // The text of the refusal the action raises (empty: none).
    template <class F>
    static std::string Refusal(F&& f)
    {
        // Only exceptions derived from EkxBase count as a refusal; any other one leaves the
        // function and fails the test. An empty result does not tell a completed action from one
        // dropped silently, so tests that care also look at the dataset's state.
        try {
            f();
        } catch (const EkxBase& e) {
            return e.Message().toStdString();
        }
        return {};
    }

    std::unique_ptr<TpcEdicionDepositoAlmacen> pc;
    TkxOptionsPresenter previo;
    // Index of the button the presenter answers with: 0 confirms and 1 is "&No".
    int respuesta = 0;
    QStringList preguntas, avisos, abiertos;
};

TEST_F(Depositos, TheLineChecksItsUnitsPriceAndSituationAndPricesTheCustomsQuantity)
{
    // The data component is used directly, without the editing rules on top, so units that
    // contradict the quantity can be set and reach the check.
    auto lin = std::unique_ptr<TdcDepositoAlmacenLin>(CreateDataComponent<TdcDepositoAlmacenLin>(nullptr, conn.get()));
    const auto F = [&](const char* c) { return lin->FieldByName(QString::fromLatin1(c)); };
    // Units must equal quantity by factor: 10 by 12 passes with 120 and fails with 100. With no
    // unit and factor 0 they must equal the quantity itself, so 10 and 10 pass and 0 and 5 fail.
    // An entry needs a situation and an exit must have none.
    struct Caso {
        int tipo, situacion;
        const char *unidad, *factor, *cantidad, *unidades, *precio;
        const char* error; // "" none
    } casos[] = {
        {kEntrada, 3, "SACO", "12", "10", "120", "2", ""},
        {kEntrada, 3, "SACO", "12", "10", "100", "2", "Valor Incorrecto"},
        {kEntrada, 3, "", "0", "10", "10", "2", ""},
        {kEntrada, 3, "", "0", "0", "5", "0", "Valor Incorrecto"},
        {kEntrada, 3, "", "0", "0", "0", "2", "No puede ser 0"},
        {kEntrada, 3, "", "0", "1", "1", "-1", "No puede ser Negativo"},
        {kEntrada, 0, "", "0", "1", "1", "1", "Esta sin rellenar"},
        {kSalida, 2, "", "0", "-1", "-1", "1", "En las salidas este campo debe dejarse en blanco"},
        {kSalida, 0, "", "0", "-1", "-1", "1", ""},
    };
    // The lines of the cases carry number X, so its header is there first.
    Insert(QStringLiteral("DepositoAlmacenCab"), {{"Numero", "X"}, {"Serie", 1}, {"VenCliente", 1}});
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cantidad) + "/" + c.unidades + "/" + c.precio + "/" + c.error);
        lin->AppendRecord();
        F("Numero")->SetAsString(QStringLiteral("X"));
        // Advances for refused cases too, so no two cases share a line number.
        F("Linea")->SetAsInteger(++numero);
        F("Fecha")->SetAsDateTime(Dia(2026, 3, 2));
        F("Partida")->SetAsString(QStringLiteral("C1"));
        F("TipoMov")->SetAsInteger(c.tipo);
        F("Situacion")->SetAsInteger(c.situacion);
        if (*c.unidad) F("UnidadMedida")->SetAsString(QString::fromLatin1(c.unidad));
        F("CantPorUnidadMedida")->SetAsCurrency(D(c.factor));
        F("Cantidad")->SetAsCurrency(D(c.cantidad));
        F("Unidades")->SetAsCurrency(D(c.unidades));
        F("Precio")->SetAsCurrency(D(c.precio));
        const std::string error = Refusal([&] { lin->Post(); });
        // Searching for an empty text succeeds at position 0 whatever the error is, so this line
        // proves nothing for the cases that must pass; the next comparison covers them.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (!*c.error) {
            EXPECT_EQ(error, "");
        } else {
            // A refused record is still being edited, so it is dropped before the next case
            // appends its own.
            lin->Cancel();
        }
    }
    // Quantity 10, customs quantity 3 at 2: the amount is 6.
    lin->AppendRecord();
    // By the plain quantity the amount would be 20, which tells the two quantities apart.
    F("Cantidad")->SetAsCurrency(D("10"));
    F("CantidadDUA")->SetAsCurrency(D("3"));
    F("Precio")->SetAsCurrency(D("2"));
    lin->CalcImporte(2);
    EXPECT_EQ(F("Importe")->AsCurrency(), D("6"));
    lin->Cancel();
}

TEST_F(Depositos, ANewDepositNeedsASeriesTakesCounter26AndATypedNumberLoadsItsDeposit)
{
    pc->Cab()->Append();
    C("VenCliente")->SetAsInteger(1);
    // Series 0 counts as not filled in.
    C("Serie")->SetAsInteger(0);
    EXPECT_NE(Refusal([&] { pc->Cab()->Post(); }).find("No puede quedarse sin rellenar."), std::string::npos);
    // The refusal leaves the new header in edit, so it can be corrected and posted again. That
    // first attempt skipped no number: the deposit still gets D0001.
    C("Serie")->SetAsInteger(1);
    pc->Cab()->Post();
    EXPECT_EQ(C("Numero")->AsString().toStdString(), "D0001");
    // The customer's data were copied in.
    EXPECT_EQ(C("VenNombre")->AsString().toStdString(), "Cliente Uno");
    // Never typed here: it follows from the customer chosen above.
    EXPECT_EQ(C("FraCliente")->AsInteger(), 1);
    Linea(kEntrada, "C1", "4");

    pc->Cab()->Append();
    // Typing a number that exists gives up the new header and loads that deposit with its line, in
    // browse state. The count below shows that no second header was written.
    C("Numero")->SetAsString(QStringLiteral("D0001"));
    EXPECT_EQ(pc->Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(C("VenCliente")->AsInteger(), 1);
    EXPECT_EQ(pc->Lin()->DataSet()->RecordCount(), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DepositoAlmacenCab")).join(u'|').toStdString(), "1");
}

TEST_F(Depositos, ExitsAreStoredNegativeAndTheBatchStockIsTheSumOfItsLinesPerWarehouse)
{
    Deposito();
    Linea(kEntrada, "C1", "10");
    Linea(kSalida, "C1", "4");
    // Typed as 4; both the quantity and the units are stored with the sign turned, so a plain sum
    // over the batch gives its stock, 10 - 4 = 6.
    EXPECT_EQ(L("Cantidad")->AsCurrency(), D("-4"));
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("-4"));
    EXPECT_EQ(Stock("C1", "ALM"), D("6"));
    // A new line starts with the product and batch of the line before, with its name.
    pc->Lin()->Append();
    EXPECT_EQ(L("Producto")->AsString().toStdString() + "|" + L("Partida")->AsString().toStdString() + "|" +
                  L("Descripcion")->AsString().toStdString(),
              "CAF|C1|CAF");
    pc->Lin()->Cancel();
    Linea(kEntrada, "C2", "5");
    Linea(kEntrada, "C2", "3", kRevisado, "AL2");
    EXPECT_EQ(Stock("C2", "ALM"), D("5"));
    EXPECT_EQ(Stock("C2", "AL2"), D("3"));
    EXPECT_EQ(Stock("C2"), D("8"));
    // A batch with no lines has stock 0 and raises no error.
    EXPECT_EQ(Stock("C9"), D("0"));
    // The line of 10 sacks of 12 holds 120 units.
    pc->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("CAF"));
    L("UnidadMedida")->SetAsString(QStringLiteral("SACO"));
    L("Cantidad")->SetAsCurrency(D("10"));
    // Read before any post: the units follow the quantity while the line is typed.
    EXPECT_EQ(L("Unidades")->AsCurrency(), D("120"));
    pc->Lin()->Cancel();
    // None of these lines was given a price, so their amounts add up to nothing.
    EXPECT_EQ(pc->SumaImportes(), D("0"));
}

TEST_F(Depositos, AnExitBeyondTheBatchStockIsRefusedAndAnEditedExitGivesItsOldUnitsBack)
{
    Deposito();
    Linea(kEntrada, "C1", "3");
    // 3 - 5 would leave -2. The stock checked afterwards shows that the refused exit took nothing
    // out.
    EXPECT_EQ(Refusal([&] { Linea(kSalida, "C1", "5"); }), "Stock Insuficiente para la salida de la Partida: C1");
    pc->Lin()->Cancel();
    EXPECT_EQ(Stock("C1"), D("3"));
    // Entry 5 more: 8; an exit of 3 leaves 5; an exit of 3 more leaves 2.
    Linea(kEntrada, "C1", "5");
    Linea(kSalida, "C1", "3");
    Linea(kSalida, "C1", "3");
    EXPECT_EQ(Stock("C1"), D("2"));
    // That last exit from -3 to -5: 2 - 5 + 3 = 0 passes; to -6 is refused.
    pc->Lin()->Edit();
    // On an edited exit a positive quantity is turned negative as on a new one.
    L("Cantidad")->SetAsCurrency(D("5"));
    pc->Lin()->Post();
    EXPECT_EQ(Stock("C1"), D("0"));
    pc->Lin()->Edit();
    // A quantity typed with its minus sign is kept as it is. Giving back the old 5 units leaves 0
    // + 5 - 6 = -1, hence the refusal.
    L("Cantidad")->SetAsCurrency(D("-6"));
    EXPECT_EQ(Refusal([&] { pc->Lin()->Post(); }), "Stock Insuficiente para la salida de la Partida: C1");
    pc->Lin()->Cancel();
    EXPECT_EQ(Stock("C1"), D("0"));
}

TEST_F(Depositos, ClosingNeedsEveryEntryReviewedAndEveryBatchEmptyAndAClosedDepositIsNotEdited)
{
    Deposito();
    // Situation 2 is short of kRevisado, so this entry alone blocks the first attempt to close.
    Linea(kEntrada, "C1", "3", 2);
    Linea(kEntrada, "C2", "2");
    EXPECT_EQ(Refusal([&] { pc->Cerrar(); }),
              "No sera posible cerrar este deposito hasta que todas las entradas esten en situación Revisado");
    // Goes back to the entry of C1, because the lines were left on the entry of C2.
    pc->Lin()->First();
    pc->Lin()->Edit();
    L("Situacion")->SetAsInteger(kRevisado);
    pc->Lin()->Post();
    // With all entries in situation Revisado the next obstacle is the stock: C1 holds 3 and C2
    // holds 2, and the message names C1.
    EXPECT_EQ(Refusal([&] { pc->Cerrar(); }),
              "No es posible cerrar este deposito porque el stock de la partida: C1 no es cero.");
    Linea(kSalida, "C1", "3");
    Linea(kSalida, "C2", "2");
    respuesta = 1; // "&No"
    // Answering no raises nothing and leaves the deposit open.
    pc->Cerrar();
    EXPECT_FALSE(pc->Cerrado());
    respuesta = 0;
    pc->Cerrar();
    EXPECT_EQ(preguntas.last().toStdString(), "¿Confirma el Cierre del Deposito?");
    EXPECT_TRUE(pc->Cerrado());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM DepositoAlmacenCab")).join(u'|').toStdString(), "1");
    // Editing a closed deposit gives no error text. It shows a notice and the header stays in
    // browse state, which is why both are checked as well.
    EXPECT_EQ(Refusal([&] { pc->Cab()->Edit(); }), "");
    EXPECT_EQ(pc->Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(avisos.join(u'|').toStdString(), "Deposito Cerrado");
    EXPECT_EQ(Refusal([&] { pc->Lin()->Append(); }), "");
    EXPECT_EQ(pc->Lin()->GetState(), TDataSetState::Browse);
    // Reopens the deposit; the stored state goes back from 1 to 0.
    pc->Retroceder();
    EXPECT_FALSE(pc->Cerrado());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM DepositoAlmacenCab")).join(u'|').toStdString(), "0");
}

TEST_F(Depositos, AChangeOfTheVATRegimeDerivesEveryLinesVATAgain)
{
    Deposito();
    Linea(kEntrada, "C1", "10");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT TipoIVA, IVA, RE FROM DepositoAlmacenLin"))), "G21|21|0");
    // The order of the cases matters. Regime 2 empties the line's VAT type, so finding G21 and 21
    // again under regime 0 shows that they are not taken from what the line held before.
    struct Caso {
        int regimen;
        const char* esperado;
    } casos[] = {{1, "G21|21|5.2"}, {2, "<null>|0|0"}, {0, "G21|21|0"}};
    for (const Caso& c : casos) {
        pc->Cab()->Edit();
        C("RegimenIVA")->SetAsInteger(c.regimen);
        // Posting the header is enough: the stored line is read straight from the database,
        // without touching it through the rules.
        pc->Cab()->Post();
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT TipoIVA, IVA, RE FROM DepositoAlmacenLin"))), c.esperado) << c.regimen;
    }
}

TEST_F(Depositos, InvoicingAnExitWritesADeliveryNoteWithTheDepositChargesOnceAndTheStorageAlways)
{
    // From 1 January to 15 February there are 45 days, and 45 / 15 gives the 3 fortnights expected
    // below.
    Deposito(Dia(2026, 1, 1));
    Linea(kEntrada, "C1", "200", kRevisado, "ALM", Dia(2026, 1, 1));
    Linea(kSalida, "C1", "120", 0, "ALM", Dia(2026, 2, 15));
    pc->Lin()->Edit();
    L("DUA")->SetAsString(QStringLiteral("DUA7"));
    pc->Lin()->Post();
    TFacturacionDeposito pedido;
    pc->PedirFacturacion = [&](TFacturacionDeposito& d) {
        // Copies the proposal before filling in the codes, so the checks below see what the rules
        // proposed by themselves. Returning true lets the invoicing go on.
        pedido = d;
        d.DepositoCodigo = QStringLiteral("DEP");
        d.AlmacenajeCodigo = QStringLiteral("ALMAC");
        return true;
    };
    // Works on the current line, which is the exit just edited.
    const QString primero = pc->Facturar();
    EXPECT_EQ(primero.toStdString(), "00001");
    EXPECT_TRUE(pedido.FacturarGastos);
    // The charges are proposed on the 200 units that entered the batch, while the storage is on
    // the 120 units of this exit, without their minus sign.
    EXPECT_EQ(pedido.DepositoCant, D("200"));
    EXPECT_TRUE(pedido.FacturarAlmacenaje);
    EXPECT_EQ(pedido.AlmacenajeCant, D("120"));
    EXPECT_EQ(pedido.AlmacenajeQuincenas, D("3"));
    EXPECT_EQ(pedido.Desde, QDate(2026, 1, 1));
    EXPECT_EQ(abiertos.join(u'|').toStdString(), "TqzVE302 00001");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Producto, Descripcion, Unidades, PrecioVenta FROM AlbaranesVentasLin "
                                        "WHERE Numero = '00001' ORDER BY Linea"))),
              "10000|<null>|DUA: DUA7|0|0\n"
              "20000|<null>|CONT.: C1|0|0\n"
              "30000|<null>||0|0\n"
              "40000|DEP|DEP|200|0.01\n"
              "50000|<null>||0|0\n"
              "60000|ALMAC|ALMAC|120|8.1\n"
              "70000|<null>|01/01/2026..15/02/2026|0|0\n"
              "80000|<null>|2,7 * 3 (15 days) = 8,10|0|0\n"
              "90000|<null>||0|0");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT NumPedido, SuReferencia, LibreTexto2, VenCliente FROM AlbaranesVentasCab"))),
              "D0001|C1|ModuloDeposito|1");
    // The exit and the batch's entry carry the note.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Albaran FROM DepositoAlmacenLin ORDER BY Linea"))),
              "10000|00001\n20000|00001");
    // A second exit of the batch: storage only.
    Linea(kSalida, "C1", "10", 0, "ALM", Dia(2026, 1, 31));
    // The entry already carries note 00001, so the charges are not proposed again. From 1 to 31
    // January there are 30 days, that is 2 fortnights, and the note has just the four storage
    // lines.
    EXPECT_EQ(pc->Facturar().toStdString(), "00002");
    EXPECT_FALSE(pedido.FacturarGastos);
    EXPECT_EQ(pedido.AlmacenajeQuincenas, D("2"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin WHERE Numero = '00002'")).join(u'|').toStdString(), "4");
}

TEST_F(Depositos, AUserWhoseGroupMayNotUseDeliveryNotesCannotInvoiceADeposit)
{
    Deposito(Dia(2026, 1, 1));
    Linea(kEntrada, "C1", "20", kRevisado, "ALM", Dia(2026, 1, 1));
    Linea(kSalida, "C1", "5", 0, "ALM", Dia(2026, 1, 16));
    // The session and the modules collection are shared by the whole program, so the session is
    // copied here and both are put back before the checks.
    const TkxSession sesion = Session();
    Session().UserLoggedIn = true;
    Session().CurrentUserGroup = QStringLiteral("ALMACEN");
    ModulesCollection().Clear();
    ModulesCollection().Add(2, QStringLiteral("VE302"), QStringLiteral("Albaranes"), 0, 0, 1);
    // Takes the proposal and creates the note directly, without PedirFacturacion, so the refusal
    // comes from the creation itself.
    TFacturacionDeposito datos = pc->PropuestaFacturacion();
    datos.AlmacenajeCodigo = QStringLiteral("ALMAC");
    const std::string error = Refusal([&] { pc->CrearAlbaran(datos); });
    ModulesCollection().Clear();
    Session() = sesion;
    EXPECT_EQ(error, "Permiso Denegado para el Módulo: Albaranes (TqzVE302)");
    // The refusal comes before a note header is left in the database.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab")).join(u'|').toStdString(), "0");
}

// "Variables": SumaImportes follows every post and delete of a line and is
// the sum again when the deposit loads; the product's figures (its stock,
// location, reference, category and comment in the line's warehouse) are
// read when a line's edit begins and when its product or warehouse
// changes, and cleared without a product and on loading.
TEST_F(Depositos, TheVariablesHoldTheSumOfTheAmountsAndTheFiguresOfTheEditedLinesProduct)
{
    // Only CAF gets a reference, category and comment, so changing to DEP must blank them.
    Exec(QStringLiteral("UPDATE Productos SET Referencia = 'REF-CAF', Categoria = 'GRANO', Comentario = 'Cafe de Colombia' "
                        "WHERE Codigo = 'CAF'"));
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion) VALUES (1, 'CAF', 'ALM', 'P-12')"));
    // The minus sign just selects the movement's kind, 1 instead of 0; the amount is stored
    // without it. Stock is 150 - 30 = 120.
    for (const char* unidades : {"150", "-30"})
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen, Recalcular) "
                            "VALUES (1, 'CAF', 'ALM', %1, %2, %2, 0, 1)")
                 .arg(QLatin1String(unidades).startsWith(u'-') ? 1 : 0)
                 .arg(QLatin1String(unidades).startsWith(u'-') ? QLatin1String(unidades).mid(1) : QLatin1String(unidades)));
    TkxMemoryDataSet* v = pc->Variables();
    ASSERT_NE(v, nullptr);
    const auto V = [v](const char* campo) { return v->FieldByName(QString::fromLatin1(campo)); };
    // Joins the five figures as displayed, so "||||" means that all of them are blank.
    const auto cifras = [&] {
        QStringList t;
        for (const char* c : {"StockActual", "Ubicacion", "ReferenciaProducto", "CategoriaProducto", "ComentarioProducto"})
            t << V(c)->DisplayText();
        return t.join(u'|').toStdString();
    };
    EXPECT_EQ(V("SumaImportes")->DisplayLabel().toStdString() + "|" + V("StockActual")->DisplayLabel().toStdString() + "|" +
                  V("ReferenciaProducto")->DisplayLabel().toStdString() + "|" + V("CategoriaProducto")->DisplayLabel().toStdString() +
                  "|" + V("ComentarioProducto")->DisplayLabel().toStdString(),
              "Suma Importes|Stock Actual|Referencia Producto|Categoria Producto|Comentario Producto");
    Deposito();
    // Each line: kind, batch, quantity, customs quantity, price; then the
    // sum after its post, worked by hand (an exit's amount is negative).
    const struct {
        // Amounts are customs quantity by price: 3 * 2.5 = 7.5, then 4 * 1.25 = 5 makes 12.5, then
        // the exit's -2 * 2.5 = -5 brings it back to 7.5.
        int tipo;
        const char *partida, *cantidad, *dua, *precio, *suma;
    } lineas[] = {{kEntrada, "C1", "10", "3", "2.5", "7.5"}, {kEntrada, "C2", "4", "4", "1.25", "12.5"}, {kSalida, "C1", "2", "2", "2.5", "7.5"}};
    for (const auto& l : lineas) {
        SCOPED_TRACE(l.suma);
        // Typed field by field instead of through Linea, which sets no customs quantity or price
        // and posts before the figures could be read.
        pc->Lin()->Append();
        L("TipoMov")->SetAsInteger(l.tipo);
        L("Producto")->SetAsString(QStringLiteral("CAF"));
        L("UnidadMedida")->Clear();
        L("Partida")->SetAsString(QString::fromLatin1(l.partida));
        L("Situacion")->SetAsInteger(l.tipo == kEntrada ? kRevisado : 0);
        if (l.tipo == kSalida) L("Destinatario")->SetAsInteger(5);
        L("Cantidad")->SetAsCurrency(D(l.cantidad));
        L("CantidadDUA")->SetAsCurrency(D(l.dua));
        L("Precio")->SetAsCurrency(D(l.precio));
        // The line's product in its warehouse: 150 in, 30 out.
        EXPECT_EQ(cifras(), "120|P-12|REF-CAF|GRANO|Cafe de Colombia");
        pc->Lin()->Post();
        EXPECT_EQ(pc->SumaImportes(), D(l.suma));
        // The method and the field of the record must agree after each post.
        EXPECT_EQ(V("SumaImportes")->AsCurrency(), D(l.suma));
    }
    // The second entry (5,00) deleted: 2,50.
    pc->Lin()->First();
    pc->Lin()->Next();
    pc->Lin()->Delete();
    EXPECT_EQ(pc->SumaImportes(), D("2.5"));
    // Loaded again: the sum of its lines, no product's figures.
    pc->OpenDeposito(C("Numero")->AsString());
    EXPECT_EQ(pc->SumaImportes(), D("2.5"));
    EXPECT_EQ(cifras(), "||||");
    // An edit begins: its product's figures; the warehouse AL2 has no row of
    // the product; product DEP has no reference; no product: nothing.
    pc->Lin()->First();
    pc->Lin()->Edit();
    EXPECT_EQ(cifras(), "120|P-12|REF-CAF|GRANO|Cafe de Colombia");
    // Stock and location depend on the warehouse and go blank; the other three belong to the
    // product and stay.
    L("Almacen")->SetAsString(QStringLiteral("AL2"));
    EXPECT_EQ(cifras(), "||REF-CAF|GRANO|Cafe de Colombia");
    L("Producto")->SetAsString(QStringLiteral("DEP"));
    EXPECT_EQ(cifras(), "||||");
    // The warehouse is put back first, so choosing CAF again finds its stock and location in ALM.
    L("Almacen")->SetAsString(QStringLiteral("ALM"));
    L("Producto")->SetAsString(QStringLiteral("CAF"));
    EXPECT_EQ(cifras(), "120|P-12|REF-CAF|GRANO|Cafe de Colombia");
    L("Producto")->Clear();
    EXPECT_EQ(cifras(), "||||");
    pc->Lin()->Cancel();
}

// The items of the pop-up menus, each chosen: the number's offers
// "Asignar Automático" (its default) only while a new deposit is typed, and
// draws the next number of counter 26 of its series; the customer's and
// the product's open their windows by class name on the header's customer
// and on the line's product ("Ficha" of the product only when the line has
// one).
TEST_F(Depositos, ThePopUpMenusOfTheNumberTheCustomerAndTheProductOpenTheirWindows)
{
    // Lists an item's texts in menu order, with an asterisk after the default one.
    const auto textos = [](const QList<documents::TItemMenuDocumento>& items) {
        QStringList t;
        for (const auto& i : items) t << i.Texto + (i.PorDefecto ? QStringLiteral("*") : QString());
        return t.join(u',').toStdString();
    };
    // Runs the item with this text and returns the windows it opened. A text missing from the menu
    // also gives an empty result, the same as an item that opens nothing, so the lists of texts
    // are checked separately.
    const auto elegir = [&](const QList<documents::TItemMenuDocumento>& items, const char* texto) {
        abiertos.clear();
        for (const auto& i : items)
            if (i.Texto == QString::fromUtf8(texto)) i.Accion();
        return abiertos.join(u',').toStdString();
    };
    // Replaces the fixture's callback to show the elements of an array value: counter 26 and
    // series 1 appear as TqzGN031(26;1).
    pc->AbrirModulo = [this](const QString& clase, const Variant& valor, bool) {
        QStringList partes;
        for (const Variant& e : valor.IsArray() ? valor.Elements() : VariantList{valor}) partes << e.ToString();
        abiertos << clase + u'(' + partes.join(u';') + u')';
    };
    EXPECT_EQ(textos(pc->MenuNumero()), "Asignar Automático*,Contadores...");
    EXPECT_EQ(textos(pc->MenuCliente()), "Ficha*,Consumo Ventas,Histórico Ventas");
    EXPECT_EQ(textos(pc->MenuProducto()), "Ficha*,Consumo Ventas,Histórico Ventas/Compras");
    // The item is listed in browse state too; this flag tells whether it can be used.
    EXPECT_FALSE(pc->AsignarAutomaticoActivo());
    pc->Cab()->Append();
    EXPECT_TRUE(pc->AsignarAutomaticoActivo());
    C("VenCliente")->SetAsInteger(1);
    // Opens no window, so the result is ignored; its effect is the number written into the header.
    elegir(pc->MenuNumero(), "Asignar Automático");
    EXPECT_EQ(C("Numero")->AsString().toStdString(), "D0001");
    // Posting keeps the number already drawn. The counter stays at D0001, so no second one was
    // taken.
    pc->Cab()->Post();
    EXPECT_FALSE(pc->AsignarAutomaticoActivo());
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Numero FROM DepositoAlmacenCab"))), "D0001");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 26"))), "D0001");
    pc->LoadLineas();
    pc->Lin()->Append();
    // A new line can start with the product of the line before, so it is cleared to be sure there
    // is none.
    L("Producto")->Clear();
    // The same items run twice, without and with a product. The number's and the customer's give
    // equal results, as they depend on the header; with no product, "Ficha" opens nothing and the
    // other two open with an empty value.
    const struct {
        const char* menu;
        const char* item;
        const char* sinProducto;
        const char* conProducto;
    } casos[] = {
        {"numero", "Contadores...", "TqzGN031(26;1)", "TqzGN031(26;1)"},
        {"cliente", "Ficha", "TqzVE002(1)", "TqzVE002(1)"},
        {"cliente", "Consumo Ventas", "TqzVE002C(1)", "TqzVE002C(1)"},
        {"cliente", "Histórico Ventas", "TqzVE002H(1)", "TqzVE002H(1)"},
        {"producto", "Ficha", "", "TqzPR002(CAF)"},
        {"producto", "Consumo Ventas", "TqzPR002C()", "TqzPR002C(CAF)"},
        {"producto", "Histórico Ventas/Compras", "TqzPR002H()", "TqzPR002H(CAF)"},
    };
    // Asks the rules for the menu again at each case, so its items are built with the line's
    // product as it stands then.
    const auto menu = [&](const char* nombre) {
        const std::string n = nombre;
        return n == "numero" ? pc->MenuNumero() : n == "cliente" ? pc->MenuCliente() : pc->MenuProducto();
    };
    for (const auto& c : casos) EXPECT_EQ(elegir(menu(c.menu), c.item), c.sinProducto) << c.menu << " " << c.item;
    L("Producto")->SetAsString(QStringLiteral("CAF"));
    for (const auto& c : casos) EXPECT_EQ(elegir(menu(c.menu), c.item), c.conProducto) << c.menu << " " << c.item;
    pc->Lin()->Cancel();
}

} // namespace
