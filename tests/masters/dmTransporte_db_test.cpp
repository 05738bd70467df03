// The logistics masters and the foreign-trade codes on a real database, once
// per backend: the field rules of carriers and their tariffs (codes, null
// when blank, required), the company bound on the per-company tables and
// not on the shared ones, the tariff of a destination postcode, the
// standard rows of the Intrastat tables and the Incoterms and what a
// refused one leaves, the audit trail and the drop-down lists.
#include "masters/dmIntrastat.h"
#include "masters/dmTransporte.h"
#include "masters/mastersSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

// Gives each test a connection with the tables created and the logistics and Intrastat classes
// registered. The session is global, so it is saved before the test and put back after it.
class Transporte : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before anything below changes the session, so TearDown puts back the values found
        // here and not the test's own.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        // Several tests create components and lists from their class names, which depends on these
        // registrations. They run before each test, so registering the same classes again has to
        // be accepted.
        RegisterTransporte();
        RegisterIntrastat();
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // Gives one text per row, with the columns joined by "|" and a null shown as "<null>". That
    // lets a test tell a null from an empty text.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    template <class T>
    T* Make()
    {
        // The component gets the fixture's owner as parent, so a test must not delete the pointer
        // it receives.
        return CreateDataComponent<T>(&owner, conn.get());
    }
    // Walks the component's rows from first to last and leaves the cursor at the end. A test that
    // needs a current row afterwards has to move to one itself.
    static QStringList Column(TkxDataComponent* dc, const char* field)
    {
        QStringList out;
        for (dc->First(); !dc->Eof(); dc->Next()) out << dc->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
};

TEST_F(Transporte, CarrierCodesProvinceAndCountryFollowTheirRules)
{
    auto* dc = Make<TdcTransportistas>();
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Transportistas"));
    dc->AppendRecord();
    // Nothing has been assigned yet: the append itself takes the company from the session.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 1);
    // Entered as text, a code loses the blanks around it and gets a capital: "  seur " is stored
    // as "Seur", and "barcelona" below as "Barcelona".
    dc->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("  seur "));
    dc->FieldByName(QStringLiteral("Descripcion"))->SetText(QStringLiteral("Envíos rápidos"));
    dc->FieldByName(QStringLiteral("Estado"))->SetText(QStringLiteral("barcelona"));
    // Blanks alone leave nothing after trimming, and the column must then hold null and not an
    // empty text.
    dc->FieldByName(QStringLiteral("Pais"))->SetText(QStringLiteral("   "));
    dc->FieldByName(QStringLiteral("Poblacion"))->SetText(QStringLiteral("  sabadell"));
    dc->Post();
    // The town is no code: kept as typed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Descripcion, Estado, Pais, Poblacion FROM Transportistas")),
              QStringList{"1|Seur|Envíos rápidos|Barcelona|<null>|  sabadell"});

    // The captions users see.
    const struct {
        const char* field;
        const char* label;
        // -1 means that the width is not checked for this field, as the test of l.width below
        // skips negative values.
        int width;
    } labels[] = {{"Codigo", "Código", -1},        {"Descripcion", "Nombre", 30},   {"Estado", "Provincia", -1},
                  {"Poblacion", "Poblacion", 20},  {"Responsable", "Responsable", 20}, {"Telefono1", "Telefono1", 12},
                  {"Matricula", "Matrícula", -1},  {"Comentario", "Comentario", 60},  {"PaginaWEB", "Página Internet", 30}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.field);
        TField* f = dc->FieldByName(QString::fromLatin1(l.field));
        // Captions contain accents and are read as UTF-8, while the field names are plain ASCII
        // and can be read as Latin-1.
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(l.label));
        if (l.width >= 0) {
            EXPECT_EQ(f->DisplayWidth(), l.width);
        }
    }
    auto* cp = dynamic_cast<TkxStringField*>(dc->FieldByName(QStringLiteral("CPostal")));
    EXPECT_EQ(cp->GetAnnex()->LookupModule, QStringLiteral("TqzGN039B"));
    auto* pais = dynamic_cast<TkxStringField*>(dc->FieldByName(QStringLiteral("Pais")));
    // Checked with ASSERT because the next line calls the class to build a list, which cannot be
    // done with an empty one.
    ASSERT_TRUE(static_cast<bool>(pais->GetAnnex()->LookupListClass));
    // The list is made without a parent, so this pointer has to delete it.
    std::unique_ptr<TkxLookUpList> paises(pais->GetAnnex()->LookupListClass(nullptr));
    EXPECT_EQ(paises->ModuleName(), QStringLiteral("TqzGN001"));
}

TEST_F(Transporte, CodesRefuseTheForbiddenCharactersAndRequiredFieldsStopThePost)
{
    // One row per field, with three independent rules: whether it is a code, whether it is
    // required and whether its InputKind is 2. Precio, for example, is required without being a
    // code.
    const struct {
        const char* component;
        const char* field;
        bool code;
        bool required;
        bool newOnly;
    } cases[] = {
        {"TdcTransportistas", "Codigo", true, true, true},
        {"TdcTransportistas", "Estado", true, false, false},
        {"TdcTransportistas", "Pais", true, false, false},
        {"TdcTransportistasTarifas", "Transportista", true, true, true},
        {"TdcTransportistasTarifas", "Codigo", true, true, false},
        {"TdcTransportistasTarifas", "Precio", false, true, false},
        {"TdcRutas", "Codigo", true, true, true},
        {"TdcZonas", "Codigo", true, true, true},
        {"TdcPortes", "Codigo", true, true, true},
        // A key column cannot be left empty: the component asks for it too.
        {"TdcUnidadesMedida", "Codigo", true, true, true},
        {"TdcPalets", "Codigo", false, true, false},
        {"TdcIntraestatCodigosNC", "Codigo", false, true, false},
        {"TdcIntraestatCodigosNC", "Descripcion", false, true, false},
        {"TdcIntrastatModoTransporte", "Descripcion", false, true, false},
        {"TdcIntrastatNaturalezaTransaccion", "Descripcion", false, true, false},
        {"TdcIntrastatPuerto", "Descripcion", false, true, false},
        {"TdcIncoterms", "Codigo", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        // Creating by name lets one table cover components of different types. It works because
        // SetUp has registered them.
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        TField* f = dc->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->Required(), c.required);
        // Checked in both directions: a code refuses each of these six characters, and a field
        // that is no code must accept each of them.
        for (QChar ch : QStringLiteral("\"%&'*|")) EXPECT_EQ(f->IsValidChar(ch), !c.code) << ch.toLatin1();
        const TkxFieldAnnex* annex = GetFieldAnnex(f);
        ASSERT_NE(annex, nullptr);
        // Comparing the two truth values also catches a field that has InputKind 2 without being
        // marked newOnly in the table.
        EXPECT_EQ(annex->InputKind == 2, c.newOnly);
    }
    // A required field left empty stops the post; nothing is written.
    auto* nc = Make<TdcIntraestatCodigosNC>();
    nc->AppendRecord();
    nc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("01012100"));
    // The code is filled in and the description is not, so the missing description is what stops
    // the post.
    EXPECT_THROW(nc->Post(), EkxBase);
    nc->Cancel();
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM IntraestatCodigosNC")).isEmpty());
}

TEST_F(Transporte, PerCompanyTablesShowTheCompanyRowsAndSharedTablesShowAll)
{
    const struct {
        const char* component;
        const char* table;
        bool perCompany;
    } cases[] = {{"TdcTransportistas", "Transportistas", true},
                 {"TdcRutas", "Rutas", true},
                 {"TdcZonas", "Zonas", true},
                 {"TdcPortes", "Portes", true},
                 {"TdcUnidadesMedida", "UnidadesMedida", true},
                 {"TdcPalets", "Palets", false},
                 {"TdcIntraestatCodigosNC", "IntraestatCodigosNC", false},
                 {"TdcIntrastatModoTransporte", "IntrastatModoTransporte", false},
                 {"TdcIntrastatNaturalezaTransaccion", "IntrastatNaturalezaTransaccion", false},
                 {"TdcIntrastatPuerto", "IntrastatPuerto", false},
                 {"TdcIncoterms", "Incoterms", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const QString table = QString::fromLatin1(c.table);
        // Per-company tables get code A in both companies and B in company 1 alone. B is inserted
        // first, so the expected order depends on the sort and not on insertion.
        if (c.perCompany)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (Empresa, Codigo, Descripcion) VALUES "
                                               "(1, 'B', 'b'), (2, 'A', 'a'), (1, 'A', 'a')")
                                    .arg(table));
        else
            conn->ExecuteDirect(
                QStringLiteral("INSERT INTO %1 (Codigo, Descripcion) VALUES ('B', 'b'), ('A', 'a')").arg(table));
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->PerCompany(), c.perCompany);
        for (int company : {1, 2}) {
            // The company changes after the component was made. The same component must then show
            // the other company's rows, so the session has to be read at each selection.
            Session().CurrentCompany = company;
            dc->SelectAll(QStringLiteral("Codigo"));
            // Shared tables give A and B for either company. Per-company tables give A and B for
            // company 1 but just A for company 2, whose only row that is.
            const QStringList expected =
                !c.perCompany ? QStringList{"A", "B"} : company == 1 ? QStringList{"A", "B"} : QStringList{"A"};
            EXPECT_EQ(Column(dc, "Codigo"), expected) << company;
        }
        // The loop above ends with company 2, and the next component should again be created under
        // company 1.
        Session().CurrentCompany = 1;
    }
}

TEST_F(Transporte, TariffOfADestinationIsTheOneOfItsFirstTwoPostcodeCharacters)
{
    // Carriers are inserted before the tariffs that name them. 'Seur' exists in two companies, so
    // the name alone does not identify a carrier.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo) VALUES (1, 'Seur'), (1, 'Mrw'), (2, 'Seur')"));
    // Two of the rows are traps: Mrw also has an '08', at 30, and company 2 has a '15' for its own
    // Seur. A search not limited to the selected carrier and company would find them.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO TransportistasTarifas (Empresa, Transportista, Codigo, Precio) VALUES "
                                       "(1, 'Seur', '28', 9.5), (1, 'Seur', '08', 12.25), (1, 'Seur', '01', 7), "
                                       "(1, 'Mrw', '08', 30), (2, 'Seur', '15', 40)"));
    auto* dc = Make<TdcTransportistasTarifas>();
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Tarifas Transportistas"));
    // Selecting the carrier loads its tariffs, and LocatePostcode then searches among those. The
    // result is true when there are some, and false for the unknown carrier at the end.
    ASSERT_TRUE(dc->SelectCarrier(QStringLiteral("Seur")));
    EXPECT_EQ(Column(dc, "Codigo"), (QStringList{"01", "08", "28"}));
    // The first two characters are compared as text: "08025" gives "08" and the price 12.25, while
    // "8025" gives "80", which matches no tariff. A postcode of just two characters is enough.
    const struct {
        const char* postcode;
        bool found;
        const char* current;
        double price;
    } cases[] = {
        {"08025", true, "08", 12.25},
        {"28", true, "28", 9.5},
        {"01002", true, "01", 7},
        {"15001", false, "01", 7}, // none: the first tariff stays current
        {"8025", false, "01", 7},  // "80" is not "08"
        {"", false, "01", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postcode);
        // Each case starts from the first tariff, "01", so a search that finds nothing must leave
        // that row current. Without this the outcome would depend on the case before.
        dc->First();
        EXPECT_EQ(dc->LocatePostcode(QString::fromLatin1(c.postcode)), c.found);
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QString::fromLatin1(c.current));
        EXPECT_DOUBLE_EQ(dc->FieldByName(QStringLiteral("Precio"))->AsFloat(), c.price);
    }
    EXPECT_FALSE(dc->SelectCarrier(QStringLiteral("Nadie")));
    // The unknown carrier left no tariffs loaded, so even a postcode that was found above has to
    // give false, with no row of Seur left over.
    EXPECT_FALSE(dc->LocatePostcode(QStringLiteral("08025")));
}

TEST_F(Transporte, PalletBarcodeLeftBlankIsStoredAsNull)
{
    auto* dc = Make<TdcPalets>();
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Palets"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CodigoBarras"))->DisplayLabel(), QStringLiteral("Código Barras"));
    dc->AppendRecord();
    // A pallet code is no code in the sense of the field rules: "eur" is stored as typed, without
    // the capital that a carrier's code gets.
    dc->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("eur"));
    dc->FieldByName(QStringLiteral("CodigoBarras"))->SetText(QStringLiteral("  "));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, CodigoBarras FROM Palets")), QStringList{"eur|<null>"});
}

TEST_F(Transporte, StandardRowsOfTheForeignTradeTables)
{
    auto* modos = Make<TdcIntrastatModoTransporte>();
    // The return value is the number of rows added. The table starts empty, so it must equal the
    // number of standard rows.
    EXPECT_EQ(AppendStandardRows(*modos, TdcIntrastatModoTransporte::StandardRows()), 8);
    // The codes are not consecutive: there is no 6, which is why eight rows end at 9.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM IntrastatModoTransporte ORDER BY Codigo")),
              (QStringList{"1", "2", "3", "4", "5", "7", "8", "9"}));
    // The second text contains an accented capital, so the comparison also shows that such letters
    // survive being written and read back.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM IntrastatModoTransporte WHERE Codigo IN ('3', '8') ORDER BY Codigo")),
              (QStringList{"CARRETERA", "NAVEGACIÓN INTERIOR"}));

    auto* naturalezas = Make<TdcIntrastatNaturalezaTransaccion>();
    EXPECT_EQ(AppendStandardRows(*naturalezas, TdcIntrastatNaturalezaTransaccion::StandardRows()), 29);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM IntrastatNaturalezaTransaccion")), QStringList{"29"});
    // "7" and "70" are two rows of the same text; so are "8" and "80".
    const QStringList seven = Rows(QStringLiteral(
        "SELECT Codigo, Descripcion FROM IntrastatNaturalezaTransaccion WHERE Codigo IN ('7', '70') ORDER BY Codigo"));
    const QString airbus = QStringLiteral("Operaciones en el marco de programas comunes de defensa u otros programas "
                                          "intergubernamentales de fabricación conjunta (ejemplo Airbus)");
    EXPECT_EQ(seven, (QStringList{"7|" + airbus, "70|" + airbus}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(DISTINCT Descripcion) FROM IntrastatNaturalezaTransaccion "
                                  "WHERE Codigo IN ('8', '80')")),
              QStringList{"1"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Descripcion FROM IntrastatNaturalezaTransaccion WHERE Codigo IN ('11', '99') "
                                  "ORDER BY Codigo")),
              (QStringList{"Compraventa en firme", "Otra"}));

    auto* incoterms = Make<TdcIncoterms>();
    EXPECT_EQ(AppendStandardRows(*incoterms, TdcIncoterms::StandardRows()), 11);
    // Sorted by code, so the order in which the standard rows are added does not matter here.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Incoterms ORDER BY Codigo")),
              (QStringList{"CFR", "CIF", "CIP", "CPT", "DAP", "DAT", "DDP", "EXW", "FAS", "FCA", "FOB"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT DescripcionIngles, Descripcion FROM Incoterms WHERE Codigo = 'CIF'")),
              QStringList{"Cost, Insurance and Freight (named destination port)|"
                          "Ccoste, seguro y flete (puerto de destino convenido)"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT DescripcionIngles, Descripcion FROM Incoterms WHERE Codigo = 'EXW'")),
              QStringList{"Ex Works (named place)|En fábrica (lugar convenido)"});
}

TEST_F(Transporte, ARefusedStandardRowStopsTheFillAndKeepsTheRowsBefore)
{
    // Another user wrote mode 3 meanwhile.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO IntrastatModoTransporte (Codigo, Descripcion) VALUES ('3', 'OTRO')"));
    // The fill writes modes 1 and 2, meets the existing 3 and throws. The modes after it are not
    // tried, and the two already written are not taken back.
    auto* modos = Make<TdcIntrastatModoTransporte>();
    modos->SelectAll(QStringLiteral("Codigo"));
    EXPECT_THROW(AppendStandardRows(*modos, TdcIntrastatModoTransporte::StandardRows()), EkxBase);
    // The refused record must not stay half entered: the component is back in Browse and can be
    // used again without a Cancel by the caller.
    EXPECT_EQ(modos->GetState(), TDataSetState::Browse);
    // The controls must be enabled after the exception too, or whatever is attached to the query
    // would stop following it.
    EXPECT_FALSE(modos->Query()->ControlsDisabled());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion FROM IntrastatModoTransporte ORDER BY Codigo")),
              (QStringList{"1|MARITIMO", "2|FERROCARRIL", "3|OTRO"}));
}

TEST_F(Transporte, EveryComponentWritesTheAuditTrail)
{
    const struct {
        const char* component;
        const char* table;
    } cases[] = {{"TdcTransportistas", "Transportistas"},
                 {"TdcTransportistasTarifas", "TransportistasTarifas"},
                 {"TdcRutas", "Rutas"},
                 {"TdcZonas", "Zonas"},
                 {"TdcPortes", "Portes"},
                 {"TdcUnidadesMedida", "UnidadesMedida"},
                 {"TdcPalets", "Palets"},
                 {"TdcIntraestatCodigosNC", "IntraestatCodigosNC"},
                 {"TdcIntrastatModoTransporte", "IntrastatModoTransporte"},
                 {"TdcIntrastatNaturalezaTransaccion", "IntrastatNaturalezaTransaccion"},
                 {"TdcIntrastatPuerto", "IntrastatPuerto"},
                 {"TdcIncoterms", "Incoterms"}};
    // The carrier of the tariff.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo) VALUES (1, 'Seur')"));
    // The order counts: the component is created first, as AuditWriter() is used right after it,
    // and the writer gets its connection before auditing is switched on.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        dc->AppendRecord();
        // The loop serves components with different columns. FindField gives null where the column
        // does not exist, so the carrier and the price are filled just where they apply, as in the
        // tariffs.
        if (TField* f = dc->FindField(QStringLiteral("Transportista"))) f->SetAsString(QStringLiteral("Seur"));
        if (TField* f = dc->FindField(QStringLiteral("Precio"))) f->SetAsFloat(3.5);
        dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("K1"));
        dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Uno"));
        dc->Post();
        dc->Edit();
        // The edit changes a value, so the second post has a real difference to record.
        dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Dos"));
        dc->Post();
        dc->Delete();
        // One audit row is expected per operation, in the order they were done: 0 for the insert,
        // 1 for the edit and 2 for the delete. Filtering by table keeps the rows of earlier cases
        // out.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = '%1' ORDER BY Id").arg(QLatin1String(c.table))),
                  (QStringList{"0", "1", "2"}));
    }
    // The writer does not belong to the fixture, so it must let go of the connection before
    // TearDown destroys it.
    AuditWriter()->SetConnection(nullptr);
}

TEST_F(Transporte, DropDownListsShowCodeAndDescriptionAndOpenTheirWindows)
{
    const struct {
        const char* list;
        // The window that the list opens, compared below with the list's ModuleName.
        const char* window;
    } cases[] = {{"TluTransportistas", "TqzGN002"},
                 {"TluRutas", "TqzGN034"},
                 {"TluZonas", "TqzGN016"},
                 {"TluPortes", "TqzGN037"},
                 {"TluUnidadesMedida", "TqzGN003"},
                 {"TluPalets", "TqzGN051"},
                 {"TluIntraestatCodigosNC", "TqzGN042"},
                 {"TluIntrastatModoTransporte", "TqzGN048"},
                 {"TluIntrastatNaturalezaTransaccion", "TqzGN049"},
                 {"TluIntrastatPuerto", "TqzGN050"},
                 {"TluIncoterms", "TqzGN043"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, LookUpListClassByName(QString::fromLatin1(c.list))));
        ASSERT_NE(list, nullptr);
        // The connection is set through the derived class, so the cast is needed. The pointer
        // borrows the list, which the unique_ptr above still owns.
        auto* dcList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
        ASSERT_NE(dcList, nullptr);
        dcList->SetConnection(conn.get());
        // The field names and the window are checked after InitList alone. No refresh follows, so
        // the test needs no rows in the tables.
        list->InitList();
        EXPECT_EQ(list->KeyFieldName(), QStringLiteral("Codigo"));
        EXPECT_EQ(list->ListFieldNames(), QStringLiteral("Codigo;Descripcion"));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.window));
    }
}

TEST_F(Transporte, CarrierListHoldsTheCompanyCarriersByCode)
{
    // Seur is inserted before Mrw, so the expected order shows the sort by code. Ajeno belongs to
    // company 2 and must be missing from the list.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Transportistas (Empresa, Codigo, Descripcion) VALUES "
                                       "(1, 'Seur', 'S'), (1, 'Mrw', 'M'), (2, 'Ajeno', 'A')"));
    TluTransportistas list;
    list.SetConnection(conn.get());
    list.InitList();
    list.RefreshList();
    QStringList codes;
    TDataSet* ds = list.GetListDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    EXPECT_EQ(codes, (QStringList{"Mrw", "Seur"}));
}

TEST_F(Transporte, PalletListReadsTheProgramConnection)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Palets (Codigo, Descripcion) VALUES ('Eur', 'Europeo'), ('Amer', 'A')"));
    // The list gets no connection of its own here, so InitList has to take the program's main one,
    // which must be set before that call.
    SetMainConnection(conn.get());
    TluPalets list;
    list.InitList();
    EXPECT_EQ(list.Connection(), conn.get());
    list.RefreshList();
    QStringList codes;
    TDataSet* ds = list.GetListDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    EXPECT_EQ(codes, (QStringList{"Amer", "Eur"}));
    // The main connection is a global setting, so it is cleared before TearDown destroys the
    // connection it points to.
    SetMainConnection(nullptr);
}

} // namespace
