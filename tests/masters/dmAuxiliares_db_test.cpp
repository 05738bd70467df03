// The auxiliary masters on a real database, once per backend: the defaults
// of new VAT types, withholding types and account rows; the standard
// withholding types written once per company; the euro's coins and notes
// written once; the accounts typed with a dot expanded to sub-accounts;
// the code and range checks; the company bound on every selection; the
// drop-down lists.
#include "masters/dmAuxiliares.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include "framework/data/kxDB.h"
#include "framework/data/qmAudit.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace masters;

namespace {

// The rows with one column of amounts written the same way on either
// backend ("19.5", "2").
QStringList MoneyColumn(QStringList rows, int column)
{
    // The list arrives by value, so the caller's rows stay as they were. The column counts from
    // zero, and the text there must be an amount in each row, because the parsed result is
    // dereferenced straight away.
    for (QString& r : rows) {
        QStringList c = r.split(u'|');
        c[column] = Money::FromSqlText(c[column])->ToSqlText();
        r = c.join(u'|');
    }
    return rows;
}

// Each test gets its own set-up: a connected database with the tables created, company 1 as the
// current one, and messages collected in a list instead of shown. The session and the active
// company's settings are shared by the whole program, so they are copied before a test and put
// back after it; a test may therefore change them freely.
class Auxiliares : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        savedRegistro = RegistroEmpresaActiva();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        // The tests count on this number: rows written with Empresa 1 are the company's own, and
        // those with Empresa 2 stand for another company's.
        Session().CurrentCompany = 1;
        // Auditing stays off until a test has given the audit writer a connection; the audit trail
        // test switches it on itself.
        Session().AuditDataChanges = false;
        // The eight-digit accounts expected below follow from this length: a typed 7.1 becomes 7,
        // six zeros and 1, which is 70000001.
        RegistroEmpresaActiva().ContableSubcuentasLong = 8;
        // The call hands back the presenter that was in place, which TearDown needs to restore it.
        // The new one stores the text and answers mrOk, so a warning never waits for a user.
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    void TearDown() override
    {
        // The presenter installed by SetUp writes into this fixture's list, so it has to go before
        // the fixture does; otherwise a later message would reach a destroyed object.
        SetMessagePresenter(presenter);
        conn.reset();
        RegistroEmpresaActiva() = savedRegistro;
        Session() = saved;
    }
    // The rows of a statement, each as its columns' texts joined by "|".
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    template <class T>
    T* Make()
    {
        // The component works on the fixture's connection and belongs to the fixture's owner
        // object, which is why the tests use the plain pointer and never delete it.
        return CreateDataComponent<T>(&owner, conn.get());
    }

    TkxSession saved;
    TqzRegistroEmpresaActiva savedRegistro;
    // Declared before the connection, so it is destroyed after it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
    QStringList messages;
    TkxMessagePresenter presenter;
};

TEST_F(Auxiliares, NewVatTypeStartsWithWithholdingAndTheOutputAndInputAccounts)
{
    auto* dc = Make<TdcTiposIVA>();
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Tipos IVA"));
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CtaSoportado"))->AsString(), QStringLiteral("47200001"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CtaRepercutido"))->AsString(), QStringLiteral("47700001"));
    // The field shows a text but stores a number: the same value reads "Si" here and comes back as
    // 1 from the table further down.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("RetencionIRPF"))->DisplayText(), QStringLiteral("Si"));
    // The two RE accounts have no default, unlike the two accounts checked above.
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("CtaSoportadoRE"))->AsString().isEmpty());
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("CtaRepercutidoRE"))->AsString().isEmpty());
    // The name is a code: trimmed, first letter upper-cased.
    dc->FieldByName(QStringLiteral("Nombre"))->SetText(QStringLiteral("  general "));
    dc->FieldByName(QStringLiteral("IVA"))->SetAsCurrency(*Money::FromSqlText(QStringLiteral("21")));
    dc->Post();
    // Empresa was never set by the test; the 1 comes from the current company when the row is
    // appended.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Nombre, CtaSoportado, CtaRepercutido, RetencionIRPF FROM TiposIVA")),
              QStringList{"1|General|47200001|47700001|1"});
}

TEST_F(Auxiliares, CodeFieldsRefuseTheForbiddenCharacters)
{
    const struct {
        const char* component;
        const char* field;
    } codes[] = {{"TdcTiposIVA", "Nombre"}, {"TdcTiposIVA", "CtaSoportado"}, {"TdcTiposIRPF", "Codigo"},
                 {"TdcGruposContablesNegocio", "Codigo"}, {"TdcGruposContablesCtas", "GrupoContableProducto"},
                 {"TdcMonedas", "Codigo"}};
    // The components are created from their class names below, and those names are looked up among
    // the registered classes, so registering comes first.
    RegisterAuxiliares();
    for (const auto& c : codes) {
        SCOPED_TRACE(c.field);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr) << c.component;
        TField* f = dc->FieldByName(QString::fromLatin1(c.field));
        // Each character of the string is tried by itself. The letter A afterwards shows that the
        // field does not simply refuse everything.
        for (QChar ch : QStringLiteral("\"%&'*|")) EXPECT_FALSE(f->IsValidChar(ch)) << ch.toLatin1();
        EXPECT_TRUE(f->IsValidChar(u'A'));
    }
}

TEST_F(Auxiliares, VatTypeNameIsRequired)
{
    auto* dc = Make<TdcTiposIVA>();
    dc->AppendRecord();
    // Nombre is still empty, so the post is refused. The row stays pending until Cancel drops it,
    // and the empty table then shows that nothing was written.
    EXPECT_THROW(dc->Post(), EkxBase);
    dc->Cancel();
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Nombre FROM TiposIVA")).isEmpty());
}

TEST_F(Auxiliares, SelectionsAreBoundedByTheCurrentCompany)
{
    // One row for each of two companies: SelectAll has to return the first alone, although the
    // test gives no condition on Empresa.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre) VALUES (1, 'Uno'), (2, 'Dos')"));
    auto* dc = Make<TdcTiposIVA>();
    ASSERT_TRUE(dc->SelectAll());
    EXPECT_EQ(dc->Query()->RecordCount(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Uno"));
}

TEST_F(Auxiliares, NewWithholdingTypeDefaults)
{
    auto* dc = Make<TdcTiposIRPF>();
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("PorcIRPF"))->AsCurrency(), Money());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CalculoIRPF"))->DisplayText(), QStringLiteral("Base Imponible"));
    // Purchases and sales take different accounts, the same pair that the seeded standard types
    // carry.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CtaCompras"))->AsString(), QStringLiteral("47510002"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CtaVentas"))->AsString(), QStringLiteral("47300002"));
}

TEST_F(Auxiliares, CompanyWithoutWithholdingTypesGetsTheFourStandardOnesOnce)
{
    // The table is not empty, but the row belongs to company 2. Seeding must therefore look at the
    // current company's rows and not at the whole table.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposIRPF (Empresa, Codigo) VALUES (2, 'Otro')"));
    auto* dc = Make<TdcTiposIRPF>();
    // The result is the number of rows written: 4 the first time, 0 once the company has its
    // types.
    EXPECT_EQ(dc->SeedDefaultTypes(), 4);
    // Listed as ORDER BY Codigo returns them. Profes_Nuevo precedes Profesional because the
    // underscore comes before the letter i in byte order.
    const QStringList expected{
        "1|Agricola|Retenciones Actividades Agrícolas|2|3|0|47300002|47510002",
        "1|Inmobiliario|Retenciones Capital Inmobiliario|19.5|2|0|47300002|47510002",
        "1|Profes_Nuevo|Retenciones Profesionales Nuevos|9|1|0|47300002|47510002",
        "1|Profesional|Retenciones Profesionales|15|1|0|47300002|47510002",
    };
    const QString sql = QStringLiteral(
        "SELECT Empresa, Codigo, Descripcion, PorcIRPF, Grupo, CalculoIRPF, CtaVentas, CtaCompras FROM TiposIRPF "
        "WHERE Empresa = 1 ORDER BY Codigo");
    // Column 3, counted from zero, is PorcIRPF, the one amount in the row whose decimals need
    // levelling before the texts are compared.
    auto normalise = [](const QStringList& rows) { return MoneyColumn(rows, 3); };
    EXPECT_EQ(normalise(Rows(sql)), expected);
    // Opening again adds nothing; the other company kept its own only.
    EXPECT_EQ(dc->SeedDefaultTypes(), 0);
    EXPECT_EQ(normalise(Rows(sql)), expected);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM TiposIRPF WHERE Empresa = 2")), QStringList{"Otro"});
}

TEST_F(Auxiliares, WithholdingGroupAndCalculationShowTheirTexts)
{
    auto* dc = Make<TdcTiposIRPF>();
    dc->AppendRecord();
    const struct {
        int value;
        const char* text;
    } groups[] = {{0, ""}, {1, "Profesionales"}, {3, "Agricolas y Ganaderas"}, {7, "Atribución de cargos"}};
    for (const auto& c : groups) {
        dc->FieldByName(QStringLiteral("Grupo"))->SetAsInteger(c.value);
        // Group 0 may show as spaces, hence the trim before comparing it with an empty text. The
        // expected texts are read as UTF-8 because of the accent in "Atribución".
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Grupo"))->DisplayText().trimmed(), QString::fromUtf8(c.text)) << c.value;
    }
    dc->FieldByName(QStringLiteral("CalculoIRPF"))->SetAsInteger(1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CalculoIRPF"))->DisplayText(), QStringLiteral("Base Imp. + Cuota IVA"));
}

TEST_F(Auxiliares, NewAccountRowExpandsTheTypedAccountsToSubaccounts)
{
    auto* dc = Make<TdcGruposContablesCtas>();
    // Switched on before the row is appended, since the default accounts are already expected as
    // full sub-accounts right after AppendRecord.
    dc->SetExpandAccounts(true);
    dc->AppendRecord();
    const struct {
        const char* field;
        const char* value;
    } expected[] = {{"CtaVentas", "70000001"}, {"CtaCompras", "60000001"}, {"CtaCostes", "60200001"},
                    {"CtaExistencias", "32500001"}};
    for (const auto& e : expected)
        EXPECT_EQ(dc->FieldByName(QString::fromLatin1(e.field))->AsString(), QString::fromLatin1(e.value)) << e.field;
    // The defaults raise no warning. This also fixes the starting point for the later check, which
    // expects exactly one message in the list.
    EXPECT_TRUE(messages.isEmpty());

    // Only spaces clear the account; a wrong account is kept with a warning.
    dc->FieldByName(QStringLiteral("CtaCompras"))->SetText(QStringLiteral("   "));
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("CtaCompras"))->AsString().isEmpty());
    // Without a dot there is nothing to expand, and four digits fall short of the eight required.
    // The text still stays in the field and reaches the table in the first row.
    dc->FieldByName(QStringLiteral("CtaVentas"))->SetText(QStringLiteral("7001"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CtaVentas"))->AsString(), QStringLiteral("7001"));
    EXPECT_EQ(messages, QStringList{"Cuenta Incorrecta"});
    // The first row never touches GrupoContableProducto and the second one types spaces into it;
    // both must end up as null.
    dc->Post();
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("GrupoContableProducto"))->SetText(QStringLiteral("  "));
    dc->Post();
    // The database numbers the rows; blank groups are stored as null.
    const QStringList rows = Rows(QStringLiteral(
        "SELECT Contador, GrupoContableProducto, CtaVentas, CtaCompras FROM GruposContablesCtas ORDER BY Contador"));
    ASSERT_EQ(rows.size(), 2);
    // Contador is cut off because the database chooses it. The cleared purchase account comes back
    // as an empty text, while the group comes back as null.
    EXPECT_EQ(rows[0].section(u'|', 1), QStringLiteral("<null>|7001|"));
    EXPECT_EQ(rows[1].section(u'|', 1), QStringLiteral("<null>|70000001|60000001"));
    EXPECT_NE(rows[0].section(u'|', 0, 0), rows[1].section(u'|', 0, 0));
}

TEST_F(Auxiliares, AccountsFollowTheCompanySubaccountLength)
{
    // The length is changed before the component is created and the row appended. With 10 digits,
    // 7.1 becomes 7, eight zeros and 1.
    RegistroEmpresaActiva().ContableSubcuentasLong = 10;
    auto* dc = Make<TdcGruposContablesCtas>();
    dc->SetExpandAccounts(true);
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CtaVentas"))->AsString(), QStringLiteral("7000000001"));
}

TEST_F(Auxiliares, AmountDecimalsOfACurrencyStayWithinZeroToTwo)
{
    auto* dc = Make<TdcMonedas>();
    dc->AppendRecord();
    TField* f = dc->FieldByName(QStringLiteral("DecimalesImportes"));
    for (int v : {0, 1, 2}) {
        f->SetAsInteger(v);
        EXPECT_EQ(f->AsInteger(), v);
    }
    for (int v : {-1, 3}) {
        EXPECT_THROW(f->SetAsInteger(v), EkxBase) << v;
        // A refused value leaves the field alone: it still holds 2, the last value the loop above
        // set.
        EXPECT_EQ(f->AsInteger(), 2);
    }
}

TEST_F(Auxiliares, EuroWithoutFractionsGetsItsFifteenCoinsAndNotesOnce)
{
    auto* dc = Make<TdcMonedasFracciones>();
    // No currency has been inserted, so this call has to write the EUR row as well as its
    // fractions; the Monedas query below checks that row.
    EXPECT_EQ(dc->LoadFractions(QStringLiteral("EUR")), 15);
    QStringList listed;
    // The component is left open on the fractions in order of value. Sorted by code, "10 CENT"
    // would come before "2 CENT".
    for (dc->DataSet()->First(); !dc->Eof(); dc->Next()) listed << dc->FieldByName(QStringLiteral("CodigoFraccion"))->AsString();
    const QStringList expected{"1 CENT",  "2 CENT",   "5 CENT",   "10 CENT",  "20 CENT",   "50 CENT",   "1 EURO",   "2 EUROS",
                               "5 EUROS", "10 EUROS", "20 EUROS", "50 EUROS", "100 EUROS", "200 EUROS", "500 EUROS"};
    EXPECT_EQ(listed, expected);
    // The lowest and highest of these two values show the unit: Valor is in euros, so 5 cents are
    // stored as 0.05.
    EXPECT_EQ(MoneyColumn(Rows(QStringLiteral("SELECT CodigoFraccion, Valor FROM MonedasFracciones "
                                              "WHERE CodigoFraccion IN ('5 CENT', '500 EUROS') ORDER BY Valor")),
                          1),
              (QStringList{"5 CENT|0.05", "500 EUROS|500"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion, Simbolo, DecimalesImportes FROM Monedas")),
              QStringList{QStringLiteral("EUR|Euro|\u20AC|2")});
    // Again: nothing more.
    EXPECT_EQ(dc->LoadFractions(QStringLiteral("EUR")), 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM MonedasFracciones")), QStringList{"15"});
}

TEST_F(Auxiliares, OtherCurrenciesGetNoFractionsAndAnExistingEuroIsKept)
{
    // The euro row differs on purpose from the one LoadFractions would create, in description,
    // symbol and decimals, so any overwriting would show in the last check.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion, Simbolo, DecimalesImportes) VALUES "
                                       "('EUR', 'Moneda única', 'E', 1), ('USD', 'Dólar', '$', 2)"));
    auto* dc = Make<TdcMonedasFracciones>();
    // Three ways to get nothing: a known currency other than the euro, the euro's code in small
    // letters, since the comparison is case-sensitive, and a code missing from Monedas.
    for (const char* code : {"USD", "eur", "GBP"}) {
        EXPECT_EQ(dc->LoadFractions(QString::fromLatin1(code)), 0) << code;
        EXPECT_TRUE(dc->IsEmpty()) << code;
    }
    // An existing currency row does not hold back the fractions; what counts is that the euro has
    // none yet.
    EXPECT_EQ(dc->LoadFractions(QStringLiteral("EUR")), 15);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion, Simbolo, DecimalesImportes FROM Monedas ORDER BY Codigo")),
              (QStringList{QStringLiteral("EUR|Moneda única|E|1"), QStringLiteral("USD|Dólar|$|2")}));
}

TEST_F(Auxiliares, NewRateIsForTodayWithoutCurrencyAndOneRatePerCurrencyAndDay)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo) VALUES ('USD')"));
    auto* dc = Make<TdcMonedasCotizaciones>();
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Fecha"))->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("Moneda"))->AsString().isEmpty());
    dc->FieldByName(QStringLiteral("Moneda"))->SetText(QStringLiteral("USD"));
    dc->FieldByName(QStringLiteral("Cotizacion"))->SetAsFloat(1.08);
    dc->Post();
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Moneda"))->SetText(QStringLiteral("USD"));
    // A typed time is dropped: the same day is the same rate.
    dc->FieldByName(QStringLiteral("Fecha"))->SetText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 10:30"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Fecha"))->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // Currency and day now equal those of the row already posted, so the key is a duplicate. Had
    // the 10:30 been kept, the two dates would differ and the post would pass.
    EXPECT_THROW(dc->Post(), EDBDuplicateKey);
    dc->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Moneda, Cotizacion FROM MonedasCotizaciones")), QStringList{"USD|1.08"});
}

TEST_F(Auxiliares, EveryComponentWritesTheAuditTrail)
{
    const struct {
        const char* component;
        const char* table;
        const char* keyField;
        const char* needs = nullptr; // the row the new one names, made first
    } cases[] = {{"TdcTiposIVA", "TiposIVA", "Nombre"},
                 {"TdcTiposIRPF", "TiposIRPF", "Codigo"},
                 {"TdcGruposContablesNegocio", "GruposContablesNegocio", "Codigo"},
                 {"TdcGruposContablesProductos", "GruposContablesProductos", "Codigo"},
                 {"TdcGruposContablesCtas", "GruposContablesCtas", "GrupoContableProducto",
                  "INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'K1')"},
                 {"TdcMonedas", "Monedas", "Codigo"},
                 {"TdcMonedasFracciones", "MonedasFracciones", "CodigoFraccion", "INSERT INTO Monedas (Codigo) VALUES ('EUR')"},
                 {"TdcMonedasCotizaciones", "MonedasCotizaciones", "Moneda", "INSERT INTO Monedas (Codigo) VALUES ('K1')"}};
    CreateAuditComponent();
    // The writer needs its connection before auditing is switched on, because from then on each
    // post and delete writes through it.
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    RegisterAuxiliares();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        // Written directly in another table than the one under test, so this row does not disturb
        // the audit rows counted for the case.
        if (c.needs) conn->ExecuteDirect(QString::fromLatin1(c.needs));
        dc->AppendRecord();
        // FindField gives null where the component has no such field, so the loop can serve all
        // the cases; a fraction also needs its currency filled in.
        if (TField* f = dc->FindField(QStringLiteral("CodigoMoneda"))) f->SetAsString(QStringLiteral("EUR"));
        dc->FieldByName(QString::fromLatin1(c.keyField))->SetAsString(QStringLiteral("K1"));
        dc->Post();
        // Besides giving the second audit row, deleting K1 frees the code: later cases insert K1
        // again into GruposContablesProductos and Monedas as the row they refer to.
        dc->Delete();
        // Ordered by Id, the actions come in the order they were written: 0 for the insert, then 2
        // for the delete.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = '%1' ORDER BY Id").arg(QLatin1String(c.table))),
                  (QStringList{"0", "2"}));
    }
    // The writer is shared by the program and outlives this test, so it must let go of the
    // connection before TearDown closes it.
    AuditWriter()->SetConnection(nullptr);
}

TEST_F(Auxiliares, DropDownListsShowTheirColumnsAndOpenTheirWindows)
{
    const struct {
        const char* list;
        const char* key;
        const char* shown;
        const char* window;
    } cases[] = {
        {"TluTiposIVA", "Nombre", "Nombre;IVA", "TqzGN009"},
        {"TluTiposIRPF", "Codigo", "Codigo;Descripcion;PorcIRPF", "TqzGN053"},
        {"TluGruposContablesNegocio", "Codigo", "Codigo;Descripcion", "TqzGN008"},
        {"TluGruposContablesProductos", "Codigo", "Codigo;Descripcion", "TqzGN030"},
        {"TluMonedas", "Codigo", "Codigo;Simbolo", "TqzGN012"},
    };
    RegisterAuxiliares();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // Created without a parent, so the unique_ptr is its sole owner and frees it at the end of
        // each turn.
        std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, LookUpListClassByName(QString::fromLatin1(c.list))));
        ASSERT_NE(list, nullptr);
        // SetConnection is called through the data component kind of list, so the cast also checks
        // that the registered class is of that kind.
        auto* dcList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
        ASSERT_NE(dcList, nullptr);
        dcList->SetConnection(conn.get());
        list->InitList();
        EXPECT_EQ(list->KeyFieldName(), QString::fromLatin1(c.key));
        EXPECT_EQ(list->ListFieldNames(), QString::fromLatin1(c.shown));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.window));
    }
}

TEST_F(Auxiliares, VatListHoldsTheCompanyTypesByName)
{
    // The names go in out of alphabetical order and with one of company 2, so the expected result
    // proves both the sorting and the company filter.
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'Super', 4), (1, 'General', 21), (2, 'Ajeno', 10)"));
    TluTiposIVA list;
    list.SetConnection(conn.get());
    list.InitList();
    // InitList sets the list up and RefreshList then loads the rows, so the data set is read after
    // both.
    list.RefreshList();
    QStringList names;
    TDataSet* ds = list.GetListDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) names << ds->FieldByName(QStringLiteral("Nombre"))->AsString();
    EXPECT_EQ(names, (QStringList{"General", "Super"}));
}

} // namespace
