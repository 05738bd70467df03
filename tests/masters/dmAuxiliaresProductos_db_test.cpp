// The product-side masters on a real database, once per backend: the ten
// standard phytosanitary classes in their order, analysis codes bound to
// the company, allergens shared by every company, and the drop-down lists
// (their keys, columns, row count and the window behind "Editar...").
#include "masters/dmAuxiliaresProductos.h"
#include "masters/mastersSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/qmAudit.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Checks the product masters through typed components, made by Make, and through their drop-down
// lists, with plain SQL as the witness of what was stored. The fixture sets company 1 and a main
// connection, which some lists pick up when they are constructed. A test that changes the company
// or turns auditing on relies on TearDown to restore the session. Components are created by name
// in the audit test alone, so the registration is done there.
class AuxiliaresProductos : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        SetMainConnection(conn.get());
    }
    void TearDown() override
    {
        // Cleared first, so the global does not keep a connection that the next line destroys.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    // Created without an owner, so the unique_ptr is what frees the component. As a local of the
    // test it goes before TearDown closes the connection.
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

TEST_F(AuxiliaresProductos, StandardPhytosanitaryClassesInTheirOrder)
{
    auto dc = Make<TdcClasificacionFitosanitarios>();
    dc->SelectAll();
    // The table is new and empty, so all ten classes are added and the count returned is 10.
    EXPECT_EQ(dc->SeedStandardClasses(), 10);
    QStringList shown;
    for (dc->First(); !dc->Eof(); dc->Next())
        shown << dc->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                     dc->FieldByName(QStringLiteral("Descripcion"))->AsString();
    // The order is that of the standard list, not of the codes: sorted by code, "C" would come
    // before "Cat. A". The literal of "fácilmente" is split after \xA1 because the c that follows
    // is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(shown, (QStringList{"Cat. A|Productos de toxicidad baja", QString::fromUtf8("Cat. B|Productos moderadamente t\xC3\xB3xicos"),
                                  "Cat. C|Productos muy peligrosos", "Xn|Nocivo", QString::fromUtf8("T|T\xC3\xB3xico"),
                                  QString::fromUtf8("T+|Muy t\xC3\xB3xico"), "C|Corrosivos", "Xi|Irritante",
                                  QString::fromUtf8("F|F\xC3\xA1" "cilmente inflamables"), "E|Explosivos"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ClasificacionFitosanitarios")), QStringList{"10"});
}

TEST_F(AuxiliaresProductos, AnalysisCodesBelongToTheCompanyAllergensToAll)
{
    auto codes = Make<TdcCodigosAnalisis>();
    // Opens the component on an empty table so that a record can be appended.
    codes->SelectAll();
    codes->Append();
    codes->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("Humedad"));
    codes->FieldByName(QStringLiteral("Orden"))->SetAsInteger(1);
    codes->Post();
    auto alergenos = Make<TdcAlergenos>();
    alergenos->SelectAll();
    alergenos->Append();
    alergenos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Gluten"));
    alergenos->Post();
    // Empresa was not filled in by the test; the 1 is the session's current company.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Orden FROM CodigosAnalisis")), QStringList{"1|Humedad|1"});

    // Both rows were saved under company 1. After the switch the analysis code is no longer found,
    // while the allergen still is.
    Session().CurrentCompany = 2;
    EXPECT_FALSE(Make<TdcCodigosAnalisis>()->SelectAll());
    EXPECT_TRUE(Make<TdcAlergenos>()->SelectAll());
}

TEST_F(AuxiliaresProductos, DropDownListsOfTheProductSideMasters)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ClasificacionFitosanitarios (Codigo, Descripcion) VALUES "
                                       "('Xn', 'Nocivo'), ('C', 'Corrosivos')"));
    // The row of company 2 must not be listed, and B before A shows that the list sorts.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO CodigosAnalisis (Empresa, Codigo) VALUES (1, 'B'), (1, 'A'), (2, 'Z')"));
    struct Case {
        const char* name;
        std::function<TkxDataComponentLookUpList*()> make;
        QString key, fields, module;
        int rows;
        // True for a list that already has the main connection when constructed; the others are
        // given one by the test.
        bool mainConnection;
        QStringList listed;
    };
    // No allergens are inserted, so that list is expected to be empty. The other two come back
    // sorted by code.
    const Case cases[] = {
        {"TluAlergenos", [] { return new TluAlergenos(); }, "Nombre", "Nombre", "TqzGN047", 9, true, {}},
        {"TluClasificacionFitosanitarios", [] { return new TluClasificacionFitosanitarios(); }, "Codigo",
         "Codigo;Descripcion", "TqzGN052", 20, true, {"C", "Xn"}},
        {"TluCodigosAnalisis", [] { return new TluCodigosAnalisis(); }, "Codigo", "Codigo", "TqzGN038", 9, false,
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TkxDataComponentLookUpList> list(c.make());
        EXPECT_EQ(list->ModuleName(), c.module);
        EXPECT_EQ(list->RowCount(), c.rows);
        // Compared before a connection is set, so it shows what the constructor did.
        EXPECT_EQ(list->Connection() == conn.get(), c.mainConnection);
        if (!c.mainConnection) list->SetConnection(conn.get());
        // Comes after the connection is set, because the rows are read here.
        list->PrepareDropDown();
        EXPECT_EQ(list->KeyFieldName(), c.key);
        EXPECT_EQ(list->ListFieldNames(), c.fields);
        QStringList listed;
        TDataSet* ds = list->GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) listed << ds->FieldByName(c.key)->AsString();
        EXPECT_EQ(listed, c.listed);
    }
}

TEST_F(AuxiliaresProductos, EveryComponentWritesTheAuditTrail)
{
    const struct {
        const char* component;
        const char* table;
        const char* keyField;
    } cases[] = {{"TdcAlergenos", "Alergenos", "Nombre"},
                 {"TdcClasificacionFitosanitarios", "ClasificacionFitosanitarios", "Codigo"},
                 {"TdcCodigosAnalisis", "CodigosAnalisis", "Codigo"}};
    // The writer has to exist before it gets its connection, and auditing is off until the session
    // flag is set.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    // CreateDataComponentByName below finds the classes through this registration.
    RegisterAuxiliaresProductos();
    QObject owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        dc->AppendRecord();
        dc->FieldByName(QString::fromLatin1(c.keyField))->SetAsString(QStringLiteral("K1"));
        dc->Post();
        dc->Delete();
        // The insert leaves action 0 and the delete 2, in that order by Id.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = '%1' ORDER BY Id").arg(QLatin1String(c.table))),
                  (QStringList{"0", "2"}));
    }
    // Detached here because the writer is global and the connection ends with the test.
    AuditWriter()->SetConnection(nullptr);
}

} // namespace
