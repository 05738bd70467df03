// The tables that hang off a customer, once per backend: special prices (a
// tariff or a price, not both; at least one condition) and the validity
// periods of prices and discounts (a bound counts only when set); the bank
// accounts' defaults and the mandate rule of invoicing; the drop-down lists
// (no cancelled account); contacts numbered by the database; delivery
// address "1" sending its customer again; the shop's list of changed
// customers; the customer lookups, prepared once.
#include "sales/dmClientes.h"
#include "sales/qmClientes.h"

#include "customersDatabase.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtilsCompany.h"
#include "products/productsOptions.h"

#include <QDateTime>

using namespace sales;

namespace {

// Drives the data components of a customer's dependent tables on a real test database and checks
// the rows and messages that come out. Rows go in through a component (append, fill, post) where
// its rules or defaults are under test, and by plain SQL where they are just background, so those
// skip the rules. Results are mostly read back with Rows(), which queries the table itself and not
// the component's memory. The session, the company's registry and the sales options are given back
// by the base class; a test that changes other shared state, such as the products options or the
// sync link, puts it back itself.
class Subtablas : public CustomersDatabase {
protected:
    // Writes the value as text whatever the field's type, so "12.50" reaches a price field and the
    // field converts it. The field name goes through Latin-1, the value stays a QString and may
    // hold accents.
    static void Set(TkxDataComponent& dc, const char* field, const QString& value)
    {
        dc.FieldByName(QString::fromLatin1(field))->SetAsString(value);
    }
    // Inserts straight into the table of company 1, past the customer component and its post
    // rules. The name is pasted between quotes in the SQL, so it must not hold an apostrophe.
    void AddCliente(int codigo, const QString& nombre)
    {
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre) VALUES (1, %1, '%2')").arg(codigo).arg(nombre));
    }
};

TEST_F(Subtablas, ASpecialPriceIsATariffOrAPriceAndSaysSomething)
{
    // One component serves the six cases in turn; a refused row must be cancelled before the next
    // append, which PostMessage does.
    auto dc = Make<TdcClientesPrecios>();
    // Compared letter by letter, so the two blanks after the full stop and the class name at the
    // end belong to the expected text.
    const QString both = QStringLiteral("Llene el campo Tarifa o llene el campo Precio, pero no puede dejar llenos los dos campos.  "
                                        "(Objeto:TdcClientesPrecios)");
    const QString none = QStringLiteral("Como mínimo debe rellenar uno de estos campos: Tarifa, Precio, Descuentos o Referéncia "
                                        "Cliente (Objeto:TdcClientesPrecios)");
    // Cases 0 and 1 are the refusals: tariff "PVP" together with price 12.50, and nothing filled.
    // The other four fill a single condition, which is enough: the customer's reference, the
    // tariff, the price or a discount. A null message means that the post is accepted.
    const struct {
        const char *tarifa, *precio, *dto2, *referencia;
        QString message;
    } cases[] = {
        {"PVP", "12.50", "", "", both}, {"", "", "", "", none},          {"", "", "", "REF-9", QString()},
        {"PVP", "", "", "", QString()}, {"", "12.50", "", "", QString()}, {"", "", "3", "", QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(5);
        // The case number goes into the product code, P0 to P5, which keeps the keys apart and
        // lets the final query tell which cases were stored.
        Set(*dc, "Producto", QStringLiteral("P%1").arg(n++));
        // The tariff is written even when it is empty, so an empty text has to count as not
        // filled: the case with price 12.50 and tariff "" is accepted. Price and discount are left
        // untouched instead when the case gives none.
        Set(*dc, "Tarifa", QString::fromLatin1(c.tarifa));
        if (*c.precio) Set(*dc, "Precio", QString::fromLatin1(c.precio));
        if (*c.dto2) Set(*dc, "Dto2", QString::fromLatin1(c.dto2));
        Set(*dc, "ReferenciaCliente", QString::fromLatin1(c.referencia));
        EXPECT_EQ(PostMessage(*dc), c.message);
    }
    // P0 and P1 are missing because their posts were refused and cancelled, so nothing of them
    // reached the table.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto FROM ClientesPrecios ORDER BY Producto")), (QStringList{"P2", "P3", "P4", "P5"}));
}

TEST_F(Subtablas, APeriodIsRefusedOnlyWhenItsStartIsAfterASetEnd)
{
    const QDateTime marzo(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime febrero(QDate(2026, 2, 28), QTime(0, 0));
    // A default QDateTime is invalid and stands for a bound that is not set. With one bound
    // missing there is nothing to compare, and equal bounds (1 March to 1 March) are a valid
    // period; just 1 March to 28 February is refused.
    const struct {
        QDateTime inicio, fin;
        bool accepted;
    } periods[] = {{{}, {}, true}, {marzo, {}, true}, {{}, febrero, true}, {febrero, marzo, true}, {marzo, marzo, true},
                   {marzo, febrero, false}};
    auto dtos = Make<TdcClientesDtos>();
    auto precios = Make<TdcClientesPrecios>();
    // Both tables must keep the same rule, so the same periods run on each; the second member
    // names the key field that takes K0 to K5.
    const std::pair<TkxDataComponent*, const char*> tables[] = {{dtos.get(), "CategoriaProducto"}, {precios.get(), "Producto"}};
    for (const auto& [dc, key] : tables) {
        int n = 0;
        for (const auto& p : periods) {
            SCOPED_TRACE(std::string(dc->ClassName()) + " " + std::to_string(n));
            dc->AppendRecord();
            dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(5);
            Set(*dc, key, QStringLiteral("K%1").arg(n++));
            // A special price with no condition at all is refused with another message. The
            // discount of 5 satisfies that rule, so what remains under test is the period.
            Set(*dc, "Dto1", QStringLiteral("5"));
            if (p.inicio.isValid()) dc->FieldByName(QStringLiteral("FechaInicio"))->SetAsDateTime(p.inicio);
            if (p.fin.isValid()) dc->FieldByName(QStringLiteral("FechaFin"))->SetAsDateTime(p.fin);
            // The message ends with the class name of the component that refused, so the expected
            // text is built for the table being run.
            EXPECT_EQ(PostMessage(*dc), p.accepted ? QString()
                                                   : QStringLiteral("\"Fecha Fin\" inferior a \"Fecha Inicio\" (Objeto:") +
                                                         QString::fromLatin1(dc->ClassName()) + u')');
        }
    }
}

TEST_F(Subtablas, SpecialPricesShowTheNamesAskedForAndHaveASecondKeyOrder)
{
    AddCliente(5, QStringLiteral("Bar Pepe"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Atributo2) VALUES (1, 'CAFE', 'Café molido', 'Tueste')"));
    Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio) VALUES (1, 5, 'CAFE', 7.5)"));
    // An attribute without a caption of the company's shows its number.
    const products::TProductsOptions savedOptions = products::ProductsOptions();
    // The titles count from 0 and the attributes from 1: entry 0 is the caption of attribute 1,
    // entry 1 that of attribute 2.
    products::ProductsOptions().ProAtributoTitulo[0] = QString();
    products::ProductsOptions().ProAtributoTitulo[1] = QStringLiteral("Tueste");
    // The captions are taken while the component is built. The options can therefore be put back
    // on the next line, before any check, and the label still reads "Tueste".
    auto dc = Make<TdcClientesPrecios>();
    products::ProductsOptions() = savedOptions;
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALAtributo2"))->DisplayLabel(), QStringLiteral("Tueste"));
    ASSERT_TRUE(dc->SelectAll());
    // The calculated names stay empty until they are asked for, although the product and the
    // customer exist.
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("CALNombreProducto"))->AsString().isEmpty());
    // Setting the flags does not fill the row already loaded; the Refresh that follows
    // recalculates it.
    dc->CalcProducto = true;
    dc->CalcCliente = true;
    dc->Refresh();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALNombreProducto"))->AsString(), QStringLiteral("Café molido"));
    // This "Tueste" is the value of Atributo2 in the product's row, not the caption of the same
    // text checked above.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALAtributo2"))->AsString(), QStringLiteral("Tueste"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALNombreCliente"))->AsString(), QStringLiteral("Bar Pepe"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALAtributo1"))->DisplayLabel(), QStringLiteral("Atributo 1"));
    EXPECT_EQ(dc->GetPrimaryKeyFields(), QStringLiteral("Cliente;Producto"));
    // The second component gives the same two key fields the other way round, product first.
    EXPECT_EQ(Make<TdcClientesPrecios2>()->GetPrimaryKeyFields(), QStringLiteral("Producto;Cliente"));
}

TEST_F(Subtablas, ANewBankAccountIsADirectRecurrentMandateUnderTheCompanysSuffix)
{
    // Set before the record is appended, as the new row takes its suffix from the registry at that
    // moment.
    masters::RegistroEmpresaActiva().SEPA_Sufijo = QStringLiteral("007");
    auto dc = Make<TdcClientesCtaPago>();
    dc->AppendRecord();
    for (const char* name : {"SEPA_TipoMandato", "SEPA_TipoPago", "ContadorUsada", "Cancelada"})
        EXPECT_EQ(dc->FieldByName(QString::fromLatin1(name))->AsInteger(), 0) << name;
    EXPECT_EQ(dc->FieldByName(QStringLiteral("SEPA_Sufijo"))->AsString(), QStringLiteral("007"));
    dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(5);
    Set(*dc, "Codigo", QStringLiteral("Principal"));
    dc->Post();
    // Nothing here writes Operador: the 7 is the session's current user, stamped on the row by the
    // post.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Operador FROM ClientesCtaPago")), QStringList{"Principal|7"});
}

TEST_F(Subtablas, EachInvoiceChargedUsesTheMandateOnce)
{
    // A use that renews the expiry puts it three years after the invoice's date, not after the
    // signature or the old expiry: 10 April 2026 gives 10 April 2029.
    const QDate factura(2026, 4, 10);
    const QString caduca = QDateTime(QDate(2029, 4, 10), QTime(0, 0)).toString(Qt::ISODate);
    // The sequence follows the counter before the use: 0 gives FRST, more than 0 gives RCUR. A
    // one-off payment (type 1) gives OOFF and cancels the account after its use. With neither
    // reference nor signature the invoice is accepted with an empty sequence and nothing is
    // counted. A refused use leaves the counter and the cancelled mark as they were. The expiry
    // must fall after the invoice's date: the same day is already too late.
    const struct {
        const char* name;
        int tipoPago, usada, cancelada;
        bool firmado, referencia;
        QDate caducidad;
        const char* secuencia; // nullptr: refused
        int usadaDespues, canceladaDespues;
        bool caducidadNueva;
    } cases[] = {
        {"first use", 0, 0, 0, true, true, {}, "FRST", 1, 0, true},
        {"later use", 0, 1, 0, true, true, QDate(2027, 1, 1), "RCUR", 2, 0, true},
        {"unsigned", 0, 3, 0, false, true, {}, "RCUR", 4, 0, false},
        {"one-off", 1, 0, 0, true, true, {}, "OOFF", 1, 1, true},
        {"no mandate", 0, 0, 0, false, false, {}, "", 0, 0, false},
        {"cancelled", 0, 2, 1, true, true, {}, nullptr, 2, 1, false},
        {"expired on the day", 0, 2, 0, true, true, QDate(2026, 4, 10), nullptr, 2, 0, false},
    };
    auto dc = Make<TdcClientesCtaPago>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the key (customer 5, account "A"), so the table is emptied before the
        // next row goes in, and SelectAll makes the component drop the row of the previous case.
        Exec(QStringLiteral("DELETE FROM ClientesCtaPago"));
        Exec(QStringLiteral("INSERT INTO ClientesCtaPago (Empresa, Cliente, Codigo, SEPA_TipoPago, ContadorUsada, Cancelada, "
                            "SEPA_ReferenciaMandato) VALUES (1, 5, 'A', %1, %2, %3, %4)")
                 .arg(c.tipoPago)
                 .arg(c.usada)
                 .arg(c.cancelada)
                 .arg(c.referencia ? QStringLiteral("'M-1'") : QStringLiteral("NULL")));
        ASSERT_TRUE(dc->SelectAll());
        // The dates go in through the component, which spares the SQL a date literal of each
        // backend. They must be posted before UsarMandato, which works on the component's current
        // row.
        if (c.firmado || c.caducidad.isValid()) {
            dc->Edit();
            if (c.firmado) dc->FieldByName(QStringLiteral("SEPA_FechaFirmaMandato"))->SetAsDateTime(QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
            if (c.caducidad.isValid())
                dc->FieldByName(QStringLiteral("SEPA_FechaCaducidadMandato"))->SetAsDateTime(QDateTime(c.caducidad, QTime(0, 0)));
            dc->Post();
        }
        const TUsoMandato uso = dc->UsarMandato(factura);
        if (c.secuencia) {
            EXPECT_TRUE(uso.Error.isEmpty()) << uso.Error.toStdString();
            EXPECT_EQ(uso.SecuenciaSEPA, QString::fromLatin1(c.secuencia));
        } else {
            EXPECT_FALSE(uso.Error.isEmpty());
        }
        // Read from the table with no post in between, so the counter and the cancelled mark must
        // have been saved by UsarMandato itself.
        const QStringList row = Rows(QStringLiteral("SELECT ContadorUsada, Cancelada FROM ClientesCtaPago"));
        EXPECT_EQ(row, QStringList{QStringLiteral("%1|%2").arg(c.usadaDespues).arg(c.canceladaDespues)});
        // The expiry has three outcomes: renewed by the use, kept as it was when the use is
        // refused (10 April 2026 in the last case), or still null when there was none and none is
        // given.
        const TField* caducidad = dc->FieldByName(QStringLiteral("SEPA_FechaCaducidadMandato"));
        if (c.caducidadNueva) {
            EXPECT_EQ(caducidad->AsDateTime().toString(Qt::ISODate), caduca);
        } else if (c.caducidad.isValid()) {
            EXPECT_EQ(caducidad->AsDateTime().date(), c.caducidad);
        } else {
            // An unsigned mandate (or none) gets no expiry from its use.
            EXPECT_TRUE(caducidad->IsNull()) << caducidad->AsDateTime().toString(Qt::ISODate).toStdString();
        }
    }
}

TEST_F(Subtablas, TheListsOfferTheCustomersOwnRowsAndNoCancelledAccount)
{
    // Account A is cancelled, D belongs to customer 6 and E to company 2, so B and C are what
    // customer 5 may be offered.
    Exec(QStringLiteral("INSERT INTO ClientesCtaPago (Empresa, Cliente, Codigo, NumeroCuenta, Cancelada) VALUES "
                        "(1, 5, 'B', 'ES9121000418450200051332', 0), (1, 5, 'A', 'ES00', 1), (1, 5, 'C', 'X', 0), "
                        "(1, 6, 'D', 'Y', 0), (2, 5, 'E', 'Z', 0)"));
    // Inserted with "2" before "1": the list must come out by code, Tienda and then Almacén, which
    // is neither the order of insertion nor that of the names.
    Exec(QStringLiteral("INSERT INTO ClientesDirEnvio (Empresa, Cliente, Codigo, Nombre) VALUES (1, 5, '2', 'Almacén'), "
                        "(1, 5, '1', 'Tienda'), (1, 6, '1', 'Otra')"));
    Exec(QStringLiteral("INSERT INTO ClientesContactos (Empresa, Cliente, Nombre, EMail) VALUES (1, 5, 'Zoe', 'z@example.com'), "
                        "(1, 5, 'Ana', 'a@example.com'), (1, 6, 'Luis', 'l@example.com')"));
    Exec(QStringLiteral("INSERT INTO ClientesCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'Mayorista', 'Al por mayor'), "
                        "(1, 'Detalle', 'Tiendas'), (2, 'Otra', 'Otra empresa')"));
    // The key of a customer's field: the customer, then the value.
    const Variant key = VariantList{Variant(5), Variant(QString())};
    TluClientesCtaPago cuentas;
    cuentas.SetLookupKey(key);
    EXPECT_EQ(Listed(cuentas, QStringLiteral("Codigo")), (QStringList{"B", "C"}));
    EXPECT_EQ(cuentas.ListFieldNames(), QStringLiteral("Codigo;NumeroCuenta"));
    EXPECT_EQ(cuentas.ModuleName(), QStringLiteral("TqzVE005"));
    TluClientesDirEnvio direcciones;
    direcciones.SetLookupKey(key);
    EXPECT_EQ(Listed(direcciones, QStringLiteral("Nombre")), (QStringList{"Tienda", "Almacén"}));
    EXPECT_EQ(direcciones.ModuleName(), QStringLiteral("TqzVE004"));
    TluEmailClientesContactos correos;
    correos.SetLookupKey(key);
    EXPECT_EQ(Listed(correos, QStringLiteral("EMail")), (QStringList{"a@example.com", "z@example.com"}));
    // No lookup key is set here, since the categories belong to the company and not to a customer;
    // the one of company 2 stays out.
    TluClientesCategorias categorias;
    EXPECT_EQ(Listed(categorias, QStringLiteral("Codigo")), (QStringList{"Detalle", "Mayorista"}));
    EXPECT_EQ(categorias.ModuleName(), QStringLiteral("TqzVE006"));
}

TEST_F(Subtablas, TheDatabaseNumbersTheContacts)
{
    // Contador is never written by the test, so the numbers come from the post. Customers
    // alternate (5, 6, 5) to show that the numbers do not repeat between customers.
    auto dc = Make<TdcClientesContactos>();
    for (const auto& [cliente, nombre] : {std::pair{5, "Ana"}, {6, "Luis"}, {5, "Zoe"}}) {
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(cliente);
        Set(*dc, "Nombre", QString::fromLatin1(nombre));
        dc->Post();
    }
    const QStringList rows = Rows(QStringLiteral("SELECT Cliente, Nombre, Contador FROM ClientesContactos ORDER BY Contador"));
    ASSERT_EQ(rows.size(), 3);
    // A set drops repeated values, so three numbers left of three rows means that they are
    // distinct. Their actual values are not fixed, as backends may number differently.
    QSet<QString> numbers;
    for (const QString& r : rows) numbers << r.section(u'|', 2);
    EXPECT_EQ(numbers.size(), 3);
    // Ordered by the number, the first and last rows are the first and last posted, so the numbers
    // grow with the inserts.
    EXPECT_EQ(rows[0].section(u'|', 0, 1), QStringLiteral("5|Ana"));
    EXPECT_EQ(rows[2].section(u'|', 0, 1), QStringLiteral("5|Zoe"));
}

TEST_F(Subtablas, DeliveryAddressOneSendsItsCustomerAgain)
{
    QStringList pushed;
    // The link is shared by the whole program and its new functions hold a reference to the local
    // list, so it must be restored before the test ends.
    TClienteSyncLink& link = ClienteSyncLink();
    const TClienteSyncLink savedLink = link;
    link.OnLine = [] { return true; };
    link.Save = [&](TkxConnection*, int codigo) { pushed << QStringLiteral("guardar %1").arg(codigo); };
    // Replaced as well so that a deletion sent by mistake would show up as "borrar 5" in the list.
    link.Delete = [&](TkxConnection*, int codigo) { pushed << QStringLiteral("borrar %1").arg(codigo); };
    auto dc = Make<TdcClientesDirEnvio>();
    dc->SyncVumo = true;
    // " 1" carries a leading blank and must still count as address "1". It goes last so that it is
    // the current row when the test deletes.
    for (const char* codigo : {"2", " 1"}) {
        dc->AppendRecord();
        EXPECT_EQ(dc->FieldByName(QStringLiteral("TTelefono3"))->AsInteger(), 6);
        dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(5);
        Set(*dc, "Codigo", QString::fromLatin1(codigo));
        dc->Post();
    }
    // Two posts but one push: address "2" sends nothing.
    EXPECT_EQ(pushed, QStringList{"guardar 5"});
    // Deleting address "1" sends the customer again; it does not delete it.
    dc->Delete();
    EXPECT_EQ(pushed, (QStringList{"guardar 5", "guardar 5"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Operador FROM ClientesDirEnvio")), QStringList{"2|7"});
    link = savedLink;
}

TEST_F(Subtablas, TheShopsListHasNoProspectsAndOnlyThoseChangedSinceTheTime)
{
    // The dialect writes the time literal, as the backends do not share one format.
    const auto at = [&](int month, int day) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, month, day), QTime(10, 0))); };
    // %2 is used twice: the row of company 2 has the same time as "Nuevo", so it can be left out
    // for its company alone. The prospect, with its negative code, is the latest changed and must
    // be missing all the same.
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, Actualizado) VALUES (1, 1, 'Viejo', %1), "
                        "(1, 2, 'Nuevo', %2), (1, -4, 'Posible', %3), (2, 3, 'Otra empresa', %2)")
             .arg(at(1, 1), at(3, 1), at(3, 2)));
    TdcClientesSync sync;
    sync.SetConnection(conn.get());
    // Sorted here because the order of the query is no part of what is checked.
    const auto codes = [&] {
        QStringList out;
        for (sync.Query()->First(); !sync.Query()->Eof(); sync.Query()->Next())
            out << sync.Query()->FieldByName(QStringLiteral("Codigo"))->AsString();
        out.sort();
        return out;
    };
    // A null time sets no lower limit, so both customers of the company come out whatever their
    // date.
    sync.Open(QDateTime());
    EXPECT_EQ(codes(), (QStringList{"1", "2"}));
    // Exactly the time at which "Nuevo" was changed: the limit is inclusive, so a customer changed
    // at that very moment is not lost.
    sync.Open(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    EXPECT_EQ(codes(), QStringList{"2"});
}

TEST_F(Subtablas, TheCustomerLookupsFindOrSayNot)
{
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FormatoDocumentos, CopiasAlb, CopiasFra, EMail1, Idioma) "
                        "VALUES (1, 5, 'Bar Pepe', NULL, 2, 3, ' pepe@example.com ', 'CAT'), (1, 6, 'Propio', 'Mini', 0, 1, NULL, NULL)"));
    Exec(QStringLiteral("INSERT INTO ClientesCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'Mayorista', 'Al por mayor')"));
    // The format of series 2 is a shared setting, kept here and given back once the format lookups
    // are done.
    const QString savedB = SeriesDocumentFormatSetting(2);
    SetSeriesDocumentFormatSetting(2, QStringLiteral("Serie B"));

    TqzGetFormatoDocumento formato(nullptr, conn.get());
    // Customer 5 has no format of his own, so the one of the series is taken; customer 6 has
    // "Mini", which wins over it. The blanks around the stored e-mail are trimmed.
    ASSERT_TRUE(formato.Execute(2, 5));
    EXPECT_EQ(formato.Formato(), QStringLiteral("Serie B"));
    EXPECT_EQ(formato.CopiasAlb(), 2);
    EXPECT_EQ(formato.CopiasFra(), 3);
    EXPECT_EQ(formato.EMail1(), QStringLiteral("pepe@example.com"));
    EXPECT_EQ(formato.Idioma(), QStringLiteral("CAT"));
    ASSERT_TRUE(formato.Execute(2, 6));
    EXPECT_EQ(formato.Formato(), QStringLiteral("Mini"));
    // An unknown customer returns false but still leaves a usable format, that of the series. The
    // copies go back to 0 instead of keeping the 1 of customer 6 from the run before.
    EXPECT_FALSE(formato.Execute(2, 99));
    EXPECT_EQ(formato.Formato(), QStringLiteral("Serie B"));
    EXPECT_EQ(formato.CopiasFra(), 0);
    SetSeriesDocumentFormatSetting(2, savedB);

    TqzGetNombreCliente nombre(nullptr, conn.get());
    EXPECT_TRUE(nombre.Execute(5));
    EXPECT_EQ(nombre.Nombre(), QStringLiteral("Bar Pepe"));
    EXPECT_FALSE(nombre.Execute(7));
    EXPECT_TRUE(nombre.Nombre().isEmpty());
    // The same lookup object is run again under another company: the company has to be taken at
    // each Execute, not kept from the first one, or customer 5 would still be found.
    Session().CurrentCompany = 2;
    EXPECT_FALSE(nombre.Execute(5));
    Session().CurrentCompany = 1;

    TqzGetDescripcionCategoriaCliente categoria(nullptr, conn.get());
    // Starts with a text so that the lookup is seen to overwrite it. A blank code and an unknown
    // one must both leave it empty, never with the description found before.
    QString descripcion = QStringLiteral("antes");
    categoria.Execute(QStringLiteral("Mayorista"), descripcion);
    EXPECT_EQ(descripcion, QStringLiteral("Al por mayor"));
    categoria.Execute(QStringLiteral("  "), descripcion);
    EXPECT_TRUE(descripcion.isEmpty());
    categoria.Execute(QStringLiteral("Nada"), descripcion);
    EXPECT_TRUE(descripcion.isEmpty());
}

} // namespace
