// A data component's typed fields come from its table's declaration; the
// component only adds what a table cannot say. Nothing runs on a database
// here: the connection stays closed.
#include "framework/data/kxDBComponent.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

using T = TFieldType;

// One column of every kind, per company.
const TkxTableDecl& SurtidoTable()
{
    // A function-local static gives one object with one address for the whole run, which the test
    // of Table() relies on when it compares pointers. Empresa is not in the list: the trailing
    // true makes the table per company, and the tests then expect that field ahead of Codigo.
    static const TkxTableDecl t = KxTestTable(
        QStringLiteral("Surtido"),
        {NotNull(SchemaColumn("Codigo", T::String, 15)),
         SchemaColumn("Nombre", T::String, 60),
         SchemaColumn("Notas", T::Memo),
         WithDefault(SchemaColumn("Estado", T::Smallint), "0", true),
         SchemaColumn("Marcado", T::Boolean),
         NotNull(SchemaColumn("Unidades", T::Integer)),
         SchemaColumn("Bultos", T::Word),
         SchemaColumn("Contador", T::Largeint),
         SchemaColumn("Peso", T::Float),
         SchemaColumn("Precio", T::BCD),
         SchemaColumn("Coste", T::Currency),
         SchemaColumn("Alta", T::DateTime),
         SchemaColumn("Dia", T::Date),
         SchemaColumn("Hora", T::Time),
         SchemaColumn("Foto", T::Blob)},
        {QStringLiteral("Codigo")}, true);
    return t;
}

// Numbered by the database, shared by all companies.
const TkxTableDecl& NumeradaTable()
{
    // No key is passed here, yet the tests expect Id as the key, so it has to come from the
    // identity column. The flag for a company is left out as well, and PerCompany() is expected to
    // be false.
    static const TkxTableDecl t = [] {
        TkxTableDecl d = KxTestTable(QStringLiteral("Numerada"), {AsIdentity(SchemaColumn("Id", T::Integer)), SchemaColumn("Texto", T::String, 10)}, {});
        return d;
    }();
    return t;
}

// A component that takes its table's declaration as it is, with what the
// test adds in DefineFields and GetParams.
class TdcPrueba : public TkxDataComponent {
public:
    // Both functions are stored only after the base constructor has run, and a virtual call made
    // from that constructor would not reach the overrides below. GetParams and DefineFields can
    // therefore run only once the object is complete, which is why tests go through
    // CreateDataComponent.
    TdcPrueba(QObject* owner, TkxConnection* connection, std::function<void(TkxDCParams&)> params,
              std::function<void(TdcPrueba*)> define = {})
        : TkxDataComponent(owner, connection), m_params(std::move(params)), m_define(std::move(define))
    {
    }
    using TkxDataComponent::DeclaredField;

protected:
    void GetParams(TkxDCParams& p) override
    {
        CustomDefinitions = false;
        m_params(p);
    }
    void DefineFields() override
    {
        // An empty std::function throws std::bad_function_call when called, and define is empty by
        // default, so the test has to come first.
        if (m_define) m_define(this);
    }

private:
    std::function<void(TkxDCParams&)> m_params;
    std::function<void(TdcPrueba*)> m_define;
};

class DeclaredFields : public ::testing::Test {
protected:
    void SetUp() override { conn.SetBackend(TkxBackend::SQLite); }

    TdcPrueba* Make(std::function<void(TkxDCParams&)> params, std::function<void(TdcPrueba*)> define = {})
    {
        return CreateDataComponent<TdcPrueba>(&owner, &conn, std::move(params), std::move(define));
    }
    // Turns the outcome of f into text that can be compared. "<no error>" matches none of the
    // expected messages, so a missing exception fails with a readable difference. Only EkxBase and
    // its descendants are caught; another exception leaves the function and fails the test by
    // itself.
    QString ErrorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    QObject owner;
    TkxConnection conn;
};

} // namespace

TEST_F(DeclaredFields, EveryColumnGivesAFieldOfItsTypeInItsOrder)
{
    TdcPrueba* dc = Make([](TkxDCParams& p) { p.Table = &SurtidoTable(); });
    struct Case {
        const char* column;
        // A std::type_info cannot be copied, so the table holds references; the objects behind
        // typeid live until the program ends.
        const std::type_info& fieldClass;
        TFieldType type;
        int size;
        bool required;
    };
    // Order matters, since row i is compared with field i: Empresa first, then the 15 declared
    // columns, 16 rows in all. Three columns change type on the way: Boolean becomes a Smallint
    // field, Currency a BCD field and Date a DateTime field, while Time keeps its own.
    const Case cases[] = {
        {"Empresa", typeid(TkxSmallintField), T::Smallint, 0, false}, // filled by the component
        {"Codigo", typeid(TkxStringField), T::String, 15, true},
        {"Nombre", typeid(TkxStringField), T::String, 60, false},
        {"Notas", typeid(TkxMemoField), T::Memo, 0, false},
        {"Estado", typeid(TkxSmallintField), T::Smallint, 0, false}, // the database's default fills it
        {"Marcado", typeid(TkxSmallintField), T::Smallint, 0, false},
        {"Unidades", typeid(TkxIntegerField), T::Integer, 0, true},
        {"Bultos", typeid(TkxWordField), T::Word, 0, false},
        {"Contador", typeid(TkxLargeintField), T::Largeint, 0, false},
        {"Peso", typeid(TkxFloatField), T::Float, 0, false},
        {"Precio", typeid(TkxBCDField), T::BCD, 0, false},
        {"Coste", typeid(TkxBCDField), T::BCD, 0, false},
        {"Alta", typeid(TkxDateTimeField), T::DateTime, 0, false},
        {"Dia", typeid(TkxDateTimeField), T::DateTime, 0, false},
        {"Hora", typeid(TkxTimeField), T::Time, 0, false},
        {"Foto", typeid(TkxBlobField), T::Blob, 0, false},
    };
    // Has to stop the test on a mismatch, because the loop indexes the fields by the number of
    // cases and would read past the end of a shorter list.
    ASSERT_EQ(dc->DataSet()->Fields().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.column);
        TField* f = dc->DataSet()->Fields()[int(i)];
        EXPECT_EQ(f->FieldName(), QString::fromLatin1(c.column));
        // Applied to the dereferenced pointer, typeid gives the dynamic class, so the match is
        // exact: a class derived from the expected one fails too.
        EXPECT_EQ(typeid(*f), c.fieldClass);
        EXPECT_EQ(f->DataType(), c.type);
        // A size of 0 in the table means "not checked", not "must be zero"; in these cases only
        // the two string columns, 15 and 60, are compared.
        if (c.size) {
            EXPECT_EQ(f->Size(), c.size);
        }
        EXPECT_EQ(f->Required(), c.required);
    }
    // Compares pointers: the company field is the very object found by name, not a second field
    // over the same column.
    EXPECT_EQ(dc->GetCompanyField(), dc->FieldByName(QStringLiteral("Empresa")));
    EXPECT_FALSE(dc->GetCompanyField()->Visible());
    EXPECT_TRUE(dc->PerCompany());
    EXPECT_EQ(dc->TableName(), QStringLiteral("Surtido"));
    EXPECT_EQ(dc->Table(), &SurtidoTable());
}

TEST_F(DeclaredFields, TheKeyIsThePrimaryKeyLessTheCompanyUnlessTheComponentNamesOne)
{
    EXPECT_EQ(Make([](TkxDCParams& p) { p.Table = &SurtidoTable(); })->GetPrimaryKeyFields(), QStringLiteral("Codigo"));
    EXPECT_EQ(Make([](TkxDCParams& p) { p.Table = &NumeradaTable(); })->GetPrimaryKeyFields(), QStringLiteral("Id"));
    TdcPrueba* own = Make([](TkxDCParams& p) {
        p.Table = &SurtidoTable();
        // Nombre is neither the declared key nor a required column, so this shows that the
        // component's own choice replaces the declaration's instead of being joined to it.
        p.PrimaryKeyFields = QStringLiteral("Nombre");
    });
    EXPECT_EQ(own->GetPrimaryKeyFields(), QStringLiteral("Nombre"));
    TdcPrueba* numerada = Make([](TkxDCParams& p) { p.Table = &NumeradaTable(); });
    EXPECT_FALSE(numerada->PerCompany());
    EXPECT_EQ(numerada->GetCompanyField(), nullptr);
    // The column is declared as Integer; being an identity is what turns its field into AutoInc.
    // It is not required either, because its value is missing until the database gives the number.
    EXPECT_EQ(numerada->FieldByName(QStringLiteral("Id"))->DataType(), T::AutoInc);
    EXPECT_FALSE(numerada->FieldByName(QStringLiteral("Id"))->Required());
}

TEST_F(DeclaredFields, AComponentMayReadOnlySomeColumnsAndAlwaysItsCompany)
{
    TdcPrueba* dc = Make([](TkxDCParams& p) {
        p.Table = &SurtidoTable();
        // Lower case, a space after the semicolon and reversed order are deliberate input: the
        // result below still has the declaration's spelling and order, Codigo before Precio, with
        // Empresa added in front.
        p.Fields = QStringLiteral("precio; Codigo");
    });
    QStringList names;
    for (TField* f : dc->DataSet()->Fields()) names << f->FieldName();
    EXPECT_EQ(names, (QStringList{"Empresa", "Codigo", "Precio"}));
    // One unknown name is enough to refuse the component, even next to a valid one such as Codigo.
    EXPECT_EQ(ErrorOf([&] { Make([](TkxDCParams& p) {
                  p.Table = &SurtidoTable();
                  p.Fields = QStringLiteral("Codigo;Color");
              }); }),
              QStringLiteral("La tabla Surtido no declara el campo Color de esta clase (Objeto:TdcPrueba)"));
}

TEST_F(DeclaredFields, WhatTheComponentAddsIsCheckedAgainstTheDeclaration)
{
    // The component decorates declared fields of their own class.
    TdcPrueba* dc = Make([](TkxDCParams& p) { p.Table = &SurtidoTable(); },
                         [](TdcPrueba* c) {
                             // Runs inside DefineFields, so the fields of the declaration must
                             // already exist by then; otherwise there would be no Nombre to
                             // relabel.
                             c->DeclaredField<TkxStringField>(QStringLiteral("Nombre"))->SetDisplayLabel(QStringLiteral("Nombre comercial"));
                             // Surtido declares no column of this name, so it does not clash with
                             // the declaration, and the field is expected to be of the Calculated
                             // kind.
                             c->AddField(QStringLiteral("CALTotal"), T::BCD);
                         });
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Nombre"))->DisplayLabel(), QStringLiteral("Nombre comercial"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("CALTotal"))->FieldKind(), TFieldKind::Calculated);

    struct Case {
        const char* what;
        std::function<void(TdcPrueba*)> define;
        QString error;
    };
    // A wrong class and an undeclared column give the same message apart from the field's name, so
    // the text alone does not tell a maintainer which of the two happened.
    const Case cases[] = {
        {"a declared column made again", [](TdcPrueba* c) { c->AddStringField(QStringLiteral("Nombre")); },
         QStringLiteral("El campo Nombre ya está definido en la tabla Surtido (Objeto:TdcPrueba)")},
        {"a declared column taken as another class", [](TdcPrueba* c) { c->DeclaredField<TkxIntegerField>(QStringLiteral("Nombre")); },
         QStringLiteral("La tabla Surtido no declara el campo Nombre de esta clase (Objeto:TdcPrueba)")},
        {"a column the table does not declare", [](TdcPrueba* c) { c->DeclaredField(QStringLiteral("Color")); },
         QStringLiteral("La tabla Surtido no declara el campo Color de esta clase (Objeto:TdcPrueba)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exception starts in DefineFields and comes out through Make, so a wrong definition
        // shows up when the component is created and not at its first use.
        EXPECT_EQ(ErrorOf([&] { Make([](TkxDCParams& p) { p.Table = &SurtidoTable(); }, c.define); }), c.error);
    }
}

TEST_F(DeclaredFields, ATableNoLibraryDeclaresIsRefused)
{
    // Gives the table by name instead of by a pointer to its declaration, so the component has to
    // look the declaration up, and finds none.
    EXPECT_EQ(ErrorOf([&] { Make([](TkxDCParams& p) { p.TableName = QStringLiteral("SinDeclarar"); }); }),
              QStringLiteral("La tabla SinDeclarar no está declarada (Objeto:TdcPrueba)"));
}

// RaiseErrorFmt formats the message; a format its arguments do not fit is
// used as it stands; either way the component's class follows.
TEST_F(DeclaredFields, RaiseErrorFmtFormatsOrKeepsTheFormat)
{
    TdcPrueba* dc = Make([](TkxDCParams& p) { p.Table = &SurtidoTable(); });
    struct Case {
        QString format;
        VariantList args;
        QString expected;
    };
    // The first two formats fit their arguments. The third has two %s for one argument and the
    // fourth a %d for the text "x"; both come out with their placeholders untouched, not half
    // filled in.
    const std::vector<Case> cases = {
        {QStringLiteral("MasterField %s not Found."), {QStringLiteral("Cliente")}, QStringLiteral("MasterField Cliente not Found. (Objeto:TdcPrueba)")},
        {QStringLiteral("Línea %d de %s"), {Variant(3), QStringLiteral("Pedido")}, QStringLiteral("Línea 3 de Pedido (Objeto:TdcPrueba)")},
        {QStringLiteral("Falta %s y %s"), {QStringLiteral("uno")}, QStringLiteral("Falta %s y %s (Objeto:TdcPrueba)")},
        {QStringLiteral("Número %d"), {QStringLiteral("x")}, QStringLiteral("Número %d (Objeto:TdcPrueba)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        try {
            dc->RaiseErrorFmt(c.format, c.args);
            // Reached only if RaiseErrorFmt returns; without this line a call that throws nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EkxDCError& e) {
            EXPECT_EQ(e.Message(), c.expected);
        }
    }
}
