// The sales tables the general masters keep, once per backend: the
// administrative centres shared by every company (all fields required, a
// new one in "ESP", the same list in every company, no audit rows); the
// discounts by customer and product category of each company with their
// validity period (a bound counts only when set).
#include "sales/dmCentrosAdministrativos.h"
#include "sales/dmClientes.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "masters/mastersSchema.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "support/kxTestConnection.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace sales;

namespace {

// Gives each test its own connection with the framework, masters, products and sales tables,
// working as company 1 with auditing off. Components from Make are created with `owner` as their
// owner, so tests don't delete them.
class SalesMasters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process and the tests change its company and audit
        // flag, so it is copied before the first change and put back in TearDown.
        saved = Session();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, products::ProductsTables());
            CreateTables(c, SalesTables());
        });
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    // One text per row, its fields joined by "|", which is the form the expectations are written
    // in.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    template <class T>
    T* Make()
    {
        return CreateDataComponent<T>(&owner, conn.get());
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
};

// The fields that must be filled, key included. The test below clears them one by one, so a new
// required field belongs here and in FillCentre.
const char* const kCentreFields[] = {"Codigo", "Nombre", "Direccion", "Poblacion", "CPostal", "Estado", "Pais"};

// Leaves Pais alone, so a caller that has just appended a record keeps the default country; a
// caller that cleared it must set it again.
void FillCentre(TkxDataComponent* dc, const QString& code)
{
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(code);
    dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Oficina contable"));
    dc->FieldByName(QStringLiteral("Direccion"))->SetAsString(QStringLiteral("Calle Mayor 1"));
    dc->FieldByName(QStringLiteral("Poblacion"))->SetAsString(QStringLiteral("Madrid"));
    dc->FieldByName(QStringLiteral("CPostal"))->SetAsString(QStringLiteral("28001"));
    dc->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Madrid"));
}

TEST_F(SalesMasters, NewAdministrativeCentreIsInSpainAndNeedsEveryField)
{
    auto* dc = Make<TdcCentrosAdministrativos>();
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Centros Administrativos"));
    EXPECT_FALSE(dc->PerCompany());
    EXPECT_EQ(dc->GetPrimaryKeyFields(), QStringLiteral("Codigo"));
    // This one record serves the whole test: a refused Post leaves it in edition, so the loop
    // refills it instead of appending another.
    dc->AppendRecord();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Pais"))->AsString(), QStringLiteral("ESP"));
    // Each field left empty in turn refuses the post.
    for (const char* name : kCentreFields) {
        SCOPED_TRACE(name);
        // Restores the field the previous pass cleared. Otherwise Codigo would stay empty after
        // the first pass and the later ones would be refused because of it, proving nothing about
        // their own field.
        FillCentre(dc, QStringLiteral("L01"));
        dc->FieldByName(QStringLiteral("Pais"))->SetAsString(QStringLiteral("ESP"));
        dc->FieldByName(QString::fromLatin1(name))->Clear();
        EXPECT_THROW(dc->Post(), EkxBase);
        EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM CentrosAdministrativos")).isEmpty());
    }
    FillCentre(dc, QStringLiteral("L01"));
    // The last pass cleared Pais, which FillCentre does not restore. The post then shows that a
    // record refused seven times can still be stored once complete.
    dc->FieldByName(QStringLiteral("Pais"))->SetAsString(QStringLiteral("ESP"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, Direccion, Poblacion, CPostal, Estado, Pais FROM CentrosAdministrativos")),
              QStringList{"L01|Oficina contable|Calle Mayor 1|Madrid|28001|Madrid|ESP"});
}

TEST_F(SalesMasters, AdministrativeCentresAreTheSameInEveryCompanyAndNotAudited)
{
    // The audit is fully switched on, with writer, connection and session flag; otherwise an empty
    // _Audit would prove nothing about this component.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    auto* dc = Make<TdcCentrosAdministrativos>();
    dc->AppendRecord();
    // B02 is stored before A01, so the order expected from the list below cannot be the order of
    // insertion. Pais is not set in either record, so both posts rely on its default.
    FillCentre(dc, QStringLiteral("B02"));
    dc->Post();
    dc->AppendRecord();
    FillCentre(dc, QStringLiteral("A01"));
    dc->Post();
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Action FROM _Audit")).isEmpty());
    // The writer outlives this test, so it must drop the connection before TearDown destroys it.
    AuditWriter()->SetConnection(nullptr);

    for (int company : {1, 2}) {
        SCOPED_TRACE(company);
        // Both centres were entered as company 1. The company is changed before a new list is
        // made, so the pass for company 2 shows that the list does not filter by it.
        Session().CurrentCompany = company;
        TluCentrosAdministrativos list;
        list.SetConnection(conn.get());
        list.PrepareDropDown();
        EXPECT_EQ(list.KeyFieldName(), QStringLiteral("Codigo"));
        EXPECT_EQ(list.ListFieldNames(), QStringLiteral("Codigo;Nombre"));
        EXPECT_EQ(list.ModuleName(), QStringLiteral("TqzGN045"));
        QStringList codes;
        TDataSet* ds = list.GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        EXPECT_EQ(codes, (QStringList{"A01", "B02"}));
    }
}

TEST_F(SalesMasters, CategoryDiscountsBelongToTheCompanyAndCheckTheirPeriod)
{
    auto* dc = Make<TdcCategoriasDtos>();
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Dtos. por Categorias"));
    EXPECT_EQ(dc->GetPrimaryKeyFields(), QStringLiteral("CategoriaCliente;CategoriaProducto"));
    EXPECT_TRUE(dc->PerCompany());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Dto1"))->DisplayLabel(), QStringLiteral("% Dto. 1"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CategoriaCliente"))->DisplayLabel(), QStringLiteral("Cat. Cliente"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CategoriaProducto"))->DisplayLabel(), QStringLiteral("Cat. Producto"));

    const QDateTime jan(QDate(2026, 1, 1), QTime(0, 0));
    const QDateTime dec(QDate(2026, 12, 31), QTime(0, 0));
    const struct {
        QDateTime inicio, fin;
        bool accepted;
    } periods[] = {
        // A bound counts only when it is set: from the first of January on.
        {{}, {}, true}, {jan, dec, true}, {jan, jan, true}, {{}, dec, true}, {dec, jan, false}, {jan, {}, true},
    };
    int n = 0;
    for (const auto& p : periods) {
        SCOPED_TRACE(n);
        dc->AppendRecord();
        // SetText goes through the field's handling of typed text: "mayorista" is stored as
        // "Mayorista", as the rows at the end show.
        dc->FieldByName(QStringLiteral("CategoriaCliente"))->SetText(QStringLiteral("mayorista"));
        // The number gives each case its own key, so no post can fail as a duplicate. It is
        // increased here, after the trace has taken it, so trace 4 and product P4 are the same
        // case.
        dc->FieldByName(QStringLiteral("CategoriaProducto"))->SetAsString(QStringLiteral("P%1").arg(n++));
        dc->FieldByName(QStringLiteral("Dto1"))->SetAsCurrency(*Money::FromSqlText(QStringLiteral("5")));
        // An invalid QDateTime in the table means that the field is not touched, which is how the
        // cases with an open bound are made.
        if (p.inicio.isValid()) dc->FieldByName(QStringLiteral("FechaInicio"))->SetAsDateTime(p.inicio);
        if (p.fin.isValid()) dc->FieldByName(QStringLiteral("FechaFin"))->SetAsDateTime(p.fin);
        if (p.accepted) {
            dc->Post();
        } else {
            // Caught by hand because the message is checked as well as the type; ADD_FAILURE
            // reports a post that was wrongly accepted.
            try {
                dc->Post();
                ADD_FAILURE() << "posted";
            } catch (const EkxBase& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("\"Fecha Fin\" inferior a \"Fecha Inicio\" (Objeto:TdcCategoriasDtos)"));
            }
            // Drops the refused record, which is still in edition, so that the next case starts
            // from a new one.
            dc->Cancel();
        }
    }
    // P4 is missing because its period was refused. The test never sets Empresa, so the 1 comes
    // from the component, which takes the session's company.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, CategoriaCliente, CategoriaProducto FROM CategoriasDtos ORDER BY CategoriaProducto")),
              (QStringList{"1|Mayorista|P0", "1|Mayorista|P1", "1|Mayorista|P2", "1|Mayorista|P3", "1|Mayorista|P5"}));
    // The same component finds no rows once the session is in company 2.
    Session().CurrentCompany = 2;
    EXPECT_FALSE(dc->SelectAll());
}

TEST_F(SalesMasters, LibraryRegistersItsComponentsAndList)
{
    // Registration has to come first, as the lookups below find the classes by name. The
    // components are made without an owner, so the unique_ptr deletes them.
    RegisterLibraries({&Library()});
    for (const char* name : {"TdcCategoriasDtos", "TdcCentrosAdministrativos"}) {
        std::unique_ptr<TkxDataComponent> dc(CreateDataComponentByName(QString::fromLatin1(name), nullptr, conn.get()));
        EXPECT_NE(dc, nullptr) << name;
    }
    EXPECT_TRUE(static_cast<bool>(LookUpListClassByName(QStringLiteral("TluCentrosAdministrativos"))));
}

} // namespace
