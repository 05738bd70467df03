// The header rules of quotes and orders about dates, currency, taxes, the
// identifier, the agent, the project and the buttons, and the rewrite of
// every line after a header change, once per backend, driven as the window
// drives them (a field set on the header in edit).
#include "sales/pcEdicionDocumentosVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "sales/dmDocumentosVentas.h"
#include "support/kxTestQuestions.h"

#include "documentosDbTest.h"
#include "rechazosDocumentos.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace sales;
using rechazos::Empieza;
using rechazos::Rechazo;

namespace {

// Checks what one assignment to a field of a quote or order header does to the rest of the header
// and to its lines. A test stores its rows, loads them with Cargar, puts the header in edit and
// sets the field. It then compares both what the component shows and what a second data component
// reads back. With lines present several of these changes are stored at once, without a Post in
// the test, so the next change needs a new Edit. Without lines the header stays in edit.
class EdicionDocumentosCabDatos : public DocumentosDbTest {
protected:
    // An invalid date gives an empty text, so a null date shows as an empty place in the joined
    // results: three lines without a date read "||".
    static QString Fecha(const QDateTime& d) { return d.isValid() ? d.date().toString(Qt::ISODate) : QString(); }

    // The stored header's columns of an order, as read back by a data
    // component of its own.
    std::string Guardado(int tipo, const char* numero, std::initializer_list<const char*> campos)
    {
        // A component made just for the read sees the stored row, not the values still pending in
        // the component under test.
        auto cab = Make<TdcDocumentosVentasCab>();
        cab->SetTipoDoc(tipo);
        if (!cab->SelectByPK(VariantList{Variant(tipo), Variant(QString::fromLatin1(numero))})) return "<none>";
        QStringList valores;
        for (const char* c : campos) {
            TField* f = cab->FieldByName(QString::fromLatin1(c));
            valores << (f->DataType() == TFieldType::DateTime ? Fecha(f->AsDateTime()) : f->AsString());
        }
        return valores.join(u'|').toStdString();
    }
    // One column of every stored line, joined by "|", in line order.
    std::string ColumnaLineas(int tipo, const char* numero, const char* campo)
    {
        auto lin = Make<TdcDocumentosVentasLin>();
        // Ordering by Linea fixes the place of each value in the joined text. Two lines with an
        // empty column give "|", while one such line and no lines at all both give "", so the
        // tests that expect empty values use two lines or more.
        lin->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"),
                         VariantList{Variant(tipo), Variant(QString::fromLatin1(numero))},
                         VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
        QStringList valores;
        for (lin->First(); !lin->Eof(); lin->Next()) {
            TField* f = lin->FieldByName(QString::fromLatin1(campo));
            valores << (f->DataType() == TFieldType::DateTime ? Fecha(f->AsDateTime()) : f->AsString());
        }
        return valores.join(u'|').toStdString();
    }
    // The component of the kind on the stored document and its lines, read
    // directly.
    TpcEdicionDocumentosVentas& Cargar(int tipo, const char* numero)
    {
        const VariantList clave{Variant(tipo), Variant(QString::fromLatin1(numero))};
        // Componente has to run before the next statement: after a comp.reset() it is what gives
        // comp->Lin() an object to work on. The header and the lines are selected apart with the
        // same two-part key, and the lines come in Linea order, so the first line is the current
        // one.
        Componente(tipo).Cab()->SelectByPK(clave);
        comp->Lin()->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), clave,
                                 VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))});
        return *comp;
    }
    // A line without product (a free line) of the VAT type.
    void LineaLibre(int tipo, const char* numero, int linea, const char* tipoIVA)
    {
        // The product goes in as an empty Variant besides the empty text argument, so the stored
        // column is null. The VAT type is the only thing the callers vary.
        NuevaLineaDoc(tipo, numero, linea, "", "1", "10", {{"Producto", Variant()}, {"TipoIVA", tipoIVA}});
    }
};

// ------------------------------------------------------------ dates

TEST_F(EdicionDocumentosCabDatos, TheDeliveryDateFollowsTheDateUnlessTheUserMovedItAway)
{
    // The order is dated 2026-03-10.
    struct TCaso {
        // An invalid Entrega stands for an order stored without a delivery date; it is turned into
        // an empty Variant when the document is made.
        QDate Entrega;
        QDate Nueva;
        QDate Esperada;
    } casos[] = {
        {QDate(2026, 3, 10), QDate(2026, 3, 12), QDate(2026, 3, 12)}, // with the date: it follows
        {QDate(2026, 3, 17), QDate(2026, 3, 12), QDate(2026, 3, 17)}, // moved a week later: it stays
        {QDate(2026, 3, 17), QDate(2026, 3, 20), QDate(2026, 3, 20)}, // the new date passes it: pulled along
        {QDate(2026, 3, 17), QDate(2026, 3, 17), QDate(2026, 3, 17)},
        {QDate(), QDate(2026, 3, 12), QDate(2026, 3, 12)},             // none: it takes the date
    };
    int n = 0;
    for (const TCaso& caso : casos) {
        // The counter makes the numbers 00101 to 00105, one order per row. The part after the loop
        // relies on this when it loads 00101, the order whose delivery date equals its date.
        const QByteArray numero = QStringLiteral("0010%1").arg(++n).toLatin1();
        NuevoDocumento(2, numero.constData(), 1,
                       {{"FechaEntrega", caso.Entrega.isValid() ? Variant(QDateTime(caso.Entrega, QTime(0, 0))) : Variant()}});
        // The component remembers the date it last saw, so each row starts with a new one and
        // cannot compare against the date of the row before.
        comp.reset();
        Cargar(2, numero.constData());
        comp->Cab()->Edit();
        // Row two sets the 12th against a delivery on the 17th: the delivery differs from the old
        // date, the 10th, and is not passed, so it stays. Row three sets the 20th, which is later
        // than the 17th, so the delivery moves to the 20th.
        C("Fecha")->SetAsDateTime(QDateTime(caso.Nueva, QTime(0, 0)));
        EXPECT_EQ(C("FechaEntrega")->AsDateTime().date(), caso.Esperada) << caso.Entrega.toString().toStdString();
        comp->Cab()->Cancel();
    }
    // Within one edit the date last seen is the one typed before: a delivery
    // date that followed it follows again, even to an earlier day.
    comp.reset();
    Cargar(2, "00101");
    comp->Cab()->Edit();
    C("Fecha")->SetAsDateTime(Dia(2026, 3, 12));
    // The first assignment took the delivery date from the 10th to the 12th. The second must
    // compare it with the 12th, find them equal and move it to the 11th. Compared with the stored
    // 10th it would look moved by the user and stay on the 12th.
    C("Fecha")->SetAsDateTime(Dia(2026, 3, 11));
    EXPECT_EQ(C("FechaEntrega")->AsDateTime().date(), QDate(2026, 3, 11));
}

TEST_F(EdicionDocumentosCabDatos, TheDeliveryDateOfTheHeaderGoesToEveryLine)
{
    NuevoDocumento(2, "00001", 1);
    // One line already has a delivery date and the other has none, so the test covers both
    // replacing a date and filling an empty one.
    NuevaLineaDoc(2, "00001", 10000, "P1", "1", "10", {{"FechaEntrega", Dia(2026, 3, 10)}});
    NuevaLineaDoc(2, "00001", 20000, "P2", "2", "5");
    Cargar(2, "00001");
    comp->Cab()->Edit();
    C("FechaEntrega")->SetAsDateTime(Dia(2026, 3, 20));
    EXPECT_EQ(ColumnaLineas(2, "00001", "FechaEntrega"), "2026-03-20|2026-03-20");
    EXPECT_EQ(Guardado(2, "00001", {"FechaEntrega"}), "2026-03-20");
    // The assignment above has already stored the header and left it in browse, so a second change
    // needs a new Edit. Clearing the date then goes to the lines as well, which leaves both of
    // them null.
    comp->Cab()->Edit();
    C("FechaEntrega")->Clear();
    EXPECT_EQ(ColumnaLineas(2, "00001", "FechaEntrega"), "|");
    EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Browse);
}

// ------------------------------------------------------------ currency

TEST_F(EdicionDocumentosCabDatos, TheCurrencyGivesItsDecimalsAndTheRateOfTheDate)
{
    // Three decimals for the company differ from the 2 of USD and the 0 of JPY, so the row with no
    // currency shows that the company's number was taken.
    masters::RegistroEmpresaActiva().Decimales = 3;
    Exec(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion, DecimalesImportes) VALUES ('USD', 'Dolar', 2)"));
    Exec(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion, DecimalesImportes) VALUES ('JPY', 'Yen', 0)"));
    // The document is dated 2026-03-10, so of the two USD rates the one of 1 March, 1.25, applies.
    // The rate of 1 April is used only when the date moves to 2 April.
    Exec(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', '2026-03-01', 1.25)"));
    Exec(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', '2026-04-01', 1.5)"));
    NuevoDocumento(1, "00001", 1, {{"Cotizacion", 9.0}, {"MonedaDecimales", 5}});
    Cargar(1, "00001");
    comp->Cab()->Edit();
    struct TCaso {
        const char* Moneda;
        double Cotizacion;
        int Decimales;
    } casos[] = {{"USD", 1.25, 2}, {"JPY", 1, 0}, {"", 1, 3}};
    for (const TCaso& caso : casos) {
        // The rate is spoiled with 9 before each currency, so the 1 expected for JPY, which has no
        // rate stored, and for no currency must have been written by the change itself.
        C("Cotizacion")->SetAsFloat(9);
        C("Moneda")->SetAsString(QString::fromLatin1(caso.Moneda));
        EXPECT_DOUBLE_EQ(C("Cotizacion")->AsFloat(), caso.Cotizacion) << caso.Moneda;
        EXPECT_EQ(C("MonedaDecimales")->AsInteger(), caso.Decimales) << caso.Moneda;
    }
    // The date brings the rate of its day.
    C("Moneda")->SetAsString(QStringLiteral("USD"));
    // The currency was put back to USD first because the last row left it empty, and without a
    // currency the new date would have no rate to bring.
    C("Fecha")->SetAsDateTime(Dia(2026, 4, 2));
    EXPECT_DOUBLE_EQ(C("Cotizacion")->AsFloat(), 1.5);
    comp->Cab()->Cancel();
}

TEST_F(EdicionDocumentosCabDatos, ACodeOfNothingIsRefusedAndTheFieldKeepsItsValue)
{
    // This project exists but has Estado 2, so it is refused by a rule and not by a failed search.
    // It belongs to customer 2, which lets the end of the test see whether a refused project still
    // changed the customer.
    Insert(QStringLiteral("Proyectos"), {{"Codigo", "FIN"}, {"Cliente", 2}, {"Estado", 2}});
    NuevoDocumento(2, "00001", 1, {{"TipoIRPF", "IR15"}, {"Proyecto", ""}});
    Cargar(2, "00001");
    comp->Cab()->Edit();
    struct TCaso {
        const char* Campo;
        const char* Valor;
        const char* Error;
    } casos[] = {
        {"Moneda", "XXX", "EkxDCRecordNotFound:"},
        {"TipoIRPF", "IR99", "EkxDCRecordNotFound:"},
        {"Proyecto", "NOPE", "EkxDCRecordNotFound:"},
        {"Proyecto", "FIN", "EStop:Este proyecto esta Terminado."},
        {"EnvCodigo", "X1", "EkxDCRecordNotFound:"},
    };
    for (const TCaso& caso : casos) {
        const QString antes = C(caso.Campo)->AsString();
        const std::string error = Rechazo([&] { C(caso.Campo)->SetAsString(QString::fromLatin1(caso.Valor)); });
        // The expected text is a prefix. Ending at the colon it fixes only the exception's class,
        // while the row of the finished project fixes the message too.
        EXPECT_TRUE(Empieza(error, caso.Error)) << caso.Campo << " " << caso.Valor << ": " << error;
        EXPECT_EQ(C(caso.Campo)->AsString(), antes) << caso.Campo;
    }
    EXPECT_EQ(C("VenCliente")->AsInteger(), 1);
    comp->Cab()->Cancel();
}

// ------------------------------------------------------------ project and agent

TEST_F(EdicionDocumentosCabDatos, AProjectWithoutCustomerChangesNothing)
{
    // Cliente 0 means no customer here. The project still has a name, an address and the warehouse
    // AL2, so the checks below would notice if they were copied over the header's own values.
    Insert(QStringLiteral("Proyectos"),
           {{"Codigo", "OBRA"}, {"Cliente", 0}, {"Estado", 1}, {"Nombre", "Obra"}, {"Direccion1", "Calle Obra"}, {"Almacen", "AL2"}});
    Insert(QStringLiteral("Proyectos"), {{"Codigo", "OTRA"}, {"Cliente", 2}, {"Estado", 1}});
    NuevoDocumento(2, "00001", 1, {{"EnvNombre", "Envio"}, {"EnvDirec1", "Calle 1"}});
    Cargar(2, "00001");
    comp->Cab()->Edit();
    C("Proyecto")->SetAsString(QStringLiteral("OBRA"));
    EXPECT_EQ(C("Proyecto")->AsString(), QStringLiteral("OBRA"));
    EXPECT_EQ(C("VenCliente")->AsInteger(), 1);
    EXPECT_EQ(C("EnvNombre")->AsString(), QStringLiteral("Envio"));
    EXPECT_EQ(C("EnvDirec1")->AsString(), QStringLiteral("Calle 1"));
    EXPECT_EQ(C("Almacen")->AsString(), QStringLiteral("ALM"));
    // A project of a customer brings its customer (the change confirmed).
    TkxScriptedQuestions preguntas;
    // The answer is scripted before the assignment because the question comes up while the field
    // is being set.
    preguntas.Answers = {mrYes};
    C("Proyecto")->SetAsString(QStringLiteral("OTRA"));
    EXPECT_EQ(C("VenCliente")->AsInteger(), 2);
    comp->Cab()->Cancel();
}

TEST_F(EdicionDocumentosCabDatos, TheAgentBringsHisCommissionGroupAndAnUnknownOneIsOnlyReported)
{
    // Only V1 exists. V9 is therefore accepted into the field but empties the group and gives a
    // message, where the other codes in this file that are not found raise an exception.
    Insert(QStringLiteral("Vendedores"), {{"Codigo", "V1"}, {"GrupoComis", "GC1"}});
    NuevoDocumento(1, "00001", 1, {{"GrupoComision", "OLD"}});
    Cargar(1, "00001");
    comp->Cab()->Edit();
    struct TCaso {
        const char* Vendedor;
        const char* Grupo;
        const char* Aviso;
    } casos[] = {
        {"V1", "GC1", ""},
        {"V9", "", "El código de Vendedor: V9 no esta creado"},
        {"V1", "GC1", ""},
        {"", "GC1", ""}, // no agent: the group stays
    };
    for (const TCaso& caso : casos) {
        // A new script for each row keeps the messages of one agent out of the next row's check.
        // The rows themselves build on each other: the third brings GC1 back, so that the last can
        // show an empty agent leaving it alone.
        TkxScriptedQuestions q;
        C("Vendedor")->SetAsString(QString::fromLatin1(caso.Vendedor));
        EXPECT_EQ(C("Vendedor")->AsString(), QString::fromLatin1(caso.Vendedor));
        EXPECT_EQ(C("GrupoComision")->AsString(), QString::fromLatin1(caso.Grupo)) << caso.Vendedor;
        EXPECT_EQ(q.Asked.isEmpty() ? QString() : q.Asked.front().Message, QString::fromUtf8(caso.Aviso)) << caso.Vendedor;
    }
    comp->Cab()->Cancel();
}

// ------------------------------------------------------------ taxes

TEST_F(EdicionDocumentosCabDatos, TheRegimeMarksIntrastatAndGivesFreeLinesTheirVATType)
{
    // This is the type a free line gets when the regime asks for one and the line has none; a line
    // that already has S4 keeps it.
    masters::RegistroEmpresaActiva().TipoIVA = QStringLiteral("G21");
    NuevoDocumento(2, "00001", 1);
    LineaLibre(2, "00001", 10000, "S4");
    LineaLibre(2, "00001", 20000, "");
    struct TCaso {
        // DeclararAntes is the mark stored before the change. The last row starts from 1 and
        // expects 0, so the mark is also taken off, and regime 4 sets it only when the company has
        // IntrastatVentas on.
        int Regimen;
        bool IntrastatVentas;
        int DeclararAntes;
        const char* Tipos;
        const char* Declarar;
    } casos[] = {
        {0, false, 0, "S4|G21", "0"},
        {1, false, 0, "S4|G21", "0"},
        {2, false, 0, "|", "0"},
        {4, true, 0, "|", "1"},
        {4, false, 0, "|", "0"},
        {5, false, 0, "|", "0"},
        // Reverse charge keeps (or gives) the type of a free line.
        {6, false, 0, "S4|G21", "0"},
        {0, true, 1, "S4|G21", "0"},
    };
    for (const TCaso& caso : casos) {
        Exec(QStringLiteral("UPDATE DocumentosVentasLin SET TipoIVA = 'S4' WHERE Linea = 10000"));
        Exec(QStringLiteral("UPDATE DocumentosVentasLin SET TipoIVA = NULL WHERE Linea = 20000"));
        // Regime 3 is not used by any row, so each assignment below is a real change, including
        // those to 0. The lines are put back to S4 and null for the same reason, as regimes 2, 4
        // and 5 empty both.
        Exec(QStringLiteral("UPDATE DocumentosVentasCab SET RegimenIVA = 3, IntrastatDeclarar = %1").arg(caso.DeclararAntes));
        masters::RegistroEmpresaActiva().IntrastatVentas = caso.IntrastatVentas;
        // The rows were just changed by SQL, behind the component's back, so a new one is made to
        // read them.
        comp.reset();
        Cargar(2, "00001");
        comp->Cab()->Edit();
        C("RegimenIVA")->SetAsInteger(caso.Regimen);
        EXPECT_EQ(ColumnaLineas(2, "00001", "TipoIVA"), caso.Tipos) << caso.Regimen;
        EXPECT_EQ(Guardado(2, "00001", {"RegimenIVA", "IntrastatDeclarar"}), std::to_string(caso.Regimen) + "|" + caso.Declarar)
            << caso.Regimen;
    }
}

TEST_F(EdicionDocumentosCabDatos, ATypedIdentifierIsStoredInCapitalsWithOnlyLettersAndDigits)
{
    NuevoDocumento(1, "00001", 1);
    Cargar(1, "00001");
    comp->Cab()->Edit();
    TField* nif = C("NIF");
    const QString noReconocido = QStringLiteral("NIF: no reconocido");
    struct TCaso {
        // The rows share one header and run in order. "b-9793372 5 " becomes B97933725 with no
        // question. "x-123 " is not recognised but is kept as X123 on OK. "y-456" is cancelled, so
        // X123 from the row before remains. Blanks alone leave nothing and no question.
        const char* Tecleado;
        int Respuesta;
        const char* Guardado;
        bool Pregunta;
        const char* Error;
    } casos[] = {
        {"b-9793372 5 ", mrOk, "B97933725", false, ""},
        {"x-123 ", mrOk, "X123", true, ""},
        {"y-456", mrCancel, "X123", true, "EAbort:"},
        {"   ", mrOk, "", false, ""},
    };
    for (const TCaso& caso : casos) {
        TkxScriptedQuestions q;
        q.Answers = {caso.Respuesta};
        EXPECT_EQ(Rechazo([&] { nif->SetText(QString::fromLatin1(caso.Tecleado)); }), caso.Error) << caso.Tecleado;
        EXPECT_EQ(nif->AsString().toStdString(), caso.Guardado) << caso.Tecleado;
        // The whole list is searched, since other messages may be asked during the same assignment
        // and only this one matters.
        const bool preguntado = std::any_of(q.Asked.cbegin(), q.Asked.cend(),
                                            [&](const TkxScriptedQuestions::TAsked& a) { return a.Message == noReconocido; });
        EXPECT_EQ(preguntado, caso.Pregunta) << caso.Tecleado;
    }
    EXPECT_TRUE(nif->IsNull());
    comp->Cab()->Cancel();
}

// ------------------------------------------------------------ every line

TEST_F(EdicionDocumentosCabDatos, TheWarehouseRewritesEveryLineOnceWithTheControlsOff)
{
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Otro"}});
    NuevoDocumento(2, "00001", 1);
    for (int i = 1; i <= 10; ++i) NuevaLineaDoc(2, "00001", i * 10000, i % 2 ? "P1" : "P2", "1", "10");
    Cargar(2, "00001");
    QStringList posts;
    // Each post is noted as its line number with "-" when the controls are disabled and "+" when
    // not. Comparing the full list below proves one post per line, in line order, with the
    // controls off all the way.
    comp->Lin()->DataSet()->BeforePost = [&](TDataSet* ds) {
        posts << QStringLiteral("%1%2").arg(ds->FieldByName(QStringLiteral("Linea"))->AsInteger()).arg(ds->ControlsDisabled() ? "-" : "+");
    };
    comp->Cab()->Edit();
    C("Almacen")->SetAsString(QStringLiteral("AL2"));
    QStringList esperados;
    for (int i = 1; i <= 10; ++i) esperados << QStringLiteral("%1-").arg(i * 10000);
    EXPECT_EQ(posts, esperados);
    EXPECT_EQ(ColumnaLineas(2, "00001", "Almacen"), "AL2|AL2|AL2|AL2|AL2|AL2|AL2|AL2|AL2|AL2");
    EXPECT_EQ(Guardado(2, "00001", {"Almacen"}), "AL2");
    EXPECT_FALSE(comp->Lin()->DataSet()->ControlsDisabled());
    // After the pass the controls are on again, the current line is the first one and the header
    // has been posted, so the user ends where the load had put him.
    EXPECT_EQ(L("Linea")->AsInteger(), 10000);
    EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Browse);
}

TEST_F(EdicionDocumentosCabDatos, TheActionsRunInTheOrderGivenAndRecalculatingChoosesTheControls)
{
    masters::RegistroEmpresaActiva().TipoIVA = QStringLiteral("G21");
    Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Otro"}});
    NuevoDocumento(2, "00001", 1, {{"DtoCliente", D("4")}, {"Almacen", "AL2"}});
    LineaLibre(2, "00001", 10000, "");
    LineaLibre(2, "00001", 20000, "");
    Cargar(2, "00001");
    QStringList hechos;
    // A change is noted on assignment, even if the value is the same: from the second call on the
    // lines already hold these values and the names must still appear.
    for (const char* campo : {"TipoIVA", "DtoCliente", "Almacen"})
        L(campo)->OnChange = [&](TField* f) { hechos << f->FieldName(); };
    comp->Lin()->DataSet()->BeforePost = [&](TDataSet* ds) { hechos << (ds->ControlsDisabled() ? "post-" : "post+"); };
    // Action 6 writes Almacen, 3 DtoCliente and 1 TipoIVA, in the order of the list given. The
    // flags have opposite senses: true turns the controls off in ActualizarLineas but leaves them
    // on in RecalcularLineas.
    struct TCaso {
        std::function<void()> Llamada;
        const char* PorLinea;
    } casos[] = {
        {[&] { comp->ActualizarLineas({6, 3, 1}, false); }, "Almacen DtoCliente TipoIVA post+"},
        {[&] { comp->ActualizarLineas({3}, true); }, "DtoCliente post-"},
        {[&] { comp->RecalcularLineas(false); }, "TipoIVA DtoCliente Almacen post-"},
        {[&] { comp->RecalcularLineas(true); }, "TipoIVA DtoCliente Almacen post+"},
    };
    for (const TCaso& caso : casos) {
        hechos.clear();
        caso.Llamada();
        const QString linea = QString::fromLatin1(caso.PorLinea);
        // There are two lines, so the text for one line must appear twice: the fields first, then
        // the post, before the next line begins.
        EXPECT_EQ(hechos.join(u' '), linea + u' ' + linea) << caso.PorLinea;
        EXPECT_EQ(L("Linea")->AsInteger(), 10000);
    }
    EXPECT_EQ(ColumnaLineas(2, "00001", "TipoIVA") + " " + ColumnaLineas(2, "00001", "DtoCliente") + " " +
                  ColumnaLineas(2, "00001", "Almacen"),
              "G21|G21 4|4 AL2|AL2");
}

TEST_F(EdicionDocumentosCabDatos, AChangeThatFailsOnALineLeavesTheDocumentAsStored)
{
    NuevoDocumento(2, "00001", 1, {{"DtoCliente", D("0")}});
    NuevaLineaDoc(2, "00001", 10000, "P1", "1", "10", {{"DtoCliente", D("0")}});
    // Units without a quantity: the line's post is refused.
    NuevaLineaDoc(2, "00001", 20000, "P2", "1", "10", {{"DtoCliente", D("0")}, {"Cantidad", D("0")}});
    NuevaLineaDoc(2, "00001", 30000, "P1", "1", "10", {{"DtoCliente", D("0")}});
    Cargar(2, "00001");
    struct TCaso {
        const char* Campo;
        std::function<void()> Cambio;
    } casos[] = {
        {"DtoCliente", [&] { C("DtoCliente")->SetAsCurrency(D("7.5")); }},
        {"FechaEntrega", [&] { C("FechaEntrega")->SetAsDateTime(Dia(2026, 3, 20)); }},
    };
    for (const TCaso& caso : casos) {
        // Each row can start with Edit because the failed change before it left the header in
        // browse, with no Cancel by the test.
        comp->Cab()->Edit();
        const std::string error = Rechazo(caso.Cambio);
        EXPECT_TRUE(Empieza(error, "EkxDCFieldError:") || error.find("Valor Incorrecto") != std::string::npos)
            << caso.Campo << ": " << error;
        EXPECT_EQ(Guardado(2, "00001", {"DtoCliente", "FechaEntrega"}), "0|2026-03-10") << caso.Campo;
        EXPECT_EQ(ColumnaLineas(2, "00001", "DtoCliente"), "0|0|0") << caso.Campo;
        EXPECT_EQ(ColumnaLineas(2, "00001", "FechaEntrega"), "||") << caso.Campo;
        // The component shows the document as stored again.
        EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Browse) << caso.Campo;
        EXPECT_EQ(C("DtoCliente")->AsCurrency(), D("0")) << caso.Campo;
        EXPECT_EQ(comp->Lin()->DataSet()->RecordCount(), 3) << caso.Campo;
        EXPECT_FALSE(comp->Lin()->DataSet()->ControlsDisabled()) << caso.Campo;
    }
    // Once the line is mended the same change goes through.
    Exec(QStringLiteral("UPDATE DocumentosVentasLin SET Cantidad = 1 WHERE Linea = 20000"));
    // The line was mended by SQL, so the document is read again before the edit; the component's
    // own copy still has the quantity 0.
    Cargar(2, "00001");
    comp->Cab()->Edit();
    C("DtoCliente")->SetAsCurrency(D("7.5"));
    EXPECT_EQ(ColumnaLineas(2, "00001", "DtoCliente"), "7.5|7.5|7.5");
    EXPECT_EQ(Guardado(2, "00001", {"DtoCliente"}), "7.5");
}

TEST_F(EdicionDocumentosCabDatos, ADocumentWithoutLinesKeepsTheHeaderInEdit)
{
    NuevoDocumento(2, "00001", 1);
    Cargar(2, "00001");
    comp->Cab()->Edit();
    C("DtoCliente")->SetAsCurrency(D("5"));
    // This works with no new Edit because the discount before it did not post the header: with no
    // lines to rewrite both changes stay pending until a Post or Cancel.
    C("FechaEntrega")->SetAsDateTime(Dia(2026, 3, 20));
    EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Edit);
    comp->Cab()->Cancel();
}

// ------------------------------------------------------------ buttons

TEST_F(EdicionDocumentosCabDatos, ThePaymentOnAccountIsAnOrdersForQuotesTooAndItsNumberIsKept)
{
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '43000002' WHERE Codigo = 2"));
    // The invoiced customer, 2, differs from the document's customer, 1, so the account and the
    // code passed on must come from FraCliente. The document is in state 1, and the number of the
    // bill is stored on it all the same.
    NuevoDocumento(1, "00001", 1, {{"FraCliente", 2}, {"ReciboACuenta", 0}, {"Estado", 1}});
    Cargar(1, "00001");
    int guardados = 0;
    comp->GuardarVentana = [&] { ++guardados; };
    VariantList recibidos;
    int devuelto = 57;
    comp->GestionarReciboACuenta = [&](const VariantList& argumentos) {
        recibidos = argumentos;
        return devuelto;
    };
    comp->EditarReciboACuenta();
    // An assertion, because the reads by position below would run past the end of a shorter list.
    ASSERT_EQ(recibidos.size(), 6);
    EXPECT_EQ(recibidos.at(0).ToString(), QStringLiteral("Pedido"));
    EXPECT_EQ(recibidos.at(1).ToInt(), 0);
    EXPECT_EQ(recibidos.at(2).ToString(), QStringLiteral("43000002"));
    EXPECT_EQ(recibidos.at(3).ToInt(), 2);
    EXPECT_EQ(recibidos.at(5).ToString(), QStringLiteral("00001"));
    EXPECT_EQ(guardados, 1);
    EXPECT_EQ(Guardado(1, "00001", {"ReciboACuenta"}), "57");
    // The same number back: nothing is written; 0 when the bill was deleted.
    int posts = 0;
    // The hook is set only now, after 57 was stored, so it counts just the posts of the second
    // call. That call passes 57 on and gets 57 back, and must not write.
    comp->Cab()->DataSet()->BeforePost = [&](TDataSet*) { ++posts; };
    comp->EditarReciboACuenta();
    EXPECT_EQ(recibidos.at(1).ToInt(), 57);
    EXPECT_EQ(posts, 0);
    devuelto = 0;
    comp->EditarReciboACuenta();
    EXPECT_EQ(Guardado(1, "00001", {"ReciboACuenta"}), "0");
}

TEST_F(EdicionDocumentosCabDatos, TheShipToSearchPutsTheChosenAddressOnTheHeader)
{
    Insert(QStringLiteral("ClientesDirEnvio"), {{"Cliente", 2}, {"Codigo", "D1"}, {"Nombre", "Almacen Sur"}});
    NuevoDocumento(2, "00001", 2);
    Cargar(2, "00001");
    int preguntado = 0;
    struct TCaso {
        bool Elige;
        TDataSetState Estado;
        const char* Codigo;
    } casos[] = {{false, TDataSetState::Browse, ""}, {true, TDataSetState::Edit, "D1"}};
    for (const TCaso& caso : casos) {
        // The code is filled in even when the answer is false, so the first row shows that a
        // search given up changes nothing. In the second row the header is still in browse, and
        // the routine itself puts it in edit and leaves it so for the user.
        comp->ElegirDireccionEnvio = [&](int cliente, QString& codigo) {
            preguntado = cliente;
            codigo = QStringLiteral("D1");
            return caso.Elige;
        };
        comp->BuscarDireccionEnvio();
        EXPECT_EQ(preguntado, 2);
        EXPECT_EQ(comp->Cab()->GetState(), caso.Estado) << caso.Codigo;
        EXPECT_EQ(C("EnvCodigo")->AsString(), QString::fromLatin1(caso.Codigo));
    }
    comp->Cab()->Cancel();
}

TEST_F(EdicionDocumentosCabDatos, TheCommentEditorStoresAChangedText)
{
    // State 1 does not keep the comment from being stored. The editor's answer decides: with false
    // the text "no" is dropped and "antes" stays.
    NuevoDocumento(2, "00001", 1, {{"Comentario", "antes"}, {"Estado", 1}});
    Cargar(2, "00001");
    struct TCaso {
        bool Acepta;
        const char* Texto;
        const char* Guardado;
    } casos[] = {{false, "no", "antes"}, {true, "despues", "despues"}};
    for (const TCaso& caso : casos) {
        QString titulo;
        comp->EditarTexto = [&](const QString& t, QString& texto) {
            titulo = t;
            texto = QString::fromLatin1(caso.Texto);
            return caso.Acepta;
        };
        comp->EditarComentario();
        EXPECT_EQ(titulo, C("Comentario")->DisplayLabel());
        EXPECT_EQ(Guardado(2, "00001", {"Comentario"}), caso.Guardado);
        // Unlike the search for an address, the comment is posted at once, so the header is in
        // browse in both rows.
        EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Browse);
    }
}

} // namespace
