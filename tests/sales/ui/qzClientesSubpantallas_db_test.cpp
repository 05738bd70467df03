// The windows over a customer's rows as a user meets them: the bills
// (VE002T) of the customer's account, bound and never quoted into the
// statement, with those of another account that name it and never a
// payable; the prices (VE007) giving back a reference upper-cased when
// picked; the first address (VE004) or account (VE005) of a customer of
// the card made its default; the customer saved before a row of its own;
// the address rules (postcode, EDI codes, a name); a user whose customers
// right is read only, or who may not change prices, changes nothing; a
// user limited to his sales agent's customers sees no other's rows; the
// selection wizard (VE012) stays open with nothing ticked; a link opens
// only as its kind allows.
#include "sales/ui/qzVE002F.h"
#include "sales/ui/qzVE002T.h"
#include "sales/ui/qzVE003.h"
#include "sales/ui/qzVE004.h"
#include "sales/ui/qzVE005.h"
#include "sales/ui/qzVE006.h"
#include "sales/ui/qzVE007.h"
#include "sales/ui/qzVE008.h"
#include "sales/ui/qzVE009.h"
#include "sales/ui/qzVE011.h"
#include "sales/ui/qzVE012.h"

#include "masters/ui/mastersWindowsFixture.h"
#include "masters/ui/qzGN039B.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmClientes.h"
#include "sales/pcClientesDetalle.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxExecut.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxMapNet.h"

#include <QDateTime>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace sales;

namespace {

// Adds the portfolio and sales tables and three customers to the masters' window fixture.
// Customers 10 and 12 belong to sales agent V1 and 11 to V2, a split the agent test relies on.
// Message boxes are answered by script, so a test sets the answers before the step that asks and
// reads the texts from asked afterwards.
class CustomerSubScreens : public MastersWindows {
protected:
    // The base's tables are created first and the other two sets added to them, because the
    // windows here also read masters' data such as countries and postcodes.
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, SalesTables());
    }
    // Goes with MoreTables: the set of tables is larger than the base's, so its name is the base's
    // plus a suffix of its own.
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" CustomerSubScreens"); }
    void SetUp() override
    {
        // The base goes first: the lines below already use its database, session and helpers.
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db); // the windows' own connections
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        // One test below takes this right away and leaves it so; setting it here gives every test
        // of the fixture the same start.
        Session().UserCanChangePrices = true;
        // Queued answers are used up first, one per question; after that the standing answer
        // serves. With answers = {mrCancel}, the first question gets Cancel and a second one gets
        // whatever answer holds. The text is recorded before the reply, so a cancelled question
        // counts in asked too.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            if (!answers.isEmpty()) return answers.takeFirst();
            return answer;
        });
        // The account of customer 10 carries a quote: bound, it is a value.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable, Vendedor) VALUES "
                            "(1, 10, 'Diez', '430''10', 'V1'), (1, 11, 'Once', '43000011', 'V2'), (1, 12, 'Doce', '43000012', 'V1')"));
        Exec(QStringLiteral("UPDATE Clientes SET FormaPago = 'CO'"));
    }
    // Opens a window by its class name, on a customer's code or on the component of a caller.
    // Gives null when the name yields no module or one that is not a W, so callers assert before
    // using it. W may be a base class: several tests open different windows as
    // TqzClienteDetalleGrid.
    template <class W>
    W* OpenOn(const QString& className, const Variant& code, QObject* caller = nullptr, const QString& inputKind = QString())
    {
        auto* w = dynamic_cast<W*>(CreateModule(className, caller));
        if (!w) return nullptr;
        // The link is filled before ShowModule, so the window already knows its customer and its
        // kind of input when it is shown.
        w->Link().InputValue = code;
        if (!inputKind.isEmpty()) w->Link().SetInputKind(inputKind);
        w->ShowModule();
        // Lets the events queued by the opening run, so the caller looks at a settled window.
        QApplication::processEvents();
        return w;
    }
    // Stores one bill of company 1. The number also makes the document, 3 giving E3, which is how
    // the expected lists name the bills. An empty cliente leaves the bill tied to a customer only
    // through its account. The values are parameters, so an account such as 430'10 is passed as it
    // is, without the doubled quote that the literal in SetUp needs.
    void Efecto(int numero, int cartera, int cancelado, const char* cuenta, Variant cliente, const QDate& vto)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Documento, Cuenta, ClienteProveedor, "
                                 "FechaVto) VALUES (1, :N, :CA, :C, :D, :CU, :CL, :V)")});
        q.ParamByName(QStringLiteral("N")).SetAsInteger(numero);
        q.ParamByName(QStringLiteral("CA")).SetAsInteger(cartera);
        q.ParamByName(QStringLiteral("C")).SetAsInteger(cancelado);
        q.ParamByName(QStringLiteral("D")).SetAsString(QStringLiteral("E%1").arg(numero));
        q.ParamByName(QStringLiteral("CU")).SetAsString(QString::fromLatin1(cuenta));
        q.ParamByName(QStringLiteral("CL")).SetValue(cliente);
        q.ParamByName(QStringLiteral("V")).SetValue(Variant(QDateTime(vto, QTime(0, 0))));
        q.ExecSQL();
    }
};

// Customer 10 matches by account (bills 1 and 2) or by name (bill 3). Bill 4 matches both ways, so
// only its Cartera of 1 keeps it out. Bill 6 has an account that begins like the customer's and
// goes on as SQL text; it must appear in no list, since the account is compared as one whole
// value.
TEST_F(CustomerSubScreens, BillsOfTheCustomersAccountAndThoseNamingItNeverPayables)
{
    Efecto(1, 0, 0, "430'10", Variant(), QDate(2026, 3, 1));      // its account, pending
    Efecto(2, 0, 1, "430'10", Variant(), QDate(2026, 1, 1));      // its account, settled
    Efecto(3, 0, 0, "57200000", Variant(10), QDate(2026, 2, 1));  // another account naming it
    Efecto(4, 1, 0, "430'10", Variant(10), QDate(2026, 1, 15));   // a payable: never
    Efecto(5, 0, 0, "43000011", Variant(11), QDate(2026, 1, 20)); // another customer's
    Efecto(6, 0, 0, "430'10' OR '1'='1", Variant(), QDate(2026, 1, 5));
    auto* w = OpenOn<TqzVE002T>(QStringLiteral("TqzVE002T"), Variant(10));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GridMode(), 1);
    // The choice is the index into actVer. By due date the full list runs E2 (1 January), E3 (1
    // February), E1 (1 March), which differs from the order of insertion, so the sorting is
    // checked as well.
    const struct {
        int choice;
        const char* title;
        QStringList documents; // by due date
    } cases[] = {
        {0, "Efectos Pendientes", {"E3", "E1"}},
        {1, "Efectos Cancelados", {"E2"}},
        {2, "Efectos", {"E2", "E3", "E1"}},
    };
    // The window opens on the pending bills, before any choice is made.
    EXPECT_TRUE(w->actVer[0]->isChecked());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        w->actVer[c.choice]->trigger();
        EXPECT_EQ(w->Title(), QString::fromLatin1(c.title));
        // The three choices exclude one another: triggering one must untick the other two.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w->actVer[i]->isChecked(), i == c.choice);
        EXPECT_EQ(Column(w->GetGridDataSet(), QStringLiteral("Documento")), c.documents);
    }
    // Read only.
    EXPECT_ANY_THROW(w->GetGridDataSet()->Append());
}

TEST_F(CustomerSubScreens, APickedPriceGivesBackTheCustomersReferenceUpperCased)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, 'P1', 'Uno'), (1, 'P2', 'Dos')"));
    // P2 is inserted before P1, yet the list is expected as P1, P2: the order comes from the
    // product. The price of customer 11 for P1 must not show up among them.
    Exec(QStringLiteral("INSERT INTO ClientesPrecios (Empresa, Cliente, Producto, Precio, ReferenciaCliente) VALUES "
                        "(1, 10, 'P2', 3, 'ref-dos'), (1, 10, 'P1', 2, 'ref-uño'), (1, 11, 'P1', 9, 'otra')"));
    // The SELECT kind is what turns a double click into a pick; the second window below is opened
    // without it.
    auto* w = OpenOn<TqzVE007>(QStringLiteral("TqzVE007"), Variant(10), nullptr, QStringLiteral("SELECT"));
    ASSERT_NE(w, nullptr);
    QPointer<TqzVE007> alive(w);
    EXPECT_EQ(Column(w->GetGridDataSet(), QStringLiteral("Producto")), (QStringList{"P1", "P2"}));
    EXPECT_EQ(Column(w->GetGridDataSet(), QStringLiteral("CALNombreProducto")), (QStringList{"Uno", "Dos"}));
    // The first row is P1, whose reference is ref-uño. Its ñ must become Ñ too, which an
    // upper-casing limited to ASCII letters would miss.
    w->GetGridDataSet()->First();
    w->GridDblClick();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("REF-UÑO"));
    EXPECT_EQ(w->ModalResult(), mrOk);

    // Outside selection a double click picks nothing.
    auto* browse = OpenOn<TqzVE007>(QStringLiteral("TqzVE007"), Variant(10));
    ASSERT_NE(browse, nullptr);
    browse->OpenRecord();
    EXPECT_TRUE(browse->Link().ResultValue.IsEmpty());
    EXPECT_EQ(browse->ModalResult(), 0);
}

// Both windows go through the same steps on one shared card: edit the customer, append a row, post
// it, post another. The first row's code must become the default and the second must not replace
// it.
TEST_F(CustomerSubScreens, TheFirstAddressAndAccountOfACardsCustomerBecomeItsDefault)
{
    // The card's component: shared, it is not posted or closed by them.
    TdcClientes* card = CreateDataComponent<TdcClientes>(main.get(), conn.get());
    ASSERT_TRUE(card->SelectByPK(Variant(10)));
    const struct {
        const char* window;
        const char* field;
        const char* fill1;
        const char* fill2;
    } cases[] = {
        {"TqzVE004", "DirEnvio", "Codigo=A1;Nombre=Almacen", "Codigo=A2;Nombre=Tienda"},
        {"TqzVE005", "CtaPago", "Codigo=C1;NumeroCuenta=ES9121000418450200051332",
         "Codigo=C2;NumeroCuenta=ES6000491500051234567892"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // No code is given: the customer is the one the card stands on, reached through the
        // caller.
        auto* w = OpenOn<TqzClienteDetalleGrid>(QString::fromLatin1(c.window), Variant(), card);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->dcClientes(), card);
        EXPECT_TRUE(w->SharedDataSet());
        // A pending edit of the customer is saved before the row.
        card->Edit();
        card->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Diez SL"));
        TDataSet* ds = w->GetGridDataSet();
        ds->Append();
        EXPECT_EQ(card->GetState(), TDataSetState::Browse);
        EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Clientes WHERE Codigo = 10")), QStringList{"Diez SL"});
        Fill(ds, c.fill1);
        ds->Post();
        ds->Append();
        Fill(ds, c.fill2);
        ds->Post();
        // The expected code is cut out of the fill text: the part before the first semicolon,
        // Codigo=A1, and of that what follows the equals sign, A1.
        EXPECT_EQ(Rows(QStringLiteral("SELECT %1 FROM Clientes WHERE Codigo = 10").arg(QString::fromLatin1(c.field))),
                  QStringList{QString::fromLatin1(c.fill1).section(u';', 0, 0).section(u'=', 1)});
        // The default is checked on the open card as well as in the table, so the card does not go
        // on showing the old value.
        EXPECT_EQ(card->FieldByName(QString::fromLatin1(c.field))->AsString(),
                  QString::fromLatin1(c.fill1).section(u';', 0, 0).section(u'=', 1));
        // The window is closed and its deferred deletion carried out before the next case opens
        // another one on the same card.
        w->close();
        FlushDeletes();
    }
    // Opened by code, its own customer is left as it is.
    Exec(QStringLiteral("UPDATE Clientes SET DirEnvio = NULL"));
    auto* w = OpenOn<TqzVE004>(QStringLiteral("TqzVE004"), Variant(12));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->SharedDataSet());
    w->GetGridDataSet()->Append();
    Fill(w->GetGridDataSet(), "Codigo=X;Nombre=Nave");
    w->GetGridDataSet()->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cliente, Codigo FROM ClientesDirEnvio WHERE Codigo = 'X'")), QStringList{"12|X"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Clientes WHERE DirEnvio IS NOT NULL")), QStringList{"0"});
}

// One new address is carried through all the rules in turn, so each step starts from the values
// the former one left. Both postcodes have a single town here and are resolved without the finder.
TEST_F(CustomerSubScreens, AnAddressFollowsItsPostcodeAndChecksItsCodesAndName)
{
    Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('724', 'España')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES "
                        "('724', '28001', 'Madrid', 'Madrid'), ('724', '08001', 'Barcelona', 'Barcelona')"));
    auto* w = OpenOn<TqzVE004>(QStringLiteral("TqzVE004"), Variant(10));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    ds->Append();
    Fill(ds, "Codigo=1;Nombre=Central;Pais=ES");
    // SetText enters the value as typed text. The town and state are filled from the postcode's
    // row, while the country already entered, ES, stays although that row says 724.
    ds->FieldByName(QStringLiteral("CPostal"))->SetText(QStringLiteral("28001"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Poblacion"))->AsString(), QStringLiteral("Madrid"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Estado"))->AsString(), QStringLiteral("Madrid"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Pais"))->AsString(), QStringLiteral("ES")); // kept
    // With the country emptied first, the next postcode fills it too: a country is only written
    // where there is none.
    ds->FieldByName(QStringLiteral("Pais"))->Clear();
    ds->FieldByName(QStringLiteral("CPostal"))->SetText(QStringLiteral("08001"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Poblacion"))->AsString(), QStringLiteral("Barcelona"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Pais"))->AsString(), QStringLiteral("724"));
    // A postcode not in the table changes nothing.
    ds->FieldByName(QStringLiteral("CPostal"))->SetText(QStringLiteral("99999"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Poblacion"))->AsString(), QStringLiteral("Barcelona"));

    // EDI codes: an EAN-13 passes, other text asks, blank empties.
    asked.clear();
    TField* edi = ds->FieldByName(QStringLiteral("EDI_Pide"));
    // The check digit is right: the digits in odd places add up to 18, those in even places to 10,
    // and 18 + 3 x 10 = 48 needs a 2 to reach 50. The next text ends in 3, so it fails by its last
    // digit alone.
    edi->SetText(QStringLiteral("8412345000102"));
    EXPECT_TRUE(asked.isEmpty());
    answers = {mrCancel};
    // Cancel aborts the entry with EAbort and the field keeps the code it had.
    EXPECT_THROW(edi->SetText(QStringLiteral("8412345000103")), EAbort);
    EXPECT_EQ(edi->AsString(), QStringLiteral("8412345000102"));
    answers = {mrOk};
    // Once accepted with OK, the text is stored as typed, blanks at both ends included.
    edi->SetText(QStringLiteral(" 12 "));
    EXPECT_EQ(edi->AsString(), QStringLiteral(" 12 "));
    // One question for the wrong check digit and one for this short text; the valid code added
    // none.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.last().endsWith(QStringLiteral("Valor Incorrecto")));
    edi->SetText(QStringLiteral("  "));
    EXPECT_TRUE(edi->IsNull());

    // An address without a name asks; declining keeps it unsaved.
    ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("  "));
    asked.clear();
    answers = {mrCancel};
    EXPECT_THROW(ds->Post(), EAbort);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("Esta sin rellenar")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ClientesDirEnvio")), QStringList{"0"});
    answers = {mrOk};
    // The aborted Post left the record as it was, still being added, so it can be posted again;
    // this time OK lets it through without a name.
    ds->Post();
    // The unknown postcode 99999 is saved as typed, next to the town of the last one that was
    // found.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cliente, Codigo, CPostal, Poblacion FROM ClientesDirEnvio")),
              QStringList{"10|1|99999|Barcelona"});

    // The third phone's kind from its pop-up.
    w->pmTelefono3->popup(QPoint(0, 0));
    QApplication::processEvents();
    // The index of an action is the kind it stores: entry 6 is ticked for a kind of 6, and
    // triggering entry 4 writes 4 to TTelefono3.
    ASSERT_EQ(w->actTipos.size(), 13);
    EXPECT_EQ(w->actTipos[6]->text(), QStringLiteral("Móvil"));
    EXPECT_TRUE(w->actTipos[6]->isChecked()); // a new address's kind
    w->actTipos[4]->trigger();
    w->pmTelefono3->close();
    // The record was in Browse after the Post. Choosing a kind puts it in Edit but does not save
    // it, so the Cancel below drops the change.
    EXPECT_EQ(ds->State(), TDataSetState::Edit);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("TTelefono3"))->AsInteger(), 4);
    ds->Cancel();
}

// Goes over the same windows twice: first with the customers right at 1, where none of them may
// add a row, then with that right at 0 but without the price right, where only two are locked.
TEST_F(CustomerSubScreens, AReadOnlyUserChangesNoRowOfACustomer)
{
    const char* windows[] = {"TqzVE004", "TqzVE005", "TqzVE007", "TqzVE008", "TqzVE009", "TqzVE011"};
    Session().UserCustomersRight = 1;
    for (const char* name : windows) {
        SCOPED_TRACE(name);
        auto* w = OpenOn<TqzClienteDetalleGrid>(QString::fromLatin1(name), Variant(10));
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->ReadOnlyMode(), 0);
        EXPECT_ANY_THROW(w->GetGridDataSet()->Append());
        w->close();
        FlushDeletes();
    }
    // The notes window is tried apart from the list because its rows are reached through
    // GetNotesDataSet and not through a grid.
    auto* notas = OpenOn<TqzVE003>(QStringLiteral("TqzVE003"), Variant(10));
    ASSERT_NE(notas, nullptr);
    EXPECT_ANY_THROW(notas->GetNotesDataSet()->Append());

    // With the customers right, prices and discounts follow the price right.
    Session().UserCustomersRight = 0;
    Session().UserCanChangePrices = false;
    for (const char* name : windows) {
        SCOPED_TRACE(name);
        // TqzVE007 and TqzVE009 are the two that hang on the price right. The other four must stay
        // open to changes, so both the window's mode and its data set are compared with this flag.
        const bool precios = QByteArray(name) == "TqzVE007" || QByteArray(name) == "TqzVE009";
        auto* w = OpenOn<TqzClienteDetalleGrid>(QString::fromLatin1(name), Variant(10));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ReadOnlyMode() != 0, precios);
        EXPECT_EQ(w->GetGridDataSet()->CanModify(), !precios);
        w->close();
        FlushDeletes();
    }
}

TEST_F(CustomerSubScreens, AUserLimitedToHisAgentsCustomersSeesNoOther)
{
    Exec(QStringLiteral("INSERT INTO ClientesContactos (Empresa, Cliente, Nombre) VALUES (1, 10, 'Ana'), (1, 11, 'Luis'), (1, 12, 'Eva')"));
    Session().CRMOwnCustomersOnly = true;
    // Written in lower case while the customers carry V1: the agent is matched without regard to
    // case.
    Session().UserSalesAgent = QStringLiteral("v1");
    // Customer 11 belongs to V2. The window still opens, but neither the contact nor the
    // customer's own record is loaded.
    auto* other = OpenOn<TqzVE011>(QStringLiteral("TqzVE011"), Variant(11));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(Column(other->GetGridDataSet(), QStringLiteral("Nombre")).isEmpty());
    EXPECT_TRUE(other->dcClientes()->IsEmpty());

    auto* w = OpenOn<TqzVE011>(QStringLiteral("TqzVE011"), Variant(10));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Column(w->GetGridDataSet(), QStringLiteral("Nombre")), QStringList{"Ana"});
    // The next customer he may see is 12: 11 is passed over.
    w->Navigate(2);
    EXPECT_EQ(Column(w->GetGridDataSet(), QStringLiteral("Nombre")), QStringList{"Eva"});
    // Customer 12 is the last one he may see, so a further step forward stays there.
    w->Navigate(2);
    EXPECT_EQ(w->dcClientes()->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 12);
    // Going back also skips 11: from 12 the step leads straight to 10.
    w->Navigate(1);
    EXPECT_EQ(w->dcClientes()->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 10);

    // Unlimited, he sees them all.
    Session().CRMOwnCustomersOnly = false;
    auto* all = OpenOn<TqzVE011>(QStringLiteral("TqzVE011"), Variant(11));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(Column(all->GetGridDataSet(), QStringLiteral("Nombre")), QStringList{"Luis"});
}

TEST_F(CustomerSubScreens, TheSelectionWizardClosesOnlyWithCustomersTicked)
{
    // An Estatus of 1 takes customer 11 out of the active ones, so the list has just 10 and 12.
    Exec(QStringLiteral("UPDATE Clientes SET Estatus = 1 WHERE Codigo = 11"));
    auto* w = Open<TqzVE012>(QStringLiteral("TqzVE012"));
    ASSERT_NE(w, nullptr);
    QPointer<TqzVE012> alive(w);
    EXPECT_EQ(w->Title(), QStringLiteral("Seleccionar Clientes"));
    w->ExecuteQuery();
    w->ShowGridPage();
    // Only active customers.
    EXPECT_EQ(Column(w->ResultDataSet(), QStringLiteral("Codigo")), (QStringList{"10", "12"}));
    w->ExecuteSelection();
    // If the window had closed, its deferred deletion could run here, so the check of the pointer
    // below means something.
    QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(w->ModalResult(), 0);
    // The ticked codes come back in the order of the list and are joined with a bar in the result,
    // as 10|12.
    w->SelectAll();
    ASSERT_EQ(w->SelectedCount(), 2);
    EXPECT_EQ(w->SelectedCodigo(0), 10);
    EXPECT_EQ(w->SelectedCodigo(1), 12);
    w->ExecuteSelection();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("10|12"));
}

TEST_F(CustomerSubScreens, ALinkOpensOnlyAsItsKindAllows)
{
    {
        // The inner block destroys the QFile at its end, which closes it, so the content is on
        // disk before the link is tried.
        QFile file(dir.filePath(QStringLiteral("contrato.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    QList<QUrl> opened;
    // The hook stands in for the desktop, so nothing is really opened. It captures the local list
    // by reference and has to be put back before the test ends.
    auto previous = DesktopOpenHook();
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    const struct {
        int tipo;
        const char* vinculo;
        bool abierto;
    } cases[] = {
        {3, "www.example.com", true},
        {3, "https://example.com/a", true},
        {3, "ftp://example.com/x", false},
        {3, "javascript:alert(1)", false},
        {3, "www.example.com:8080/a", true},
        {1, "contrato.pdf", true},
        {1, "https://example.com/contrato.pdf", false},
        {2, "ana@example.com", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vinculo);
        opened.clear();
        asked.clear();
        // Only the document that should open gets its full path. The others stay as written, since
        // the refusal message must repeat the link exactly.
        const QString vinculo = c.tipo == 1 && c.abierto ? dir.filePath(QString::fromLatin1(c.vinculo)) : QString::fromLatin1(c.vinculo);
        EXPECT_EQ(AbrirVinculoCliente(c.tipo, vinculo), c.abierto);
        // An accepted link gives one address to the desktop and no message; a refused one gives
        // one message and opens nothing.
        if (c.abierto) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(asked.isEmpty());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(asked, QStringList{QStringLiteral("Vínculo no válido: ") + vinculo});
        }
    }
    DesktopOpenHook() = previous;
}

TEST_F(CustomerSubScreens, CategoriesAreKeptInTheirGrid)
{
    answer = mrYes; // "¿Borrar?"
    // The code typed as may is expected back as May, with company 1 added to the row. The second
    // fill changes the description alone, so the code must stay the same.
    CheckGridWindow({"TqzVE006", "Categorias Clientes", "Codigo;Descripcion", "Codigo=may;Descripcion=Mayoristas",
                     "SELECT Empresa, Codigo, Descripcion FROM ClientesCategorias", "1|May|Mayoristas", "Descripcion=Tiendas",
                     "1|May|Tiendas"});
}

TEST_F(CustomerSubScreens, NotesLinksAndContactsOfACustomer)
{
    // A note written for a customer without notes.
    auto* notas = OpenOn<TqzVE003>(QStringLiteral("TqzVE003"), Variant(10));
    ASSERT_NE(notas, nullptr);
    EXPECT_EQ(notas->Title(), QStringLiteral("Notas Clientes"));
    TDataSet* ds = notas->GetNotesDataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("Notas"))->SetAsString(QStringLiteral("Llamar antes de servir"));
    // Saved through the window and not by posting the data set. The customer's code, 10, is not
    // set by the test: it comes from the window.
    notas->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cliente, Notas FROM ClientesNotas")), QStringList{"10|Llamar antes de servir"});

    // A document attached: the file chosen, kind 1.
    auto* vinculos = OpenOn<TqzVE008>(QStringLiteral("TqzVE008"), Variant(10));
    ASSERT_NE(vinculos, nullptr);
    EXPECT_EQ(vinculos->Title(), QStringLiteral("Vínculos Clientes"));
    const QString file = dir.filePath(QStringLiteral("pedido.pdf"));
    auto previous = SelectOpenFileHook();
    // Takes the place of the file dialog: gives a path and reports that the user accepted. The
    // file itself is not created, as only its path ends up in the row.
    SelectOpenFileHook() = [&](QString& fileName, const QString&, const QString&) {
        fileName = file;
        return true;
    };
    TDataSet* links = vinculos->GetGridDataSet();
    links->Append();
    links->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Pedido"));
    // Attaching fills the kind and the path of the row being added, whose name is already typed;
    // the row still has to be posted afterwards.
    vinculos->actAdjuntar->trigger();
    SelectOpenFileHook() = previous;
    links->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Cliente, Nombre, Tipo, Vinculo FROM ClientesVinculos")),
              QStringList{QStringLiteral("10|Pedido|1|") + file});

    // A contact without e-mail still writes: an empty message.
    Exec(QStringLiteral("INSERT INTO ClientesContactos (Empresa, Cliente, Nombre, EMail) VALUES (1, 10, 'Ana', NULL)"));
    auto* contactos = OpenOn<TqzVE011>(QStringLiteral("TqzVE011"), Variant(10));
    ASSERT_NE(contactos, nullptr);
    EXPECT_EQ(contactos->Title(), QStringLiteral("Clientes Contactos"));
    QList<QUrl> opened;
    auto open = DesktopOpenHook();
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    contactos->actEnviarEMail->trigger();
    DesktopOpenHook() = open;
    // One mailto address with an empty path: the mail program is asked for a new message with no
    // recipient.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(opened[0].path().isEmpty());
}

TEST_F(CustomerSubScreens, TheInvoicesOfACustomerOrOfAProject)
{
    Exec(QStringLiteral("INSERT INTO FacturasVentas (Empresa, Numero, Fecha, Cliente, Nombre, Proyecto) VALUES "
                        "(1, 'F1', '2026-01-10', 10, 'Diez', 'P1'), (1, 'F2', '2026-01-11', 11, 'Once', 'P1'), "
                        "(1, 'F3', '2026-01-12', 10, 'Diez', NULL)"));
    // An empty filter does not restrict, and two filled ones must both match. Customer 10 alone
    // gives F1 and F3, project P1 alone gives F1 and F2 of two different customers, and together
    // they leave F1.
    const struct {
        const char* cliente;
        const char* proyecto;
        QStringList facturas;
    } cases[] = {{"10", "", {"F1", "F3"}}, {"", "P1", {"F1", "F2"}}, {"10", "P1", {"F1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cliente) + "/" + c.proyecto);
        // Created by class: the unit registers no name.
        auto* w = new TqzVE002F();
        // The class name and AfterConstruction are supplied by hand, since the window is made with
        // new and not through CreateModule. Both come before the filters and ShowModule.
        w->SetClassName(QStringLiteral("TqzVE002F"));
        w->AfterConstruction();
        w->Cliente = QString::fromLatin1(c.cliente);
        w->Proyecto = QString::fromLatin1(c.proyecto);
        w->ShowModule();
        QApplication::processEvents();
        EXPECT_EQ(w->Title(), QStringLiteral("Facturas Cliente"));
        w->ExecuteQuery();
        QStringList numeros = Column(w->QueryMaker()->GetQuery(), QStringLiteral("Numero"));
        // Sorted here because the test is about which invoices are found, not about their order.
        numeros.sort();
        EXPECT_EQ(numeros, c.facturas);
        w->close();
        FlushDeletes();
    }
    EXPECT_FALSE(IsModuleClassRegistered(QStringLiteral("TqzVE002F")));
}

TEST_F(CustomerSubScreens, APostcodeOfTwoTownsIsPickedInThePostcodeFinder)
{
    // One postcode, two towns (the finder lists them by country).
    Exec(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('724', 'España'), ('620', 'Portugal')"));
    Exec(QStringLiteral("INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES "
                        "('724', '28280', 'El Escorial', 'Madrid'), ('620', '28280', 'Vila Nova', 'Lisboa')"));
    auto* w = OpenOn<TqzVE004>(QStringLiteral("TqzVE004"), Variant(10));
    ASSERT_NE(w, nullptr);
    TDataSet* ds = w->GetGridDataSet();
    ds->Append();
    Fill(ds, "Codigo=1;Nombre=Central");
    // The user picks the second row of the finder.
    QString searched;
    // Stays at -1 if the finder was not reached, so a missing finder fails the check of the count.
    int listed = -1;
    // The finder keeps SetText waiting until it is closed, so the pick has to come from a timer
    // that runs meanwhile. It fires every 10 ms until a visible finder is found. Inside this test
    // the name hides the fixture's answer for messages.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        masters::TqzGN039B* finder = nullptr;
        for (QWidget* top : QApplication::allWidgets())
            if (auto* f = dynamic_cast<masters::TqzGN039B*>(top); f && f->isVisible()) finder = f;
        if (!finder) return;
        // Stopped before the pick, so that events handled while accepting cannot start a second
        // one.
        answer.stop();
        // Copied now, while the finder exists; the checks are made after it has closed.
        searched = finder->SearchEdit()->text();
        listed = finder->Grid()->rowCount();
        // The rows go by country code: 620 (Vila Nova) is row 0 and 724 (El Escorial) row 1.
        // Taking the second shows that the picked row is used and not just the first match.
        finder->Grid()->selectRow(1);
        finder->AcceptRecord();
    });
    answer.start();
    ds->FieldByName(QStringLiteral("CPostal"))->SetText(QStringLiteral("28280"));
    EXPECT_EQ(searched, QStringLiteral("28280"));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("CPostal"))->AsString(), QStringLiteral("28280"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Poblacion"))->AsString(), QStringLiteral("El Escorial"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Estado"))->AsString(), QStringLiteral("Madrid"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Pais"))->AsString(), QStringLiteral("724")); // it was empty
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT CPostal, Poblacion, Estado, Pais FROM ClientesDirEnvio WHERE Cliente = 10")),
              QStringList{"28280|El Escorial|Madrid|724"});
}

TEST_F(CustomerSubScreens, TheTownsMapSearchesTownAndPostcodeOnTheWebOnly)
{
    // The town holds a quote, an ampersand, an equals sign and a hash. Put into an address
    // unescaped, it would add a parameter x and cut the rest off as a fragment.
    Exec(QStringLiteral("INSERT INTO ClientesDirEnvio (Empresa, Cliente, Codigo, Nombre, CPostal, Poblacion) VALUES "
                        "(1, 10, '1', 'Central', '07660', 'Cala d''Or & x=1#y')"));
    auto* w = OpenOn<TqzVE004>(QStringLiteral("TqzVE004"), Variant(10));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->actMapa->text(), QStringLiteral("Mostrar Mapa Población..."));
    QList<QUrl> opened;
    auto previous = DesktopOpenHook();
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QString title, town, postcode;
    // Queued before the action is triggered: the dialog is modal and holds trigger until it is
    // closed, so this runs from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TfrmMapNet*>(QApplication::activeModalWidget());
        if (!dialog) return;
        title = dialog->windowTitle();
        town = dialog->edtPloblacion()->text();
        postcode = dialog->edtPostal()->text();
        // Pressed twice, once with the service the dialog opens with and once with the other, so
        // two addresses are expected. The close button then lets trigger return.
        dialog->btnIniciar()->click(); // the first service
        dialog->SetSearchService(TkxMapService::Maporama);
        dialog->btnIniciar()->click();
        dialog->btnCerrar()->click();
    });
    w->actMapa->trigger();
    DesktopOpenHook() = previous;
    EXPECT_EQ(title, QStringLiteral("Buscar Mapa Población en Internet"));
    EXPECT_EQ(town, QStringLiteral("Cala d'Or & x=1#y"));
    EXPECT_EQ(postcode, QStringLiteral("07660"));
    ASSERT_EQ(opened.size(), 2);
    // Web addresses only, the town and postcode as values of the query.
    for (const QUrl& url : opened) EXPECT_TRUE(url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("/maps"));
    // The first service takes one text, the postcode, a comma and the town, which must come back
    // whole once decoded.
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("07660, Cala d'Or & x=1#y"));
    EXPECT_FALSE(QUrlQuery(opened[0]).hasQueryItem(QStringLiteral("x")));
    // The second service takes the town and the postcode as two separate values.
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue(QStringLiteral("CITYNAME"), QUrl::FullyDecoded), QStringLiteral("Cala d'Or & x=1#y"));
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue(QStringLiteral("ZIPCODE"), QUrl::FullyDecoded), QStringLiteral("07660"));
    // The hash in the town must stay inside its value and not begin a fragment.
    EXPECT_TRUE(opened[1].fragment().isEmpty());
}
} // namespace
