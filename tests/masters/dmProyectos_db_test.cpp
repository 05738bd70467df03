// Projects data: new-row defaults, the change stamp, the finished-project
// check, links keyed by project and name, the project drop-down, and the
// lists of higher libraries that projects' and centres' columns offer.
#include "masters/dmProyectos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/mastersContributions.h"
#include "masters/mastersSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Stand for the lists the bills', the products' and the sales libraries keep.
class TluTestFormasPago : public TkxLookUpList {
public:
    using TkxLookUpList::TkxLookUpList;
};
// Adds nothing to its base. It exists as a type of its own so that a dynamic_cast can tell which
// of the registered lists a column created.
class TluTestAlmacenes : public TkxLookUpList {
public:
    using TkxLookUpList::TkxLookUpList;
};
class TluTestCentros : public TkxLookUpList {
public:
    using TkxLookUpList::TkxLookUpList;
};

// The list the field's annex creates (nullptr: none).
std::unique_ptr<TkxLookUpList> ListOf(TkxDataComponent* dc, const char* field)
{
    // The annex is asked at the time of the call, so the answer follows what is registered now and
    // not what was registered when the component was made.
    TkxFieldAnnex* annex = GetFieldAnnex(dc->FieldByName(QString::fromLatin1(field)));
    // A field without an annex and an annex without a list class both count as "no list". The null
    // test comes first because the second half reads through the pointer.
    if (!annex || !annex->LookupListClass) return nullptr;
    // The list is created without a parent, so the returned pointer is its owner.
    return std::unique_ptr<TkxLookUpList>(CreateLookupList(nullptr, annex->LookupListClass));
}

// gtest builds a new fixture for each test, and SetUp connects it to a test database with the
// tables created. Rows are therefore written by the test that needs them.
class Projects : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        // Company 1 is also the default of AddProject, so its rows belong to the current company
        // unless a test passes another number.
        Session().CurrentCompany = 1;
        // The number that a posted project must carry in Operador.
        Session().CurrentUserNumber = 7;
        // This fixture creates no audit component, so auditing is switched off before a test posts
        // anything.
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        // The components are children of owner and were given the bare connection pointer, so they
        // must be destroyed before the connection is.
        owner.reset();
        conn.reset();
    }

    void AddProject(const char* codigo, int cliente, int estado, int empresa = 1)
    {
        // Each arg call fills the lowest marker left, so the calls must keep the order of %1 to
        // %4. AddProject("A2", 43, 2) inserts (1, 'A2', 'x', 43, 2, 0).
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Proyectos (Empresa, Codigo, Descripcion, Cliente, Estado, MetodoFacturacion) "
                                           "VALUES (%1, '%2', 'x', %3, %4, 0)")
                                .arg(empresa)
                                .arg(QLatin1String(codigo))
                                .arg(cliente)
                                .arg(estado));
    }

    // Reads the table with plain SQL and not through the component under test, giving one
    // "name=link" text per row. Sorting by name makes the result independent of the order of
    // insertion.
    QStringList LinkNames()
    {
        TkxConnection::Prepared& p = conn->Prepare(QStringLiteral("SELECT Nombre, Vinculo FROM ProyectosVinculos ORDER BY Nombre"));
        p.Statement->Execute();
        QStringList r;
        while (p.Statement->Next()) r << p.Statement->Value(0).ToString() + u'=' + p.Statement->Value(1).ToString();
        // The statement is held by the connection and outlives this function, so the finished read
        // is closed here instead of by a destructor.
        p.Statement->Reset();
        return r;
    }

    // Members are destroyed in reverse order: owner, then conn, then db. That is the order
    // TearDown follows too, so a change to this sequence must keep the components going first.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

TEST_F(Projects, ANewProjectIsAnOfferBilledNormallyFromToday)
{
    auto* dc = CreateDataComponent<TdcProyectos>(owner.get(), conn.get());
    // The defaults are read straight after the append, before the test assigns anything, so the
    // values seen come from the component itself.
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Estado"))->AsInteger(), 0);
    // The field stores the number 0 and shows a word for it, so both the stored value and the text
    // are checked.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Estado"))->DisplayText(), QStringLiteral("Oferta"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("MetodoFacturacion"))->DisplayText(), QStringLiteral("Normal"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaAlta"))->AsDateTime().date(), CurrentDate());
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("P1"));
    dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Obra"));
    dc->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(43);
    // One second is taken off to allow for a stamp stored without fractions: a post at 10:00:05.7
    // kept as 10:00:05 would otherwise count as earlier than the time noted here.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dc->Post();
    // The test never sets Operador or Actualizado. The component fills them, the first from the
    // session's user number.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Operador"))->AsInteger(), 7);
    EXPECT_GE(dc->FieldByName(QStringLiteral("Actualizado"))->AsDateTime(), before);

    auto* compra = CreateDataComponent<TdcProyectosCompra>(owner.get(), conn.get());
    // This record is never posted. Its defaults and a caption are checked, so the required fields
    // can stay empty.
    compra->AppendRecord();
    EXPECT_EQ(compra->FieldByName(QStringLiteral("Estado"))->AsInteger(), 0);
    EXPECT_EQ(compra->FieldByName(QStringLiteral("FechaAlta"))->AsDateTime().date(), CurrentDate());
    EXPECT_EQ(compra->FieldByName(QStringLiteral("Operador"))->DisplayLabel(), QStringLiteral("Usuario"));

    auto* productos = CreateDataComponent<TdcProyectosProductos>(owner.get(), conn.get());
    productos->AppendRecord();
    EXPECT_EQ(productos->FieldByName(QStringLiteral("Cantidad"))->AsFloat(), 0.0);
    EXPECT_TRUE(productos->FieldByName(QStringLiteral("Unidades"))->AsCurrency().IsZero());
    // Zero and null are checked apart: the default has to be a real 0 in the field, not a missing
    // value that reads as 0.
    EXPECT_FALSE(productos->FieldByName(QStringLiteral("Unidades"))->IsNull());
}

TEST_F(Projects, ProductAttributeColumnsTakeTheCompanysCaptions)
{
    // The captions come from the company's Parametros text, so the row has to exist before the
    // component is made. It names a caption for attribute 1 alone, and the other three fall back
    // to "Atributo n".
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre, Parametros) VALUES (1, 'Uno', 'ProAtributo1Titulo=Color')"));
    auto* dc = CreateDataComponent<TdcProyectosProductos>(owner.get(), conn.get());
    const char* expected[] = {"Color", "Atributo 2", "Atributo 3", "Atributo 4"};
    // Column numbers start at 1 and the array at 0, so CALAtributo2 is compared with expected[1],
    // "Atributo 2".
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(dc->FieldByName(QStringLiteral("CALAtributo%1").arg(n))->DisplayLabel(), QString::fromLatin1(expected[n - 1]));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALNombreProducto"))->FieldKind(), TFieldKind::Calculated);
}

TEST_F(Projects, OnlyAFinishedProjectStopsTheCheck)
{
    // One project for each state: 0 and 1 pass the check, and 2 is the finished one.
    AddProject("A", 1, 0);
    AddProject("B", 1, 1);
    AddProject("C", 1, 2);
    auto* dc = CreateDataComponent<TdcProyectos>(owner.get(), conn.get());
    for (const char* code : {"A", "B"}) {
        // CheckNotFinished looks at the current record, so the project is selected first. ASSERT
        // stops the test if it is not found, as the check would then say nothing about that state.
        ASSERT_TRUE(dc->SelectByPK(Variant(QString::fromLatin1(code))));
        EXPECT_NO_THROW(dc->CheckNotFinished()) << code;
    }
    ASSERT_TRUE(dc->SelectByPK(Variant(QStringLiteral("C"))));
    // A try block is used instead of EXPECT_THROW because the message matters as well as the type.
    // An exception of another type is not caught here and fails the test.
    try {
        dc->CheckNotFinished();
        FAIL() << "a finished project passed";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Este proyecto esta Terminado."));
    }
}

// Many links per project: saving or deleting one leaves the others.
TEST_F(Projects, LinksAreKeyedByProjectAndName)
{
    auto* dc = CreateDataComponent<TdcProyectosVinculos>(owner.get(), conn.get());
    // The order of the names matters: the value lists passed to SelectByPK below give the project
    // first and the name second.
    EXPECT_EQ(dc->GetPrimaryKeyFields(), QStringLiteral("Proyecto;Nombre"));
    for (const char* name : {"Plano", "Memoria", "Web"}) {
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("Proyecto"))->SetAsString(QStringLiteral("P1"));
        dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QString::fromLatin1(name));
        dc->FieldByName(QStringLiteral("Vinculo"))->SetAsString(QStringLiteral("v-") + QString::fromLatin1(name));
        dc->Post();
    }
    ASSERT_TRUE(dc->SelectByPK(Variant(VariantList{Variant(QStringLiteral("P1")), Variant(QStringLiteral("Memoria"))})));
    dc->Edit();
    dc->FieldByName(QStringLiteral("Vinculo"))->SetAsString(QStringLiteral("otro"));
    // The update has to use both key fields. With the project alone it would turn all three links
    // into "otro", since they share P1.
    dc->Post();
    EXPECT_EQ(LinkNames(), (QStringList{"Memoria=otro", "Plano=v-Plano", "Web=v-Web"}));
    ASSERT_TRUE(dc->SelectByPK(Variant(VariantList{Variant(QStringLiteral("P1")), Variant(QStringLiteral("Plano"))})));
    // As with the update, a delete by project alone would empty the table instead of removing just
    // "Plano".
    dc->Delete();
    EXPECT_EQ(LinkNames(), (QStringList{"Memoria=otro", "Web=v-Web"}));

    // Both key fields are required.
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Proyecto"))->SetAsString(QStringLiteral("P1"));
    // The project is filled in and the name is not, so the missing name is what stops the post.
    EXPECT_ANY_THROW(dc->Post());
}

TEST_F(Projects, TheDropDownOffersTheUnfinishedProjectsOfTheCustomer)
{
    // Each row left out fails a single condition: A2 is finished and Z9 belongs to company 2. A3
    // is inserted after B1, so the expected order also shows that the list sorts by code.
    AddProject("A1", 43, 0);
    AddProject("A2", 43, 2); // finished
    AddProject("B1", 44, 1);
    AddProject("A3", 43, 1);
    AddProject("Z9", 43, 0, 2); // another company
    struct Case {
        // The customer to filter by. Null, 0 and text that is no number mean no filter. From a
        // list of values the first is taken, so (44, "x") gives the projects of customer 44.
        Variant key;
        QStringList codes;
    } cases[] = {
        {Variant(), {"A1", "A3", "B1"}},
        {Variant(0), {"A1", "A3", "B1"}},
        {Variant(43), {"A1", "A3"}},
        {Variant(VariantList{Variant(44), Variant(QStringLiteral("x"))}), {"B1"}},
        {Variant(QStringLiteral("no es número")), {"A1", "A3", "B1"}},
    };
    for (const Case& c : cases) {
        TluProyectos list(owner.get());
        list.SetConnection(conn.get());
        // The key and the connection are set before the list is initialised and refreshed, because
        // the refresh reads the rows that the key selects.
        list.SetLookupKey(c.key);
        list.InitList();
        list.RefreshList();
        QStringList codes;
        TDataSet* ds = list.GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        EXPECT_EQ(codes, c.codes) << c.key.ToString().toStdString();
    }
}

// The lists of codes that libraries above masters keep: a column offers the
// list its owner registered (mastersContributions.h), and none while no
// library has registered one.
TEST_F(Projects, AColumnOffersTheSharedListItsOwnerRegisteredAndNoneBefore)
{
    // Registrations are global to the program and would change what later tests see. A destructor
    // withdraws them even when an ASSERT leaves the test early.
    struct Unregister {
        ~Unregister()
        {
            for (TSharedList l : {TSharedList::PaymentMethods, TSharedList::Warehouses, TSharedList::AdministrativeCentres})
                RegisterSharedList(l, nullptr);
        }
    } unregister;
    const std::function<TkxDataComponent*()> centros = [&] { return CreateDataComponent<TdcCentros>(owner.get(), conn.get()); };
    const std::function<TkxDataComponent*()> proyectos = [&] { return CreateDataComponent<TdcProyectos>(owner.get(), conn.get()); };
    const std::function<TkxDataComponent*()> compras = [&] {
        return CreateDataComponent<TdcProyectosCompra>(owner.get(), conn.get());
    };
    // The same table is walked twice, before and after the registration. The function in "make"
    // builds a new component for each case, owned by the fixture's owner.
    const struct {
        const char* component;
        std::function<TkxDataComponent*()> make;
        const char* field;
        TSharedList list;
    } cases[] = {
        {"TdcCentros", centros, "Almacen", TSharedList::Warehouses},
        {"TdcProyectos", proyectos, "Almacen", TSharedList::Warehouses},
        {"TdcProyectos", proyectos, "FormaPago", TSharedList::PaymentMethods},
        {"TdcProyectos", proyectos, "eFacturaCAFiscal", TSharedList::AdministrativeCentres},
        {"TdcProyectos", proyectos, "eFacturaCAReceptor", TSharedList::AdministrativeCentres},
        {"TdcProyectos", proyectos, "eFacturaCAPagador", TSharedList::AdministrativeCentres},
        {"TdcProyectos", proyectos, "eFacturaCAComprador", TSharedList::AdministrativeCentres},
        {"TdcProyectosCompra", compras, "Almacen", TSharedList::Warehouses},
        {"TdcProyectosCompra", compras, "FormaPago", TSharedList::PaymentMethods},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        // No library of the list in the program: the column offers nothing.
        EXPECT_EQ(ListOf(c.make(), c.field), nullptr);
    }

    // Three different classes are registered, so a column wired to the wrong shared list fails the
    // cast below instead of passing with some list.
    RegisterSharedList(TSharedList::PaymentMethods, LookUpListClassOf<TluTestFormasPago>());
    RegisterSharedList(TSharedList::Warehouses, LookUpListClassOf<TluTestAlmacenes>());
    RegisterSharedList(TSharedList::AdministrativeCentres, LookUpListClassOf<TluTestCentros>());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        const std::unique_ptr<TkxLookUpList> list = ListOf(c.make(), c.field);
        ASSERT_NE(list, nullptr);
        switch (c.list) {
        case TSharedList::PaymentMethods: EXPECT_NE(dynamic_cast<TluTestFormasPago*>(list.get()), nullptr); break;
        case TSharedList::Warehouses: EXPECT_NE(dynamic_cast<TluTestAlmacenes*>(list.get()), nullptr); break;
        case TSharedList::AdministrativeCentres: EXPECT_NE(dynamic_cast<TluTestCentros*>(list.get()), nullptr); break;
        }
    }

    // A component made before the registration offers the list as well: the
    // column asks for it when the list is used.
    TkxDataComponent* early = CreateDataComponent<TdcCentros>(owner.get(), conn.get());
    // Registering nullptr withdraws the list. The component, made while the list was registered,
    // now offers none, and offers it again after the next call without being rebuilt.
    RegisterSharedList(TSharedList::Warehouses, nullptr);
    EXPECT_EQ(ListOf(early, "Almacen"), nullptr);
    RegisterSharedList(TSharedList::Warehouses, LookUpListClassOf<TluTestAlmacenes>());
    // The temporary list lives until the end of the whole expression, so the bare pointer is still
    // valid when the cast examines it.
    EXPECT_NE(dynamic_cast<TluTestAlmacenes*>(ListOf(early, "Almacen").get()), nullptr);
}

} // namespace
