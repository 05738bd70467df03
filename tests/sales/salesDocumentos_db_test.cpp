// The tables of quotes, orders, delivery notes and invoices on a real
// database, once per backend: a new header's defaults and its stamps (with
// the switches that keep them), the card number kept as its last four
// digits, navigation by number (never crossing from quotes to orders), the
// customer field of quotes and orders, the line checks in their order, the
// line operations on a positioned header, package contents, the measures of
// a line, the invoice's totals, the one order of invoice numbers behind the
// last number and the chronological check, and the read-only invoice lines.
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "support/kxTestConnection.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace sales;

namespace {

// The text must be a well-formed decimal with a point, because the parsed result is dereferenced
// without a test. Expected amounts go through here so that they compare as exact decimals and not
// as doubles.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Each test gets a connection to a test database with empty document tables, and builds its
// components with Make(). They share the fixture's connection and owner, so what one component
// posts can be read by another, by Rows() or by direct SQL. The session, the company register and
// the product options are global objects that tests change freely, because the fixture puts them
// back.
class SalesDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three global objects are copied before anything below writes to them; TearDown()
        // gives these copies back.
        saved = Session();
        savedRegistro = masters::RegistroEmpresaActiva();
        savedProducts = products::ProductsOptions();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        // The documents' tables only: they stand on no other sales table.
        QList<TkxTableDecl> tables;
        // A test that touches another sales table has to add it here.
        // DocumentosVentasLinComponentes and FacturasVentasIVA, for example, do not exist in this
        // stage.
        for (const char* name : {"DocumentosVentasCab", "DocumentosVentasLin", "AlbaranesVentasCab", "AlbaranesVentasLin",
                                 "AlbaranesVentasLinComponentes", "AlbaranesVentasEmbalajes", "AlbaranesVentasEmbalajesContenido", "FacturasVentas", "FacturasVentasAlba"})
            tables << sales::Table(QString::fromLatin1(name));
        CreateTables(*conn, tables);
        // Company 1 is the one the direct INSERT statements of the tests write for, so the
        // components must work in it to see those rows. User 7 is the starting operator of the
        // stamp test.
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        // Two decimals is the starting point; the test of the defaults sets 3 to see the value
        // travel into the headers.
        masters::RegistroEmpresaActiva().Decimales = 2;
    }
    // The connection is closed here, before the db member is destroyed with the fixture, and the
    // global objects go back to their saved values for whatever test runs next.
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
        masters::RegistroEmpresaActiva() = savedRegistro;
        products::ProductsOptions() = savedProducts;
    }
    // Gives one text per row with the columns joined by a bar, such as "1|P1". It reads the tables
    // directly, so it shows what was stored and not what a component holds in memory.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    // The component is created under the fixture's owner, so tests keep plain pointers and do not
    // delete them.
    template <class T>
    T* Make()
    {
        return CreateDataComponent<T>(&owner, conn.get());
    }
    // For fields the table must have. Where a column exists in some headers only, NewHeader()
    // calls FindField() and tests for null instead.
    static TField* F(const TkxDataComponent* dc, const char* name) { return dc->FieldByName(QString::fromLatin1(name)); }
    // A new header with what every header requires.
    static void NewHeader(TkxDataComponent* dc, const QString& numero)
    {
        // The record is left unposted, so that a test can still change fields before it calls
        // Post().
        dc->AppendRecord();
        F(dc, "Numero")->SetAsString(numero);
        // Quotes and orders name their customer column VenCliente, so the name is chosen by
        // looking at which column the component has.
        const char* cliente = dc->FindField(QStringLiteral("Cliente")) ? "Cliente" : "VenCliente";
        F(dc, cliente)->SetAsInteger(1);
        // Columns a header lacks are skipped, which lets the three kinds of header share this
        // list. An integer column gets 1 and any other type gets "X", enough for a required field
        // to be filled.
        for (const char* name : {"FraCliente", "Centro", "FormaPago", "GrupoContable", "Almacen"})
            if (TField* f = dc->FindField(QString::fromLatin1(name))) {
                if (f->DataType() == TFieldType::Integer) f->SetAsInteger(1);
                else f->SetAsString(QStringLiteral("X"));
            }
        // A fixed date keeps the tests apart from the day they run on; the invoice order test
        // replaces it with its own dates.
        if (TField* fecha = dc->FindField(QStringLiteral("Fecha"))) fecha->SetAsDateTime(QDateTime(QDate(2026, 3, 1), QTime()));
        // The series is written only when the new record left it empty, so a default given by the
        // component is kept. Delivery notes and orders already start with series 1.
        if (F(dc, "Serie")->IsNull()) F(dc, "Serie")->SetAsInteger(1);
    }
    // A value typed as text into a field of any kind (a number into an
    // option field is its index).
    static void Set(const TkxDataComponent* dc, const char* name, const char* text)
    {
        // The field's type decides the setter. Decimals go through Money to stay exact, and
        // integers are set as numbers so that an option field such as FacturacionPor takes "1" as
        // its index and not as a caption.
        TField* f = F(dc, name);
        switch (f->DataType()) {
        case TFieldType::BCD: f->SetAsCurrency(M(text)); break;
        case TFieldType::Smallint:
        case TFieldType::Integer: f->SetAsInteger(QString::fromLatin1(text).toLongLong()); break;
        case TFieldType::Float: f->SetAsFloat(QString::fromLatin1(text).toDouble()); break;
        default: f->SetAsString(QString::fromLatin1(text));
        }
    }
    // Returns the message of a refused post, or an empty string when the record was stored. Other
    // exception types are not caught and fail the test. A refusal leaves the record being edited,
    // so a caller that goes on with the same component must cancel it first.
    static QString PostError(TkxDataComponent* dc)
    {
        try {
            dc->Post();
        } catch (const EkxDCError& e) {
            return e.Message();
        }
        return QString();
    }

    TkxSession saved;
    masters::TqzRegistroEmpresaActiva savedRegistro;
    products::TProductsOptions savedProducts;
    // Declared before conn so that it outlives the connection, since members are destroyed in
    // reverse order.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
};

// ------------------------------------------------------------ headers

TEST_F(SalesDocuments, NewHeadersTakeTheirDefaults)
{
    // Differs from the 2 of SetUp(), so an expected MonedaDecimales of 3 proves that the default
    // comes from the company register and is not a constant.
    masters::RegistroEmpresaActiva().Decimales = 3;
    products::ProductsOptions().VentasConIVAIncluido = true;
    auto* nota = Make<TdcAlbaranesVentasCab>();
    auto* pedido = Make<TdcDocumentosVentasCab>();
    pedido->SetTipoDoc(kTipoDocPedido);
    auto* factura = Make<TdcFacturasVentas>();
    // Values are compared as text, so one table serves numbers, options and flags. An empty text
    // stands for a field that the new record leaves without a value, as Estado of the delivery
    // note, while the invoice's Estado starts at 0.
    const struct {
        TkxDataComponent* dc;
        const char* field;
        const char* value;
    } cases[] = {
        {nota, "Serie", "1"},          {nota, "Cotizacion", "1"},           {nota, "MonedaDecimales", "3"},
        {nota, "Conforme", "1"},       {nota, "PermiteDtoCant", "1"},        {nota, "ValorarAlbaran", "1"},
        {nota, "PreciosConIVAIncluido", "1"}, {nota, "ProyectoIncluirEnCertificacion", "1"},
        {nota, "IntrastatDeclarar", "0"}, {nota, "AplicarIPV", "0"},        {nota, "Estado", ""},
        {pedido, "TipoDoc", "2"},      {pedido, "Serie", "1"},              {pedido, "MonedaDecimales", "3"},
        {pedido, "PreciosConIVAIncluido", "1"}, {pedido, "Conforme", "1"},  {pedido, "AplicarIPV", "0"},
        {factura, "Cotizacion", "1"},  {factura, "Estado", "0"},            {factura, "MetodoFacturacion", "0"},
        {factura, "CertificacionNum", "0"}, {factura, "CalculoIRPF", "0"},  {factura, "GrupoIRPF", "0"},
    };
    // The records are appended but not posted, so the checks below read the defaults as the
    // component sets them, before the database takes part.
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(nota), static_cast<TkxDataComponent*>(pedido),
                                 static_cast<TkxDataComponent*>(factura)}) {
        dc->AppendRecord();
    }
    for (const auto& c : cases)
        EXPECT_EQ(F(c.dc, c.field)->AsString(), QString::fromLatin1(c.value)) << c.dc->ClassName() << "." << c.field;
    // The date is today's with the time at midnight, and an order's delivery date starts equal to
    // its own date.
    EXPECT_EQ(F(nota, "Fecha")->AsDateTime(), QDateTime(CurrentDate(), QTime(0, 0)));
    EXPECT_EQ(F(pedido, "FechaEntrega")->AsDateTime(), F(pedido, "Fecha")->AsDateTime());
    // The option changes after the component was made. Cancelling and appending again must give 0,
    // which shows that the option is read at each new record and not once at creation.
    products::ProductsOptions().VentasConIVAIncluido = false;
    nota->Cancel();
    nota->AppendRecord();
    EXPECT_EQ(F(nota, "PreciosConIVAIncluido")->AsInteger(), 0);
}

// Every post stamps the time and the user, unless the header's switch
// keeps them: a delivery note with StampOnPost off, a quote or order with
// KeepStamps on. Invoices always stamp.
TEST_F(SalesDocuments, PostsStampUnlessTheSwitchKeepsTheStamps)
{
    auto* nota = Make<TdcAlbaranesVentasCab>();
    auto* pedido = Make<TdcDocumentosVentasCab>();
    pedido->SetTipoDoc(kTipoDocPedido);
    auto* factura = Make<TdcFacturasVentas>();
    const struct {
        TkxDataComponent* dc;
        const char* table;
        // The argument says whether the old stamps must survive. The two switches have opposite
        // senses, so the lambdas turn it into StampOnPost off or KeepStamps on. It is empty for
        // invoices, which have no switch.
        std::function<void(bool)> keep;
    } cases[] = {
        {nota, "AlbaranesVentasCab", [nota](bool keep) { nota->StampOnPost = !keep; }},
        {pedido, "DocumentosVentasCab", [pedido](bool keep) { pedido->KeepStamps = keep; }},
        {factura, "FacturasVentas", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Session().CurrentUserNumber = 7;
        NewHeader(c.dc, QStringLiteral("N1"));
        c.dc->Post();
        // The old stamp is written by direct SQL, past the component. Operator 3 is neither 7, who
        // posted, nor 9, who edits, so the stored number tells which of the writes came last.
        const QString old = QStringLiteral("2020-01-02 03:04:05.000");
        conn->ExecuteDirect(QStringLiteral("UPDATE %1 SET FechaActualizado = '%2', Operador = 3").arg(QLatin1String(c.table), old));
        Session().CurrentUserNumber = 9;
        // The pass that keeps the stamps must come first: the stamping pass overwrites operator 3
        // and the 2020 date, and nothing writes them again.
        for (bool keep : {true, false}) {
            if (!c.keep && keep) continue;
            if (c.keep) c.keep(keep);
            // Loads the row again after the direct UPDATE, so that the edited record starts from
            // the old stamp and not from the values of the first post.
            c.dc->SelectAll();
            c.dc->Edit();
            // The two passes write different values, so each post has a real change to store.
            F(c.dc, "NIF")->SetAsString(keep ? QStringLiteral("a") : QStringLiteral("b"));
            c.dc->Post();
            const QStringList row = Rows(QStringLiteral("SELECT Operador, FechaActualizado FROM %1").arg(QLatin1String(c.table)));
            ASSERT_EQ(row.size(), 1);
            if (keep) {
                // Rows() shows dates with the day first, so the stored 2020-01-02 reads as
                // 02-01-2020, after the operator's number.
                EXPECT_TRUE(row[0].startsWith(QStringLiteral("3|02-01-2020"))) << row[0].toStdString();
            } else {
                EXPECT_TRUE(row[0].startsWith(QStringLiteral("9|"))) << row[0].toStdString();
                EXPECT_FALSE(row[0].contains(QStringLiteral("02-01-2020")));
            }
        }
    }
}

// The number is typed as people write it, with spaces and a hyphen. From "4111 1111-1111 4242" the
// table must hold "4242", while the holder's name next to it is stored unchanged. The rule is
// checked on the three header classes, since each has its own table.
TEST_F(SalesDocuments, OnlyTheLastFourDigitsOfACardNumberAreKept)
{
    auto* nota = Make<TdcAlbaranesVentasCab>();
    auto* presupuesto = Make<TdcDocumentosVentasCab>();
    presupuesto->SetTipoDoc(kTipoDocPresupuesto);
    auto* factura = Make<TdcFacturasVentas>();
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(nota), static_cast<TkxDataComponent*>(presupuesto),
                                 static_cast<TkxDataComponent*>(factura)}) {
        SCOPED_TRACE(dc->ClassName());
        NewHeader(dc, QStringLiteral("T1"));
        F(dc, "PagoTarjetaNumero")->SetAsString(QStringLiteral("4111 1111-1111 4242"));
        F(dc, "PagoTarjetaTitular")->SetAsString(QStringLiteral("ANA PEREZ"));
        dc->Post();
        // Read from the table and not from the component's field, because what counts is that the
        // full number does not reach the database.
        EXPECT_EQ(Rows(QStringLiteral("SELECT PagoTarjetaNumero, PagoTarjetaTitular FROM %1").arg(dc->TableName())),
                  QStringList{QStringLiteral("4242|ANA PEREZ")});
    }
}

// The argument of Navigate() is 0 for the first record, 1 for the previous, 2 for the next and 3
// for the last. It returns false when there is nowhere to go, and the component then stays on the
// record it had.
TEST_F(SalesDocuments, DeliveryNotesStepByTheirNumber)
{
    auto* nota = Make<TdcAlbaranesVentasCab>();
    // Posted out of order, so that stepping A1, A2 can come from the number and not from the order
    // of insertion.
    for (const char* n : {"A2", "A1", "A3"}) {
        NewHeader(nota, QString::fromLatin1(n));
        nota->Post();
    }
    // Moves A3 to company 2 once it is posted. From here company 1 holds A1 and A2, so the last is
    // A2 and there is no next after it, although A3 follows in the table.
    conn->ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasCab SET Empresa = 2 WHERE Numero = 'A3'"));
    ASSERT_TRUE(nota->Navigate(0));
    EXPECT_EQ(F(nota, "Numero")->AsString(), QStringLiteral("A1"));
    EXPECT_FALSE(nota->Navigate(1));
    EXPECT_EQ(F(nota, "Numero")->AsString(), QStringLiteral("A1"));
    ASSERT_TRUE(nota->Navigate(2));
    EXPECT_EQ(F(nota, "Numero")->AsString(), QStringLiteral("A2"));
    // The note of another company is not reached.
    EXPECT_FALSE(nota->Navigate(2));
    EXPECT_EQ(F(nota, "Numero")->AsString(), QStringLiteral("A2"));
    ASSERT_TRUE(nota->Navigate(3));
    EXPECT_EQ(F(nota, "Numero")->AsString(), QStringLiteral("A2"));
}

// Both kinds share one table and are told apart by TipoDoc. Their numbers are interleaved on
// purpose, so a step that ignored the kind would land on a document of the other kind.
TEST_F(SalesDocuments, QuotesAndOrdersNeverCrossKinds)
{
    auto* presupuesto = Make<TdcDocumentosVentasCab>();
    presupuesto->SetTipoDoc(kTipoDocPresupuesto);
    auto* pedido = Make<TdcDocumentosVentasCab>();
    pedido->SetTipoDoc(kTipoDocPedido);
    for (const char* n : {"P1", "P5", "P9"}) {
        NewHeader(presupuesto, QString::fromLatin1(n));
        presupuesto->Post();
    }
    for (const char* n : {"P3", "P7"}) {
        NewHeader(pedido, QString::fromLatin1(n));
        pedido->Post();
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT TipoDoc, Numero FROM DocumentosVentasCab ORDER BY Numero")),
              (QStringList{"1|P1", "2|P3", "1|P5", "2|P7", "1|P9"}));
    // The last order is P7 although the quote P9 is higher, and for the same reason there is no
    // next order after it.
    ASSERT_TRUE(pedido->Navigate(3));
    EXPECT_EQ(F(pedido, "Numero")->AsString(), QStringLiteral("P7"));
    EXPECT_FALSE(pedido->Navigate(2));
    ASSERT_TRUE(pedido->Navigate(0));
    EXPECT_EQ(F(pedido, "Numero")->AsString(), QStringLiteral("P3"));
    // From the first quote, P1, the next one is P5: the order P3 between them is passed over.
    ASSERT_TRUE(presupuesto->Navigate(0));
    ASSERT_TRUE(presupuesto->Navigate(2));
    EXPECT_EQ(F(presupuesto, "Numero")->AsString(), QStringLiteral("P5"));
    ASSERT_TRUE(presupuesto->Navigate(1));
    EXPECT_EQ(F(presupuesto, "Numero")->AsString(), QStringLiteral("P1"));
}

// A quote takes a prospect (a negative code), shown in brackets, and lets
// the user pick customers or prospects; an order refuses it by its range.
TEST_F(SalesDocuments, QuotesTakeProspectsAndOrdersDoNot)
{
    auto* presupuesto = Make<TdcDocumentosVentasCab>();
    // The customer search is there before the kind is known. The number's search is not, because
    // it depends on the kind: SetTipoDoc() must run first, and then gives one module for quotes
    // and another for orders.
    EXPECT_EQ(GetFieldAnnex(F(presupuesto, "VenCliente"))->LookupModule, QStringLiteral("TqzVE010"));
    EXPECT_TRUE(GetFieldAnnex(F(presupuesto, "Numero"))->LookupModule.isEmpty());
    presupuesto->SetTipoDoc(kTipoDocPresupuesto);
    EXPECT_EQ(GetFieldAnnex(F(presupuesto, "Numero"))->LookupModule, QStringLiteral("TqzVE101"));
    EXPECT_EQ(F(presupuesto, "Numero")->DisplayLabel(), QString::fromUtf8("Nº Presupuesto"));
    // The same column carries a label for the kind: on a quote it holds the number of the order it
    // went to.
    EXPECT_EQ(F(presupuesto, "PresupuestoOrigen")->DisplayLabel(), QString::fromUtf8("Nº Pedido Destino"));
    // The customer search, asked to list prospects too.
    EXPECT_EQ(GetFieldAnnex(F(presupuesto, "VenCliente"))->LookupModule, QStringLiteral("TqzVE010"));
    EXPECT_EQ(GetFieldAnnex(F(presupuesto, "VenCliente"))->LookupCallerField, QStringLiteral("Prospectos"));
    NewHeader(presupuesto, QStringLiteral("Q1"));
    // Replaces the customer 1 that NewHeader() filled in. The stored code stays negative; the
    // brackets of "(5)" are a matter of display.
    F(presupuesto, "VenCliente")->SetAsInteger(-5);
    EXPECT_EQ(F(presupuesto, "VenCliente")->DisplayText(), QStringLiteral("(5)"));
    EXPECT_EQ(PostError(presupuesto), QString());

    auto* pedido = Make<TdcDocumentosVentasCab>();
    pedido->SetTipoDoc(kTipoDocPedido);
    EXPECT_EQ(GetFieldAnnex(F(pedido, "Numero"))->LookupModule, QStringLiteral("TqzVE201"));
    EXPECT_EQ(F(pedido, "Fecha")->DisplayLabel(), QStringLiteral("Fecha Pedido"));
    NewHeader(pedido, QStringLiteral("O1"));
    F(pedido, "VenCliente")->SetAsInteger(-5);
    // The text of the refusal is not compared, just that there is one. The field keeps the refused
    // value, and an order shows it as the plain number -5.
    EXPECT_FALSE(PostError(pedido).isEmpty());
    EXPECT_EQ(F(pedido, "VenCliente")->DisplayText(), QStringLiteral("-5"));
}

// ------------------------------------------------------------ lines

// The checks of a line in their order; the first that fails names its
// field and the line's product.
TEST_F(SalesDocuments, LineChecksInTheirOrder)
{
    // A note's line cannot be stored without its note, so N1 must exist first. The order lines
    // below post without a header of their own.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'N1')"));
    auto* nota = Make<TdcAlbaranesVentasLin>();
    auto* pedido = Make<TdcDocumentosVentasLin>();
    // Where a case has two wrong values, the message tells which check runs first. With
    // PrecioVenta and PrecioCosteDL both at -1 the price is named; with both costs at -1 it is
    // PrecioCosteDL, ahead of the manual cost. A changed order of the checks would show up here.
    const struct {
        // True for an order's line, which has rules of its own. It may have quantity 0, where a
        // note's line with a product may not. Sending 2 with no units to send is refused, and of 5
        // units to send the second trip may take 5 but not 6.
        bool order;
        // Some checks depend on there being a product. A manual cost of 2 is refused for product P
        // and accepted without one, and a line with just a description posts with quantity 0.
        const char* producto;
        // Units must equal the quantity times what each measure holds: 2 boxes of 12 need 24, so
        // 20 and 0 are refused. With FacturacionPor at 1 the 20 is accepted. Without a measure,
        // quantity 3 needs 3 units.
        QList<QPair<const char*, const char*>> values;
        const char* error; // empty: posts
    } cases[] = {
        {false, "P", {{"PrecioVenta", "-1"}, {"PrecioCosteDL", "-1"}}, "Precio: No puede ser Negativo (Cód. Producto: P)"},
        {false, "P", {{"PrecioCosteDL", "-1"}, {"PrecioCosteManualDL", "-1"}}, "Precio Coste (DL): No puede ser Negativo (Cód. Producto: P)"},
        {false, "", {{"PrecioCosteManualDL", "-1"}}, "Precio Coste Manual (DL): No puede ser Negativo (Cód. Producto: )"},
        {false, "P", {{"PrecioCosteManualDL", "2"}, {"Cantidad", "4"}, {"Unidades", "4"}}, "Precio Coste Manual (DL): El valor debe ser 0 (Cód. Producto: P)"},
        {false, "", {{"PrecioCosteManualDL", "2"}, {"Cantidad", "4"}, {"Unidades", "4"}}, ""},
        {false, "P", {{"UnidadMedida", "Caja"}, {"CantPorUnidadMedida", "12"}, {"Cantidad", "2"}, {"Unidades", "24"}}, ""},
        {false, "P", {{"UnidadMedida", "Caja"}, {"CantPorUnidadMedida", "12"}, {"Cantidad", "2"}, {"Unidades", "20"}}, "Unidades: Valor Incorrecto (Cód. Producto: P)"},
        {false, "P", {{"UnidadMedida", "Caja"}, {"CantPorUnidadMedida", "12"}, {"Cantidad", "2"}, {"Unidades", "20"}, {"FacturacionPor", "1"}}, ""},
        {false, "P", {{"UnidadMedida", "Caja"}, {"CantPorUnidadMedida", "12"}, {"Cantidad", "2"}, {"Unidades", "0"}}, "Unidades: Valor Incorrecto (Cód. Producto: P)"},
        {false, "P", {{"Cantidad", "3"}, {"Unidades", "2"}}, "Unidades: Valor Incorrecto (Cód. Producto: P)"},
        {false, "P", {{"PrecioVenta", "8"}}, "Cantidad: No puede ser 0 (Cód. Producto: P)"},
        {false, "", {{"Descripcion", "Texto"}}, ""},
        {true, "P", {{"PrecioVenta", "8"}}, ""},
        {true, "P", {{"CantAEnviar", "2"}}, "Unidades a Enviar: Valor Incorrecto (Cód. Producto: P)"},
        {true, "P", {{"CantAEnviar", "5"}, {"UnidadesAEnviar", "5"}, {"UnidadesAEnviar2Viaje", "6"}}, "Unidades a Enviar 2º Viaje: Valor Incorrecto (Cód. Producto: P)"},
        {true, "P", {{"CantAEnviar", "5"}, {"UnidadesAEnviar", "5"}, {"UnidadesAEnviar2Viaje", "5"}}, ""},
        {true, "P", {{"PrecioVenta", "-1"}}, "Precio: No puede ser Negativo (Cód. Producto: P)"},
    };
    // Goes up for refused lines too, so that no two cases share a line number.
    int linea = 0;
    for (const auto& c : cases) {
        // One branch needs the cast, because pointers to two different derived classes have no
        // common type for the conditional.
        TkxDataComponent* dc = c.order ? static_cast<TkxDataComponent*>(pedido) : nota;
        SCOPED_TRACE(testing::Message() << dc->ClassName() << " " << c.error);
        dc->AppendRecord();
        if (c.order) F(dc, "TipoDoc")->SetAsInteger(kTipoDocPedido);
        F(dc, "Numero")->SetAsString(QStringLiteral("N1"));
        F(dc, "Linea")->SetAsInteger(++linea);
        F(dc, "Producto")->SetAsString(QString::fromLatin1(c.producto));
        for (const auto& v : c.values) Set(dc, v.first, v.second);
        EXPECT_EQ(PostError(dc), QString::fromUtf8(c.error));
        // A refused post leaves the record open. It is dropped so that the next case does not
        // start on top of it; an accepted one is already back in Browse.
        if (dc->GetState() != TDataSetState::Browse) dc->Cancel();
    }
}

// The line operations read the header's money: a VAT-inclusive price is
// rounded and the net price follows it; the amounts follow the discounts
// with the special tax added after them; without a header nothing changes.
TEST_F(SalesDocuments, LineOperationsFollowTheHeader)
{
    auto* cab = Make<TdcAlbaranesVentasCab>();
    NewHeader(cab, QStringLiteral("N1"));
    F(cab, "MonedaDecimales")->SetAsInteger(2);
    F(cab, "PreciosConIVAIncluido")->SetAsInteger(1);
    cab->Post();
    auto* lin = Make<TdcAlbaranesVentasLin>();
    lin->AppendRecord();
    F(lin, "IVA")->SetAsCurrency(M("21"));
    // With VAT included, 10.123 at 21% gives 12.24883, rounded to the header's two decimals as
    // 12.25. The net price is then worked back from that: 12.25 / 1.21 = 10.124 to four decimals.
    lin->SetPrecioVenta(cab, M("10.123"));
    EXPECT_EQ(F(lin, "PrecioVentaConIVA")->AsCurrency(), M("12.25"));
    EXPECT_EQ(F(lin, "PrecioVenta")->AsCurrency(), M("10.124"));
    // With no header there is no rounding or VAT rule to apply, so the call returns with the price
    // of 10.124 untouched.
    lin->SetPrecioVenta(nullptr, M("1"));
    EXPECT_EQ(F(lin, "PrecioVenta")->AsCurrency(), M("10.124"));
    // The header is left unposted. The line operations read its fields from the component, so the
    // change already counts for the next call.
    cab->Edit();
    F(cab, "PreciosConIVAIncluido")->SetAsInteger(0);
    // With prices before VAT the typed 10.123 is kept as it is, and the price with VAT follows it
    // at four decimals: 12.24883 becomes 12.2488.
    lin->SetPrecioVenta(cab, M("10.123"));
    EXPECT_EQ(F(lin, "PrecioVenta")->AsCurrency(), M("10.123"));
    EXPECT_EQ(F(lin, "PrecioVentaConIVA")->AsCurrency(), M("12.2488"));

    lin->SetPrecioVenta(cab, M("10"));
    for (const auto& [name, value] : {std::pair{"CantAFacturar", "3"}, {"Cantidad", "3"}, {"Unidades", "3"},
                                      {"DtoLinea1", "10"}, {"DtoLinea2", "5"}, {"IPV", "0.5"}})
        F(lin, name)->SetAsString(QString::fromLatin1(value));
    // The special tax is an amount per unit: 0.5 on a quantity of 3 gives 1.5.
    lin->CalcImporteRecargo(cab);
    EXPECT_EQ(F(lin, "ImporteRecargo")->AsCurrency(), M("1.5"));
    // Set by hand to a figure that differs from the 1.5 just worked out, to show that
    // CalcularImportes() adds the stored tax and does not work it out again.
    F(lin, "ImporteRecargo")->SetAsCurrency(M("0.5"));
    lin->CalcularImportes(cab);
    // The discounts apply one after the other: 3 x 10 = 30, less 10% is 27, less 5% is 25.65. The
    // tax of 0.5 comes after them, giving 26.15, so the discounts are 30 - 25.65 = 4.35. The
    // exchange rate is the default 1, so ImporteDL is the same amount.
    EXPECT_EQ(F(lin, "Importe")->AsCurrency(), M("26.15"));
    EXPECT_EQ(F(lin, "ImporteDtos")->AsCurrency(), M("4.35"));
    EXPECT_EQ(F(lin, "ImporteDL")->AsCurrency(), M("26.15"));
    F(lin, "Numero")->SetAsString(QStringLiteral("N1"));
    F(lin, "Linea")->SetAsInteger(1);
    lin->Post();
    // The calculated gross leaves the special tax out: 26.15 - 0.5 = 25.65.
    EXPECT_EQ(F(lin, "CALImporteBruto")->AsCurrency(), M("25.65"));
}

// The order line: the net price divides by the quantity to send and, with
// nothing to send, is the price at the rate; the special tax follows the
// units to send when billed by a measure; the margin is stored.
TEST_F(SalesDocuments, OrderLinesPriceWhatIsToSend)
{
    // In this mode the margin is taken over the cost: net price 12 against cost 8 gives (12 - 8) /
    // 8 = 50%. Over the price it would be 33.33%.
    products::ProductsOptions().TipoCalculoMArgen = 1;
    auto* cab = Make<TdcDocumentosVentasCab>();
    cab->SetTipoDoc(kTipoDocPedido);
    NewHeader(cab, QStringLiteral("O1"));
    F(cab, "Cotizacion")->SetAsFloat(1.2);
    auto* lin = Make<TdcDocumentosVentasLin>();
    lin->AppendRecord();
    F(lin, "PrecioVenta")->SetAsCurrency(M("10"));
    // CantAEnviar stays empty, so nothing is to be sent and the net price cannot come from a
    // division. It is the price at the rate, 10 x 1.2 = 12, while the amount still follows the
    // quantity to invoice: 3 x 10 x 1.2 = 36.
    F(lin, "CantAFacturar")->SetAsCurrency(M("3"));
    F(lin, "PrecioCosteDL")->SetAsCurrency(M("8"));
    lin->CalcularImportes(cab);
    EXPECT_EQ(F(lin, "PrecioNetoDL")->AsCurrency(), M("12"));
    EXPECT_EQ(F(lin, "Margen")->AsCurrency(), M("50"));
    EXPECT_EQ(F(lin, "ImporteDL")->AsCurrency(), M("36"));
    F(lin, "FacturacionPor")->SetAsInteger(1);
    // Units and quantity to send differ so that the result tells which one was used: billed by a
    // measure, 4 units x 0.5 = 2; otherwise, quantity 2 x 0.5 = 1.
    F(lin, "UnidadesAEnviar")->SetAsCurrency(M("4"));
    F(lin, "CantAEnviar")->SetAsCurrency(M("2"));
    F(lin, "IPV")->SetAsCurrency(M("0.5"));
    lin->CalcImporteRecargo(cab);
    EXPECT_EQ(F(lin, "ImporteRecargo")->AsCurrency(), M("2"));
    F(lin, "FacturacionPor")->SetAsInteger(0);
    lin->CalcImporteRecargo(cab);
    EXPECT_EQ(F(lin, "ImporteRecargo")->AsCurrency(), M("1"));
}

// Width and height are in centimetres and the results in metres. For 50 by 20 the linear measure
// is the perimeter, 2 x (50 + 20) = 140 cm = 1.4, and the surface is 0.5 x 0.2 = 0.1.
TEST_F(SalesDocuments, MeasuresOfALineBilledByAMeasure)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'N1')"));
    auto* lin = Make<TdcAlbaranesVentasLin>();
    lin->AppendRecord();
    F(lin, "Numero")->SetAsString(QStringLiteral("N1"));
    F(lin, "Linea")->SetAsInteger(1);
    F(lin, "MedidaAncho")->SetAsFloat(50);
    F(lin, "MedidaAlto")->SetAsFloat(20);
    lin->Post();
    // The line has its measures but is not billed by them, so the calculated field stays null and
    // not 0.
    EXPECT_TRUE(F(lin, "CALMLineales")->IsNull());
    lin->Edit();
    F(lin, "FacturacionPor")->SetAsInteger(1);
    lin->Post();
    EXPECT_DOUBLE_EQ(F(lin, "CALMLineales")->AsFloat(), 1.4);
    EXPECT_DOUBLE_EQ(F(lin, "CALM2Superficie")->AsFloat(), 0.1);
}

// A note's lines, kit components and packages (with the packages' contents)
// go with their note: deleting it deletes them, a new number of the note
// gives them that number; none is stored for a note that does not exist.
TEST_F(SalesDocuments, NoteDetailsGoWithTheirNote)
{
    // The number N1 exists in two companies, so a rule that matched by number alone would also
    // take the rows of company 2.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'N1'), (1, 'N2'), (2, 'N1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea) VALUES "
                                       "(1, 'N1', 1), (1, 'N1', 2), (1, 'N2', 1), (2, 'N1', 1)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLinComponentes (Empresa, Numero, Linea, LineaComponente, "
                                       "Producto) VALUES (1, 'N1', 1, 1, 'P'), (1, 'N2', 1, 1, 'P'), (2, 'N1', 1, 1, 'P')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos) VALUES "
                                       "(1, 'N1', 1), (1, 'N2', 1), (2, 'N1', 1)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajesContenido (Empresa, Numero, Pos, Linea, Cantidad) "
                                       "VALUES (1, 'N1', 1, 2, 1), (2, 'N1', 1, 1, 1)"));
    // Reads the four detail tables again at each call and gives one text per row, table by table.
    // The first 15 characters, "AlbaranesVentas", are cut from the table's name, so a line of note
    // N2 reads "Lin:1|N2".
    const auto detalle = [&] {
        QStringList rows;
        for (const char* tabla : {"AlbaranesVentasLin", "AlbaranesVentasLinComponentes", "AlbaranesVentasEmbalajes",
                                  "AlbaranesVentasEmbalajesContenido"})
            for (const QString& row : Rows(QStringLiteral("SELECT Empresa, Numero FROM %1 ORDER BY Empresa, Numero")
                                               .arg(QString::fromLatin1(tabla))))
                rows << QString::fromLatin1(tabla).mid(15) + u':' + row;
        return rows;
    };

    // The header's row alone is deleted; the details must go through the rules of the database.
    // Company 1 keeps what belongs to N2, which has no package contents, so the one left in that
    // table is company 2's.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Empresa = 1 AND Numero = 'N1'"));
    EXPECT_EQ(detalle(), (QStringList{"Lin:1|N2", "Lin:2|N1", "LinComponentes:1|N2", "LinComponentes:2|N1", "Embalajes:1|N2",
                                      "Embalajes:2|N1", "EmbalajesContenido:2|N1"}));

    conn->ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasCab SET Numero = 'N3' WHERE Empresa = 1 AND Numero = 'N2'"));
    EXPECT_EQ(detalle(), (QStringList{"Lin:1|N3", "Lin:2|N1", "LinComponentes:1|N3", "LinComponentes:2|N1", "Embalajes:1|N3",
                                      "Embalajes:2|N1", "EmbalajesContenido:2|N1"}));

    // N1 of company 1 is gone; N1 of company 2 takes the same rows.
    for (const char* insert : {"INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea) VALUES (%1, 'N1', 5)",
                               "INSERT INTO AlbaranesVentasLinComponentes (Empresa, Numero, Linea, LineaComponente, Producto) "
                               "VALUES (%1, 'N1', 5, 1, 'P')",
                               "INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos) VALUES (%1, 'N1', 5)"}) {
        EXPECT_ANY_THROW(conn->ExecuteDirect(QString::fromLatin1(insert).arg(1))) << insert;
        EXPECT_NO_THROW(conn->ExecuteDirect(QString::fromLatin1(insert).arg(2))) << insert;
    }
}

TEST_F(SalesDocuments, PackageContentsStayWithinTheLinesPackages)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'N1')"));
    // The line has 4 packages of 6 units. Cantidad in a package's contents counts packages, so the
    // limit is 4 and not the 24 units.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Envases, CantPorEnvase) "
                                       "VALUES (1, 'N1', 1, 'P', 4, 6)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasEmbalajes (Empresa, Numero, Pos) VALUES (1, 'N1', 1)"));
    auto* contenido = Make<TdcAlbaranesVentasEmbalajesContenido>();
    // Just above the limit, at zero, and exactly at the limit, which is accepted. The accepted
    // case must stay last, because the checks after the loop read the record it leaves in the
    // component.
    const struct {
        const char* cantidad;
        const char* error;
    } cases[] = {
        {"5", "Envases en Embalaje: El valor no puede ser superior al campo \"Cantidad Total\"  (Línea: 1)"},
        {"0", "Envases en Embalaje: El valor no puede ser inferior o igual a 0 (Línea: 1)"},
        {"4", ""},
    };
    for (const auto& c : cases) {
        contenido->AppendRecord();
        F(contenido, "Numero")->SetAsString(QStringLiteral("N1"));
        F(contenido, "Pos")->SetAsInteger(1);
        F(contenido, "Linea")->SetAsInteger(1);
        F(contenido, "Cantidad")->SetAsString(QString::fromLatin1(c.cantidad));
        EXPECT_EQ(PostError(contenido), QString::fromUtf8(c.error)) << c.cantidad;
        if (contenido->GetState() != TDataSetState::Browse) contenido->Cancel();
    }
    EXPECT_EQ(F(contenido, "CALProducto")->AsString(), QStringLiteral("P"));
    EXPECT_EQ(F(contenido, "CALCantPorEnvase")->AsCurrency(), M("6"));
}

// ------------------------------------------------------------ invoices

TEST_F(SalesDocuments, InvoiceTotals)
{
    // Withholding and financial discount are subtracted, VAT and disbursements added: 100 + 21 -
    // 15 - 2 + 5 = 109. The second total is the first at the exchange rate: 109 x 1.5 = 163.5.
    auto* factura = Make<TdcFacturasVentas>();
    NewHeader(factura, QStringLiteral("F1"));
    for (const auto& [name, value] : {std::pair{"ImporteNeto", "100"}, {"ImporteIVA", "21"}, {"ImporteIRPF", "15"},
                                      {"ImporteFinan", "2"}, {"ImporteSuplidos", "5"}})
        F(factura, name)->SetAsString(QString::fromLatin1(value));
    F(factura, "Cotizacion")->SetAsFloat(1.5);
    factura->Post();
    EXPECT_EQ(F(factura, "CALImporteTotal")->AsCurrency(), M("109"));
    EXPECT_EQ(F(factura, "CALImporteTotalDL")->AsCurrency(), M("163.5"));
}

// Invoice numbers in one order everywhere, without letter case and with
// their digit runs by value: the last number of a series, from the
// component and from the reader, and the gaps that a chosen number fills.
TEST_F(SalesDocuments, InvoiceNumbersHaveOneOrder)
{
    auto* factura = Make<TdcFacturasVentas>();
    // In plain text order B-100 comes before B-11 and B-11 before B-9, so series 2 would end at
    // B-9. By the value of the digits it ends at B-100.
    const struct {
        const char* numero;
        int serie;
        QDate fecha;
    } invoices[] = {
        {"A-0001", 1, {2026, 3, 1}}, {"A-0003", 1, {2026, 3, 5}}, {"B-9", 2, {2026, 3, 1}},
        {"B-11", 2, {2026, 3, 9}},   {"B-100", 2, {2026, 3, 20}}, {"Z-1", 3, {2026, 3, 1}},
    };
    for (const auto& i : invoices) {
        NewHeader(factura, QString::fromLatin1(i.numero));
        F(factura, "Serie")->SetAsInteger(i.serie);
        F(factura, "Fecha")->SetAsDateTime(QDateTime(i.fecha, QTime()));
        factura->Post();
    }
    // Another company's invoice of series 2 with a higher number.
    conn->ExecuteDirect(QStringLiteral("UPDATE FacturasVentas SET Empresa = 2 WHERE Numero = 'Z-1'"));
    // Z-1 is now in series 2 of company 2, above B-100 in the order. The last number of series 2
    // must remain B-100, and series 3 is left without invoices.
    conn->ExecuteDirect(QStringLiteral("UPDATE FacturasVentas SET Serie = 2 WHERE Numero = 'Z-1'"));
    // A reader that works without the invoice component. Both must give the same last number, and
    // an empty text for a series that has none.
    TqzGetUltimoNumeroFactura reader(&owner, conn.get());
    const struct {
        int serie;
        const char* last;
    } last[] = {{1, "A-0003"}, {2, "B-100"}, {3, ""}, {4, ""}};
    for (const auto& l : last) {
        EXPECT_EQ(factura->GetUltimoNumero(l.serie), QString::fromLatin1(l.last)) << l.serie;
        EXPECT_EQ(reader.Execute(l.serie), QString::fromLatin1(l.last)) << l.serie;
    }

    // A number fits when it falls in a gap between two invoices of its series and its date lies
    // between theirs, both ends included. A-0002 lies between 1 and 5 March: the 1st, 3rd and 5th
    // fit, the 6th does not. Numbers before the first or after the last are refused, as A-0000,
    // A-0004, B-2 and B-101. B-011 is refused too, since by value it is the existing B-11.
    const struct {
        int serie;
        const char* numero;
        QDate fecha;
        bool fits;
    } cases[] = {
        {1, "a-0002", {2026, 3, 3}, true},   {1, "A-0002", {2026, 3, 6}, false},  {1, "A-0004", {2026, 3, 6}, false},
        {1, "A-0000", {2026, 2, 1}, false},  {1, "A-0002", {2026, 3, 1}, true},   {1, "A-0002", {2026, 3, 5}, true},
        {2, "B-10", {2026, 3, 5}, true},     {2, "b-10", {2026, 3, 10}, false},   {2, "B-12", {2026, 3, 10}, true},
        {2, "B-99", {2026, 3, 20}, true},    {2, "B-101", {2026, 3, 21}, false},  {2, "B-011", {2026, 3, 9}, false},
        {2, "B-2", {2026, 3, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(factura->CheckOrdenCronologico(c.serie, QString::fromLatin1(c.numero), c.fecha), c.fits)
            << c.serie << " " << c.numero << " " << c.fecha.toString(Qt::ISODate).toStdString();
}

TEST_F(SalesDocuments, SortKeyOfInvoiceNumbers)
{
    // Listed in strictly rising order, and a new entry must go in its right place, since each is
    // compared with the one before it. The empty number comes first, digits before letters, a
    // prefix before what extends it (A-10 before A-10B), and 2 before 10 by value.
    const char* const ordered[] = {"", "1", "2", "10", "A", "A-1", "a-0002", "A-10", "A-10B", "A-11", "B", "B-0"};
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(OrdenNumeroFactura(QString::fromLatin1(ordered[i - 1])), OrdenNumeroFactura(QString::fromLatin1(ordered[i])))
            << ordered[i - 1] << " < " << ordered[i];
    // Letter case and leading zeros leave no trace in the key, so these two texts count as the
    // same invoice number.
    EXPECT_EQ(OrdenNumeroFactura(QStringLiteral("a-0002")), OrdenNumeroFactura(QStringLiteral("A-2")));
}

// The lines of an invoice: its notes' lines, of the company current when
// the query opens; edits are refused without a word.
TEST_F(SalesDocuments, InvoiceLinesAreReadOnly)
{
    // Both companies have an invoice F1 with a note N1, so mixing the companies would change the
    // number of lines found.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero) VALUES (1, 'F1'), (2, 'F1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO FacturasVentasAlba (Empresa, Numero, NumAlbaran) VALUES "
                                       "(1, 'F1', 'N1'), (1, 'F1', 'N2'), (2, 'F1', 'N1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'N1'), (1, 'N2'), (2, 'N1')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Descripcion) VALUES "
                                       "(1, 'N1', 1, 'uno'), (1, 'N1', 2, 'dos'), (1, 'N2', 1, 'tres'), (2, 'N1', 1, 'otra')"));
    TqcFacturasVentasLineas lineas(&owner, conn.get());
    // The company changes after the object was made, and the same object is opened twice. Company
    // 2 must give its single line, and company 1 the two of N1 and the one of N2.
    Session().CurrentCompany = 2;
    lineas.Open(QStringLiteral("F1"));
    EXPECT_EQ(lineas.GetQuery()->RecordCount(), 1);
    Session().CurrentCompany = 1;
    lineas.Open(QStringLiteral("F1"));
    TkxQuery* q = lineas.GetQuery();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Descripcion"))->DisplayLabel(), QString::fromUtf8("Descripción"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("NumAlbaran"))->DisplayLabel(), QString::fromUtf8("Albarán"));
    // Each attempt must throw and leave the query in Browse. The final count of 4 covers both
    // companies and shows that no line was added or removed.
    EXPECT_THROW(q->Edit(), EAbort);
    EXPECT_THROW(q->Delete(), EAbort);
    EXPECT_THROW(q->Append(), EAbort);
    EXPECT_EQ(q->State(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin")), QStringList{"4"});
}

// A database of the version before the documents' tables gets them, with
// their keys, from the program's upgrade.
TEST(SalesDocumentsUpgrade, ADatabaseOfVersion31GetsTheDocumentsTables)
{
    // This test runs outside the fixture, so it saves the session and gives it back itself.
    const TkxSession saved = Session();
    Session().CurrentCompany = 1;
    Session().AuditDataChanges = false;
    RegisterLibraries({&app::Library(), &sales::Library()});
    TkxTestDatabase db;
    auto conn = KxConnectTestDatabase(db);
    // The one table made by hand is the one needed to write the version number, 31.0, from which
    // the upgrade starts. The documents' tables must come from the upgrade itself.
    CreateTables(*conn, {TableOf(app::AdministrationTables(), QStringLiteral("_Properties"))});
    app::WriteVersion(*conn, 31, 0);
    app::InitializeDatabase(*conn);
    app::TkxBDScript script;
    // The upgrade opens connections of its own to the same test database, while conn stays open to
    // look at the result.
    script.Connect = [&] { return KxConnectTestDatabase(db); };
    QStringList log;
    // Collects the steps of the upgrade, so that a failure prints them.
    script.Log = [&](const QString& line) { log << line; };
    ASSERT_TRUE(script.UpgradeDatabase()) << log.join(u'\n').toStdString();
    // A count of 0 shows two things at once: the table exists, as the query could not run without
    // it, and the upgrade left it empty.
    for (const char* table : {"DocumentosVentasCab", "DocumentosVentasLin", "DocumentosVentasLinComponentes",
                              "AlbaranesVentasCab", "AlbaranesVentasLin", "AlbaranesVentasLinComponentes",
                              "AlbaranesVentasEmbalajes", "AlbaranesVentasEmbalajesContenido", "FacturasVentas",
                              "FacturasVentasAlba", "FacturasVentasIVA", "FacturasVentasComi"})
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QStringList{"0"})
            << table;
    // The line's key holds: a second line 1 of the note is refused.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'N1')"));
    // Stored with its note present, so that the same statement fails the second time because of
    // the repeated key and not for want of a note.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea) VALUES (1, 'N1', 1)"));
    EXPECT_ANY_THROW(conn->ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea) VALUES (1, 'N1', 1)")));
    Session() = saved;
}

} // namespace
