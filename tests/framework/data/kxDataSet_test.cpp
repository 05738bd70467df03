#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

namespace {

// A field of type F named name, added to ds.
template <class F>
F* AddField(TDataSet& ds, const char* name)
{
    auto* f = new F(&ds);
    f->SetFieldName(QString::fromLatin1(name));
    f->SetDataSet(&ds);
    return f;
}

// A memory dataset with a code, a name, an amount and a calculated field.
class People : public ::testing::Test {
protected:
    void SetUp() override
    {
        code = AddField<TIntegerField>(ds, "Codigo");
        name = AddField<TStringField>(ds, "Nombre");
        amount = AddField<TBCDField>(ds, "Importe");
        twice = new TBCDField(&ds);
        twice->SetFieldName(QStringLiteral("Doble"));
        twice->SetFieldKind(TFieldKind::Calculated);
        twice->SetDataSet(&ds);
        ds.OnCalcFields = [this](TDataSet*) { twice->SetAsCurrency(amount->AsCurrency() * 2); };
        ds.Open();
        for (auto [c, n, a] : {std::tuple{3, "carmen", "30"}, {1, "Álvaro", "10.5"}, {2, "beatriz", "20"}}) {
            ds.Append();
            code->SetValue(c);
            name->SetAsString(QString::fromUtf8(n));
            amount->SetAsString(QString::fromLatin1(a));
            ds.Post();
        }
    }

    TDataSet ds;
    TField *code, *name, *amount, *twice;
};

} // namespace

TEST_F(People, NavigatesWithBofAndEof)
{
    ASSERT_EQ(ds.RecordCount(), 3);
    ds.First();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(code->AsInteger(), 3);
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    ds.Next();
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.MoveBy(-5), -2);
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(2);
    EXPECT_EQ(code->AsInteger(), 1);
}

TEST_F(People, CalculatedFieldsFollowTheRecord)
{
    ds.Locate(QStringLiteral("Codigo"), 1);
    EXPECT_EQ(twice->AsCurrency().ToSqlText(), QStringLiteral("21"));
    ds.Edit();
    amount->SetAsCurrency(Money::FromInt(7));
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(14));
    ds.Cancel();
    EXPECT_EQ(twice->AsCurrency().ToSqlText(), QStringLiteral("21"));
    EXPECT_THROW(twice->SetAsCurrency(Money::FromInt(1)), EDatabaseError); // not in edit mode
}

// While a record is edited its calculated fields are computed when one
// of them is read, or once at the post: not after every change.
TEST_F(People, CalculatedFieldsAreComputedWhenReadNotAtEveryChange)
{
    int runs = 0;
    ds.OnCalcFields = [this, &runs](TDataSet*) {
        ++runs;
        twice->SetAsCurrency(amount->AsCurrency() * 2);
    };
    ds.Locate(QStringLiteral("Codigo"), 2);
    ds.Edit();
    for (int v : {1, 2, 3, 4}) amount->SetAsCurrency(Money::FromInt(v));
    name->SetAsString(QStringLiteral("otra"));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(8));
    EXPECT_EQ(twice->AsString(), QStringLiteral("8"));
    EXPECT_EQ(runs, 1);
    amount->SetAsCurrency(Money::FromInt(5));
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(10));
    EXPECT_EQ(runs, 2);
    amount->SetAsCurrency(Money::FromInt(6));
    ds.Post();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(12));

    // A failing calculation is tried again at the next read.
    bool fail = true;
    ds.OnCalcFields = [&](TDataSet*) {
        if (fail) throw EDatabaseError(QStringLiteral("sin datos"));
        twice->SetAsCurrency(amount->AsCurrency() * 2);
    };
    ds.Edit();
    amount->SetAsCurrency(Money::FromInt(7));
    EXPECT_THROW(twice->AsCurrency(), EDatabaseError);
    fail = false;
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(14));
    ds.Cancel();
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(12));
}

// A change of a field the calculation did not read leaves the calculated
// fields as they are (a stamp set before a post costs no calculation); a
// field read only under a condition counts once the condition read it.
TEST_F(People, OnlyAChangeOfAFieldTheCalculationReadComputesItAgain)
{
    int runs = 0;
    ds.OnCalcFields = [this, &runs](TDataSet*) {
        ++runs;
        const Money a = amount->AsCurrency();
        twice->SetAsCurrency(a > Money::FromInt(100) ? Money::FromInt(name->AsString().size()) : a * 2);
    };
    ds.Locate(QStringLiteral("Codigo"), 2);
    ds.Edit();
    amount->SetAsCurrency(Money::FromInt(6));
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(12));
    const int afterAmount = runs;
    name->SetAsString(QStringLiteral("otra"));
    code->SetValue(9);
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(12));
    EXPECT_EQ(runs, afterAmount);
    ds.Post();
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(12));

    // Over a hundred the name counts, and a change of it is seen.
    ds.Edit();
    amount->SetAsCurrency(Money::FromInt(200));
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(4));
    name->SetAsString(QStringLiteral("cristina"));
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(8));
    ds.Post();
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(8));
    ds.Edit();
    name->SetAsString(QStringLiteral("eva"));
    ds.Post();
    EXPECT_EQ(twice->AsCurrency(), Money::FromInt(3));
}

// Fields are found by their exact name, else in any letter case; of two
// fields of one name the first; under a new name once renamed.
TEST_F(People, FieldsAreFoundByNameInAnyCase)
{
    EXPECT_EQ(ds.FindField(QStringLiteral("Nombre")), name);
    EXPECT_EQ(ds.FindField(QStringLiteral("NOMBRE")), name);
    EXPECT_EQ(ds.FindField(QStringLiteral("nombre")), name);
    EXPECT_EQ(ds.FindField(QStringLiteral("Nombres")), nullptr);
    ds.Close();
    auto* second = AddField<TStringField>(ds, "Nombre");
    auto* lower = AddField<TStringField>(ds, "importe");
    EXPECT_EQ(ds.FindField(QStringLiteral("Nombre")), name);
    EXPECT_EQ(ds.FindField(QStringLiteral("importe")), lower); // the exact spelling first
    EXPECT_EQ(ds.FindField(QStringLiteral("IMPORTE")), amount);
    // The same characters asked for again after a rename.
    const QString asked = QStringLiteral("Nombre");
    EXPECT_EQ(ds.FindField(asked), name);
    name->SetFieldName(QStringLiteral("Apodo"));
    EXPECT_EQ(ds.FindField(asked), second);
    EXPECT_EQ(ds.FindField(QStringLiteral("apodo")), name);
    // A text built at run time that lands where an earlier one lay.
    for (const char* n : {"Codigo", "Apodo", "Doble", "codigo"}) {
        const QString built = QString::fromLatin1(n);
        EXPECT_EQ(ds.FindField(built)->FieldName().compare(built, Qt::CaseInsensitive), 0) << n;
    }
}

TEST_F(People, CancelAndDeleteKeepTheRestIntact)
{
    ds.Last();
    ds.Edit();
    name->SetAsString(QStringLiteral("cambiado"));
    EXPECT_TRUE(ds.Modified());
    ds.Cancel();
    EXPECT_EQ(name->AsString(), QStringLiteral("beatriz"));
    ds.Insert();
    code->SetValue(9);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.First();
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(code->AsInteger(), 1);
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(code->AsInteger(), 1);
}

TEST_F(People, LocateAndSortOnTheLoadedRecords)
{
    struct Case { const char* fields; Variant values; int options; bool found; int code; };
    const Case cases[] = {
        {"Nombre", QStringLiteral("BEATRIZ"), 0, false, 0},
        {"Nombre", QStringLiteral("BEATRIZ"), loCaseInsensitive, true, 2},
        {"Nombre", QStringLiteral("álv"), loCaseInsensitive | loPartialKey, true, 1},
        {"Codigo;Nombre", VarArrayOf({3, QStringLiteral("carmen")}), 0, true, 3},
        {"Codigo;Nombre", VarArrayOf({3, QStringLiteral("otro")}), 0, false, 0},
        {"Importe", Money::FromInt(20), 0, true, 2},
        {"Codigo", QStringLiteral("2"), 0, true, 2},
    };
    for (const Case& c : cases) {
        ds.First();
        EXPECT_EQ(ds.Locate(QString::fromLatin1(c.fields), c.values, c.options), c.found) << c.fields;
        if (c.found) {
            EXPECT_EQ(code->AsInteger(), c.code) << c.fields;
        }
    }
    ds.SortBy(QStringLiteral("Nombre"));
    QStringList order;
    for (ds.First(); !ds.Eof(); ds.Next()) order << name->AsString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("Álvaro"), QStringLiteral("beatriz"), QStringLiteral("carmen")}));
    ds.SortBy(QStringLiteral("Importe DESC"));
    EXPECT_EQ(code->AsInteger(), 3);
}

TEST_F(People, FieldInputIsCheckedAndValidated)
{
    ds.First();
    ds.Edit();
    EXPECT_THROW(code->SetAsString(QStringLiteral("x1")), EDatabaseError);
    amount->SetAsString(QStringLiteral("1.234,56"));
    EXPECT_EQ(amount->AsCurrency().ToSqlText(), QStringLiteral("1234.56"));
    EXPECT_EQ(amount->DisplayText(), QStringLiteral("1.234,56"));
    name->OnValidate = [](TField* f) {
        if (f->AsString().isEmpty()) throw EkxDCError(QStringLiteral("Nombre: vacío"));
    };
    EXPECT_THROW(name->SetAsString(QString()), EkxDCError);
    EXPECT_EQ(name->AsString(), QStringLiteral("carmen")); // the refused value does not stay
    name->SetRequired(true);
    ds.Post();
    ds.Append();
    EXPECT_THROW(ds.Post(), EDatabaseError); // a required field is empty
    ds.Cancel();
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NoExiste")), EDatabaseError);
}

// A field whose change handler answers a new value only: a rule writing
// back the value the field holds (the same amount, text or empty) sets off
// nothing, while the record still counts as changed. Other fields' handlers
// run at every write.
TEST_F(People, TheChangeHandlerRunsOnlyWhenTheValueChanged)
{
    QStringList changes;
    for (TField* f : {code, name, amount}) {
        f->OnChange = [&changes](TField* field) { changes << field->FieldName() + u'=' + field->AsString(); };
        f->ChangeOnNewValueOnly = true;
    }
    ds.First(); // carmen, 30
    ds.Edit();
    amount->SetValue(Variant(Money::FromInt(30)));
    EXPECT_TRUE(ds.Modified());
    EXPECT_TRUE(changes.isEmpty());
    const struct {
        TField* field;
        Variant value;
        bool runs;
    } cases[] = {
        {amount, Variant(Money::FromInt(30)), false},      // the same amount
        {amount, Variant(QStringLiteral("30,00")), false}, // typed in another form
        {amount, Variant(Money::FromInt(0)), true},
        {amount, Variant(Money::FromInt(0)), false},
        {amount, Variant::Null(), true},                   // 0 and empty differ
        {amount, Variant::Null(), false},
        {name, Variant(QStringLiteral("carmen")), false},
        {name, Variant(QStringLiteral("Carmen")), true},   // letter case is a change
        {code, Variant(3), false},
        {code, Variant(4), true},
    };
    for (const auto& c : cases) {
        changes.clear();
        c.field->SetValue(c.value);
        EXPECT_EQ(changes.size(), c.runs ? 1 : 0) << c.field->FieldName().toStdString() << " " << c.value.ToString().toStdString();
    }
    ds.Post();
    // A new record: setting an empty field empty is no change either.
    ds.Append();
    changes.clear();
    name->SetValue(Variant::Null());
    EXPECT_TRUE(changes.isEmpty());
    name->SetAsString(QStringLiteral("dora"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("Nombre=dora")});
    // Without the switch the same value runs the handler again.
    name->ChangeOnNewValueOnly = false;
    changes.clear();
    name->SetAsString(QStringLiteral("dora"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("Nombre=dora")});
    ds.Cancel();
}

TEST_F(People, ClearingTheSortRestoresTheArrivalOrder)
{
    ds.SortBy(QStringLiteral("Codigo"));
    EXPECT_EQ(code->AsInteger(), 1);
    ds.Append();
    code->SetValue(0);
    ds.Post();
    ds.ClearSort();
    EXPECT_TRUE(ds.SortText().isEmpty());
    EXPECT_EQ(code->AsInteger(), 0); // on the last record: the one appended last
    QList<int> order;
    for (ds.First(); !ds.Eof(); ds.Next()) order << code->AsInteger();
    EXPECT_EQ(order, (QList<int>{3, 1, 2, 0}));
}

TEST(DataSetSort, TextsInSpanishOrderCaseAsideAndStable)
{
    // The Spanish alphabet: ñ follows n; accents and case do not decide
    // before the letters do; texts equal but for case keep their order.
    TDataSet ds;
    auto* code = AddField<TIntegerField>(ds, "Codigo");
    auto* group = AddField<TIntegerField>(ds, "Grupo");
    auto* name = AddField<TStringField>(ds, "Nombre");
    ds.Open();
    const std::tuple<int, int, const char*> rows[] = {{1, 2, "zorro"}, {2, 1, "Ñandú"}, {3, 2, "nube"}, {4, 1, "árbol"},
                                                      {5, 2, "Álamo"}, {6, 1, "oso"},   {7, 2, "ñu"},   {8, 1, "Nata"},
                                                      {9, 2, "nata"},  {10, 1, nullptr}};
    for (const auto& [c, g, n] : rows) {
        ds.Append();
        code->SetValue(c);
        group->SetValue(g);
        if (n) name->SetAsString(QString::fromUtf8(n));
        ds.Post();
    }
    struct Case {
        const char* order;
        QList<int> codes;
    };
    const Case cases[] = {
        {"Nombre", {10, 5, 4, 8, 9, 3, 2, 7, 6, 1}},
        {"Nombre DESC", {1, 6, 7, 2, 3, 8, 9, 4, 5, 10}},
        {"Grupo;Nombre DESC", {6, 2, 8, 4, 10, 1, 7, 3, 9, 5}},
    };
    for (const Case& c : cases) {
        ds.SortBy(QString::fromLatin1(c.order));
        QList<int> codes;
        for (ds.First(); !ds.Eof(); ds.Next()) codes << code->AsInteger();
        EXPECT_EQ(codes, c.codes) << c.order;
        ds.ClearSort();
    }
}

TEST(DateTimeFieldText, DayMonthYearAndTheTimeWhenThereIsOne)
{
    TDataSet ds;
    const struct {
        TFieldType Tipo;
        QDateTime Valor;
        const char* Texto;
    } casos[] = {
        {TFieldType::DateTime, QDateTime(QDate(2026, 3, 5), QTime(0, 0)), "05-03-2026"},
        {TFieldType::DateTime, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 999)), "31-12-2026 23:59:58"},
        {TFieldType::DateTime, QDateTime(QDate(987, 1, 2), QTime(8, 7, 6, 500)), "02-01-0987 08:07:06"},
        {TFieldType::DateTime, QDateTime(QDate(5, 11, 30), QTime(0, 0)), "30-11-0005"},
        {TFieldType::DateTime, QDateTime(QDate(9999, 12, 31), QTime(0, 0, 1)), "31-12-9999 00:00:01"},
        {TFieldType::Date, QDateTime(QDate(2024, 2, 29), QTime(10, 0)), "29-02-2024"},
        {TFieldType::Time, QDateTime(QDate(1899, 12, 30), QTime(13, 4, 5)), "13:04:05"},
        {TFieldType::DateTime, QDateTime(), ""},
    };
    std::vector<TField*> campos;
    for (size_t i = 0; i < std::size(casos); ++i) {
        TField* f = CreateDefaultField(&ds, casos[i].Tipo);
        f->SetFieldName(QStringLiteral("F%1").arg(i));
        f->SetDataSet(&ds);
        campos.push_back(f);
    }
    ds.Open();
    ds.Append();
    for (size_t i = 0; i < std::size(casos); ++i)
        if (casos[i].Valor.isValid()) campos[i]->SetAsDateTime(casos[i].Valor);
    ds.Post();
    for (size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(campos[i]->DisplayText().toStdString(), casos[i].Texto) << i;
        EXPECT_EQ(campos[i]->Text().toStdString(), casos[i].Texto) << i;
    }
}

// A record appended with its values at once is the record Append, each
// field's SetValue and Post make: each value in its field's type, the
// fields beyond the values null, the record current and posted, after the
// earlier ones in the arrival order; with a handler or a listening control
// the same steps run, so the handler and the control hear each of them.
TEST(DataSetAppendValues, TheRecordIsTheOneAppendSetValueAndPostMake)
{
    struct TCaso {
        const char* Nombre;
        bool OnChange, AfterPost, Listener;
        int Cambios, Posts; // OnChange calls, AfterPost calls
        bool OyeCampos;     // the listener hears the fields change one by one
    } casos[] = {
        {"nothing listens", false, false, false, 0, 0, false},
        {"a field's change handler", true, false, false, 1, 0, false},
        {"an after-post handler", false, true, false, 0, 1, false},
        {"a control that follows the dataset", false, false, true, 0, 0, true},
    };
    for (const TCaso& c : casos) {
        TDataSet ds;
        auto* code = AddField<TIntegerField>(ds, "Codigo");
        auto* name = AddField<TStringField>(ds, "Nombre");
        auto* amount = AddField<TBCDField>(ds, "Importe");
        auto* extra = AddField<TStringField>(ds, "Extra");
        ds.Open();
        ds.Append();
        code->SetValue(9);
        ds.Post();
        int cambios = 0, posts = 0, camposOidos = 0;
        if (c.OnChange) name->OnChange = [&](TField*) { ++cambios; };
        if (c.AfterPost) ds.AfterPost = [&](TDataSet*) { ++posts; };
        if (c.Listener)
            ds.AddListener([&](TDataChange change, TField*) {
                if (change == TDataChange::FieldChanged) ++camposOidos;
            });
        const Variant valores[] = {Variant(QStringLiteral("7")), Variant(12), Variant(Money::FromUnits(105000))};
        ds.AppendValues(valores);
        SCOPED_TRACE(c.Nombre);
        EXPECT_EQ(ds.State(), TDataSetState::Browse);
        EXPECT_FALSE(ds.Modified());
        ASSERT_EQ(ds.RecordCount(), 2);
        EXPECT_EQ(ds.RecNo(), 2);
        const TRowValues& fila = ds.RecordValues(1);
        EXPECT_EQ(fila[0].Type(), TVarType::Int);
        EXPECT_EQ(code->AsInteger(), 7);
        EXPECT_EQ(fila[1].Type(), TVarType::String);
        EXPECT_EQ(name->AsString(), QStringLiteral("12"));
        EXPECT_EQ(amount->AsCurrency(), Money::FromUnits(105000));
        EXPECT_TRUE(extra->IsNull());
        EXPECT_EQ(cambios, c.Cambios);
        EXPECT_EQ(posts, c.Posts);
        EXPECT_EQ(camposOidos, c.OyeCampos ? 3 : 0);
        ds.SortBy(QStringLiteral("Codigo"));
        ds.ClearSort();
        QList<int> orden;
        for (ds.First(); !ds.Eof(); ds.Next()) orden << code->AsInteger();
        EXPECT_EQ(orden, (QList<int>{9, 7}));
    }
}
