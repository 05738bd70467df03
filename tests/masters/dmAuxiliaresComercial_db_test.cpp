// The commercial masters on a real database, once per backend: captions,
// keys, required and code fields of every component and its audit rows; a
// centre's series (1 to 26, shown as a letter, required); the EAN location
// code of the EDI parties checked against EAN-13; the tariff drop-down with
// its two fixed price sources; the classification lists, each on its key.
#include "masters/dmAuxiliaresComercial.h"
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

// Drives the commercial masters the way a form would: components are created by name, filled
// through their fields and posted, and the outcome is read back with plain SQL. Lists are prepared
// on the same database and compared row by row. SetUp replaces three process-wide settings
// (session, main connection, message presenter) that the masters rely on, and TearDown puts back
// the session and the presenter and clears the connection. Registration in SetUp has to come
// before a test asks for a component or list class by its name. The presenter stands in for the
// user: it records the question and replies with whatever the test has put in answer.
class AuxiliaresComercial : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept whole, because the tests switch company and turn auditing on; without the copy
        // those changes would reach the next test in the same process.
        saved = Session();
        // The callback receives the new connection and creates the framework's tables before those
        // of the masters.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, MastersTables());
        });
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        // The tariff test prepares its list without giving it a connection, so its rows have to
        // come through this one.
        SetMainConnection(conn.get());
        RegisterAuxiliaresComercial();
        // The lambda captures the fixture and reads answer when a message arrives, so a test may
        // change the reply between two inputs. The previous presenter is kept because this one
        // must not outlive the fixture.
        presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(presenter);
        // Cleared before conn is destroyed, so that the global main connection does not point to a
        // dead object.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // A row comes back as one string with its columns joined by '|'. Null reads as "<null>", which
    // the centre test uses to tell it from empty text.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    TkxDataComponent* Make(const char* className)
    {
        // The component is handed to owner, so tests hold a plain pointer and do not delete it.
        return CreateDataComponentByName(QString::fromLatin1(className), &owner, conn.get());
    }
    // Reads in the dataset's own order without sorting, so a comparison with the result checks the
    // order too. The dataset is left at its end.
    static QStringList Column(TDataSet* ds, const QString& field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
    QStringList messages;
    // Questions are accepted unless a test changes this.
    int answer = mrOk;
    TkxMessagePresenter presenter;
};

TEST_F(AuxiliaresComercial, ComponentsNameTheirTablesCaptionsAndKeys)
{
    // The labels are split at ';' and then at ':', so neither character can appear inside a label.
    // A key of two columns is written as the component returns it, joined by ';'.
    const struct {
        const char* component;
        const char* caption;
        const char* key;
        const char* labels; // field:label pairs
    } cases[] = {
        {"TdcTarifas", "Tarifas", "Codigo", "Codigo:Código;Descripcion:Descripción"},
        {"TdcCentros", "Centros", "Codigo",
         "Codigo:Código;Almacen:Almacen;Serie:Serie;CentroContable:Centro Contable;"
         "CambioTarifaSiTotalUnidadesEsSuperiorA:Cambiar Tarifa si Total Unidades es Superior a;"
         "CambioTarifaNombre:Cambio Tarifa Nombre"},
        {"TdcTablasClasificacion", "Tablas Clasificación", "Tabla;Codigo", "Tabla:Tabla;Codigo:Código"},
        {"TdcPedidosPeriocidad", "Periocidad Pedidos", "Codigo", "Codigo:Código;Descripcion:Descripción"},
        {"TdcActividades", "Actividades", "Codigo", "Codigo:Código"},
        {"TdcEmpleados", "Empleados", "Codigo", "Codigo:Codigo;Nombre:Nombre;Comentario:Comentario"},
        {"TdcCentralesCompra", "EDI - Centrales Compra", "Codigo", "Codigo:Código;EAN:EAN"},
        {"TdcPuntosOperacionales", "Puntros Operacionales (EDI)", "Codigo", "Codigo:Código;EAN:EAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = Make(c.component);
        // Stops the test here, since the lines below dereference the pointer.
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->GetCaption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dc->GetPrimaryKeyFields(), QString::fromLatin1(c.key));
        EXPECT_TRUE(dc->PerCompany());
        for (const QString& pair : QString::fromUtf8(c.labels).split(u';')) {
            const QStringList p = pair.split(u':');
            EXPECT_EQ(dc->FieldByName(p[0])->DisplayLabel(), p[1]);
        }
    }
}

// The key columns are required by their declaration.
TEST_F(AuxiliaresComercial, RequiredCodeAndNewOnlyFields)
{
    // The flags are independent, and the table holds the combinations: the employee's Codigo is
    // required without being a code field, Almacen is a code field without being required, and of
    // the two key columns of TdcTablasClasificacion just Codigo is limited to new records.
    const struct {
        const char* component;
        const char* field;
        bool required, code, newOnly;
    } cases[] = {
        {"TdcTarifas", "Codigo", true, true, true},
        {"TdcCentros", "Codigo", true, true, true},
        {"TdcCentros", "Serie", true, false, false},
        {"TdcCentros", "Almacen", false, true, false},
        {"TdcCentros", "CentroContable", false, true, false},
        {"TdcTablasClasificacion", "Tabla", true, true, false},
        {"TdcTablasClasificacion", "Codigo", true, true, true},
        {"TdcPedidosPeriocidad", "Codigo", true, true, true},
        {"TdcActividades", "Codigo", true, true, false},
        {"TdcEmpleados", "Codigo", true, false, false},
        {"TdcCentralesCompra", "Codigo", true, true, false},
        {"TdcCentralesCompra", "EAN", true, false, false},
        {"TdcPuntosOperacionales", "Codigo", true, true, false},
        {"TdcPuntosOperacionales", "EAN", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        TkxDataComponent* dc = Make(c.component);
        TField* f = dc->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->Required(), c.required);
        EXPECT_EQ(GetFieldAnnex(f)->IsCode(), c.code);
        // The newOnly column stands for InputKind being exactly 2; the other kinds are not told
        // apart here.
        EXPECT_EQ(GetFieldAnnex(f)->InputKind == 2, c.newOnly);
    }
}

TEST_F(AuxiliaresComercial, EveryComponentIsPerCompanyAndWritesTheAuditTrail)
{
    // The fill text gives the key and the other required fields, without which Post would refuse
    // the record: Serie for centres, EAN for the two EDI parties. Empresa is left out on purpose,
    // because the component has to supply it.
    const struct {
        const char* component;
        const char* table;
        const char* fill; // field=value;...
    } cases[] = {
        {"TdcTarifas", "Tarifas", "Codigo=T1"},
        {"TdcCentros", "Centros", "Codigo=C1;Serie=A"},
        {"TdcTablasClasificacion", "TablasClasificacion", "Tabla=CL01;Codigo=K1"},
        {"TdcPedidosPeriocidad", "PedidosPeriocidad", "Codigo=P1"},
        {"TdcActividades", "Actividades", "Codigo=A1"},
        {"TdcEmpleados", "Empleados", "Codigo=E1"},
        {"TdcCentralesCompra", "CentralesCompra", "Codigo=C1;EAN=8412345678905"},
        {"TdcPuntosOperacionales", "PuntosOperacionales", "Codigo=P1;EAN=8412345678905"},
    };
    // The audit component has to exist before AuditWriter() is given its connection, and auditing
    // is switched on last because SetUp turned it off.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const QString table = QString::fromLatin1(c.table);
        TkxDataComponent* dc = Make(c.component);
        dc->AppendRecord();
        for (const QString& pair : QString::fromLatin1(c.fill).split(u';')) {
            const QStringList p = pair.split(u'=');
            dc->FieldByName(p[0])->SetAsString(p[1]);
        }
        dc->Post();
        // Another company's row is not seen.
        Session().CurrentCompany = 2;
        // SelectAll tells whether it found rows. With company 2 current it must return false
        // although the table holds the row just posted.
        EXPECT_FALSE(dc->SelectAll());
        Session().CurrentCompany = 1;
        // Needed before Delete as well: the select for company 2 left the component empty, and
        // this one brings it back to the row to be deleted.
        EXPECT_TRUE(dc->SelectAll());
        // Read without a company filter. The 1 comes from the session's current company, as the
        // fill text does not name it.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa FROM %1").arg(table)), QStringList{"1"});
        dc->Delete();
        EXPECT_TRUE(Rows(QStringLiteral("SELECT Empresa FROM %1").arg(table)).isEmpty());
        // In order of Id the posted insert leaves action 0 and the delete leaves 2. The two
        // selects in between must add nothing.
        EXPECT_EQ(Rows(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = '%1' ORDER BY Id").arg(table)),
                  (QStringList{"0", "2"}));
    }
    // The writer is global and would otherwise keep the connection that TearDown destroys.
    AuditWriter()->SetConnection(nullptr);
}

TEST_F(AuxiliaresComercial, CentreSeriesIsALetterFromOneToTwentySix)
{
    TkxDataComponent* dc = Make("TdcCentros");
    dc->AppendRecord();
    // Typed in lower case and stored as "Norte", as the last check of this test shows: SetText
    // adjusts the capitals of this code.
    dc->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("norte"));
    TField* serie = dc->FieldByName(QStringLiteral("Serie"));
    // Without a series the centre is not saved.
    EXPECT_THROW(dc->Post(), EkxBase);
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM Centros")).isEmpty());
    const struct {
        int value;
        bool accepted;
        const char* shown;
    } cases[] = {{1, true, "A"}, {3, true, "C"}, {26, true, "Z"}, {0, false, ""}, {27, false, ""}, {-1, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // 2 is not among the cases, so an accepted value visibly replaces it and a refused one
        // visibly leaves it alone.
        serie->SetAsInteger(2);
        if (c.accepted) {
            serie->SetAsInteger(c.value);
            EXPECT_EQ(serie->DisplayText().trimmed(), QString::fromLatin1(c.shown));
        } else {
            // 0 and 27 lie just outside the range. The assignment itself throws, before a Post is
            // involved.
            EXPECT_THROW(serie->SetAsInteger(c.value), EkxBase);
            EXPECT_EQ(serie->AsInteger(), 2);
        }
    }
    // The letter typed gives the series.
    serie->SetText(QStringLiteral("C"));
    // C is the third letter, so the field holds 3, and 3 is what the table stores.
    EXPECT_EQ(serie->AsInteger(), 3);
    // Two spaces here and a null string on the next line are both stored as null, not as empty
    // text.
    dc->FieldByName(QStringLiteral("Almacen"))->SetText(QStringLiteral("  "));
    dc->FieldByName(QStringLiteral("CambioTarifaNombre"))->SetText(QString());
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Serie, Almacen, CambioTarifaNombre FROM Centros")),
              QStringList{"Norte|3|<null>|<null>"});
}

// The expected validity is python-stdnum's (Debian python3-stdnum 1.18):
// stdnum.ean.is_valid on a text of 13 characters.
TEST_F(AuxiliaresComercial, EANOfTheEDIPartiesIsCheckedAsEAN13)
{
    // The refused codes fail in different ways: a wrong check digit, a letter, 14 characters, 12
    // characters, and a space inside 13. For 590123412345 the digits weighted 1 and 3 in turn add
    // up to 83, so the check digit is 7; the same code ending in 0 is therefore wrong.
    const struct {
        const char* typed;
        bool valid;
    } codes[] = {
        {"8412345678905", true},  {"4006381333931", true},   {"8437000123453", true},   {"0012345678905", true},
        {"5901234123457", true},  {"8437000123450", false},  {"5901234123450", false},  {"843700012345X", false},
        {"84370001234530", false}, {"841234567890", false}, {"8437000 23453", false},
    };
    for (const char* component : {"TdcCentralesCompra", "TdcPuntosOperacionales"}) {
        TkxDataComponent* dc = Make(component);
        dc->AppendRecord();
        TField* ean = dc->FieldByName(QStringLiteral("EAN"));
        for (const auto& c : codes) {
            SCOPED_TRACE(std::string(component) + " " + c.typed);
            const QString typed = QString::fromLatin1(c.typed);
            // Accepted: valid at once, invalid after the user confirms.
            messages.clear();
            answer = mrOk;
            ean->SetText(typed);
            EXPECT_EQ(ean->AsString(), typed);
            EXPECT_EQ(messages, c.valid ? QStringList() : QStringList{QStringLiteral("EAN: Valor Incorrecto")});
            // Refused: the input is abandoned silently, the field keeps its value.
            ean->SetAsString(QStringLiteral("previo"));
            messages.clear();
            answer = mrCancel;
            if (c.valid) {
                // The reply is mrCancel, yet the value goes in, because a valid code raises no
                // question.
                ean->SetText(typed);
                EXPECT_EQ(ean->AsString(), typed);
            } else {
                // EAbort is the quiet way out: the user has already seen the question, so no
                // second error follows.
                EXPECT_THROW(ean->SetText(typed), EAbort);
                EXPECT_EQ(ean->AsString(), QStringLiteral("previo"));
            }
        }
        // Blank input clears the field to null without a question.
        messages.clear();
        // The reply is still mrCancel from the loop, so a question at this point would abort the
        // input.
        ean->SetText(QStringLiteral("   "));
        EXPECT_TRUE(ean->IsNull());
        EXPECT_TRUE(messages.isEmpty());
        // The record has no Codigo and is not meant to be saved; Cancel drops it.
        dc->Cancel();
    }
}

TEST_F(AuxiliaresComercial, TariffDropDownAddsTheTwoFixedPriceSources)
{
    // Company 2's tariff must stay out of the list, but it counts in the table total checked at
    // the end.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Tarifas (Empresa, Codigo, Descripcion) VALUES "
                                       "(1, 'PVP', 'Venta al público'), (1, 'MAYOR', 'Mayoristas'), (2, 'OTRA', 'Ajena')"));
    TluTarifas list;
    // The second round shows that preparing the list again does not add the fixed entries twice:
    // there are still 4 rows, two from the table and two fixed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        list.PrepareDropDown();
        TDataSet* ds = list.GetListDataSet();
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(list.KeyFieldName(), QStringLiteral("Codigo"));
        EXPECT_EQ(list.ListFieldNames(), QStringLiteral("Codigo;Descripcion"));
        EXPECT_EQ(list.ModuleName(), QStringLiteral("TqzGN004"));
        QStringList rows;
        for (ds->First(); !ds->Eof(); ds->Next())
            rows << ds->FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                        ds->FieldByName(QStringLiteral("Descripcion"))->AsString();
        ASSERT_EQ(rows.size(), 4);
        // The company's two tariffs (no order asked for), then the fixed entries.
        QStringList own = rows.mid(0, 2);
        // Sorted here because the list promises no order for the table's rows; the fixed entries
        // below are compared in place.
        own.sort();
        EXPECT_EQ(own, (QStringList{"MAYOR|Mayoristas", "PVP|Venta al público"}));
        EXPECT_EQ(rows.mid(2), (QStringList{"TARIFACOMPRA|Tarifa de Compra del producto sin Dtos.",
                                            "COSTENETO|Coste Neto del Producto"}));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("Codigo"))->DisplayWidth(), 15);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("Descripcion"))->DisplayWidth(), 35);
        DoneListOf(&list);
    }
    // The fixed entries live in the list only.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Tarifas")), QStringList{"3"});
}

TEST_F(AuxiliaresComercial, ClassificationListsShowTheRowsOfTheirKey)
{
    // B is inserted before A, so the expected "A;B" also proves the order by code. Z has the right
    // Tabla but belongs to company 2 and must not appear.
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO TablasClasificacion (Empresa, Tabla, Codigo, Descripcion) VALUES "
        "(1, 'CL01', 'B', 'b'), (1, 'CL01', 'A', 'a'), (1, 'CL02', 'C2', 'c'), (1, 'PR01', 'P1', 'p'), "
        "(1, 'PR02', 'P2', 'p'), (1, 'PV01', 'V1', 'v'), (1, 'PV02', 'V2', 'v'), (2, 'CL01', 'Z', 'z')"));
    // Together with the rows above, the codes tell which Tabla a list reads: A and B exist under
    // CL01, so that is the key of TluCTC_Cliente1, while C2 leads TluCTC_Cliente2 to CL02.
    const struct {
        const char* list;
        const char* window;
        const char* codes;
    } cases[] = {
        {"TluCTC_Cliente1", "TqzGN017", "A;B"},   {"TluCTC_Cliente2", "TqzGN018", "C2"},
        {"TluCTC_Producto1", "TqzGN019", "P1"},   {"TluCTC_Producto2", "TqzGN020", "P2"},
        {"TluCTC_Proveedor1", "TqzGN021", "V1"},  {"TluCTC_Proveedor2", "TqzGN022", "V2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, LookUpListClassByName(QString::fromLatin1(c.list))));
        ASSERT_NE(list, nullptr);
        // SetConnection is called through the derived type. The cast is unchecked, so a list added
        // to this table must derive from TkxDataComponentLookUpList.
        static_cast<TkxDataComponentLookUpList*>(list.get())->SetConnection(conn.get());
        list->PrepareDropDown();
        EXPECT_EQ(list->KeyFieldName(), QStringLiteral("Codigo"));
        EXPECT_EQ(list->ListFieldNames(), QStringLiteral("Codigo;Descripcion"));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.window));
        EXPECT_EQ(Column(list->GetListDataSet(), QStringLiteral("Codigo")), QString::fromLatin1(c.codes).split(u';'));
    }
    // The common list selects nothing itself.
    TluTablasClasificacion base;
    base.SetConnection(conn.get());
    base.PrepareDropDown();
    // Passes for a closed dataset and for an open one without rows; what must not happen is that
    // rows show.
    EXPECT_FALSE(base.GetListDataSet()->Active() && !base.GetListDataSet()->IsEmpty());
}

TEST_F(AuxiliaresComercial, ListsOfAllRowsByCode)
{
    // Inserted out of order, and company 2's '05' would sort first if it got in, so the expected
    // "10", "20" checks both the order and the company filter.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Serie) VALUES "
                                       "(1, '20', 'Sur', 1), (1, '10', 'Norte', 2), (2, '05', 'Ajeno', 1)"));
    const struct {
        const char* list;
        const char* window;
    } cases[] = {{"TluCentros", "TqzGN032"},
                 {"TluPedidosPeriocidad", "TqzGN033"},
                 {"TluActividades", "TqzGN036"},
                 {"TluCentralesCompra", "TqzGN026"},
                 {"TluPuntosOperacionales", "TqzGN027"}};
    // Apart from Centros the tables are empty here; the loop checks what a list declares, not its
    // rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, LookUpListClassByName(QString::fromLatin1(c.list))));
        ASSERT_NE(list, nullptr);
        static_cast<TkxDataComponentLookUpList*>(list.get())->SetConnection(conn.get());
        list->PrepareDropDown();
        EXPECT_EQ(list->KeyFieldName(), QStringLiteral("Codigo"));
        EXPECT_EQ(list->ListFieldNames(), QStringLiteral("Codigo;Descripcion"));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.window));
    }
    TluCentros centros;
    centros.SetConnection(conn.get());
    centros.PrepareDropDown();
    EXPECT_EQ(Column(centros.GetListDataSet(), QStringLiteral("Codigo")), (QStringList{"10", "20"}));
}

} // namespace
