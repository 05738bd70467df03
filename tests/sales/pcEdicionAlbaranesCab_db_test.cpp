// The delivery-note editing component's frame and header rules, once per
// backend, driven as the window drives it (set a field, post, cancel)
// without a display; the questions are answered from a script.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxUtilsCompany.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/pcAlbaranesVinculados.h"
#include "sales/pcVisorTPV.h"
#include "sales/salesContributions.h"
#include "sales/salesOptions.h"
#include "support/kxTestEmpresa.h"
#include "support/kxTestQuestions.h"

#include "albaranesDbTest.h"

#include <algorithm>
#include <functional>

using namespace sales;

namespace {

// Fixture for the header rules. Each test stores its own rows, builds a component on the fixture's
// connection and then works through dataset fields. What the user would see is collected in two
// places: notices in info, and questions in a TkxScriptedQuestions that the test keeps alive
// around the action.
class EdicionAlbaranCab : public AlbaranesDbTest {
protected:
    std::unique_ptr<TpcEdicionAlbaranesVentas> Componente()
    {
        // The component gets no parent and shares the fixture's connection, so SQL run by a test
        // sees the component's writes. The callback captures this fixture, so the component must
        // not outlive it.
        auto c = std::make_unique<TpcEdicionAlbaranesVentas>(nullptr, conn.get());
        c->MostrarInfo = [this](const QString& texto) { info = texto; };
        return c;
    }
    static TField* CampoCab(TpcEdicionAlbaranesVentas& c, const char* nombre)
    {
        return c.Cab()->FieldByName(QString::fromLatin1(nombre));
    }
    // "" when the work passes, else the exception's class and message.
    static std::string Rechazo(const std::function<void()>& trabajo)
    {
        // Only EkxBase and its descendants become text; another exception type passes through and
        // fails the test. The form is class, colon, message, so an abort without a message reads
        // "EAbort:" and differs from the "" of work that passed.
        try {
            trabajo();
            return {};
        } catch (const EkxBase& e) {
            return (QString::fromLatin1(e.ClassName()) + u':' + e.Message()).toStdString();
        }
    }
    // Searching backwards from position 0 can match only at position 0, so this is a prefix test.
    // It serves for messages whose tail the test does not fix.
    static bool Empieza(const std::string& texto, const std::string& inicio) { return texto.rfind(inicio, 0) == 0; }
    // The messages asked, one per row.
    static std::string Preguntas(const TkxScriptedQuestions& q)
    {
        QStringList textos;
        for (const auto& a : q.Asked) textos << a.Message;
        return textos.join(u'\n').toStdString();
    }
    std::string Cabecera(const char* numero, const char* campos)
    {
        // The field list goes into the SELECT as it is written, so a caller can pass an expression
        // such as COUNT(*) as well as column names. The row is read from the table and not from
        // the component, so it shows what was really stored.
        return Texto(Rows(QStringLiteral("SELECT %1 FROM AlbaranesVentasCab WHERE Empresa = 1 AND Numero = '%2'")
                              .arg(QString::fromLatin1(campos), QString::fromLatin1(numero))));
    }
    void VariableTPV(const char* nombre, const Variant& valor)
    {
        // The settings belong to the current user under the point-of-sale class. The tests write
        // them before calling Componente, because the component under test picks them up when it
        // is built.
        TdcFormsUser variables(conn.get());
        variables.Select(kClaseOpcionesTPV, CurrentUserNumber());
        // The type of the value picks the writer: text goes through WriteString, and anything else
        // is stored as an integer, flags included (1 for on).
        if (valor.Type() == TVarType::String) variables.WriteString(QString::fromLatin1(nombre), valor.ToString(), false);
        else variables.WriteInteger(QString::fromLatin1(nombre), valor.ToInt());
    }

    // Holds the last notice only, since each call overwrites it. A test that runs several cases on
    // one fixture must clear it between them.
    QString info;
};

// ------------------------------------------------------------ construction

TEST_F(EdicionAlbaranCab, ConstructionReadsTheCentreTheTotalsRecordAndThePointOfSaleSettings)
{
    {
        // With no settings stored, the till is called CENTRAL and the pole display is off. The
        // inner block destroys this component before the settings are written, and a second one is
        // built to read them.
        auto c = Componente();
        EXPECT_EQ(c->Caja(), QStringLiteral("CENTRAL"));
        EXPECT_FALSE(c->VisorActivo());
        EXPECT_FALSE(c->Visor()->Activo());
        EXPECT_EQ(c->CentroDefecto(), QStringLiteral("CEN"));
        EXPECT_EQ(c->SerieCentro(), 1);
        EXPECT_EQ(c->AlmacenCentro(), QStringLiteral("ALM"));
        QStringList campos;
        for (TField* f : c->Variables()->Fields()) campos << f->FieldName() + u'=' + f->DisplayLabel();
        // Names, captions and order are compared in one string, so adding, renaming or moving a
        // total breaks this line.
        EXPECT_EQ(campos.join(u';').toStdString(),
                  "SumaImportes=Suma Importes;SumaSuplidos=Suma Suplidos;ImporteIVA=Importe IVA;"
                  "TotalAlbaranConIVA=Total Albarán Con IVA;CosteTotal=Coste Total;MargenTotal=Margen Total;"
                  "BeneficioTotal=Beneficio Total");
    }
    VariableTPV("VisorActivo", 1);
    // The blanks around the name are deliberate: the component must give back "CAJA2" without
    // them.
    VariableTPV("Caja", QStringLiteral("  CAJA2 "));
    VariableTPV("VendedorObligatorio", 1);
    VariableTPV("ImpresoraTickets", QStringLiteral("TICKETS"));
    auto c = Componente();
    EXPECT_TRUE(c->VisorActivo());
    EXPECT_TRUE(c->Visor()->Activo());
    EXPECT_EQ(c->Caja(), QStringLiteral("CAJA2"));
    EXPECT_TRUE(c->VendedorObligatorio());
    EXPECT_TRUE(c->ImpresoraTicketsDefinida());
    EXPECT_FALSE(c->ModoRapido());
    // Closing turns off the display that the setting had turned on, as the line below checks.
    c->CerrarVisor();
    EXPECT_FALSE(c->Visor()->Activo());
}

TEST_F(EdicionAlbaranCab, TheUsersRightsLeaveTheCentreWarehouseAndPricesReadOnlyInTheControls)
{
    // The order matters: the digits of the expected text follow it, after a first digit for the
    // header's Centro. Almacen stands first here because it follows the same right as the centre.
    const QStringList lineas{QStringLiteral("Almacen"),   QStringLiteral("PrecioVenta"), QStringLiteral("PrecioVentaConIVA"),
                             QStringLiteral("CantAFacturar"), QStringLiteral("DtoLinea1"), QStringLiteral("DtoLinea2"),
                             QStringLiteral("DtoLinea3"), QStringLiteral("DtoCantidad"), QStringLiteral("DtoCliente")};
    // Ten digits per case, 1 where the control is read-only. The right to change the centre frees
    // the first two (Centro and Almacen), and the right to change prices frees the other eight. So
    // {true, false} gives "0 0" followed by eight ones.
    struct TCaso {
        bool Centro, Precios;
        const char* Esperado; // Centro, then the line fields above
    } casos[] = {{false, false, "1 1 1 1 1 1 1 1 1 1"}, {true, false, "0 0 1 1 1 1 1 1 1 1"},
                 {false, true, "1 1 0 0 0 0 0 0 0 0"}, {true, true, "0 0 0 0 0 0 0 0 0 0"}};
    Session().UserLoggedIn = true;
    for (const TCaso& caso : casos) {
        // The rights are set before the component is built, and each case builds a new one, so no
        // case inherits the field settings of the case before.
        Session().UserCanChangeCentre = caso.Centro;
        Session().UserCanChangePrices = caso.Precios;
        auto c = Componente();
        QStringList v{QString::number(GetFieldAnnex(CampoCab(*c, "Centro"))->InputKind)};
        for (const QString& f : lineas) v << QString::number(GetFieldAnnex(c->Lin()->FieldByName(f))->InputKind);
        EXPECT_EQ(v.join(u' ').toStdString(), caso.Esperado) << caso.Centro << caso.Precios;
        EXPECT_EQ(GetFieldAnnex(c->Lin()->FieldByName(QStringLiteral("CodEAN")))->LookupModule, QStringLiteral("TqzPR010"));
    }
}

TEST_F(EdicionAlbaranCab, ThePoleDisplaySendsNothingWhileOffAndCentresItsTextsWhileOn)
{
    // Every pair of rows that would go to the device is kept here, in order, so the test can check
    // both what was sent and that nothing was sent.
    QStringList enviado;
    TVE302Visor visor(nullptr, conn.get());
    visor.Enviar = [&](const QString& a, const QString& b) { enviado << u'[' + a + u'|' + b + u']'; };
    visor.MostrarLinea(QStringLiteral("HOLA"), QStringLiteral("X"));
    visor.MostrarTotal(D("12.5"));
    EXPECT_TRUE(enviado.isEmpty());
    // Turning the display on sends a message by itself. That is why the expected text below has
    // two entries although only one line is shown after this call.
    visor.SetActivo(true); // the idle message: none stored, two blank lines
    visor.MostrarLinea(QStringLiteral("HOLA"), QStringLiteral("UN TEXTO DE VEINTE C"));
    // 20 - 4 = 16 blanks, 8 on each side; 20 characters as they are.
    EXPECT_EQ(enviado.join(u'\n').toStdString(), "[                    |                    ]\n"
                                                 "[        HOLA        |UN TEXTO DE VEINTE C]");
}

TEST_F(EdicionAlbaranCab, OpeningAMissingNoteLeavesItEmptyWithZeroTotals)
{
    // An existing note with a line is opened first, so that opening the missing one has something
    // to clear. Without it the test would pass on a component that merely leaves its old data in
    // place.
    NuevoAlbaran("00007", 1);
    NuevaLinea("00007", 10000, "P21", "2", "10", "20");
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00007"));
    EXPECT_EQ(CampoCab(*c, "VenCliente")->AsInteger(), 1);
    EXPECT_EQ(c->Lin()->DataSet()->RecordCount(), 1);
    // A number that does not exist raises nothing: header and lines end up empty, and the seven
    // totals go back to zero.
    c->AbrirAlbaran(QStringLiteral("99999"));
    EXPECT_TRUE(c->Cab()->IsEmpty());
    EXPECT_TRUE(c->Lin()->IsEmpty());
    for (const char* v : {"SumaImportes", "SumaSuplidos", "ImporteIVA", "TotalAlbaranConIVA", "CosteTotal", "MargenTotal",
                          "BeneficioTotal"})
        EXPECT_EQ(c->Variable(QString::fromLatin1(v)), Money()) << v;
}

// The receipt on account of a note goes through what the bills' library
// registered, with the note's word, bill, customer, date and number; the
// bill it answers is kept in the note, 0 when it was deleted.
TEST_F(EdicionAlbaranCab, TheReceiptOnAccountIsKeptInTheNote)
{
    // The account is the third argument handed to the registered function, so the customer needs
    // one that can be recognised.
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '43000001' WHERE Codigo = 1"));
    NuevoAlbaran("00007", 1, {{"ReciboACuenta", 0}});
    VariantList recibidos;
    // The lambda captures this by reference, so changing it later changes what the next call
    // answers without registering again.
    int devuelto = 41;
    RegisterGestionarReciboACuenta([&](const VariantList& argumentos) {
        recibidos = argumentos;
        return devuelto;
    });
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00007"));
    c->EditarReciboACuenta();
    // The check stops the test here if the count is wrong, because the at() calls below need all
    // six entries. The date, at index 4, is counted but its value is not compared.
    ASSERT_EQ(recibidos.size(), 6);
    EXPECT_EQ(recibidos.at(0).ToString(), QStringLiteral("Albarán"));
    EXPECT_EQ(recibidos.at(1).ToInt(), 0);
    EXPECT_EQ(recibidos.at(2).ToString(), QStringLiteral("43000001"));
    EXPECT_EQ(recibidos.at(3).ToInt(), 1);
    EXPECT_EQ(recibidos.at(5).ToString(), QStringLiteral("00007"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ReciboACuenta FROM AlbaranesVentasCab WHERE Numero = '00007'")), QStringList{QStringLiteral("41")});
    // The second round starts from the stored 41: the function must receive that number, and its
    // answer 0 must replace it in the note.
    devuelto = 0;
    c->EditarReciboACuenta();
    EXPECT_EQ(recibidos.at(1).ToInt(), 41);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ReciboACuenta FROM AlbaranesVentasCab WHERE Numero = '00007'")), QStringList{QStringLiteral("0")});
    // The registration outlives the test body, while the lambda refers to local variables. It must
    // be withdrawn before they go out of scope.
    RegisterGestionarReciboACuenta(nullptr);
}

TEST_F(EdicionAlbaranCab, OpeningWithALineNumberPlacesTheLines)
{
    NuevoAlbaran("00007", 1);
    for (int i = 1; i <= 3; ++i) NuevaLinea("00007", i * 10000, "P21", "1", "10", "10");
    auto c = Componente();
    // The dash marks "not called yet". The expected value is an empty column name, which could not
    // be told from a callback that never ran if the variable started empty.
    QString columna = QStringLiteral("-");
    c->EnfocarColumnaLinea = [&](const QString& campo) { columna = campo; };
    // The list form carries the note's number and then the line number, which is the stored value
    // 20000 and not the position 2.
    c->AbrirAlbaran(VariantList{Variant(QStringLiteral("00007")), Variant(20000)});
    EXPECT_EQ(c->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger(), 20000);
    EXPECT_EQ(columna, QString());
    EXPECT_TRUE(c->LocalizarLinea(30000));
    // Looking for a line that does not exist answers false and does not raise.
    EXPECT_FALSE(c->LocalizarLinea(40000));
}

TEST_F(EdicionAlbaranCab, AutomaticNumberingIsOnOnlyWhileTheHeaderIsInserted)
{
    auto c = Componente();
    // Opening a missing number gives an empty header in browse state, a neutral starting point
    // that many tests here use before Append.
    c->AbrirAlbaran(QStringLiteral("99999"));
    EXPECT_FALSE(c->AsignarAutomaticoActivo());
    c->Cab()->Append();
    EXPECT_TRUE(c->AsignarAutomaticoActivo());
    CampoCab(*c, "VenCliente")->SetAsInteger(1);
    c->Cab()->Post();
    EXPECT_FALSE(c->AsignarAutomaticoActivo());
    // Editing a stored note is tried as well as inserting one, because both are writing states and
    // only the insertion may switch the numbering on.
    c->Cab()->Edit();
    EXPECT_FALSE(c->AsignarAutomaticoActivo());
    c->Cab()->Cancel();
}

// ------------------------------------------------------------ new note, customer, number

TEST_F(EdicionAlbaranCab, ANewNoteTakesTheSeriesAndWarehouseOfTheUsersCentre)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Otro"}});
    Insert(QStringLiteral("Centros"), {{"Codigo", "SUR"}, {"Almacen", "AL2"}, {"Serie", 2}});
    // The company's central warehouse is the fallback for a user without a centre. It is set
    // explicitly so that the last case does not depend on what another test left there.
    products::ProductsOptions().AlmacenCentral = QStringLiteral("ALM");
    struct TCaso {
        // SUR brings its own series and warehouse (2 and AL2), and CEN brings 1 and ALM. With no
        // centre the field stays null, the series is 1 and the warehouse is the central one.
        const char* Centro;
        const char* Esperado; // Centro|Serie|Almacen
    } casos[] = {{"SUR", "SUR|2|AL2"}, {"CEN", "CEN|1|ALM"}, {"", "<null>|1|ALM"}};
    for (const TCaso& caso : casos) {
        // The centre belongs to the session and is set before the component is built, so each case
        // needs its own component.
        Session().CurrentCentre = QString::fromLatin1(caso.Centro);
        auto c = Componente();
        c->AbrirAlbaran(QStringLiteral("99999"));
        c->Cab()->Append();
        QStringList v;
        for (const char* f : {"Centro", "Serie", "Almacen"})
            v << (CampoCab(*c, f)->IsNull() ? QStringLiteral("<null>") : CampoCab(*c, f)->AsString());
        EXPECT_EQ(v.join(u'|').toStdString(), caso.Esperado) << caso.Centro;
        c->Cab()->Cancel();
    }
}

TEST_F(EdicionAlbaranCab, APointOfSaleNoteStartsWithTheCashCustomerSeriesAndLastAgent)
{
    // Customer 2 stands for the cash customer, and series 2 is the one whose numbers begin with B.
    // Both differ from the usual customer and series 1, so finding them in the note shows that
    // these settings were used.
    masters::RegistroEmpresaActiva().TPVClienteContado = 2;
    masters::RegistroEmpresaActiva().SerieTPV = 2;
    VariableTPV("VendedorObligatorio", 1);
    VariableTPV("VisorActivo", 1);
    VariableTPV("MensajeVisor", QStringLiteral("BIENVENIDO"));
    auto c = Componente();
    c->SetModoTPV(true);
    QStringList visor;
    // The output is redirected before Append, because appending the note is what puts the welcome
    // text on the display.
    c->Visor()->Enviar = [&](const QString& a, const QString& b) { visor << a + u'|' + b; };
    c->AbrirAlbaran(QStringLiteral("99999"));
    c->Cab()->Append();
    EXPECT_EQ(CampoCab(*c, "VenCliente")->AsInteger(), 2);
    EXPECT_EQ(CampoCab(*c, "Serie")->AsInteger(), 2);
    // 20 - 10 = 10 blanks, 5 on each side.
    EXPECT_EQ(visor.join(u'\n').toStdString(), "     BIENVENIDO     |                    ");
    // The agent is compulsory by the setting written above, and the refusal comes from Post. The
    // note stays in insertion, so the test can fill the field and post again.
    EXPECT_TRUE(Empieza(Rechazo([&] { c->Cab()->Post(); }), "EkxDCError:Vendedor: No puede quedarse sin rellenar."));
    {
        TkxScriptedQuestions q;
        // V1 is not among the stored agents. The message is only a notice: the code stays in the
        // field, and the post below succeeds with it.
        CampoCab(*c, "Vendedor")->SetAsString(QStringLiteral("V1"));
        EXPECT_EQ(Preguntas(q), "El código de Vendedor: V1 no esta creado");
    }
    c->Cab()->Post();
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("B00001"));
    // The second note is appended on the same component, which is what carries the last agent
    // over.
    c->Cab()->Append();
    EXPECT_EQ(CampoCab(*c, "Vendedor")->AsString(), QStringLiteral("V1"));
    c->Cab()->Cancel();
}

TEST_F(EdicionAlbaranCab, TheCustomerFillsTheHeader)
{
    // The number after the name is the customer's VAT regime. Customer 3 carries a withholding
    // type, discount, agent, postal code and country, so each of those has a value that can be
    // recognised in the header.
    AltaCliente(3, "Tres", 0, {{"TipoIRPF", "IR15"}, {"Dto", D("5")}, {"Vendedor", "V1"}, {"CPostal", "46001"}, {"Pais", "ES"}});
    AltaCliente(4, "Cuatro", 1, {{"TipoIRPF", "IR15"}, {"FacturarA", 3}, {"PermiteComision", 0}});
    // This differs from the customer's IR15, so the result shows which of the two supplied the
    // withholding type.
    masters::RegistroEmpresaActiva().TipoIRPF = QStringLiteral("IR07");
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    const char* campos = "VenNombre|VenDirec1|VenCPostal|VenPoblacion|VenPais|EnvNombre|EnvDirec1|EnvCPostal|EnvPais|Tarifa|"
                         "DtoCliente|Vendedor|FormaPago|RegimenIVA|TipoIRPF|NIF|FraCliente|ModalidadComision";
    // Reads the listed fields in order and writes null as "<null>". A field left null can then be
    // told from one filled with an empty text.
    auto leer = [&] {
        QStringList v;
        for (const QString& f : QString::fromLatin1(campos).split(u'|'))
            v << (c->Cab()->FieldByName(f)->IsNull() ? QStringLiteral("<null>") : c->Cab()->FieldByName(f)->AsString());
        return v.join(u'|').toStdString();
    };
    struct TCaso {
        int Cliente;
        int SerieExento;
        const char* Esperado;
    } casos[] = {
        // Regime 0: the customer's withholding type.
        {3, 0, "Tres|Calle 1|46001|Valencia|ES|Tres|Calle 1|46001|ES|T1|5|V1|CON|0|IR15|12345678Z|3|<null>"},
        // Regime 1: no withholding type; invoiced to customer 3; no commission.
        {4, 0, "Cuatro|Calle 1|<null>|Valencia|<null>|Cuatro|Calle 1|<null>|<null>|T1|0|<null>|CON|1|<null>|12345678Z|3|2"},
        // The VAT-exempt series gives regime 2, and then no withholding type.
        {3, 1, "Tres|Calle 1|46001|Valencia|ES|Tres|Calle 1|46001|ES|T1|5|V1|CON|2|<null>|12345678Z|3|<null>"},
        // A customer without a withholding type in regime 0: the company's.
        {1, 0, "Cliente Uno|Calle 1|<null>|Valencia|<null>|Cliente Uno|Calle 1|<null>|<null>|T1|0|<null>|CON|0|IR07|12345678Z|1|<null>"},
    };
    for (const TCaso& caso : casos) {
        // The new notes here are of series 1. An exempt series of 1 therefore covers them, and 0
        // does not.
        SalesOptions().SerieIVAExento = caso.SerieExento;
        // A fresh record for each case, cancelled at the end, so nothing filled in by one customer
        // can remain for the next. No note is stored in this test.
        c->Cab()->Append();
        CampoCab(*c, "VenCliente")->SetAsInteger(caso.Cliente);
        EXPECT_EQ(leer(), caso.Esperado) << caso.Cliente << " " << caso.SerieExento;
        c->Cab()->Cancel();
    }
}

TEST_F(EdicionAlbaranCab, TheNoteIsNumberedByTheCounterOnlyWhenNoNumberWasTyped)
{
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    c->Cab()->Append();
    CampoCab(*c, "VenCliente")->SetAsInteger(1);
    c->Cab()->Post();
    // The number appears after the post, with nobody having typed one: five digits for series 1,
    // taken from counter 9.
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("00001"));
    // A new typed number stays and takes no counter.
    c->Cab()->Append();
    CampoCab(*c, "Numero")->SetAsString(QStringLiteral("77777"));
    CampoCab(*c, "VenCliente")->SetAsInteger(1);
    c->Cab()->Post();
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Numero, Serie FROM AlbaranesVentasCab ORDER BY Numero"))), "00001|1\n77777|1");
    // The counter still stands at 00001 although 77777 was stored after it, so a typed number
    // neither uses up nor moves the counter.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 9 AND Serie = 1"))), "00001");
    // The number from the menu entry, on a new note only, under the hourglass.
    QList<bool> ocupado;
    // The hook is global, so the previous one is kept and put back as soon as the call under test
    // is over.
    const auto hookAnterior = BusyStatusHook();
    BusyStatusHook() = [&](const QString&, bool busy) { ocupado << busy; };
    c->Cab()->Append();
    c->AsignarNumero();
    BusyStatusHook() = hookAnterior;
    EXPECT_TRUE(ocupado.contains(true));
    // The hourglass must have been shown and then taken away: the last notification has to be
    // false. The isEmpty test comes first because last() needs at least one entry.
    EXPECT_FALSE(ocupado.isEmpty() || ocupado.last());
    // The next number follows the counter's 00001 and not the highest stored number, 77777.
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("00002"));
    c->Cab()->Cancel();
    c->Cab()->Append();
    // Without a series there is no counter to ask, so the call refuses and names the field.
    CampoCab(*c, "Serie")->Clear();
    EXPECT_TRUE(Empieza(Rechazo([&] { c->AsignarNumero(); }), "EkxDCError:Serie: No puede quedarse sin rellenar."));
    c->Cab()->Cancel();
}

// The note's date is checked against the protected stock date stored in
// the company's record when the note is saved; the date the program holds in
// memory plays no part. The protected date itself and later dates pass.
TEST_F(EdicionAlbaranCab, ANoteDatedBeforeTheStoredProtectedDateIsNotSaved)
{
    // The date held in memory is kept aside and emptied, so a refusal below can only come from the
    // date stored in the company's record. It is put back at the end because it is shared with
    // other tests.
    const QDate enMemoria = ProtectedPeriodDate();
    SetProtectedPeriodDate(QDate());
    KxPeriodoProtegido(*conn, 1, QDate(2026, 3, 31));
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    struct TCaso {
        QDate Fecha;
        std::string Error;
    };
    const std::string periodo = "EStop:Periodo Bloqueado: No se Permite Modificar o Realizar nuevos movimientos de Almacen con "
                                "fecha inferior al 31-03-2026";
    // The limit is 31 March: the 30th is refused and the 31st passes, so only dates strictly
    // before it are blocked.
    const TCaso casos[] = {{QDate(2026, 3, 10), periodo}, {QDate(2026, 3, 30), periodo}, {QDate(2026, 3, 31), ""},
                           {QDate(2026, 4, 1), ""}};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Fecha.toString(Qt::ISODate).toStdString());
        c->Cab()->Append();
        CampoCab(*c, "VenCliente")->SetAsInteger(1);
        CampoCab(*c, "Fecha")->SetAsDateTime(QDateTime(caso.Fecha, QTime(0, 0)));
        EXPECT_EQ(Rechazo([&] { c->Cab()->Post(); }), caso.Error);
        // A refused post leaves the new note in insertion, so it is cancelled before the next case
        // appends. After a successful post there is nothing to cancel.
        if (!caso.Error.empty()) c->Cab()->Cancel();
    }
    // Two of the four dates were accepted, so two notes are stored and the refused ones left no
    // header behind.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab"))), "2");
    SetProtectedPeriodDate(enMemoria);
}

TEST_F(EdicionAlbaranCab, TypingAnExistingNumberGoesToThatNote)
{
    // The two notes have different customers, so the customer tells which of them the component is
    // showing. Only 00050 has a line.
    NuevoAlbaran("00050", 2);
    NuevaLinea("00050", 10000, "P21", "1", "10", "10");
    NuevoAlbaran("00060", 1);
    TkxScriptedQuestions q;
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00060"));
    // On a new note.
    c->Cab()->Append();
    // Typing the number drops the note being inserted and opens the stored one: the state goes
    // back to browse, and customer and lines are those of 00050.
    CampoCab(*c, "Numero")->SetAsString(QStringLiteral("00050"));
    EXPECT_EQ(c->Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(CampoCab(*c, "VenCliente")->AsInteger(), 2);
    EXPECT_EQ(c->Lin()->DataSet()->RecordCount(), 1);
    // Overtyping a stored note's number.
    c->AbrirAlbaran(QStringLiteral("00060"));
    c->Cab()->Edit();
    // In edit state the typed number means "go there" and not "rename": the component moves to
    // 00050 with its line.
    CampoCab(*c, "Numero")->SetAsString(QStringLiteral("00050"));
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("00050"));
    EXPECT_EQ(c->Lin()->DataSet()->RecordCount(), 1);
    c->AbrirAlbaran(QStringLiteral("00060"));
    c->Cab()->Edit();
    // A number that does not exist gives a notice, leaves edit state and shows 00060 again.
    CampoCab(*c, "Numero")->SetAsString(QStringLiteral("99999"));
    EXPECT_EQ(c->Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("00060"));
    // The whole list of messages is compared, so this also shows that the two earlier jumps asked
    // nothing.
    EXPECT_EQ(Preguntas(q), "Numero Inexistente: 99999");
    // Read from the table: note 00060 still exists under its number with its customer, so
    // overtyping did not rename it.
    EXPECT_EQ(Cabecera("00060", "VenCliente"), "1");
}

TEST_F(EdicionAlbaranCab, TheSeriesIsRefusedOnceTheNoteHasANumber)
{
    NuevoAlbaran("00050", 1);
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    // The message is compared in full, with the blank at its end.
    const std::string refusal = "EStop:No es posible cambiar la Serie si ya ha asignado un número al documento. ";
    c->Cab()->Edit();
    EXPECT_EQ(Rechazo([&] { CampoCab(*c, "Serie")->SetAsInteger(2); }), refusal);
    EXPECT_EQ(CampoCab(*c, "Serie")->AsInteger(), 1);
    c->Cab()->Cancel();
    c->Cab()->Append();
    // A new note has no number yet, so its series is still free.
    EXPECT_EQ(Rechazo([&] { CampoCab(*c, "Serie")->SetAsInteger(2); }), "");
    // A typed number is enough to lock the series, even though the note has not been stored.
    CampoCab(*c, "Numero")->SetAsString(QStringLiteral("88888"));
    EXPECT_EQ(Rechazo([&] { CampoCab(*c, "Serie")->SetAsInteger(1); }), refusal);
    c->Cab()->Cancel();
}

TEST_F(EdicionAlbaranCab, TheStateDecidesWhetherTheNoteMayChange)
{
    const std::string facturado =
        "FACTURADO: No es posible modificar un Albarán Facturado. Si desea modificarlo debera retrocerder primero la Factura.";
    // One row for each state of the note. Resultado is what Rechazo gives for Edit, Info is the
    // notice shown without a question, and EstadoDespues is the state once editing, with -1 where
    // editing must not start.
    struct TCaso {
        const char* Nombre;
        int Estado;
        int EDI;
        int Packing;
        bool TPV;
        std::deque<int> Respuestas;
        std::string Resultado; // of Edit
        std::string Info;
        std::string Preguntas;
        int EstadoDespues; // after Edit (-1: not in edit)
    } casos[] = {
        {"edition", 0, 0, 0, false, {}, "", "", "", 0},
        {"printed, Yes", 1, 0, 0, false, {mrYes}, "", "", "¡Albaran Impreso! ¿Desea Continuar?", 0},
        {"printed, No", 1, 0, 0, false, {mrNo}, "EAbort:", "", "¡Albaran Impreso! ¿Desea Continuar?", -1},
        {"printed at the point of sale", 1, 0, 0, true, {}, "EAbort:",
         "IMPRESO: Si desea modificarlo debera cambiarlo ha estado Edición.", "", -1},
        {"printed and sent by EDI", 1, 7, 0, false, {mrYes}, "EAbort:", "El Albarán ha sido enviado con el sistema EDI.",
         "¡Albaran Impreso! ¿Desea Continuar?", -1},
        {"invoiced", 2, 0, 0, false, {}, "EAbort:", facturado, "", -1},
        {"history", 3, 0, 0, false, {}, "EAbort:", "HISTÓRICO: No es posible modificar un Albarán en Histórico", "", -1},
        {"packing list, No", 0, 0, 1, false, {mrNo}, "EAbort:", "",
         "Ya esta impresa la \"Packing List\" y/o las \"Etiquetas para el Embalaje\"\r\n¿Desea Continuar?", -1},
        {"packing list, Yes", 0, 0, 1, false, {mrYes}, "", "",
         "Ya esta impresa la \"Packing List\" y/o las \"Etiquetas para el Embalaje\"\r\n¿Desea Continuar?", 0},
    };
    int n = 0;
    for (TCaso& caso : casos) {
        // Each case stores its own note under its own number, so a state changed by one case
        // cannot affect another.
        const QByteArray numero = QByteArray::number(++n);
        // The state is written straight to the table, because the component is what is being asked
        // whether such a note may be opened for editing.
        NuevoAlbaran(numero.constData(), 1, {{"Estado", caso.Estado}, {"EDINumExpedicion", caso.EDI}, {"ImpresoPackingList", caso.Packing}});
        TkxScriptedQuestions q;
        q.Answers = caso.Respuestas;
        // The notice collected by the previous case has to go, otherwise a case that shows nothing
        // would compare against old text.
        info.clear();
        auto c = Componente();
        // The mode changes the outcome for a printed note: outside the point of sale it asks and
        // may continue, while in this mode it refuses with a notice and no question.
        c->SetModoTPV(caso.TPV);
        c->AbrirAlbaran(QString::fromLatin1(numero));
        EXPECT_EQ(Rechazo([&] { c->Cab()->Edit(); }), caso.Resultado) << caso.Nombre;
        EXPECT_EQ(info.toStdString(), caso.Info) << caso.Nombre;
        EXPECT_EQ(Preguntas(q), caso.Preguntas) << caso.Nombre;
        // The second button is the default, so pressing Enter without reading does not open the
        // note for changes.
        for (const auto& a : q.Asked) EXPECT_EQ(a.DefaultButton, 2) << caso.Nombre; // No
        if (caso.EstadoDespues < 0) {
            EXPECT_EQ(c->Cab()->GetState(), TDataSetState::Browse) << caso.Nombre;
        } else {
            // Accepting to edit a printed note turns its state from 1 to 0 while it is still being
            // edited. The post below then stores that 0.
            EXPECT_EQ(CampoCab(*c, "Estado")->AsInteger(), caso.EstadoDespues) << caso.Nombre;
            c->Cab()->Post();
            EXPECT_EQ(Cabecera(numero.constData(), "Estado"), std::to_string(caso.EstadoDespues)) << caso.Nombre;
        }
    }
}

TEST_F(EdicionAlbaranCab, ACreditNoteNeedsTheInvoiceAndItsDate)
{
    // Series 2 becomes the credit-note series. The same post on series 1 at the end of the test
    // passes without these two fields.
    SalesOptions().SerieAbonos = 2;
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    c->Cab()->Append();
    CampoCab(*c, "Serie")->SetAsInteger(2);
    CampoCab(*c, "VenCliente")->SetAsInteger(1);
    // Each post reports the first field missing and leaves the note in insertion. The test can
    // then fill that field and meet the next refusal: first the invoice, then its date.
    EXPECT_TRUE(Empieza(Rechazo([&] { c->Cab()->Post(); }), "EkxDCError:Abono de Factura: No puede quedarse sin rellenar."));
    CampoCab(*c, "AbonoDeFactura")->SetAsString(QStringLiteral("F0001"));
    EXPECT_TRUE(Empieza(Rechazo([&] { c->Cab()->Post(); }), "EkxDCError:Fecha de Factura de Abono: No puede quedarse sin rellenar."));
    CampoCab(*c, "AbonoFechaFra")->SetAsDateTime(Dia(2026, 3, 1));
    EXPECT_EQ(Rechazo([&] { c->Cab()->Post(); }), "");
    // The two refused posts left no gap in the numbering: the note gets the first number of series
    // B.
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("B00001"));
    // Another series needs neither.
    c->Cab()->Append();
    CampoCab(*c, "VenCliente")->SetAsInteger(1);
    EXPECT_EQ(Rechazo([&] { c->Cab()->Post(); }), "");
}

TEST_F(EdicionAlbaranCab, TheCustomerChangeAsksChecksTheSeriesAndOffersToUpdateThePrices)
{
    // Customer 5 is tied to series 2, while note 00050 is of series 1. Customer 6 has no series of
    // his own, and note 00051 is of series 2, so he meets the warning and not the refusal.
    AltaCliente(5, "Cinco", 0, {{"Serie", 2}});
    AltaCliente(6, "Seis", 0, {{"Estatus", 0}});
    NuevoAlbaran("00050", 1);
    NuevaLinea("00050", 10000, "P21", "1", "10", "10");
    NuevoAlbaran("00051", 1, {{"Serie", 2}});
    auto c = Componente();
    {
        // No keeps the customer.
        TkxScriptedQuestions q;
        q.Answers = {mrNo};
        c->AbrirAlbaran(QStringLiteral("00050"));
        c->Cab()->Edit();
        // Answering No raises an abort out of the assignment itself, and the field keeps customer
        // 1.
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(2); }), "EAbort:");
        EXPECT_EQ(CampoCab(*c, "VenCliente")->AsInteger(), 1);
        EXPECT_EQ(Preguntas(q), "¿Confirma el cambio de Cliente para este documento?");
        EXPECT_EQ(q.Asked.first().DefaultButton, 2);
        c->Cab()->Cancel();
    }
    {
        // A customer of another series is refused.
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        // Note 00050 is still open from the block above, where the edit was cancelled, so it can
        // be edited again without reopening.
        c->Cab()->Edit();
        // The confirmation is answered Yes and the change is still refused: the series check is a
        // separate rule that no answer overrides.
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(5); }),
                  "EStop:La Serie actual no es valida para este cliente.");
        c->Cab()->Cancel();
    }
    {
        // Yes, and No to the prices: the header is stored with the new customer.
        TkxScriptedQuestions q;
        // The answers are used in the order of the questions: Yes to the change of customer, then
        // No to updating the prices.
        q.Answers = {mrYes, mrNo};
        c->Cab()->Edit();
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(2); }), "");
        EXPECT_EQ(Preguntas(q), "¿Confirma el cambio de Cliente para este documento?\n¿Desea actualizar los precios de las líneas?");
        // Nobody called Post: confirming the customer stores the header at once and leaves browse
        // state, which is why the rows can be read from the table below.
        EXPECT_EQ(c->Cab()->GetState(), TDataSetState::Browse);
        EXPECT_EQ(Cabecera("00050", "VenCliente, VenNombre, RegimenIVA"), "2|Cliente Dos|1");
        // The line in the surcharge regime, its price kept.
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT TipoIVA, IVA, RE, PrecioVenta FROM AlbaranesVentasLin WHERE Numero = '00050'"))),
                  "G21|21|5.2|10");
    }
    {
        // A customer without series on a note of series B: a warning, and the change goes on.
        TkxScriptedQuestions q;
        // One answer for two messages: the first asks, while the second is a warning that does not
        // stop the change whatever comes back.
        q.Answers = {mrYes};
        c->AbrirAlbaran(QStringLiteral("00051"));
        c->Cab()->Edit();
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(6); }), "");
        EXPECT_EQ(Preguntas(q), "¿Confirma el cambio de Cliente para este documento?\n"
                                "La Serie actual no es la estandard.  Asegurese que es la correcta para este cliente");
        c->Cab()->Cancel();
    }
}

TEST_F(EdicionAlbaranCab, TheCustomersWarningsAskBeforeHeIsTaken)
{
    AltaCliente(11, "Bloqueado", 0, {{"Bloqueado", 1}});
    AltaCliente(12, "De Baja", 0, {{"Estatus", 1}});
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    c->Cab()->Append();
    {
        TkxScriptedQuestions q;
        // For a box with its own options the scripted answer is the index of the option, counted
        // from 0.
        q.Answers = {0}; // "Cancelar"
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(11); }), "EAbort:");
        EXPECT_EQ(Preguntas(q), "Cliente Bloqueado: Bloqueado");
        // The refusal must come before anything is filled in: neither the customer's number nor
        // his name may remain in the new note.
        EXPECT_TRUE(CampoCab(*c, "VenCliente")->IsNull());
        EXPECT_TRUE(CampoCab(*c, "VenNombre")->IsNull());
    }
    {
        TkxScriptedQuestions q;
        // The new note is still in insertion after the refusal, so another customer can be tried
        // on it.
        q.Answers = {mrYes};
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(12); }), "");
        EXPECT_EQ(Preguntas(q), "Este Cliente esta de Baja.\r\n\r\n¿Desea Continuar?");
        EXPECT_EQ(CampoCab(*c, "VenNombre")->AsString(), QStringLiteral("De Baja"));
    }
    c->Cab()->Cancel();
}

TEST_F(EdicionAlbaranCab, TheCreditOfTheInvoicedCustomerIsCheckedWhenTheCustomerIsTaken)
{
    // Customer 14 has no account of his own and is invoiced to 13, whose account carries the debt.
    // A message about that account can therefore come only from following FacturarA.
    AltaCliente(13, "Central", 0, {{"CuentaContable", "43000013"}});
    AltaCliente(14, "Sucursal", 0, {{"FacturarA", 13}});
    // Customer 15 shares the account with the unpaid bill but is invoiced to himself. His case
    // asks nothing although the debt is there, so the silence comes from the rule and not from a
    // clean account.
    AltaCliente(15, "Propio", 0, {{"CuentaContable", "43000013"}});
    // An unpaid bill of 100.00 on the account of customer 13.
    Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte) "
                        "VALUES (1, 1, 0, 0, '43000013', 1, 100)"));
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    c->Cab()->Append();
    {
        TkxScriptedQuestions q;
        q.Answers = {0}; // "Cancelar operación"
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(14); }), "EAbort:");
        // The count is asserted because the checks below read the first entry, which must exist.
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_EQ(q.Asked[0].Caption.toStdString(), "I M P A G A D O S");
        // The invoiced customer's, not the one typed.
        EXPECT_TRUE(Empieza(q.Asked[0].Message.toStdString(), "Central (43000013)\r\ntiene efectos IMPAGADOS"));
        // After the cancelled operation the note has no customer, and the next block goes on with
        // the same insertion.
        EXPECT_TRUE(CampoCab(*c, "VenCliente")->IsNull());
    }
    {
        // Invoiced to himself (FacturarA 0): his credit is tested when lines are stored.
        TkxScriptedQuestions q;
        EXPECT_EQ(Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(15); }), "");
        EXPECT_TRUE(q.Asked.isEmpty());
    }
    c->Cab()->Cancel();
}

// ------------------------------------------------------------ taxes, currency, addresses

TEST_F(EdicionAlbaranCab, TheVATRegimeGivesTheLineItsVATTypeAndSurcharge)
{
    // The ordinary type is G21 and the special one R10, so the result shows which of the two was
    // chosen.
    AltaProducto("PESP", "G21", "10", {{"TipoIVAEspecial", "R10"}});
    NuevoAlbaran("00050", 1);
    NuevaLinea("00050", 10000, "PESP", "1", "10", "10");
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    products::TdcProductos* producto = c->GetProductos();
    producto->SelectByPKOrRaise(QStringLiteral("PESP"));
    // Regime 0 gives the ordinary type at 21 with no surcharge, and regime 1 adds 5.2. Regime 3
    // takes the special type at 10. Regimes 2, 4, 5 and 6 leave the type empty with both rates at
    // 0.
    struct TCaso {
        int Regimen;
        const char* Esperado; // TipoIVA|IVA|RE
    } casos[] = {{0, "G21|21|0"}, {1, "G21|21|5.2"}, {2, "|0|0"},     {3, "R10|10|0"},
                 {4, "|0|0"},     {5, "|0|0"},       {6, "|0|0"}};
    for (const TCaso& caso : casos) {
        c->Cab()->Edit();
        CampoCab(*c, "RegimenIVA")->SetAsInteger(caso.Regimen);
        c->Lin()->Edit();
        // The product is selected again for every case, since the assignment below reads its
        // current record.
        producto->SelectByPKOrRaise(QStringLiteral("PESP"));
        // The type has to be assigned before the rates: the second call receives no product and
        // works from the type that the first one left in the line.
        AssignTipoIVAAlbaranLin(*c->Cab(), *c->Lin(), *producto);
        AssignIVAREAlbaranLin(*c->Cab(), *c->Lin(), *c->GetTiposIVA());
        QStringList v;
        for (const char* f : {"TipoIVA", "IVA", "RE"}) v << c->Lin()->FieldByName(QString::fromLatin1(f))->AsString();
        EXPECT_EQ(v.join(u'|').toStdString(), caso.Esperado) << caso.Regimen;
        // Line and header are both cancelled, so the next case starts from the stored note in
        // regime 0.
        c->Lin()->Cancel();
        c->Cab()->Cancel();
    }
    // The special regime without a special type: the product's own.
    AltaProducto("PNOR", "S4", "10", {});
    c->Cab()->Edit();
    CampoCab(*c, "RegimenIVA")->SetAsInteger(3);
    c->Lin()->Edit();
    producto->SelectByPKOrRaise(QStringLiteral("PNOR"));
    AssignTipoIVAAlbaranLin(*c->Cab(), *c->Lin(), *producto);
    // Only the choice of type is checked here. PNOR has no special type, so regime 3 falls back to
    // its own S4.
    EXPECT_EQ(c->Lin()->FieldByName(QStringLiteral("TipoIVA"))->AsString(), QStringLiteral("S4"));
    c->Lin()->Cancel();
    c->Cab()->Cancel();
}

TEST_F(EdicionAlbaranCab, TheRegimeRewritesTheVATTypeOfEveryLineAndMarksIntrastat)
{
    masters::RegistroEmpresaActiva().TipoIVA = QStringLiteral("G21");
    NuevoAlbaran("00050", 1);
    NuevaLinea("00050", 10000, "P10", "1", "5", "5", {{"TipoIVA", "R10"}});
    // This line starts with S4, which appears in no expected result: the regime rewrites the type
    // and does not keep what a line without a product had.
    NuevaLinea("00050", 20000, "", "1", "5", "5", {{"Producto", Variant()}, {"TipoIVA", "S4"}});
    NuevaLinea("00050", 30000, "", "1", "5", "5", {{"Producto", Variant()}, {"TipoIVA", ""}});
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    const QString tipos =
        QStringLiteral("SELECT Linea, TipoIVA, IVA, RE FROM AlbaranesVentasLin WHERE Numero = '00050' ORDER BY Linea");
    // The cases run one after another on the same note, and their order matters. The first empties
    // every type, so the second shows that types are rebuilt from the product (R10 for P10) or the
    // company (G21), and not remembered from the line.
    struct TCaso {
        int Regimen;
        bool Intrastat;
        const char* Tipos;
        const char* Declarar;
    } casos[] = {
        {2, false, "10000||0|0\n20000||0|0\n30000||0|0", "0"},
        {0, false, "10000|R10|10|0\n20000|G21|21|0\n30000|G21|21|0", "0"},
        {4, true, "10000||0|0\n20000||0|0\n30000||0|0", "1"},
        {1, true, "10000|R10|10|1.4\n20000|G21|21|5.2\n30000|G21|21|5.2", "0"},
        {4, false, "10000||0|0\n20000||0|0\n30000||0|0", "0"},
    };
    for (const TCaso& caso : casos) {
        // Declaring needs both conditions: regime 4 with the option on gives 1, while regime 1
        // with the option on and regime 4 with it off give 0.
        masters::RegistroEmpresaActiva().IntrastatVentas = caso.Intrastat;
        c->Cab()->Edit();
        CampoCab(*c, "RegimenIVA")->SetAsInteger(caso.Regimen);
        // Setting the regime stores header and lines without a Post, so the table can be read
        // straight away.
        EXPECT_EQ(c->Cab()->GetState(), TDataSetState::Browse) << caso.Regimen;
        // Empty texts are stored as empty or null by the backend: both read as nothing.
        EXPECT_EQ(Texto(Rows(tipos).replaceInStrings(QStringLiteral("<null>"), QString())), caso.Tipos) << caso.Regimen;
        EXPECT_EQ(Cabecera("00050", "COALESCE(IntrastatDeclarar, 0)"), caso.Declarar) << caso.Regimen;
    }
}

TEST_F(EdicionAlbaranCab, TheCustomerDiscountAndTheWarehouseGoToEveryLine)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Otro"}});
    NuevoAlbaran("00050", 1);
    for (int i = 1; i <= 3; ++i) NuevaLinea("00050", i * 10000, "P21", "1", "10", "10", {{"DtoCliente", D("0")}});
    TkxScriptedQuestions q;
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    c->Cab()->Edit();
    // The discount reaches the lines as soon as it is set in the header: the query below finds 7.5
    // alone, without a post in between.
    CampoCab(*c, "DtoCliente")->SetAsCurrency(D("7.5"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT DISTINCT DtoCliente FROM AlbaranesVentasLin"))), "7.5");
    // The warehouse: a warning, the lines keep theirs.
    c->Cab()->Edit();
    // Unlike the discount, the warehouse does not pass to the stored lines. A message says so, and
    // the header needs an ordinary post.
    CampoCab(*c, "Almacen")->SetAsString(QStringLiteral("AL2"));
    c->Cab()->Post();
    EXPECT_EQ(Preguntas(q), "Si desea modificar el almacen en las líneas ya introducidas, debera cambirarlo y validarlo en cada una de ellas");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT DISTINCT Almacen FROM AlbaranesVentasLin"))), "ALM");
    // Recalculating without prices brings the header's warehouse.
    c->RecalcularLineas(false);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT DISTINCT Almacen FROM AlbaranesVentasLin"))), "AL2");
    // After going through all the lines the component must stand on the first one again, outside
    // edit state.
    EXPECT_EQ(c->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger(), 10000);
    EXPECT_EQ(c->Lin()->GetState(), TDataSetState::Browse);
}

TEST_F(EdicionAlbaranCab, TheExchangeRateComesFromTheCurrencyAndDate)
{
    // The dollar has two quotations on either side of the note's first date, and the yen has none.
    // The yen also has 0 decimals, so the decimals are seen to come from the currency.
    Exec(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion, DecimalesImportes) VALUES ('USD', 'Dolar', 2)"));
    Exec(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion, DecimalesImportes) VALUES ('JPY', 'Yen', 0)"));
    Exec(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', '2026-03-01', 1.25)"));
    Exec(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', '2026-04-01', 1.5)"));
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    c->Cab()->Append();
    // On 10 March the quotation of 1 March applies (1.25), and the one of 1 April does not count
    // yet.
    CampoCab(*c, "Fecha")->SetAsDateTime(Dia(2026, 3, 10));
    struct TCaso {
        const char* Moneda;
        double Cotizacion;
        int Decimales;
    } casos[] = {{"USD", 1.25, 2}, {"JPY", 1, 0}, {"", 1, 2}};
    for (const TCaso& caso : casos) {
        // A rate of 9 is put in first. Without it, the cases that expect 1 could pass on a value
        // left from before.
        CampoCab(*c, "Cotizacion")->SetAsFloat(9);
        CampoCab(*c, "Moneda")->SetAsString(QString::fromLatin1(caso.Moneda));
        EXPECT_DOUBLE_EQ(CampoCab(*c, "Cotizacion")->AsFloat(), caso.Cotizacion) << caso.Moneda;
        EXPECT_EQ(CampoCab(*c, "MonedaDecimales")->AsInteger(), caso.Decimales) << caso.Moneda;
    }
    CampoCab(*c, "Moneda")->SetAsString(QStringLiteral("USD"));
    // Changing the date alone looks up the rate again: on 2 April the quotation of 1 April is in
    // force, so 1.25 becomes 1.5.
    CampoCab(*c, "Fecha")->SetAsDateTime(Dia(2026, 4, 2));
    EXPECT_DOUBLE_EQ(CampoCab(*c, "Cotizacion")->AsFloat(), 1.5);
    // A currency that does not exist is refused with the error for a missing record, unlike one
    // that exists without a quotation, which gets 1.
    EXPECT_TRUE(Empieza(Rechazo([&] { CampoCab(*c, "Moneda")->SetAsString(QStringLiteral("XXX")); }), "EkxDCRecordNotFound:")) ;
    c->Cab()->Cancel();
}

TEST_F(EdicionAlbaranCab, APostalCodeFillsTheTownOnlyWhenItHasOne)
{
    // Code 03001 exists in both countries with different towns. That makes it ambiguous, while
    // 46001 belongs to one town.
    Exec(QStringLiteral("INSERT INTO Paises (Codigo) VALUES ('ES'), ('AD')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '46001', 'Valencia', 'Valencia')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('ES', '03001', 'Alicante', 'Alicante')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES ('AD', '03001', 'Otra', 'Otro')"));
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    struct TCaso {
        const char* Campo;
        const char* Codigo;
        const char* Esperado; // Poblacion|Estado|Pais of the same address
    } casos[] = {
        {"VenCPostal", "46001", "Valencia|Valencia|ES"},
        {"EnvCPostal", "46001", "Valencia|Valencia|ES"},
        {"VenCPostal", "03001", "-|-|-"}, // two towns: nothing
        {"EnvCPostal", "99999", "-|-|-"}, // none: nothing
    };
    for (const TCaso& caso : casos) {
        c->Cab()->Append();
        // The first three letters, Ven or Env, say which of the two addresses the code belongs to.
        // The fields checked are built from them, so each code is compared with its own address.
        const QString prefijo = QString::fromLatin1(caso.Campo).left(3);
        // The dashes make an untouched field visible: if the code fills nothing, they must still
        // be there afterwards.
        for (const char* f : {"Poblacion", "Estado", "Pais"}) c->Cab()->FieldByName(prefijo + QString::fromLatin1(f))->SetAsString(QStringLiteral("-"));
        // The country starts empty for a code that should fill the address. The next line puts the
        // dash back for the cases where nothing may change, so all three fields can be compared
        // with the expected text.
        c->Cab()->FieldByName(prefijo + QStringLiteral("Pais"))->Clear();
        if (std::string(caso.Esperado) == "-|-|-") c->Cab()->FieldByName(prefijo + QStringLiteral("Pais"))->SetAsString(QStringLiteral("-"));
        CampoCab(*c, caso.Campo)->SetAsString(QString::fromLatin1(caso.Codigo));
        QStringList v;
        for (const char* f : {"Poblacion", "Estado", "Pais"}) v << c->Cab()->FieldByName(prefijo + QString::fromLatin1(f))->AsString();
        EXPECT_EQ(v.join(u'|').toStdString(), caso.Esperado) << caso.Campo << caso.Codigo;
        c->Cab()->Cancel();
    }
}

// The answers of python3-stdnum (stdnum.es.nif.is_valid on the stored
// text), generated by a script with a fixed seed: the typed text, the
// stored value, and whether "no reconocido" is asked. Company codes end in
// the control form of their first letter (a letter for N, P, Q, S and W,
// a digit for the others), where stdnum also takes the other form.
struct TCasoNIF {
    const char* Tecleado;
    const char* Guardado;
    bool Pregunta;
};
// Most numbers come in pairs, one with the right control character and one with a wrong one. For
// 12345678 the remainder of dividing by 23 is 14, which gives the letter Z, so 12345678Z passes
// and 12345678A is asked about. Some are typed with blanks, hyphens, dots or small letters, to
// show that the text is cleaned before it is stored.
const TCasoNIF kCasosNIF[] = {
    {" b-1234567.4 ", "B12345674", false},
    {"12345678a", "12345678A", true},
    {"12345678Z", "12345678Z", false},
    {"10251987J", "10251987J", false},
    {"10251987A", "10251987A", true},
    {"53686339S", "53686339S", false},
    {"53686339A", "53686339A", true},
    {"05363570Q", "05363570Q", false},
    {"05363570A", "05363570A", true},
    {"79003263B", "79003263B", false},
    {"79003263A", "79003263A", true},
    {"x-9846584P", "X9846584P", false},
    {"X9846584A", "X9846584A", true},
    {"y-3834251G", "Y3834251G", false},
    {"Y3834251A", "Y3834251A", true},
    {"z-8652300G", "Z8652300G", false},
    {"Z8652300A", "Z8652300A", true},
    {"A25495920", "A25495920", false},
    {"A25495921", "A25495921", true},
    {"B97933725", "B97933725", false},
    {"B97933720", "B97933720", true},
    {"E90265810", "E90265810", false},
    {"E90265811", "E90265811", true},
    {"H05399142", "H05399142", false},
    {"H05399140", "H05399140", true},
    {"N0509868F", "N0509868F", false},
    {"N05098686", "N05098686", true},
    {"P1156682E", "P1156682E", false},
    {"P1156682A", "P1156682A", true},
    {"Q5370121E", "Q5370121E", false},
    {"Q5370121A", "Q5370121A", true},
    {"S0913658A", "S0913658A", false},
    {"S0913658B", "S0913658B", true},
    {"W0517895I", "W0517895I", false},
    {"W0517895A", "W0517895A", true},
};

TEST_F(EdicionAlbaranCab, TheTypedNIFIsStoredInCapitalsAfterTheNationalCheck)
{
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("99999"));
    c->Cab()->Append();
    TField* nif = CampoCab(*c, "NIF");
    for (const TCasoNIF& caso : kCasosNIF) {
        TkxScriptedQuestions q;
        // The box is answered so that the number is kept. An unrecognised number is therefore
        // still stored, and only the question tells it from a valid one.
        q.Answers = {mrOk};
        // Emptying the field first keeps the previous number from passing for the new result.
        // SetText then enters the number as typed text.
        nif->Clear();
        nif->SetText(QString::fromLatin1(caso.Tecleado));
        EXPECT_EQ(nif->AsString().toStdString(), caso.Guardado) << caso.Tecleado;
        // (A NIF of another customer is offered too: that question is not this rule's.)
        const bool preguntado = std::any_of(q.Asked.cbegin(), q.Asked.cend(), [](const TkxScriptedQuestions::TAsked& a) {
            return a.Message == QStringLiteral("NIF: no reconocido");
        });
        EXPECT_EQ(preguntado, caso.Pregunta) << caso.Tecleado;
    }
    // Refused, nothing is stored; another kind of identifier or another country is not checked.
    {
        TkxScriptedQuestions q;
        q.Answers = {mrCancel};
        nif->Clear();
        // Cancelling aborts the assignment, and the field keeps the null it was given just before.
        EXPECT_EQ(Rechazo([&] { nif->SetText(QStringLiteral("12345678a")); }), "EAbort:");
        EXPECT_TRUE(nif->IsNull());
    }
    {
        TkxScriptedQuestions q;
        // The seller-side country decides whether the national check applies. With FR nothing is
        // asked, but capitals and the removal of the hyphen still apply.
        CampoCab(*c, "VenPais")->SetAsString(QStringLiteral("FR"));
        nif->SetText(QStringLiteral("fr-123"));
        EXPECT_EQ(nif->AsString(), QStringLiteral("FR123"));
        EXPECT_TRUE(q.Asked.isEmpty());
    }
    // A text of blanks alone empties the field, which held FR123 until now, and leaves null rather
    // than an empty string.
    nif->SetText(QStringLiteral("  "));
    EXPECT_TRUE(nif->IsNull());
    c->Cab()->Cancel();
}

// ------------------------------------------------------------ the whole note

TEST_F(EdicionAlbaranCab, AChangeOfSeriesMovesTheWholeNoteInOneTransaction)
{
    AltaProducto("KIT", "G21", "50", {});
    // This customer owns B00002, a number stored without the counter. The first move can take
    // B00001, and the second one then runs into B00002.
    AltaCliente(7, "Siete", 0);
    NuevoAlbaran("B00002", 7, {{"Serie", 2}});
    // The invoice number is there to be lost: the moved note must come out with it null.
    NuevoAlbaran("00050", 1, {{"NumFactura", "F1"}});
    NuevaLinea("00050", 10000, "P21", "2", "10", "20");
    NuevaLinea("00050", 20000, "KIT", "1", "50", "50");
    Insert(QStringLiteral("AlbaranesVentasLinComponentes"),
           {{"Numero", "00050"}, {"Linea", 20000}, {"LineaComponente", 10000}, {"Producto", "P10"}, {"Cantidad", 2.0}});
    Insert(QStringLiteral("AlbaranesVentasLinComponentes"),
           {{"Numero", "00050"}, {"Linea", 20000}, {"LineaComponente", 20000}, {"Producto", "P4"}, {"Cantidad", 3.0}});
    Insert(QStringLiteral("AlbaranesVentasEmbalajes"), {{"Numero", "00050"}, {"Pos", 10000}, {"EAN", "384123450000000019"}});
    Insert(QStringLiteral("AlbaranesVentasEmbalajesContenido"), {{"Numero", "00050"}, {"Pos", 10000}, {"Linea", 10000}, {"Cantidad", D("2")}});
    Insert(QStringLiteral("AlbaranesVentasEmbalajesContenido"), {{"Numero", "00050"}, {"Pos", 10000}, {"Linea", 20000}, {"Cantidad", D("1")}});
    // Collects everything stored under one number from the five tables: header, lines, components,
    // packages and their contents. One comparison then covers the whole note, and an empty text
    // means that no row is left in any of them.
    const auto nota = [this](const char* numero) {
        QStringList v;
        v << Rows(QStringLiteral("SELECT Serie, VenCliente, NumFactura FROM AlbaranesVentasCab WHERE Numero = '%1'").arg(QString::fromLatin1(numero)));
        v << Rows(QStringLiteral("SELECT Linea, Producto, Unidades FROM AlbaranesVentasLin WHERE Numero = '%1' ORDER BY Linea").arg(QString::fromLatin1(numero)));
        v << Rows(QStringLiteral("SELECT Linea, LineaComponente, Producto, Cantidad FROM AlbaranesVentasLinComponentes WHERE Numero = '%1' "
                                 "ORDER BY Linea, LineaComponente").arg(QString::fromLatin1(numero)));
        v << Rows(QStringLiteral("SELECT Pos, EAN FROM AlbaranesVentasEmbalajes WHERE Numero = '%1'").arg(QString::fromLatin1(numero)));
        v << Rows(QStringLiteral("SELECT Pos, Linea, Cantidad FROM AlbaranesVentasEmbalajesContenido WHERE Numero = '%1' ORDER BY Linea")
                      .arg(QString::fromLatin1(numero)));
        return v.join(u'\n').toStdString();
    };
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    // The call answers true and the note moves from 00050 to the first number of series 2. Line
    // numbers, component numbers and package positions stay the same, so the links between the
    // tables hold.
    EXPECT_TRUE(c->CambiarSerieA(2));
    EXPECT_EQ(nota("B00001"), "2|1|<null>\n"
                              "10000|P21|2\n20000|KIT|1\n"
                              "20000|10000|P10|2\n20000|20000|P4|3\n"
                              "10000|384123450000000019\n"
                              "10000|10000|2\n10000|20000|1");
    EXPECT_EQ(nota("00050"), "");
    // The component follows the note to its new number and shows its two lines without being
    // opened again.
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("B00001"));
    EXPECT_EQ(c->Lin()->DataSet()->RecordCount(), 2);
    // The next number is taken already: nothing moves.
    const std::string antes = nota("B00001");
    // The note is already of series 2, so the call asks for the next number, B00002, which belongs
    // to customer 7. Only the fact of the refusal is checked, not its text.
    EXPECT_NE(Rechazo([&] { c->CambiarSerieA(2); }), "");
    EXPECT_EQ(nota("B00001"), antes);
    EXPECT_EQ(Cabecera("B00002", "VenCliente"), "7");
}

TEST_F(EdicionAlbaranCab, ChangingSeriesNeedsTheRestrictedAreaRightAndOffersTheLetters)
{
    NuevoAlbaran("00050", 1);
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    // The right is tested before anything is asked. No script of answers exists yet at this point,
    // and the refusal comes without one.
    Session().UserRestrictedAreaAccess = false;
    EXPECT_EQ(Rechazo([&] { c->CambiarSerie(); }), "EStop:No tiene permiso para realizar esta acción");
    Session().UserRestrictedAreaAccess = true;
    bool guardada = false;
    // The window registers here how to save its own pending data. The flag shows that changing the
    // series calls it.
    c->GuardarVentana = [&] { guardada = true; };
    TkxScriptedQuestions q;
    // The options are letters counted from 0, so 1 is B, which is series 2.
    q.Answers = {1}; // "B"
    c->CambiarSerie();
    EXPECT_TRUE(guardada);
    ASSERT_EQ(q.Asked.size(), 1);
    EXPECT_EQ(q.Asked[0].Caption.toStdString(), "Canviar la Serie");
    EXPECT_EQ(q.Asked[0].Message.toStdString(), "Seleccione la nueva serie\r\npara el albarán 00050:");
    EXPECT_EQ(q.Asked[0].OptionTexts.size(), 26);
    // The current series is marked in its text and also preselected (OptionIndex 0 below), so
    // accepting without choosing keeps the series.
    EXPECT_EQ(q.Asked[0].OptionTexts[0].toStdString(), "A (Serie Actual)");
    EXPECT_EQ(q.Asked[0].OptionTexts[25].toStdString(), "Z");
    EXPECT_EQ(q.Asked[0].OptionIndex, 0);
    EXPECT_EQ(CampoCab(*c, "Numero")->AsString(), QStringLiteral("B00001"));
}

TEST_F(EdicionAlbaranCab, ACustomerChangeThatFailsOnALineLeavesTheNoteAsItWas)
{
    // Customer 9 differs from customer 1 in name, regime and discount. A change left half done
    // would therefore show in the header columns and in the line columns compared below.
    AltaCliente(9, "Nueve", 1, {{"Dto", D("5")}});
    NuevoAlbaran("00050", 1, {{"DtoCliente", D("0")}});
    for (int i = 1; i <= 200; ++i) {
        // Line 150 carries a price without quantity: its post is refused.
        if (i == 150) NuevaLinea("00050", i * 10000, "P21", "0", "10", "0", {{"DtoCliente", D("0")}});
        else NuevaLinea("00050", i * 10000, "P21", "1", "10", "10", {{"DtoCliente", D("0")}});
    }
    const QString lineas = QStringLiteral("SELECT Linea, DtoCliente, TipoIVA, IVA, RE FROM AlbaranesVentasLin ORDER BY Linea");
    // Both snapshots are taken before the component touches the note, and the same queries are
    // repeated after the failure.
    const QStringList antes = Rows(lineas);
    const std::string cabecera = Cabecera("00050", "VenCliente, VenNombre, RegimenIVA, DtoCliente");
    TkxScriptedQuestions q;
    q.Answers = {mrYes, mrNo};
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    c->Cab()->Edit();
    const std::string error = Rechazo([&] { CampoCab(*c, "VenCliente")->SetAsInteger(9); });
    EXPECT_TRUE(Empieza(error, "EStop:Línea 1500000: ")) << error;
    EXPECT_EQ(Cabecera("00050", "VenCliente, VenNombre, RegimenIVA, DtoCliente"), cabecera);
    // The failing line stands in the middle of 200, so lines before it are compared as well as
    // those after it: none may keep the new discount or VAT data.
    EXPECT_EQ(Texto(Rows(lineas)), Texto(antes));
    // The component must agree with the table again: the old customer, browse state and all 200
    // lines.
    EXPECT_EQ(CampoCab(*c, "VenCliente")->AsInteger(), 1);
    EXPECT_EQ(c->Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(c->Lin()->DataSet()->RecordCount(), 200);
}

TEST_F(EdicionAlbaranCab, DeletingANoteDeletesItsLines)
{
    NuevoAlbaran("00050", 1);
    NuevaLinea("00050", 10000, "P21", "1", "10", "10");
    NuevoAlbaran("00051", 1);
    auto c = Componente();
    c->AbrirAlbaran(QStringLiteral("00050"));
    QString pregunta;
    // The question depends on the dataset passed in. Here it is that of the lines, and the text
    // comes back through the second argument.
    c->GetDeleteQuestion(c->Lin()->DataSet(), pregunta);
    EXPECT_EQ(pregunta.toStdString(), "¿Borrar Línea?");
    c->Cab()->Delete();
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Numero FROM AlbaranesVentasCab"))), "00051");
    // The count covers the whole table, which is enough because the note that stays, 00051, has no
    // lines.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin"))), "0");
}

// ------------------------------------------------------------ linked notes

TEST_F(EdicionAlbaranCab, ALinkedNoteIsDeletedOnlyAfterTheUserConfirms)
{
    const std::string alquiler = "Este albarán esta vinculado a un Contrato de Alquiler. ¿Confirma el Borrado?";
    const std::string aviso =
        "Los cambios que se realizan en un albarán vinculado con un Contrato de Alquiler se deberán realizar manualmente en el "
        "Contrato de Alquiler";
    // Vinculo is the kind of origin: 0 asks nothing, and 1, 2 and 3 each name their own in the
    // question. The rental contract (2) also shows a second message after a Yes.
    struct TCaso {
        int Vinculo;
        int Respuesta;
        std::string Preguntas;
        bool Borrado;
    } casos[] = {
        {0, mrNo, "", true},
        {1, mrNo, "Este albarán esta vinculado a una OT. ¿Confirma el Borrado?", false},
        {1, mrYes, "Este albarán esta vinculado a una OT. ¿Confirma el Borrado?", true},
        {2, mrNo, alquiler, false},
        {2, mrYes, alquiler + "\n" + aviso, true},
        {3, mrNo, "Este albarán esta vinculado a un Expediente del GDA. ¿Confirma el Borrado?", false},
        {3, mrYes, "Este albarán esta vinculado a un Expediente del GDA. ¿Confirma el Borrado?", true},
    };
    int n = 0;
    for (const TCaso& caso : casos) {
        const QByteArray numero = QByteArray::number(++n);
        NuevoAlbaran(numero.constData(), 1, {{"VinculoOrigen", caso.Vinculo}});
        auto c = Componente();
        c->AbrirAlbaran(QString::fromLatin1(numero));
        TkxScriptedQuestions q;
        // One answer is enough even where two messages are expected, since the second is a notice.
        q.Answers = {caso.Respuesta};
        // The text of the rejection is not used: whether the note was deleted is read from the
        // table below, for Yes and No alike.
        Rechazo([&] { c->Cab()->Delete(); });
        EXPECT_EQ(Preguntas(q), caso.Preguntas) << caso.Vinculo;
        if (!q.Asked.isEmpty()) EXPECT_EQ(q.Asked.first().DefaultButton, 2);
        EXPECT_EQ(Cabecera(numero.constData(), "COUNT(*)"), caso.Borrado ? "0" : "1") << caso.Vinculo << caso.Respuesta;
    }
}

TEST_F(EdicionAlbaranCab, OnlyRentalLinesOfARentalNoteAsk)
{
    // The header of note 1 is linked to a rental contract and that of note 2 to a work order. Both
    // get the same five lines, so any difference between them comes from the header.
    NuevoAlbaran("1", 1, {{"VinculoOrigen", 2}});
    NuevoAlbaran("2", 1, {{"VinculoOrigen", 1}});
    for (const char* numero : {"1", "2"})
        for (int v = 0; v <= 4; ++v) NuevaLinea(numero, (v + 1) * 10000, "P21", "1", "10", "10", {{"VinculoOrigen", v}});
    auto c = Componente();
    for (const char* numero : {"1", "2"}) {
        c->AbrirAlbaran(QString::fromLatin1(numero));
        for (int v = 0; v <= 4; ++v) {
            c->LocalizarLinea((v + 1) * 10000);
            const bool pregunta = std::string(numero) == "1" && v == 3;
            TkxScriptedQuestions q;
            // Two answers, one for each check: the first call asks about changing the line and the
            // second about deleting it. Both are No, so both must abort.
            q.Answers = {mrNo, mrNo};
            EXPECT_EQ(Rechazo([&] { CheckChangeLineaVinculada(*c->Cab(), *c->Lin()); }), pregunta ? "EAbort:" : "") << numero << v;
            EXPECT_EQ(Rechazo([&] { CheckDeleteLineaVinculada(*c->Cab(), *c->Lin()); }), pregunta ? "EAbort:" : "") << numero << v;
            EXPECT_EQ(Preguntas(q), pregunta ? "Este línea esta vinculada a un Contrato de Alquiler. ¿Desea continuar?\n"
                                               "Este línea esta vinculada a un Contrato de Alquiler. ¿Confirma el Borrado?"
                                             : "")
                << numero << v;
        }
    }
    // Yes shows the notice, every time.
    c->AbrirAlbaran(QStringLiteral("1"));
    c->LocalizarLinea(40000);
    // Run twice on the same line with a new script each time, to show that an earlier Yes is not
    // remembered.
    for (int vez = 0; vez < 2; ++vez) {
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        EXPECT_EQ(Rechazo([&] { CheckChangeLineaVinculada(*c->Cab(), *c->Lin()); }), "");
        // Two messages for one Yes: the question itself and the notice that follows it.
        EXPECT_EQ(q.Asked.size(), 2);
    }
}

} // namespace
