// The quote and order editing component's frame and header rules, once per
// backend, driven as the windows drive it (set a field, post, cancel,
// delete) without a display: defaults of a new header from the user's
// centre, numbering by the document's counter, the series, the delivery
// date limit, the customer change, going to a typed number, the history
// state and the copy routines; the questions are answered from a script.
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "masters/dmProyectos.h"
#include "products/dmProductos.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/pcEdicionAlbaranesVentas.h"
#include "sales/salesOptions.h"

#include "documentosDbTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace sales;

namespace {

// Drives the quote and order editing component through a header's whole life: opening, a new
// header, numbering, customer, history, deletion, menus and the routines that fill a document from
// other records. Vacio and Cargado open a document and then set the hooks, which record into info
// and estado. The tests compare the fields shown with the rows read by SQL, so a pending change
// and a stored one can be told apart. The component belongs to the fixture and survives a new
// load; comp.reset() is needed where the session or the kind of document changes.
class EdicionDocumentosCab : public DocumentosDbTest {
protected:
    // The base set-up runs first and the options after it. They are shared by the whole process,
    // so setting them here also undoes what an earlier test put in, such as an exempt series.
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        products::ProductsOptions().AlmacenCentral = QStringLiteral("ALM");
        SalesOptions().SerieIVAExento = 0;
    }

    // The component of the kind on an empty document, its hooks recording.
    TpcEdicionDocumentosVentas& Vacio(int tipo)
    {
        // No test stores the number 99999, so the component opens on its kind with no document.
        // The hooks are set after opening, and whatever opening shows is not recorded.
        Componente(tipo).AbrirDocumento(VariantList{Variant(tipo), Variant(QStringLiteral("99999"))});
        Ganchos();
        return *comp;
    }
    TpcEdicionDocumentosVentas& Cargado(int tipo, const char* numero)
    {
        Abrir(tipo, numero);
        Ganchos();
        return *comp;
    }
    void Ganchos()
    {
        // Only the last information text is kept, so tests clear info before the step they watch.
        // The status texts are gathered in a list, which also shows how many came.
        comp->MostrarInfo = [this](const QString& texto) { info = texto; };
        comp->MostrarEstado = [this](const QString& texto) { estado << texto; };
    }
    // "" when the work passes, else the exception's class and message.
    static std::string Rechazo(const std::function<void()>& trabajo)
    {
        // Only exceptions of the framework's family are turned into text; another kind leaves this
        // function and fails the test. An abort carries no message and reads "EAbort:".
        try {
            trabajo();
            return {};
        } catch (const EkxBase& e) {
            return (QString::fromLatin1(e.ClassName()) + u':' + e.Message()).toStdString();
        }
    }
    static std::string Preguntas(const TkxScriptedQuestions& q)
    {
        QStringList textos;
        for (const auto& a : q.Asked) textos << a.Message;
        return textos.join(u'\n').toStdString();
    }
    std::string Cabecera(int tipo, const char* numero, const char* campos)
    {
        // The row is read from the table itself, so values still in edit do not show. A document
        // that is not stored gives an empty text, which the deletion test uses as its sign.
        return Texto(Rows(QStringLiteral("SELECT %1 FROM DocumentosVentasCab WHERE Empresa = 1 AND TipoDoc = %2 AND Numero = '%3'")
                              .arg(QString::fromLatin1(campos))
                              .arg(tipo)
                              .arg(QString::fromLatin1(numero))));
    }
    std::string Contador(int clase, int serie)
    {
        return Texto(
            Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = %1 AND Serie = %2").arg(clase).arg(serie)));
    }
    // Fields of the header as "a|b|..." (<null> for a null).
    std::string Campos(const char* campos)
    {
        QStringList v;
        for (const QString& f : QString::fromLatin1(campos).split(u'|'))
            v << (comp->Cab()->FieldByName(f)->IsNull() ? QStringLiteral("<null>") : comp->Cab()->FieldByName(f)->AsString());
        // Nulls are spelled out because a number not yet assigned and an empty text would
        // otherwise look the same.
        return v.join(u'|').toStdString();
    }

    QString info;
    QStringList estado;
};

// ------------------------------------------------------------ frame

TEST_F(EdicionDocumentosCab, TheTotalsRecordHoldsItsFieldsInOrderWithTheirLabels)
{
    TpcEdicionDocumentosVentas& c = Vacio(1);
    QStringList campos;
    // Name and label are joined in the order of the record's field list, so a field moved, renamed
    // or relabelled shows up in one comparison.
    for (TField* f : c.Variables()->Fields()) campos << f->FieldName() + u'=' + f->DisplayLabel();
    EXPECT_EQ(campos.join(u';').toStdString(),
              "SumaImportes=Suma Importes;CosteTotal=Coste Total;MargenTotal=Margen Total;BeneficioTotal=Beneficio Total;"
              "SumaSuplidos=Suma Suplidos;ImporteIVA=Importe IVA;TotalConIVA=Total Con IVA");
    // The record stays in insert, so the totals can be written to it without opening an edit each
    // time.
    EXPECT_EQ(c.Variables()->State(), TDataSetState::Insert);
}

TEST_F(EdicionDocumentosCab, TheUsersRightsLeaveTheCentreWarehouseAndApprovalReadOnly)
{
    // In the expected text 1 is read-only and 0 is open. The two rights act apart: the one for the
    // centre opens the header's centre and the lines' warehouse, the one for restricted areas
    // opens only the approval.
    struct TCaso {
        bool Centro, Restringidas;
        const char* Esperado; // header Centro, line Almacen, header Conforme
    } casos[] = {{false, false, "1 1 1"}, {true, false, "0 0 1"}, {false, true, "1 1 0"}, {true, true, "0 0 0"}};
    // The session is shared by the whole process, so a copy is kept and put back at the end, after
    // the component made under the changed rights is gone.
    const TkxSession guardada = Session();
    Session().UserLoggedIn = true;
    for (const TCaso& caso : casos) {
        Session().UserCanChangeCentre = caso.Centro;
        Session().UserRestrictedAreaAccess = caso.Restringidas;
        // A new component for each row, so that the fields are set up under the rights just given
        // and not under those of the row before.
        comp.reset();
        Componente(2);
        const QStringList v{QString::number(GetFieldAnnex(C("Centro"))->InputKind),
                            QString::number(GetFieldAnnex(L("Almacen"))->InputKind),
                            QString::number(GetFieldAnnex(C("Conforme"))->InputKind)};
        EXPECT_EQ(v.join(u' ').toStdString(), caso.Esperado) << caso.Centro << caso.Restringidas;
        EXPECT_TRUE(GetFieldAnnex(L("Producto"))->LookupModule.isEmpty());
        EXPECT_EQ(GetFieldAnnex(L("CodEAN"))->LookupModule, QStringLiteral("TqzPR010"));
    }
    comp.reset();
    Session() = guardada;
}

TEST_F(EdicionDocumentosCab, TheLookUpComponentsAreMadeOnFirstUseUnderTheHourglass)
{
    TpcEdicionDocumentosVentas& c = Vacio(2);
    QList<bool> ocupado;
    const auto hookAnterior = BusyStatusHook();
    // The hook is global and this one refers to a list on the stack. It is put back before the
    // checks, so nothing can call it after the test has ended.
    BusyStatusHook() = [&](const QString&, bool busy) { ocupado << busy; };
    auto* irpf = c.GetTiposIRPF();
    // The first request turns the hourglass on and off, so the list holds true, then false. It is
    // copied and cleared so that the second request, which returns the same object, can be seen to
    // add nothing.
    const QList<bool> primera = ocupado;
    ocupado.clear();
    EXPECT_EQ(c.GetTiposIRPF(), irpf);
    const QList<bool> segunda = ocupado;
    c.GetCabBusqueda();
    BusyStatusHook() = hookAnterior;
    EXPECT_EQ(primera, (QList<bool>{true, false}));
    EXPECT_TRUE(segunda.isEmpty());
    EXPECT_TRUE(ocupado.isEmpty()); // the number look-up without it
    EXPECT_EQ(c.GetCabBusqueda()->TipoDoc(), 2);
}

TEST_F(EdicionDocumentosCab, OpeningWithALineNumberPutsTheFocusOnThatLinesProduct)
{
    NuevoDocumento(2, "X", 1);
    for (int linea : {10000, 20000, 30000}) NuevaLineaDoc(2, "X", linea, "P1", "1", "10");
    Componente(2);
    QStringList enfocado;
    // The current line is noted at the moment of the call, so "Producto@30000" shows that the
    // lines were already placed on the wanted one when the focus was asked for.
    comp->EnfocarColumnaLinea = [&](const QString& campo) { enfocado << campo + u'@' + L("Linea")->AsString(); };
    comp->AbrirDocumento(VariantList{Variant(2), Variant(QStringLiteral("X")), Variant(30000)});
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("X"));
    EXPECT_EQ(enfocado.join(u',').toStdString(), "Producto@30000");
    enfocado.clear();
    comp->AbrirDocumento(VariantList{Variant(2), Variant(QStringLiteral("X"))});
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("X"));
    EXPECT_EQ(comp->Lin()->DataSet()->RecordCount(), 3);
    EXPECT_TRUE(enfocado.isEmpty());
    // A new header has no lines; cancelling it shows the lines of the
    // document shown again.
    comp->Cab()->Append();
    // The lines follow the header: they are emptied while the new header has no key and read again
    // after the cancel, three as before.
    EXPECT_EQ(comp->Lin()->DataSet()->RecordCount(), 0);
    comp->Cab()->Cancel();
    EXPECT_EQ(comp->Lin()->DataSet()->RecordCount(), 3);
}

// ------------------------------------------------------------ new header

TEST_F(EdicionDocumentosCab, ANewHeaderTakesTheSeriesAndWarehouseOfTheUsersCentre)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "A2"}, {"Descripcion", "Segundo"}});
    // Series 3 and warehouse A2 differ from what a user without a centre gets, series 1 and the
    // central warehouse ALM given in the set-up, so each value shows where it came from.
    Insert(QStringLiteral("Centros"), {{"Codigo", "NORTE"}, {"Descripcion", "Norte"}, {"Almacen", "A2"}, {"Serie", 3}});
    struct TCaso {
        const char* Centro;
        const char* Esperado; // Centro|Serie|Numero|Almacen|GrupoContable
    } casos[] = {{"NORTE", "NORTE|3|<null>|A2|NAC"}, {"", "<null>|1|<null>|ALM|NAC"}};
    for (const TCaso& caso : casos) {
        // The centre is set before the component is made, for both kinds of document. The number
        // is still null after Append because it is given later, by the post or by the menu.
        Session().CurrentCentre = QString::fromLatin1(caso.Centro);
        comp.reset();
        for (int tipo : {1, 2}) {
            comp.reset();
            Vacio(tipo);
            comp->Cab()->Append();
            EXPECT_EQ(Campos("Centro|Serie|Numero|Almacen|GrupoContable"), caso.Esperado) << caso.Centro << " " << tipo;
            comp->Cab()->Cancel();
        }
    }
}

TEST_F(EdicionDocumentosCab, ChangingTheCentreOfANewHeaderTakesItsSeriesAndWarehouse)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "A2"}, {"Descripcion", "Segundo"}});
    Insert(QStringLiteral("Centros"), {{"Codigo", "NORTE"}, {"Descripcion", "Norte"}, {"Almacen", "A2"}, {"Serie", 2}});
    NuevoDocumento(1, "00007", 1);
    TpcEdicionDocumentosVentas& c = Vacio(1);
    c.Cab()->Append();
    // The typed number belongs to the series the header had. When the centre brings series 2 the
    // number is dropped, so it can be assigned again from the right counter.
    C("Numero")->SetAsString(QStringLiteral("00123"));
    C("Centro")->SetAsString(QStringLiteral("NORTE"));
    EXPECT_EQ(Campos("Serie|Numero|Almacen"), "2|<null>|A2");
    EXPECT_EQ(c.SerieCentro(), 2);
    {
        TkxScriptedQuestions q;
        // An unknown centre is refused with an abort and the field keeps NORTE, so the series and
        // warehouse already taken still match the centre shown.
        EXPECT_EQ(Rechazo([&] { C("Centro")->SetAsString(QStringLiteral("NADA")); }), "EAbort:");
        EXPECT_EQ(C("Centro")->AsString(), QStringLiteral("NORTE"));
    }
    c.Cab()->Cancel();
    // A stored document keeps its series and takes the warehouse.
    c.AbrirDocumento(VariantList{Variant(1), Variant(QStringLiteral("00007"))});
    c.Cab()->Edit();
    // Here the document already has a number, so its series stays 1 and its number 00007. Only the
    // warehouse changes to A2.
    C("Centro")->SetAsString(QStringLiteral("NORTE"));
    EXPECT_EQ(Campos("Serie|Numero|Almacen"), "1|00007|A2");
    c.Cab()->Cancel();
}

// ------------------------------------------------------------ numbering and series

TEST_F(EdicionDocumentosCab, EachKindIsNumberedByItsOwnCounterOnlyWhileInserting)
{
    // The counters are not reset between rows. The post of a quote moves counter 7 to 00001, and
    // the order after it moves counter 8 and leaves 7 as it was.
    struct TCaso {
        int Tipo;
        const char* Quotes;  // counter 7, series 1, after the post
        const char* Orders;  // counter 8, series 1
    } casos[] = {{1, "00001", "00000"}, {2, "00001", "00001"}};
    for (const TCaso& caso : casos) {
        comp.reset();
        TpcEdicionDocumentosVentas& c = Vacio(caso.Tipo);
        c.Cab()->Append();
        EXPECT_TRUE(c.AsignarAutomaticoActivo());
        C("VenCliente")->SetAsInteger(1);
        // The number is still null at this point and the post assigns it. Once the header is
        // stored, automatic numbering is no longer active and the menu item does nothing, so no
        // second number is used up.
        c.Cab()->Post();
        EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("00001")) << caso.Tipo;
        EXPECT_FALSE(c.AsignarAutomaticoActivo());
        EXPECT_EQ(Contador(7, 1), caso.Quotes);
        EXPECT_EQ(Contador(8, 1), caso.Orders);
        EXPECT_EQ(Cabecera(caso.Tipo, "00001", "VenCliente, Serie"), "1|1");
        // "Asignar Automático" on the stored document changes nothing.
        c.Cab()->Edit();
        c.MenuNumero().at(0).Accion();
        EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("00001"));
        c.Cab()->Cancel();
    }
    // A typed number takes no counter; series 0 cannot be numbered.
    TpcEdicionDocumentosVentas& c = *comp;
    c.Cab()->Append();
    // A number typed by the user is kept at the post, so counter 8 stays at 00001, the value left
    // by the order made in the loop.
    C("Numero")->SetAsString(QStringLiteral("PX1"));
    C("VenCliente")->SetAsInteger(1);
    c.Cab()->Post();
    EXPECT_EQ(Contador(8, 1), "00001");
    c.Cab()->Append();
    C("Serie")->SetAsInteger(2);
    // The menu assigns the number at once, without waiting for the post, and takes it from the
    // counter of the series chosen just before: series 2 gives B00001.
    c.MenuNumero().at(0).Accion();
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("B00001"));
    c.Cab()->Cancel();
    c.Cab()->Append();
    C("Serie")->SetAsInteger(0);
    // With series 0 the post finds no number to give and the required field stays empty. The
    // refusal leaves the header in insert, so the user can choose a series and go on.
    const std::string error = Rechazo([&] { c.Cab()->Post(); });
    EXPECT_EQ(error.rfind("EkxDCError:", 0), 0u) << error;
    EXPECT_NE(error.find("No puede quedarse sin rellenar."), std::string::npos) << error;
    EXPECT_EQ(c.Cab()->GetState(), TDataSetState::Insert);
    c.Cab()->Cancel();
}

TEST_F(EdicionDocumentosCab, TheCounterKindFollowsTheDocumentType)
{
    TpcEdicionDocumentosVentas& c = Vacio(1);
    c.Cab()->Append();
    // The counter is worked out from the header's type each time it is asked for. Types 1 and 2
    // give 7 and 8; another type, as 3 here, gives 0.
    for (auto [tipo, clase] : {std::pair{1, 7}, std::pair{2, 8}, std::pair{3, 0}}) {
        C("TipoDoc")->SetAsInteger(tipo);
        EXPECT_EQ(c.GetClaseContador(), clase) << tipo;
    }
    c.Cab()->Cancel();
}

TEST_F(EdicionDocumentosCab, TheSeriesIsLockedOnceNumberedAndTheExemptSeriesMakesTheHeaderExempt)
{
    NuevoDocumento(2, "00050", 1);
    TpcEdicionDocumentosVentas& c = Cargado(2, "00050");
    // The message is compared whole, with the blank at its end.
    const std::string refusal = "EStop:No es posible cambiar la Serie si ya ha asignado un número al documento. ";
    c.Cab()->Edit();
    EXPECT_EQ(Rechazo([&] { C("Serie")->SetAsInteger(2); }), refusal);
    EXPECT_EQ(C("Serie")->AsInteger(), 1);
    c.Cab()->Cancel();
    SalesOptions().SerieIVAExento = 2;
    c.Cab()->Append();
    C("Numero")->SetAsString(QStringLiteral("88888"));
    // A number that was only typed locks the series as much as a stored one does. Clearing the
    // number opens it again.
    EXPECT_EQ(Rechazo([&] { C("Serie")->SetAsInteger(2); }), refusal);
    C("Numero")->Clear();
    EXPECT_EQ(C("RegimenIVA")->AsInteger(), 0);
    EXPECT_EQ(Rechazo([&] { C("Serie")->SetAsInteger(2); }), "");
    // The regime was 0 just before, so the 2 comes from choosing the series set as exempt in the
    // options.
    EXPECT_EQ(C("RegimenIVA")->AsInteger(), 2);
    c.Cab()->Cancel();
}

TEST_F(EdicionDocumentosCab, TheDeliveryDateMayNotPassItsLimit)
{
    NuevoDocumento(2, "00050", 1);
    struct TCaso {
        QDateTime Tope;
        // The order's delivery date is 2026-03-10. A limit on the same day or later passes, a
        // limit of the 9th is refused, and an empty limit sets no bound.
        bool Rechazado;
    } casos[] = {{QDateTime(), false}, {Dia(2026, 3, 10), false}, {Dia(2026, 3, 11), false}, {Dia(2026, 3, 9), true}};
    TpcEdicionDocumentosVentas& c = Cargado(2, "00050");
    for (const TCaso& caso : casos) {
        c.Cab()->Edit();
        if (caso.Tope.isValid()) C("FechaTopeEntrega")->SetAsDateTime(caso.Tope);
        else C("FechaTopeEntrega")->Clear();
        // Setting the limit is accepted in each row; the two dates are compared at the post. A
        // refused post leaves the header in edit, which is why only that row needs a Cancel.
        const std::string error = Rechazo([&] { c.Cab()->Post(); });
        if (caso.Rechazado) {
            EXPECT_NE(error.find("Su valor es inferior al permitido"), std::string::npos) << error;
            EXPECT_EQ(c.Cab()->GetState(), TDataSetState::Edit);
            c.Cab()->Cancel();
        } else {
            EXPECT_EQ(error, "") << caso.Tope.toString().toStdString();
        }
    }
}

// ------------------------------------------------------------ customer

TEST_F(EdicionDocumentosCab, ChangingTheCustomerOfAStoredDocumentWithLinesAsksTwice)
{
    NuevoDocumento(2, "00050", 1);
    for (int linea : {10000, 20000, 30000}) NuevaLineaDoc(2, "00050", linea, "P1", "1", "10");
    NuevoDocumento(2, "00060", 1);
    const char* confirma = "¿Confirma el cambio de Cliente para este documento?";
    const char* precios = "¿Desea actualizar los precios de las líneas?";
    struct TCaso {
        const char* Numero;
        std::deque<int> Respuestas;
        std::string Error, Preguntas, Guardado; // stored VenCliente|VenNombre
        // The default button expected for each question: the second for the change of customer,
        // the first for the prices. A 0 marks a question that is not asked and is not compared.
        int Defecto1, Defecto2;
    } casos[] = {
        {"00050", {mrNo}, "EAbort:", confirma, "1|<null>", 2, 0},
        {"00050", {mrYes, mrNo}, "", std::string(confirma) + "\n" + precios, "2|Cliente Dos", 2, 1},
        {"00050", {mrYes, mrYes}, "", std::string(confirma) + "\n" + precios, "1|Cliente Uno", 2, 1},
        // Without lines the header is not stored and no price question.
        {"00060", {mrYes}, "", confirma, "1|<null>", 2, 0},
    };
    // The reference stays good through the loop because Cargado loads the next document into the
    // same component and does not make a new one.
    TpcEdicionDocumentosVentas& c = Componente(2);
    int siguiente = 2;
    for (const TCaso& caso : casos) {
        TkxScriptedQuestions q;
        q.Answers = caso.Respuestas;
        Cargado(2, caso.Numero);
        c.Cab()->Edit();
        // The customer must really change for the question to come up, so siguiente is the one not
        // stored. Row one is refused and leaves customer 1, row two stores 2, and row three goes
        // back to 1.
        EXPECT_EQ(Rechazo([&] { C("VenCliente")->SetAsInteger(siguiente); }), caso.Error) << caso.Numero;
        EXPECT_EQ(Preguntas(q), caso.Preguntas);
        ASSERT_FALSE(q.Asked.isEmpty());
        EXPECT_EQ(q.Asked.at(0).DefaultButton, caso.Defecto1);
        if (q.Asked.size() > 1) {
            EXPECT_EQ(q.Asked.at(1).DefaultButton, caso.Defecto2);
        }
        EXPECT_EQ(Cabecera(2, caso.Numero, "VenCliente, VenNombre"), caso.Guardado);
        // With lines a confirmed change is stored at once and the header is in browse already.
        // After a refusal, or without lines, the edit may still be open and is dropped here.
        if (c.Cab()->GetState() != TDataSetState::Browse) c.Cab()->Cancel();
        // Only rows that stored a new customer, those with no error and two answers, turn the next
        // customer round between 1 and 2.
        if (caso.Error.empty() && caso.Respuestas.size() == 2) siguiente = siguiente == 2 ? 1 : 2;
    }
}

TEST_F(EdicionDocumentosCab, ANewHeaderTakesTheCustomerWithoutAQuestion)
{
    AltaCliente(5, "Cinco", 0, {{"Serie", 2}});
    TpcEdicionDocumentosVentas& c = Vacio(1);
    TkxScriptedQuestions q;
    c.Cab()->Append();
    C("VenCliente")->SetAsInteger(5);
    EXPECT_EQ(Preguntas(q), "");
    // The customer's own series 2 replaces the default 1, the number stays null, and he is also
    // the one invoiced. No question is asked, since a new header has nothing to lose.
    EXPECT_EQ(Campos("VenNombre|Serie|Numero|FraCliente"), "Cinco|2|<null>|5");
    // A customer that does not exist is refused; the new header keeps its own.
    EXPECT_NE(Rechazo([&] { C("VenCliente")->SetAsInteger(77); }), "");
    EXPECT_EQ(c.Cab()->GetState(), TDataSetState::Insert);
    EXPECT_EQ(C("VenCliente")->AsInteger(), 5);
    c.Cab()->Cancel();
}

// ------------------------------------------------------------ typed number

TEST_F(EdicionDocumentosCab, TypingANumberGoesToThatDocumentOfTheSameKind)
{
    NuevoDocumento(2, "00050", 2);
    NuevaLineaDoc(2, "00050", 10000, "P1", "1", "10");
    NuevoDocumento(1, "00070", 2);
    NuevoDocumento(2, "00060", 1);
    // One script serves the whole test, so the last check also shows that the earlier steps,
    // giving up a new order and keeping a quote's number, asked nothing.
    TkxScriptedQuestions q;
    TpcEdicionDocumentosVentas& c = Cargado(2, "00060");
    // A new order abandoned for the existing one.
    c.Cab()->Append();
    // Setting the number looks for an order with it. One exists, so the insert is given up and
    // that order is shown with its line; the new header is not stored.
    C("Numero")->SetAsString(QStringLiteral("00050"));
    EXPECT_EQ(c.Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Campos("Numero|VenCliente"), "00050|2");
    EXPECT_EQ(c.Lin()->DataSet()->RecordCount(), 1);
    // A quote's number is not an order's: the new order keeps it.
    c.Cab()->Append();
    C("Numero")->SetAsString(QStringLiteral("00070"));
    EXPECT_EQ(c.Cab()->GetState(), TDataSetState::Insert);
    C("VenCliente")->SetAsInteger(1);
    // The number is typed again because filling in the customer can change the series of a new
    // header, and with it empty the number.
    C("Numero")->SetAsString(QStringLiteral("00070"));
    c.Cab()->Post();
    EXPECT_EQ(Cabecera(2, "00070", "VenCliente"), "1");
    // The counter has not moved: the post kept the typed number.
    EXPECT_EQ(Contador(8, 1), "00000");
    // Overtyping a stored order's number with one that does not exist.
    Cargado(2, "00060");
    c.Cab()->Edit();
    // On a stored order a typed number is a request to go there, not a new number for it. As 99999
    // does not exist, the message is shown and the component returns to 00060 in browse.
    C("Numero")->SetAsString(QStringLiteral("99999"));
    EXPECT_EQ(c.Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("00060"));
    EXPECT_EQ(Preguntas(q), "Numero Inexistente: 99999");
}

// ------------------------------------------------------------ history state

TEST_F(EdicionDocumentosCab, AHistoryDocumentRefusesEditsExceptTypingANumber)
{
    NuevoDocumento(2, "00050", 1, {{"Estado", 1}});
    NuevaLineaDoc(2, "00050", 10000, "P1", "1", "10");
    const QString texto = QStringLiteral("HISTÓRICO.       (Para poder realizar cambios, es necesario retrocederlo)");
    struct TCaso {
        // The word chooses what the hook answers. An exception in the hook counts as not being in
        // the number field, so the edit is refused.
        const char* Foco; // what EditandoNumero answers
        bool Editable;
    } casos[] = {{"otro", false}, {"numero", true}, {"falla", false}};
    TpcEdicionDocumentosVentas& c = Cargado(2, "00050");
    for (const TCaso& caso : casos) {
        const std::string foco = caso.Foco;
        // The word is captured by copy because the hook stays in the component after this turn of
        // the loop, when the local variable is gone.
        c.EditandoNumero = [foco]() -> bool {
            if (foco == "falla") throw EStop(QStringLiteral("sin control"));
            return foco == "numero";
        };
        info.clear();
        EXPECT_EQ(Rechazo([&] { c.Cab()->Edit(); }), caso.Editable ? "" : "EAbort:") << caso.Foco;
        EXPECT_EQ(info, caso.Editable ? QString() : texto) << caso.Foco;
        // Where the edit is allowed it is only so that a number can be typed to go to another
        // document; the test cancels it and stores nothing.
        EXPECT_EQ(c.Cab()->GetState(), caso.Editable ? TDataSetState::Edit : TDataSetState::Browse);
        if (caso.Editable) c.Cab()->Cancel();
    }
    // Deleting is refused even from the number field.
    info.clear();
    EXPECT_EQ(Rechazo([&] { c.Cab()->Delete(); }), "EAbort:");
    // The refusal comes with the same text as for an edit and before anything is removed: the
    // header and its line are both still stored.
    EXPECT_EQ(info, texto);
    EXPECT_EQ(Cabecera(2, "00050", "Estado"), "1");
    EXPECT_EQ(LineasDoc(2, "00050").size(), 1);
}

TEST_F(EdicionDocumentosCab, SteppingBackAndMovingToHistoryAskFirst)
{
    NuevoDocumento(1, "00050", 1);
    // The rows are one sequence on one quote, each starting from the state the one before left. An
    // order that would change nothing, such as moving to history twice, asks nothing. A "no"
    // leaves the state as it was.
    struct TCaso {
        const char* Orden;
        int Respuesta;
        const char* Pregunta;
        const char* Estado; // stored after
    } casos[] = {
        {"Retroceder", mrYes, "", "0"}, // open already: nothing asked
        {"PasarAHistorico", mrNo, "¿Confirma el paso a Histórico?", "0"},
        {"PasarAHistorico", mrYes, "¿Confirma el paso a Histórico?", "1"},
        {"PasarAHistorico", mrYes, "", "1"},
        {"Retroceder", mrNo, "¿Confirma Retroceso?", "1"},
        {"Retroceder", mrYes, "¿Confirma Retroceso?", "0"},
    };
    TpcEdicionDocumentosVentas& c = Cargado(1, "00050");
    for (const TCaso& caso : casos) {
        TkxScriptedQuestions q;
        q.Answers = {caso.Respuesta};
        // Cleared for each row, so that the list holds one empty text after a confirmed change and
        // nothing when the state was not changed.
        estado.clear();
        if (QByteArray(caso.Orden) == "Retroceder") c.Retroceder();
        else c.PasarAHistorico();
        EXPECT_EQ(Preguntas(q), caso.Pregunta) << caso.Orden;
        EXPECT_EQ(Cabecera(1, "00050", "Estado"), caso.Estado) << caso.Orden;
        EXPECT_EQ(C("Estado")->AsString().toStdString(), caso.Estado);
        if (!q.Asked.isEmpty()) {
            EXPECT_EQ(q.Asked.at(0).Kind, TMsgDlgType::mtConfirmation);
            EXPECT_EQ(q.Asked.at(0).DefaultButton, 1);
        }
        // A change clears the status-bar text.
        EXPECT_EQ(estado, caso.Respuesta == mrYes && *caso.Pregunta ? QStringList{QString()} : QStringList{}) << caso.Orden;
    }
}

TEST_F(EdicionDocumentosCab, DeletingAQuoteRemovesItsLinkedFilesFolderFirst)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString vinculos = raiz.path() + QStringLiteral("/vinculos");
    QDir().mkpath(vinculos + QStringLiteral("/Presupuestos Ventas/00051"));
    QDir().mkpath(vinculos + QStringLiteral("/Presupuestos Ventas/00052"));
    QDir().mkpath(vinculos + QStringLiteral("/Presupuestos Ventas/00053"));
    QDir().mkpath(raiz.path() + QStringLiteral("/x"));
    // Opening for writing creates the file, and it is closed again at the end of the statement. A
    // folder with a file in it is what must stop the deletion.
    QFile(vinculos + QStringLiteral("/Presupuestos Ventas/00051/plano.pdf")).open(QIODevice::WriteOnly);
    QFile(vinculos + QStringLiteral("/Presupuestos Ventas/00053/plano.pdf")).open(QIODevice::WriteOnly);
    const QString carpetaAnterior = CompanyOptions().CarpetaVinculos;
    // The folder of the links is an option shared by the process, so the earlier value is kept and
    // put back at the end.
    CompanyOptions().CarpetaVinculos = vinculos;
    struct TCaso {
        int Tipo;
        const char* Numero;
        bool Borrado;
        const char* Error;
    } casos[] = {
        {1, "00051", false, "EStop:Debe borrar manualmente todos los archivos vinculados"}, // folder with a file
        {1, "00052", true, ""},                                                             // empty folder: removed
        {2, "00053", true, ""},                                                             // orders have no folder
        {1, "../x", false, "EStop:El nombre"},                                              // outside the root
        {1, "/x", false, "EStop:El nombre"},                                                // an absolute part
    };
    for (const TCaso& caso : casos) {
        // Each row stores its own document with two lines, so the count afterwards is 0 when it
        // was deleted and 2 when it was refused, with no line lost in between.
        NuevoDocumento(caso.Tipo, caso.Numero, 1);
        NuevaLineaDoc(caso.Tipo, caso.Numero, 10000, "P1", "1", "10");
        NuevaLineaDoc(caso.Tipo, caso.Numero, 20000, "P2", "1", "10");
        comp.reset();
        TpcEdicionDocumentosVentas& c = Cargado(caso.Tipo, caso.Numero);
        // The folder is dealt with before the rows are deleted. If it still has files, or the
        // number does not make a valid folder name, the exception stops the deletion while the
        // document is whole.
        const std::string error = Rechazo([&] { c.Cab()->Delete(); });
        EXPECT_EQ(error.rfind(caso.Error, 0), 0u) << caso.Numero << ": " << error;
        EXPECT_EQ(Cabecera(caso.Tipo, caso.Numero, "Numero").empty(), caso.Borrado) << caso.Numero;
        EXPECT_EQ(LineasDoc(caso.Tipo, caso.Numero).size(), caso.Borrado ? 0 : 2) << caso.Numero;
    }
    // The folder with nothing in it went with its quote. Folder 00053 stays although order 00053
    // was deleted, as only quotes look after a folder.
    EXPECT_FALSE(QFileInfo::exists(vinculos + QStringLiteral("/Presupuestos Ventas/00052")));
    EXPECT_TRUE(QFileInfo::exists(vinculos + QStringLiteral("/Presupuestos Ventas/00053")));
    EXPECT_TRUE(QFileInfo::exists(raiz.path() + QStringLiteral("/x")));
    CompanyOptions().CarpetaVinculos = carpetaAnterior;
}

// ------------------------------------------------------------ menus

TEST_F(EdicionDocumentosCab, TheMenusListTheirItemsInOrder)
{
    TpcEdicionDocumentosVentas& c = Vacio(2);
    // Each menu becomes one text: "-" for an item without text, which is a separator, "*" after
    // the default item and the shortcut in brackets. "Extracto[F3]" is thus an item that is not
    // the default and has the key F3.
    const auto texto = [](const QList<TItemMenuDocumento>& menu) {
        QStringList v;
        for (const TItemMenuDocumento& i : menu)
            v << (i.Texto.isEmpty() ? QStringLiteral("-") : i.Texto + (i.PorDefecto ? QStringLiteral("*") : QString()) +
                                                                (i.Atajo.isEmpty() ? QString() : u'[' + i.Atajo + u']'));
        return v.join(u',').toStdString();
    };
    EXPECT_EQ(texto(c.MenuNumero()), "Asignar Automático*,Contadores...");
    EXPECT_EQ(texto(c.MenuCliente()), "Ficha*,Explorar,-,Extracto,-,Estadísticas,-,Consumo,Histórico");
    EXPECT_EQ(texto(c.MenuProyecto()), "Ficha*");
    EXPECT_EQ(texto(c.MenuProducto()),
              "Ficha*,Explorar,-,Extracto[F3],-,Stocks,-,Precios,Pricol[Ctrl+T],-,Consumo,Histórico,-,Componentes Conjunto");
    EXPECT_EQ(texto(c.MenuCantidades()), "Stocks*");
    EXPECT_EQ(texto(c.MenuPrecio()), "Precios*");
}

TEST_F(EdicionDocumentosCab, TheMenuItemsOpenTheirWindowsWithTheDocumentsKeys)
{
    // Only customer 1 gets an account here. The document of customer 2 later shows that the
    // statement does not open without one.
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '430000001' WHERE Codigo = 1"));
    NuevoDocumento(2, "00050", 1, {{"Proyecto", "PRJ"}});
    NuevaLineaDoc(2, "00050", 10000, "P1", "1", "10", {{"NumeroSerie", "L1"}});
    NuevoDocumento(2, "00060", 2);
    TpcEdicionDocumentosVentas& c = Cargado(2, "00050");
    QStringList abiertos;
    // The hook writes down each window as its class, its values in brackets and "M" if modal. A
    // single value is treated as a list of one, and an empty value shows as "-".
    c.AbrirModulo = [&](const QString& clase, const Variant& valor, bool modal) {
        QStringList v;
        for (const Variant& x : valor.IsArray() ? valor.ToArray() : VariantList{valor})
            v << (x.IsEmpty() ? QStringLiteral("-") : x.ToString());
        abiertos << clase + u'(' + v.join(u';') + u')' + (modal ? QStringLiteral("M") : QString());
    };
    // The list is cleared before the item runs, so an item that opens nothing gives an empty text.
    // So would a label that is not in the menu, which is why the other checks expect a window.
    const auto elegir = [&](const QList<TItemMenuDocumento>& menu, const char* item) {
        abiertos.clear();
        for (const TItemMenuDocumento& i : menu)
            if (i.Texto == QString::fromUtf8(item)) i.Accion();
        return abiertos.join(u' ').toStdString();
    };
    // The values are the counter of orders, 8, and the header's series, 1.
    EXPECT_EQ(elegir(c.MenuNumero(), "Contadores..."), "TqzGN031(8;1)");
    EXPECT_EQ(elegir(c.MenuCliente(), "Ficha"), "TqzVE002(1)");
    EXPECT_EQ(elegir(c.MenuCliente(), "Extracto"), "TqzZEV531D(430000001)");
    EXPECT_EQ(elegir(c.MenuCliente(), "Estadísticas"), "TqzVE002E(1)M");
    EXPECT_EQ(elegir(c.MenuProyecto(), "Ficha"), "TqzPY002(PRJ)");
    // Product, warehouse and serial number come from the current line; the last value is passed
    // empty.
    EXPECT_EQ(elegir(c.MenuProducto(), "Extracto"), "TqzPR030(P1;ALM;L1;-)M");
    EXPECT_EQ(elegir(c.MenuProducto(), "Stocks"), "TqzPR032(P1)M");
    EXPECT_EQ(elegir(c.MenuCantidades(), "Stocks"), "TqzPR032(P1)M");
    // The statement needs the customer's account.
    Cargado(2, "00060");
    EXPECT_EQ(elegir(c.MenuCliente(), "Extracto"), "");
}

// ------------------------------------------------------------ copy routines

TEST_F(EdicionDocumentosCab, TheCustomerFillOfQuotesAndOrdersDiffersFromTheDeliveryNotes)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "A2"}, {"Descripcion", "Segundo"}});
    AltaCliente(7, "Siete", 1,
                {{"TipoIRPF", "IR15"}, {"AlmacenTPV", "A2"}, {"PermiteComision", 1}, {"Serie", 2}, {"FacturarA", 2}});
    // The starting values differ from the customer's, so each field in the result tells whether it
    // was copied or kept.
    const TValores cabecera{{"Vendedor", "V9"}, {"TipoIRPF", "IR07"}, {"ModalidadComision", 1}};
    NuevoDocumento(2, "00050", 1, cabecera);
    NuevoDocumento(2, "00051", 1, Mezclar(cabecera, {{"Serie", 2}}));
    NuevoAlbaran("00050", 1, cabecera);
    // Series 2 is the VAT-exempt one.
    SalesOptions().SerieIVAExento = 2;
    const char* campos = "Vendedor|TipoIRPF|RegimenIVA|ModalidadComision|Serie|Numero|FraCliente";
    struct TCaso {
        const char* Documento; // "pedido" or "albaran"
        const char* Numero;    // nullptr: a new header
        const char* Esperado;
    } casos[] = {
        // The customer's blank agent is copied, and its withholding type in
        // any regime; his series does not change a stored header.
        {"pedido", "00050", "<null>|IR15|1|1|1|00050|2"},
        // A new header takes his series (the exempt one) and loses its
        // number; the regime is still the customer's.
        {"pedido", nullptr, "<null>|IR15|1|<null>|2|<null>|2"},
        // A header already of the exempt series is exempt.
        {"pedido", "00051", "<null>|IR15|2|1|2|00051|2"},
        // A delivery note keeps a set agent and has withholding only in regime 0.
        {"albaran", "00050", "V9|IR07|1|1|1|00050|2"},
    };
    std::unique_ptr<TdcClientes> cliente(CreateDataComponent<TdcClientes>(nullptr, conn.get()));
    // Customer 7 is selected once and serves all the rows, since the fill routines only read from
    // it.
    ASSERT_TRUE(cliente->SelectByPK(Variant(7)));
    for (const TCaso& caso : casos) {
        std::unique_ptr<TkxDataComponent> cab;
        const bool pedido = QByteArray(caso.Documento) == "pedido";
        if (pedido) {
            auto* doc = CreateDataComponent<TdcDocumentosVentasCab>(nullptr, conn.get());
            doc->SetTipoDoc(2);
            cab.reset(doc);
            // For a new header the search for 99999 finds nothing and just opens the component, so
            // that Append can work on it.
            doc->SelectByPK(VariantList{Variant(2), Variant(QString::fromLatin1(caso.Numero ? caso.Numero : "99999"))});
            if (caso.Numero) doc->Edit();
            else doc->Append();
            // On the new header the customer's series 2 comes in and the number is cleared, but
            // the regime is still the customer's 1. On order 00051 the series was 2 from the
            // start, so the regime becomes 2.
            FillDocumentoVentaCabFromCliente(*doc, *cliente);
        } else {
            auto* alb = CreateDataComponent<TdcAlbaranesVentasCab>(nullptr, conn.get());
            cab.reset(alb);
            // A delivery note is found by its number alone, while quotes and orders need the type
            // as well.
            alb->SelectByPK(Variant(QString::fromLatin1(caso.Numero)));
            alb->Edit();
            FillAlbaranCabFromCliente(*alb, *cliente);
        }
        QStringList v;
        for (const QString& f : QString::fromLatin1(campos).split(u'|'))
            v << (cab->FieldByName(f)->IsNull() ? QStringLiteral("<null>") : cab->FieldByName(f)->AsString());
        EXPECT_EQ(v.join(u'|').toStdString(), caso.Esperado) << caso.Documento << " " << (caso.Numero ? caso.Numero : "new");
        if (pedido) {
            EXPECT_EQ(cab->FieldByName(QStringLiteral("AlmacenDestinoTPV"))->AsString(), QStringLiteral("A2"));
        }
        // Nothing is posted: the fill is judged on the fields in edit, and the stored documents
        // stay as they were made.
        cab->Cancel();
    }
}

TEST_F(EdicionDocumentosCab, TheShipToAndProjectFillsCopyOnlyWhatTheyHave)
{
    Exec(QStringLiteral("UPDATE Clientes SET Transportista = 'MRW', Telefono1 = '960000000' WHERE Codigo = 1"));
    Insert(QStringLiteral("ClientesDirEnvio"),
           {{"Cliente", 1}, {"Codigo", "D1"}, {"Nombre", "Nave"}, {"Direccion1", "Pol. 3"}, {"Transportista", " "}});
    Insert(QStringLiteral("ClientesDirEnvio"), {{"Cliente", 1}, {"Codigo", "D2"}, {"Nombre", "Tienda"}, {"Transportista", "SEUR"}});
    Insert(QStringLiteral("Proyectos"), {{"Codigo", "PRJ"}, {"Nombre", "Obra"}, {"Direccion1", "Calle Obra"}, {"Comunidad", "VAL"},
                                         {"RegimenIVA", 1}, {"Almacen", "ALM"}});
    Insert(QStringLiteral("Proyectos"), {{"Codigo", "SIN"}, {"RegimenIVA", 0}});
    // The header has its own ship-to name, carrier and warehouse, none of them equal to those of
    // the sources, so a field that was not copied can be recognised.
    NuevoDocumento(2, "00050", 1,
                   {{"VenNombre", "Cliente Uno"}, {"Transportista", "TIPSA"}, {"EnvNombre", "Antes"}, {"Almacen", "A9"}});
    const char* campos = "EnvCodigo|EnvNombre|EnvDirec1|EnvEstado|Transportista|VenTelefono|RegimenIVA|Almacen";
    struct TCaso {
        const char* Fuente; // a ship-to code, "-" none, or "P:" + a project
        const char* Esperado;
    } casos[] = {
        // A blank carrier of the address keeps the header's.
        {"D1", "D1|Nave|Pol. 3|<null>|TIPSA|<null>|0|A9"},
        {"D2", "D2|Tienda|<null>|<null>|SEUR|<null>|0|A9"},
        // No address: the header's own customer address, and the
        // customer's carrier and phone, whatever they are.
        {"-", "<null>|Cliente Uno|<null>|<null>|MRW|960000000|0|A9"},
        // A project with an address replaces the ship-to address.
        {"P:PRJ", "<null>|Obra|Calle Obra|VAL|TIPSA|<null>|1|ALM"},
        // Without one only its regime.
        {"P:SIN", "<null>|Antes|<null>|<null>|TIPSA|<null>|0|A9"},
    };
    std::unique_ptr<TdcDocumentosVentasCab> cab(CreateDataComponent<TdcDocumentosVentasCab>(nullptr, conn.get()));
    cab->SetTipoDoc(2);
    // The customer is not selected by the test. The row without an address expects his carrier MRW
    // and his phone, so the fill has to find him from the header.
    std::unique_ptr<TdcClientes> cliente(CreateDataComponent<TdcClientes>(nullptr, conn.get()));
    std::unique_ptr<TdcClientesDirEnvio> dirEnvio(CreateDataComponent<TdcClientesDirEnvio>(nullptr, conn.get()));
    std::unique_ptr<masters::TdcProyectos> proyectos(CreateDataComponent<masters::TdcProyectos>(nullptr, conn.get()));
    for (const TCaso& caso : casos) {
        const QString fuente = QString::fromLatin1(caso.Fuente);
        ASSERT_TRUE(cab->SelectByPK(VariantList{Variant(2), Variant(QStringLiteral("00050"))}));
        if (fuente.startsWith(QStringLiteral("P:"))) {
            ASSERT_TRUE(proyectos->SelectByPK(Variant(fuente.mid(2))));
            // The project fill is called with the header in browse and puts it in edit itself, as
            // the check after it confirms. The address fill below expects the caller to have done
            // so.
            FillDocumentoVentaCabFromProyecto(proyectos.get(), cab.get());
        } else {
            cab->Edit();
            if (fuente == QStringLiteral("-")) {
                // The address component is not moved here and still stands on D2 from the row
                // before. The empty code on the header must decide, or the shop's address would be
                // copied instead of the customer's.
                cab->FieldByName(QStringLiteral("EnvCodigo"))->Clear();
            } else {
                cab->FieldByName(QStringLiteral("EnvCodigo"))->SetAsString(fuente);
                ASSERT_TRUE(dirEnvio->SelectByPK(VariantList{Variant(1), Variant(fuente)}));
            }
            // For D1 the carrier is a single blank and counts as none, so TIPSA stays; for D2 SEUR
            // replaces it. The address lines are copied even when empty, so D2 leaves EnvDirec1
            // null.
            FillDocumentoVentaEnvioFromDirEnvio(*cab, *cliente, *dirEnvio);
        }
        QStringList v;
        for (const QString& f : QString::fromLatin1(campos).split(u'|'))
            v << (cab->FieldByName(f)->IsNull() ? QStringLiteral("<null>") : cab->FieldByName(f)->AsString());
        EXPECT_EQ(v.join(u'|').toStdString(), caso.Esperado) << caso.Fuente;
        EXPECT_EQ(cab->GetState(), TDataSetState::Edit);
        cab->Cancel();
    }
}

TEST_F(EdicionDocumentosCab, TheProductFillKeepsTheAttributesOfAVariantProduct)
{
    Exec(QStringLiteral("UPDATE Productos SET Atributo1 = 'ROJO', UnidadMedidaBase = 'UD' WHERE Codigo = 'P1'"));
    // This product has variants and a sales unit of its own, while P1 has neither. Both have the
    // attribute ROJO against the line's AZUL.
    ProductoConStock("PV", "10", {{"DimVariantes", 2}, {"Atributo1", "ROJO"}, {"UnidadMedidaVenta", "CAJA"}});
    NuevoDocumento(1, "00050", 1);
    NuevaLineaDoc(1, "00050", 10000, "P1", "1", "10", {{"Atributo1", "AZUL"}});
    const char* campos = "Descripcion|Atributo1|DimVariantes|UnidadMedida|GrupoContable";
    struct TCaso {
        const char* Producto;
        const char* Esperado;
    } casos[] = {{"P1", "Producto P1|ROJO|<null>|UD|GC"}, {"PV", "Producto PV|AZUL|2|CAJA|GC"}};
    // One line component and one product component serve both rows; each row selects its records
    // again, so it starts from the stored line.
    std::unique_ptr<TdcDocumentosVentasLin> lin(CreateDataComponent<TdcDocumentosVentasLin>(nullptr, conn.get()));
    std::unique_ptr<products::TdcProductos> producto(CreateDataComponent<products::TdcProductos>(nullptr, conn.get()));
    for (const TCaso& caso : casos) {
        ASSERT_TRUE(lin->SelectByPK(VariantList{Variant(1), Variant(QStringLiteral("00050")), Variant(10000)}));
        ASSERT_TRUE(producto->SelectByPK(Variant(QString::fromLatin1(caso.Producto))));
        lin->Edit();
        // With P1 the attribute is overwritten with ROJO and the unit is the base one, UD. With PV
        // the line keeps AZUL, which is the variant the user chose, and takes the sales unit CAJA.
        FillDocumentoVentaLinFromProducto(*lin, *producto);
        QStringList v;
        for (const QString& f : QString::fromLatin1(campos).split(u'|'))
            v << (lin->FieldByName(f)->IsNull() ? QStringLiteral("<null>") : lin->FieldByName(f)->AsString());
        EXPECT_EQ(v.join(u'|').toStdString(), caso.Esperado) << caso.Producto;
        // The edit is dropped so that the second product is filled into the stored line with AZUL,
        // not into what P1 left there.
        lin->Cancel();
    }
}

} // namespace
