// The deletion of a row that other rows name, on a real database, once per
// backend, over tables of the test's own: a row another table's key names
// is refused before anything of the deletion runs, with a message that
// names that table (by its data component's caption when one is
// registered); the company is part of a per-company key; a row nobody
// names is deleted, and the rows of a cascading key go with it in the
// caller's transaction. A refusal the database raises itself is explained
// the same way when the server's message names the tables.
#include "framework/data/kxReferences.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

namespace {

using T = TFieldType;

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list << QString::fromLatin1(name);
    return list;
}

// Countries named by postcodes; carriers (of a company) whose tariffs go
// with them and whose shipments keep them.
const QList<TkxTableDecl>& ReferenceTables()
{
    // Built once and kept until the program ends, because GetParams hands out the addresses of its
    // elements. The position in the returned list matters: TdcReference<0>, <1> and <2> take
    // RefPaises, RefPostales and RefTransportistas by index, so a new table belongs at the end.
    static const QList<TkxTableDecl> tables = [] {
        TkxTableDecl paises = KxTestTable(QStringLiteral("RefPaises"), {SchemaColumn("Codigo", T::String, 10)}, Names({"Codigo"}));
        TkxTableDecl postales = KxTestTable(QStringLiteral("RefPostales"),
                                            {SchemaColumn("Pais", T::String, 10), SchemaColumn("Codigo", T::String, 10)},
                                            Names({"Pais", "Codigo"}));
        // The last member says whether the key cascades. It is false here, so a postcode keeps its
        // country from being deleted.
        postales.ForeignKeys = {{Names({"Pais"}), QStringLiteral("RefPaises"), Names({"Codigo"}), false}};
        // The trailing true makes the table per company: Empresa is not among the columns declared
        // here, yet the keys and the inserts below use it.
        TkxTableDecl transportistas =
            KxTestTable(QStringLiteral("RefTransportistas"), {SchemaColumn("Codigo", T::String, 10)}, Names({"Codigo"}), true);
        TkxTableDecl tarifas = KxTestTable(QStringLiteral("RefTarifas"),
                                           {SchemaColumn("Transportista", T::String, 10), SchemaColumn("Codigo", T::String, 10)},
                                           Names({"Transportista", "Codigo"}), true);
        // The two column lists pair by position, Empresa with Empresa and Transportista with
        // Codigo, so tariff (1, 'Seur', '08') belongs to carrier (1, 'Seur') and not to (2,
        // 'Seur'). The true at the end lets the tariffs go with their carrier.
        tarifas.ForeignKeys = {{Names({"Empresa", "Transportista"}), QStringLiteral("RefTransportistas"), Names({"Empresa", "Codigo"}), true}};
        TkxTableDecl envios = KxTestTable(QStringLiteral("RefEnvios"),
                                          {SchemaColumn("Numero", T::Integer), SchemaColumn("Transportista", T::String, 10)},
                                          Names({"Numero"}), true);
        // Names the carrier with the same pair of columns as the tariffs but without cascading.
        // Transportista may be null, and such a shipment holds no carrier back.
        envios.ForeignKeys = {{Names({"Empresa", "Transportista"}), QStringLiteral("RefTransportistas"), Names({"Empresa", "Codigo"}), false}};
        return QList<TkxTableDecl>{paises, postales, transportistas, tarifas, envios};
    }();
    return tables;
}

// A component over one of the tables; it counts the deletions that reached
// its own BeforeDelete (the audit row is written there).
template <int Index>
class TdcReference : public TkxDataComponent {
public:
    TdcReference(QObject* owner, TkxConnection* connection) : TkxDataComponent(owner, connection) { CustomDefinitions = false; }
    // Stays 0 when the refusal comes first and is 1 after one deletion that went through.
    int deletesStarted = 0;

protected:
    // Index has to be a valid position in ReferenceTables; the pointer stays good because that
    // list is static and constant.
    void GetParams(TkxDCParams& p) override { p.Table = &ReferenceTables()[Index]; }
    void BeforeDelete() override
    {
        // Counted before the inherited method runs, so that an exception thrown there would still
        // leave the attempt visible.
        ++deletesStarted;
        TkxDataComponent::BeforeDelete();
    }
};
class TdcRefPaises : public TdcReference<0> {
public:
    using TdcReference::TdcReference;
};
// The postcodes' component gives its table the name users know.
class TdcRefPostales : public TdcReference<1> {
public:
    TdcRefPostales(QObject* owner, TkxConnection* connection) : TdcReference(owner, connection)
    {
        // The caption belongs to the component and not to the table declaration, so a refusal can
        // show this text only by way of the registered class; otherwise it would say RefPostales.
        SetCaption(QStringLiteral("Códigos Postales de Prueba"));
    }
};
class TdcRefTransportistas : public TdcReference<2> {
public:
    using TdcReference::TdcReference;
};

// Hands over the table function itself, not its result, and a callback that registers the three
// components. RefTarifas and RefEnvios get none, which is why a refusal caused by a shipment shows
// the bare table name.
const TkxLibrary kReferencesLibrary{QStringLiteral("test_references"), &ReferenceTables, [] {
                                        RegisterDataComponentClass<TdcRefPaises>();
                                        RegisterDataComponentClass<TdcRefPostales>();
                                        RegisterDataComponentClass<TdcRefTransportistas>();
                                    }};

class References : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole program, so a copy is kept here and put back in
        // TearDown; Open changes the company again during the tests.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        RegisterLibraries({&kReferencesLibrary});
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, ReferenceTables());
        });
        // ES and PT get a postcode in the next statement and FR gets none, so FR is the country
        // that can be deleted.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO RefPaises (Codigo) VALUES ('ES'), ('FR'), ('PT')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO RefPostales (Pais, Codigo) VALUES ('ES', '28001'), ('PT', '1000')"));
        // Seur and Mrw exist in both companies on purpose: a check that compared the code alone
        // would confuse company 1's Mrw, which is free, with company 2's, which has a shipment.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO RefTransportistas (Empresa, Codigo) VALUES (1, 'Seur'), (1, 'Mrw'), (2, 'Seur'), "
                                           "(2, 'Mrw'), (1, 'Nacex')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO RefTarifas (Empresa, Transportista, Codigo) VALUES (1, 'Seur', '08'), "
                                           "(1, 'Seur', '28'), (2, 'Seur', '08'), (1, 'Mrw', '08')"));
        // Company 2 ships with its Mrw; a shipment of company 1 names no carrier.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO RefEnvios (Empresa, Numero, Transportista) VALUES (2, 1, 'Mrw'), (1, 2, NULL), "
                                           "(1, 3, 'Nacex')"));
    }
    void TearDown() override
    {
        // The connection is closed while the test's session values are still in place.
        conn.reset();
        Session() = saved;
    }
    // Gives one string per row with the columns joined by a bar, such as "1|Mrw", the form the
    // expected lists are written in.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    template <class C>
    std::unique_ptr<C> Open(int company, const char* code)
    {
        // Must come before the selection: SelectByPK receives the code alone, so for a per-company
        // table the company has to come from the session. It stays set after Open returns.
        Session().CurrentCompany = company;
        // Created without a QObject owner, so the unique_ptr is the one that deletes it.
        auto dc = std::unique_ptr<C>(CreateDataComponent<C>(nullptr, conn.get()));
        dc->SelectByPK(Variant(QString::fromLatin1(code)));
        return dc;
    }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db so that it is destroyed before it when the fixture goes away.
    std::unique_ptr<TkxConnection> conn;
};

// The comparison is exact, so the line breaks and the space at the end of the text count too.
QString Refusal(const QString& table)
{
    return QStringLiteral("No es posible borrar este registro porque está siendo utilizado en la tabla %1.\r\n\r\nPara poder "
                          "borrarlo primero debera borrar todas las referencias de este registro en las otras tablas o módulos. ")
        .arg(table);
}

// Each block uses ADD_FAILURE and not FAIL, so a deletion that wrongly succeeds is reported and
// the remaining blocks still run.
TEST_F(References, AUsedRowIsRefusedBeforeItsDeletionStartsNamingTheTableThatUsesIt)
{
    {
        SCOPED_TRACE("a country with postcodes: the postcodes' component names its table");
        auto dc = Open<TdcRefPaises>(1, "ES");
        ASSERT_FALSE(dc->IsEmpty());
        try {
            dc->Delete();
            ADD_FAILURE() << "deleted";
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), Refusal(QStringLiteral("Códigos Postales de Prueba")));
        }
        // Zero shows that the refusal came from the check ahead of BeforeDelete and not from the
        // database's own constraint, which would act later.
        EXPECT_EQ(dc->deletesStarted, 0);
        EXPECT_FALSE(dc->IsEmpty());
    }
    {
        SCOPED_TRACE("a carrier shipped with, in its company: a table without component is named as it is");
        auto dc = Open<TdcRefTransportistas>(1, "Nacex");
        ASSERT_FALSE(dc->IsEmpty());
        try {
            dc->Delete();
            ADD_FAILURE() << "deleted";
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), Refusal(QStringLiteral("RefEnvios")));
        }
        EXPECT_EQ(dc->deletesStarted, 0);
    }
    {
        SCOPED_TRACE("the carrier of another company's shipment");
        // The counterpart of (1, 'Mrw'), which the next test deletes: same code, but shipment 1 of
        // company 2 names this one.
        auto dc = Open<TdcRefTransportistas>(2, "Mrw");
        EXPECT_THROW(dc->Delete(), EStop);
    }
    // Read from the tables and not from the components, to show that the three refusals left the
    // stored rows as SetUp wrote them.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM RefPaises ORDER BY Codigo")), Names({"ES", "FR", "PT"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM RefTransportistas ORDER BY Empresa, Codigo")),
              Names({"1|Mrw", "1|Nacex", "1|Seur", "2|Mrw", "2|Seur"}));
}

TEST_F(References, ARowNobodyNamesIsDeletedWithTheRowsOfItsCascadingKeys)
{
    // No postcode of France.
    auto paises = Open<TdcRefPaises>(1, "FR");
    paises->Delete();
    EXPECT_EQ(paises->deletesStarted, 1);
    // Company 1's Mrw: company 2's shipment names company 2's; its tariffs go with it.
    auto mrw = Open<TdcRefTransportistas>(1, "Mrw");
    mrw->Delete();
    // Company 1's Seur with its two tariffs; company 2's keeps its own.
    auto seur = Open<TdcRefTransportistas>(1, "Seur");
    seur->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM RefPaises ORDER BY Codigo")), Names({"ES", "PT"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo FROM RefTransportistas ORDER BY Empresa, Codigo")),
              Names({"1|Nacex", "2|Mrw", "2|Seur"}));
    // Of the four tariffs, one went with (1, 'Mrw') and two with (1, 'Seur'), which leaves company
    // 2's.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Transportista, Codigo FROM RefTarifas")), Names({"2|Seur|08"}));
}

// Deletes inside a transaction that is then made to fail. Had Delete committed on its own, or
// removed the tariffs outside the caller's transaction, they would not come back.
TEST_F(References, TheRowsOfACascadingKeyGoInTheDeletionsTransaction)
{
    auto seur = Open<TdcRefTransportistas>(1, "Seur");
    EXPECT_THROW(RunInTransaction(*conn,
                                  [&] {
                                      seur->Delete();
                                      // Asked on the same connection, so it sees the deletion that
                                      // is not yet committed.
                                      EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RefTarifas WHERE Empresa = 1 AND "
                                                                    "Transportista = 'Seur'")),
                                                Names({"0"}));
                                      // Leaving the function by an exception makes
                                      // RunInTransaction undo the work; the same exception reaches
                                      // EXPECT_THROW outside.
                                      throw EStop(QStringLiteral("se deshace"));
                                  }),
                 EStop);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM RefTarifas WHERE Empresa = 1 AND Transportista = 'Seur' ORDER BY Codigo")),
              Names({"08", "28"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RefTransportistas WHERE Empresa = 1 AND Codigo = 'Seur'")), Names({"1"}));
}

// Checks first how a table is found in the message text, then what the user is shown for a real
// refusal.
TEST_F(References, ARefusalOfTheDatabaseNamesTheTableWhenTheServersMessageDoes)
{
    // An empty table means that none could be told. The messages carry PostgreSQL's lower-case
    // names and the result must have the declared spelling, refpostales giving RefPostales. Two
    // names are not enough: RefPaises has no key to RefPostales, so the fourth case gives nothing.
    const struct {
        const char* name;
        QString message;
        QString table;
    } cases[] = {
        {"PostgreSQL", QStringLiteral("update or delete on table \"refpaises\" violates foreign key constraint \"refpostales_pais_fkey\" "
                                      "on table \"refpostales\""),
         QStringLiteral("RefPostales")},
        {"PostgreSQL in Spanish", QStringLiteral("update o delete en «refpaises» viola la llave foránea «refpostales_pais_fkey» en la "
                                                 "tabla «refpostales»"),
         QStringLiteral("RefPostales")},
        {"a missing parent", QStringLiteral("insert or update on table \"refpostales\" violates foreign key constraint "
                                            "\"refpostales_pais_fkey\""),
         QString()},
        {"two tables without a key between them", QStringLiteral("update or delete on table \"refpostales\" violates foreign key "
                                                                 "constraint \"x\" on table \"refpaises\""),
         QString()},
        {"SQLite", QStringLiteral("FOREIGN KEY constraint failed"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReferencingTableOfMessage(c.message), c.table);
    }

    // The server's own refusal of a statement that deletes a used country,
    // as the user is shown it.
    QString message;
    try {
        // Runs past the component and its check, so the database itself refuses: postcode 1000
        // names PT.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM RefPaises WHERE Codigo = 'PT'"));
        FAIL() << "deleted";
    } catch (const EDBForeignKey& e) {
        message = e.Message();
    }
    QStringList shown;
    // Collects the text in place of showing it and answers OK; the previous presenter is kept to
    // be put back.
    const auto presenter = SetMessagePresenter([&](const TkxMessageRequest& r) {
        shown << r.message;
        return mrOk;
    });
    TkxConnection* main = MainConnection();
    // The handler is passed no connection, so the test's own becomes the main one for the call.
    // Both replacements are undone before the assertions, since a failed ASSERT leaves the test at
    // once.
    SetMainConnection(conn.get());
    HandleApplicationException(nullptr, EDBForeignKey(message));
    SetMainConnection(main);
    SetMessagePresenter(presenter);
    ASSERT_EQ(shown.size(), 1);
    const QString details = QStringLiteral("\r\n\r\nDetalles Técnicos: \r\n") + message;
    // SQLite's message names no table, so there the text can only speak of "otra tabla";
    // PostgreSQL's names both, and the caption can be found.
    if (conn->Backend() == TkxBackend::PostgreSQL)
        EXPECT_EQ(shown[0], Refusal(QStringLiteral("Códigos Postales de Prueba")) + details);
    else
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("No es posible borrar este registro porque está siendo utilizado en otra tabla")));
}

} // namespace
