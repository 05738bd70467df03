/*
 * Checks how the Tkx field classes, with the annex that holds their extra settings, turn typed
 * text into stored values and stored values into shown text. A typical test adds its fields to the
 * fixture's dataset, opens it and appends a record, then sets formats or annex flags and compares
 * Value, Text and DisplayText. Refused input is checked through the wording of the exception, and
 * often through the old value that must survive it. Expected texts follow Spanish habits: a
 * decimal comma, dots between thousands and day-month-year dates. The free routines on option
 * lists need no dataset, so they run outside the fixture.
 */
#include "framework/data/kxFields.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <gtest/gtest.h>

namespace {

// A memory dataset with the fields a test declares, open and appending one record.
class FieldsTest : public ::testing::Test {
protected:
    // The dataset goes in as the first constructor argument and the pointer is not deleted by the
    // tests. Tests that write values add their fields before they open the dataset.
    template <class F, class... Args>
    F* Add(const QString& name, Args&&... args)
    {
        // Extra arguments follow the dataset, so the same class can be built as a date field with
        // TFieldType::Date or with its default type.
        auto* f = new F(&m_ds, std::forward<Args>(args)...);
        f->SetFieldName(name);
        f->SetDataSet(&m_ds);
        return f;
    }
    // Needed before a test assigns a value, since the value has to go into a current record. Tests
    // of construction settings alone do without it.
    void OpenAndAppend()
    {
        m_ds.Open();
        m_ds.Append();
    }

    // googletest builds a new fixture object for each test, so field names such as Codigo can be
    // used again without meeting those of an earlier test.
    TDataSet m_ds;
};

// Turns a refusal into a text that can be compared. An exception not derived from EkxBase passes
// through and fails the test that called it.
QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    // A marker instead of an empty text, so an action that wrongly succeeds shows up plainly in
    // the failed comparison.
    return QStringLiteral("<no error>");
}

} // namespace

// The dataset stays closed here, so what is read comes from construction and the size alone. A
// string of size 200 gets width 150 and one of size 12 gets 12: the default width follows the size
// but stops at 150.
TEST_F(FieldsTest, ConstructionMarksFrameworkFieldsAndSetsDefaults)
{
    struct Case {
        TField* Field;
        bool HasAnnex;
        int Width;
        QString EditFormat;
        int Decimals;
    };
    auto* str = Add<TkxStringField>("Nombre");
    str->SetSize(200);
    auto* shortStr = Add<TkxStringField>("Codigo");
    shortStr->SetSize(12);
    auto* dt = Add<TkxDateTimeField>("Fecha");
    const std::vector<Case> cases = {
        {str, true, 150, "", 0},
        {shortStr, true, 12, "", 0},
        {Add<TkxSmallintField>("S"), true, 7, "#", 0},
        {Add<TkxIntegerField>("I"), true, 7, "#", 0},
        {Add<TkxWordField>("W"), true, 7, "#", 0},
        {Add<TkxLargeintField>("L"), true, 10, "#", 0},
        {Add<TkxFloatField>("F"), true, 10, "0.#########;;#", -1},
        {Add<TkxBCDField>("B"), true, 14, "0.#########;;#", CurrencyDecimals()},
        {dt, true, 10, "", 0},
        {Add<TkxTimeField>("T"), true, 8, "", 0},
        {Add<TkxMemoField>("M"), true, 10, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field->FieldName().toStdString());
        EXPECT_EQ(c.Field->DesignInfo(), -1);
        // The table holds plain TField pointers, so the annex is looked up through the free
        // function and not through the typed GetAnnex.
        TkxFieldAnnex* annex = GetFieldAnnex(c.Field);
        // An assertion and not an expectation, because the next lines dereference the annex and a
        // null would crash the whole run.
        ASSERT_NE(annex, nullptr);
        EXPECT_EQ(annex->Field(), c.Field);
        EXPECT_EQ(annex->Owner(), &m_ds);
        EXPECT_EQ(c.Field->DisplayWidth(), c.Width);
        EXPECT_EQ(c.Field->EditFormat(), c.EditFormat);
        EXPECT_EQ(annex->Decimals(), c.Decimals);
    }
    EXPECT_EQ(dt->DisplayFormat(), "C");
    EXPECT_EQ(dt->Alignment(), Qt::AlignHCenter);
    // A width that was set wins over the defaults.
    str->SetDisplayWidth(180);
    // 180 is above the 150 reached by default, so that limit does not bind a width set by hand.
    EXPECT_EQ(str->DisplayWidth(), 180);

    // No annex is found on a blob, an auto-increment or a plain field.
    auto* blob = Add<TkxBlobField>("Foto");
    // The blob has the same DesignInfo mark and even holds an annex, yet GetFieldAnnex gives null
    // for it. Code that has just a TField pointer must be ready for that null, whatever the mark
    // says.
    EXPECT_EQ(blob->DesignInfo(), -1);
    EXPECT_NE(blob->GetAnnex(), nullptr);
    EXPECT_EQ(GetFieldAnnex(blob), nullptr);
    EXPECT_EQ(GetFieldAnnex(Add<TkxAutoIncField>("Id")), nullptr);
    EXPECT_EQ(GetFieldAnnex(Add<TIntegerField>("Plain")), nullptr);
    EXPECT_EQ(GetFieldAnnex(nullptr), nullptr);
}

TEST_F(FieldsTest, AnnexSettersKeepTheirRules)
{
    auto* code = Add<TkxStringField>("Codigo");
    TkxFieldAnnex* a = code->GetAnnex();
    a->SetIsCode(true);
    // The flag acts on the accepted characters as soon as it is set, and clearing it lets them in
    // again, as the star shows below.
    for (QChar c : QStringLiteral("\"%&'*|")) EXPECT_FALSE(code->IsValidChar(c)) << QString(c).toStdString();
    EXPECT_TRUE(code->IsValidChar(u'A'));
    a->SetIsCode(false);
    EXPECT_TRUE(code->IsValidChar(u'*'));

    // Values out of range are moved to the nearest bound and not refused: -5 becomes -1 and 20
    // becomes 12.
    a->SetDecimals(-5);
    EXPECT_EQ(a->Decimals(), -1);
    a->SetDecimals(20);
    EXPECT_EQ(a->Decimals(), 12);

    auto* importe = Add<TkxFloatField>("Importe");
    EXPECT_EQ(ErrorOf([&] { importe->GetAnnex()->SetIsBoolean(true); }),
              "Importeonly type Int Fields can be Boolean");
    // The refusal must come before the flag changes, so a caller that catches the error still has
    // an ordinary float field.
    EXPECT_FALSE(importe->GetAnnex()->IsBoolean());

    auto* activo = Add<TkxIntegerField>("Activo");
    // Making an integer field boolean turns it into an option field with two texts: 0 reads No and
    // 1 reads Si.
    activo->GetAnnex()->SetIsBoolean(true);
    EXPECT_EQ(activo->DisplayFormat(), "|No|Si");
    EXPECT_EQ(activo->DisplayWidth(), 5);
    EXPECT_TRUE(IsOptionField(activo));
    OpenAndAppend();
    // A lower-case beginning is enough: "s" matches Si, at position 1, so 1 is stored.
    activo->SetText("s");
    EXPECT_EQ(activo->AsInteger(), 1);
    EXPECT_EQ(activo->DisplayText(), "Si");
}

TEST_F(FieldsTest, StringInputRules)
{
    // The flags combine. IsCode trims and raises a first letter within a-z, so "  abc " gives
    // "Abc". UpperCase raises a-z throughout and leaves ñ alone. Both together turn " x1b " into
    // "X1B". With no flag set the text is stored with its spaces.
    struct Case {
        bool NullIfBlank, IsCode, UpperCase;
        QString Input;
        Variant Expected;
    };
    const std::vector<Case> cases = {
        {false, true, false, "  abc ", "Abc"},
        {false, true, false, QStringLiteral("ábc"), QStringLiteral("ábc")}, // outside a-z: unchanged
        {false, true, false, "   ", ""},
        {false, false, true, QStringLiteral("niño y mas"), QStringLiteral("NIñO Y MAS")},
        {false, true, true, " x1b ", "X1B"},
        {true, false, false, "   ", Variant::Null()},
        {false, false, false, "  ", "  "},
        {true, true, false, " abc", "Abc"},
    };
    auto* f = Add<TkxStringField>("Texto");
    OpenAndAppend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Input.toStdString());
        // One field serves the whole table, so the three flags are written again for each case;
        // one left over would change the next result.
        TkxFieldAnnex* a = f->GetAnnex();
        a->NullIfBlank = c.NullIfBlank;
        a->SetIsCode(c.IsCode);
        a->UpperCase = c.UpperCase;
        f->SetText(c.Input);
        EXPECT_EQ(f->Value(), c.Expected);
        // Checked apart from the value, so a blank text and a null are told apart however Variant
        // compares them.
        EXPECT_EQ(f->IsNull(), c.Expected.IsNull());
    }
}

TEST_F(FieldsTest, OptionFieldsShowAndAcceptOptionTexts)
{
    auto* s = Add<TkxSmallintField>("EstadoS");
    auto* i = Add<TkxIntegerField>("EstadoI");
    auto* w = Add<TkxWordField>("EstadoW");
    OpenAndAppend();
    // The three classes share one list through their base type, which is why each pointer is cast.
    // The same rules must hold for the three of them.
    for (TField* f : {static_cast<TField*>(s), static_cast<TField*>(i), static_cast<TField*>(w)}) {
        SCOPED_TRACE(f->FieldName().toStdString());
        // These settings are made before the option format on purpose: taking that format must
        // undo them, so the star is accepted again and the alignment turns left.
        f->SetRejectedChars("*");
        f->SetAlignment(Qt::AlignRight);
        f->SetDisplayLabel("Estado");
        f->SetDisplayFormat("|Pendiente|Servido");
        EXPECT_TRUE(f->IsValidChar(u'*'));
        EXPECT_EQ(f->Alignment(), Qt::AlignLeft);

        // The beginning of an option, in any letter case, selects it, and the stored value is its
        // position counted from 0: Pendiente is 0, Servido is 1.
        f->SetText("ser");
        EXPECT_EQ(f->AsInteger(), 1);
        EXPECT_EQ(f->DisplayText(), "Servido");
        EXPECT_EQ(f->Text(), "Servido");
        // The message names the field by its display label, not its field name, and lists the
        // options in force.
        EXPECT_EQ(ErrorOf([&] { f->SetText("x"); }),
                  QStringLiteral("x: No es una opción valida para el campo \"Estado\". Las opciones posibles son: "
                                 "Pendiente, Servido"));
        EXPECT_EQ(f->AsInteger(), 1); // the old value stays

        // Assigning a value skips the check made on typed text, so a number with no option, here 5
        // of two options, is stored without an error.
        f->SetValue(5);
        EXPECT_EQ(f->DisplayText(), "");
        f->Clear();
        EXPECT_EQ(f->DisplayText(), "");

        // The options follow a new format; the first option that matches wins.
        f->SetDisplayFormat("|Servicio|Servido|Pendiente");
        f->SetText("SERVI");
        EXPECT_EQ(f->AsInteger(), 0);
        f->SetValue(2);
        EXPECT_EQ(f->DisplayText(), "Pendiente");

        // A format without the bar ends the option behaviour.
        f->SetDisplayFormat("");
        EXPECT_FALSE(IsOptionField(f));
        // The 2 stored as Pendiente stays in the record; it is now shown as a plain number.
        EXPECT_EQ(f->DisplayText(), "2");
        // The option list itself remains and is emptied, so it can still be read after the format
        // is gone.
        EXPECT_EQ(GetFieldAnnex(f)->GetOptions()->size(), 0);
    }
}

// A blank text becomes null or zero according to NullIfBlank. The option field OptI stores 0 even
// with the flag set, while OptS becomes null, so the two classes cannot share this step without
// changing one result.
TEST_F(FieldsTest, BlankNumericInput)
{
    struct Case {
        TField* Field;
        bool NullIfBlank;
        Variant Expected;
    };
    auto* optS = Add<TkxSmallintField>("OptS");
    auto* optI = Add<TkxIntegerField>("OptI");
    optS->SetDisplayFormat("|A|B");
    optI->SetDisplayFormat("|A|B");
    auto* s = Add<TkxSmallintField>("S");
    auto* l = Add<TkxLargeintField>("L");
    auto* f = Add<TkxFloatField>("F");
    auto* b = Add<TkxBCDField>("B");
    const std::vector<Case> cases = {
        {optS, true, Variant::Null()}, {optS, false, 0}, {optI, true, 0},       {s, true, Variant::Null()},
        {s, false, 0},                 {l, false, 0},    {l, true, Variant::Null()}, {f, false, 0.0},
        {f, true, Variant::Null()},    {b, false, Money()}, {b, true, Variant::Null()},
    };
    OpenAndAppend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field->FieldName().toStdString() + (c.NullIfBlank ? " null" : " zero"));
        GetFieldAnnex(c.Field)->NullIfBlank = c.NullIfBlank;
        // Starting from 1 makes both outcomes visible: neither a null nor a zero could be a
        // leftover.
        c.Field->SetValue(1);
        c.Field->SetText("  ");
        EXPECT_EQ(c.Field->IsNull(), c.Expected.IsNull());
        EXPECT_EQ(c.Field->Value(), c.Expected);
    }
    // Other texts go to the usual conversion.
    s->SetText(" 12 ");
    EXPECT_EQ(s->AsInteger(), 12);
    // The dot groups thousands and the comma marks decimals, so the text means 1234.5. A money
    // unit is one ten-thousandth, hence 12345000 units.
    b->SetText("1.234,5");
    EXPECT_EQ(b->AsCurrency(), Money::FromUnits(12345000));
    EXPECT_THROW(s->SetText("abc"), EDatabaseError);
}

TEST_F(FieldsTest, AmountDisplayFollowsItsDisplayFormat)
{
    // Semicolons part the format into positive, negative and zero sections. In "#0.0#;; " one
    // decimal is required and a second optional, so 21 shows as 21,0 and 19.75 as 19,75, while
    // zero uses the last section, a single space. With two decimals, 98765432109876.545 rounds up
    // to end in ,55.
    auto* b = Add<TkxBCDField>("B");
    OpenAndAppend();
    // Large amounts keep every digit (a double keeps 15 of them).
    const struct {
        const char* format;
        const char* value;
        const char* shown;
    } cases[] = {{"#0.0#;; ", "21", "21,0"},
                 {"#0.0#;; ", "5.2", "5,2"},
                 {"#0.0#;; ", "0.5", "0,5"},
                 {"#0.0#;; ", "19.75", "19,75"},
                 {"#0.0#;; ", "0", " "},
                 {"#,##0.0000", "123456789012.3456", "123.456.789.012,3456"},
                 {"#,##0.00", "-98765432109876.5432", "-98.765.432.109.876,54"},
                 {"#,##0.00", "98765432109876.545", "98.765.432.109.876,55"}};
    for (const auto& c : cases) {
        b->SetDisplayFormat(QString::fromLatin1(c.format));
        // FromSqlText reads a dot as the decimal point, unlike the shown text. Its result is
        // dereferenced at once, so a new row needs an amount it can read.
        b->SetValue(*Money::FromSqlText(QString::fromLatin1(c.value)));
        EXPECT_EQ(b->DisplayText(), QString::fromLatin1(c.shown)) << c.value;
        // The field and the free function must give the same text, so a change to one has to reach
        // the other.
        EXPECT_EQ(FormattedDisplayText(b), QString::fromLatin1(c.shown)) << c.value;
    }
    b->Clear();
    EXPECT_EQ(b->DisplayText(), "");
}

// Zero is edited as no text yet displayed as 0, because # in the edit formats puts out no digit
// for a zero.
TEST_F(FieldsTest, EditTextFollowsTheEditFormats)
{
    auto* i = Add<TkxIntegerField>("I");
    auto* f = Add<TkxFloatField>("F");
    auto* b = Add<TkxBCDField>("B");
    OpenAndAppend();
    i->SetValue(0);
    f->SetValue(0.0);
    b->SetValue(Money());
    EXPECT_EQ(i->Text(), "");
    EXPECT_EQ(i->DisplayText(), "0");
    EXPECT_EQ(f->Text(), "");
    EXPECT_EQ(b->Text(), "");
    i->SetValue(7);
    f->SetValue(1.5);
    b->SetValue(Money::FromUnits(25000));
    EXPECT_EQ(i->Text(), "7");
    EXPECT_EQ(f->Text(), "1,5");
    EXPECT_EQ(b->Text(), "2,5");
    // The edit format allows nine optional decimals, so one third is cut to nine threes.
    f->SetValue(1.0 / 3.0);
    EXPECT_EQ(f->Text(), "0,333333333");
}

TEST_F(FieldsTest, FloatDecimalsCleanBinaryNoise)
{
    auto* f = Add<TkxFloatField>("Cantidad");
    OpenAndAppend();
    // In binary doubles 0.1 + 0.2 gives 0.30000000000000004, not the double nearest to 0.3. With
    // Decimals at 2 the stored value must equal the literal 0.3 exactly, so no tolerance is used.
    f->SetAsFloat(0.1 + 0.2);
    EXPECT_NE(f->AsFloat(), 0.3); // Decimals -1: stored as given
    f->GetAnnex()->SetDecimals(2);
    f->SetAsFloat(0.1 + 0.2);
    EXPECT_EQ(f->AsFloat(), 0.3);
    // Decimals is not a rounding precision: a value that truly has more decimals is left as it is,
    // and just tiny binary differences are removed.
    f->SetAsFloat(1.23456);
    EXPECT_EQ(f->AsFloat(), 1.23456); // not rounded to two decimals
}

TEST_F(FieldsTest, CalculatedDecimalsAcceptInputOnlyWhenEditable)
{
    auto* base = Add<TkxFloatField>("Base");
    auto* calcF = Add<TkxFloatField>("CalcF");
    auto* calcB = Add<TkxBCDField>("CalcB");
    calcF->SetFieldKind(TFieldKind::Calculated);
    calcB->SetFieldKind(TFieldKind::Calculated);
    OpenAndAppend();
    EXPECT_TRUE(base->CanModify());
    for (TField* f : {static_cast<TField*>(calcF), static_cast<TField*>(calcB)}) {
        EXPECT_FALSE(f->CanModify());
        // The write is tried as well as CanModify, since code may assign a value without asking
        // first.
        EXPECT_THROW(f->SetValue(1), EDatabaseError);
        GetFieldAnnex(f)->EditableCalculated = true;
        EXPECT_TRUE(f->CanModify());
        f->SetValue(4);
        EXPECT_EQ(f->AsInteger(), 4);
    }
    base->SetReadOnly(true);
    EXPECT_FALSE(base->CanModify());
}

TEST_F(FieldsTest, DateInput)
{
    auto* d = Add<TkxDateTimeField>("Fecha", TFieldType::Date);
    auto* dt = Add<TkxDateTimeField>("Momento");
    auto* t = Add<TkxTimeField>("Hora");
    d->SetDisplayLabel("Fecha Factura");
    OpenAndAppend();
    struct Case {
        TField* Field;
        QString Input;
        QDateTime Expected; // null: the field is cleared
    };
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // 30-12-1899 is day zero of the date count, so typing it clears the field. A time is stored on
    // that same day, and 00:00 clears its field too. The letter h gives today, and 01-01-1753 is
    // the earliest date taken.
    const std::vector<Case> cases = {
        {d, "15-03-2024", QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
        {d, "h", today},
        {d, "", {}},
        {d, "30-12-1899", {}},
        {d, "01-01-1753", QDateTime(QDate(1753, 1, 1), QTime(0, 0))},
        {dt, "15-03-2024 10:30", QDateTime(QDate(2024, 3, 15), QTime(10, 30))},
        {dt, " ", {}},
        {t, "10:30", QDateTime(QDate(1899, 12, 30), QTime(10, 30))},
        {t, "00:00", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.Field->FieldName() + " " + c.Input).toStdString());
        // A value is put in first, so a case that expects null proves the text cleared it.
        c.Field->SetAsDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        c.Field->SetText(c.Input);
        EXPECT_EQ(c.Field->IsNull(), !c.Expected.isValid());
        if (c.Expected.isValid()) {
            EXPECT_EQ(c.Field->AsDateTime(), c.Expected);
        }
    }
    // Date only keeps the date part.
    dt->GetAnnex()->DateOnly = true;
    dt->SetText("15-03-2024 10:30");
    EXPECT_EQ(dt->AsDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));

    // Stores a known date, so the check after the refusal can show that 31-12-1752, one day too
    // early, did not replace it.
    d->SetText("01-02-2000");
    EXPECT_EQ(ErrorOf([&] { d->SetText("31-12-1752"); }),
              QStringLiteral("Fecha Factura: Fecha Incorrecta. El valor mínimo permitido es 01-01-1753"));
    EXPECT_EQ(d->AsDateTime().date(), QDate(2000, 2, 1));
    EXPECT_THROW(t->SetText("25:00"), EConvertError);
}

TEST_F(FieldsTest, LookupKey)
{
    auto* serie = Add<TkxStringField>("Serie");
    auto* numero = Add<TkxIntegerField>("Numero");
    OpenAndAppend();
    TkxFieldAnnex* a = numero->GetAnnex();
    EXPECT_TRUE(a->GetLookupKey().IsUnassigned()); // empty display text
    numero->SetValue(12);
    EXPECT_EQ(a->GetLookupKey(), Variant(12));
    serie->SetValue("A");
    // The prefix names another field of the same record. Its value goes ahead of the field's own,
    // so the key changes from the single 12 to the array A, 12.
    a->KeyPrefixFields = "Serie";
    EXPECT_EQ(a->GetLookupKey(), VarArrayOf({"A", 12}));
}

TEST(kxFieldsRoutines, OptionLists)
{
    EXPECT_EQ(JoinOptions({"A", "B"}), "|A|B");
    EXPECT_EQ(JoinOptions({}), "");

    struct SplitCase {
        QString Text;
        QStringList Expected;
    };
    // Text before the first bar is ignored and options are trimmed. An empty option between two
    // bars is kept, because dropping it would shift the positions, and thus the stored values, of
    // those after it.
    const std::vector<SplitCase> splits = {
        {"|No|Si", {"No", "Si"}},
        {"antes| A |B", {"A", "B"}},
        {"|A||B", {"A", "", "B"}},
        {"sin barra", {}},
        {"|", {}},
    };
    for (const SplitCase& c : splits) {
        // The old entry proves that SplitOptions replaces the list and does not add to it.
        QStringList list{"old"};
        SplitOptions(c.Text, list);
        EXPECT_EQ(list, c.Expected) << c.Text.toStdString();
    }

    // The position counts from 0 and starts just after the first bar. The first call stops past
    // the bar at 6, giving 7; the second reaches the end of the text, 10.
    int pos = 1;
    EXPECT_EQ(ExtractOption("| uno |dos", pos), "uno");
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(ExtractOption("| uno |dos", pos), "dos");
    EXPECT_EQ(pos, 10);

    EXPECT_EQ(GetOptionText(1, "|No|Si"), "Si");
    // A position outside the list comes back as its number, both past the end and below zero.
    EXPECT_EQ(GetOptionText(2, "|No|Si"), "2");
    EXPECT_EQ(GetOptionText(-1, "|No|Si"), "-1");

    const QStringList options{"Pendiente", "Servido", "Servicio"};
    // Both Servido and Servicio begin with "serv"; the lower position wins.
    EXPECT_EQ(FindOptionIndex("serv", &options), 1);
    EXPECT_EQ(FindOptionIndex("PEN", &options), 0);
    EXPECT_EQ(FindOptionIndex("x", &options), -1);
    EXPECT_EQ(FindOptionIndex("", &options), -1);
    EXPECT_EQ(FindOptionIndex("Pen", nullptr), -1);

    EXPECT_TRUE(IsOne(1));
    EXPECT_TRUE(IsOne(true));
    EXPECT_FALSE(IsOne(2));
    EXPECT_FALSE(IsOne(Variant::Null()));
}

TEST_F(FieldsTest, RaiseFieldErrorNamesTheField)
{
    auto* precio = Add<TkxBCDField>("Precio");
    auto* codigo = Add<TkxStringField>("Codigo");
    precio->SetDisplayLabel("Precio Venta");
    codigo->SetDisplayLabel("Artículo");
    OpenAndAppend();
    codigo->SetValue("A-1");
    // Without a field the message stands alone, so callers need not test for null.
    EXPECT_EQ(ErrorOf([] { RaiseFieldError(nullptr, "Mal"); }), "Mal");
    EXPECT_EQ(ErrorOf([&] { RaiseFieldError(precio, "Mal"); }), "Precio Venta: Mal");
    // The third argument identifies the record: its label and current value follow in brackets.
    EXPECT_EQ(ErrorOf([&] { RaiseFieldError(precio, "Mal", codigo); }), QStringLiteral("Precio Venta: Mal (Artículo: A-1)"));
    EXPECT_THROW(RaiseFieldError(precio, "Mal"), EkxDCError);
}
