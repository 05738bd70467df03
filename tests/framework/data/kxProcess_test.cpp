// Named input fields: names, values, finding by name.
#include "framework/data/kxProcess.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"

#include <gtest/gtest.h>

namespace {

// Turns the outcome of a rename into text, so accepted and refused names fit in one table.
// Exceptions other than EComponentError pass through and fail the test.
QString RenameError(TkxInputField* field, const QString& name)
{
    try {
        field->SetName(name);
    } catch (const EComponentError& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// All cases rename the same field in turn, so each starts from the name the one before left, and
// their order matters.
TEST(InputFields, NamesAreIdentifiersUniqueIgnoringCase)
{
    TkxInputFields fields;
    fields.Add(QStringLiteral("Fecha"), QStringLiteral("FechaListado"), ifDate);
    TkxInputField* totals = fields.Add(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), ifBoolean);
    // The name after the attempt is checked as well, because a refused rename must leave the old
    // one.
    struct Case {
        QString name;
        QString error;
        QString nameAfter;
    };
    // Clashes ignore case but not with the field itself: SoloTotales may become SOLOTOTALES, while
    // FECHALISTADO is taken by the other field. The message repeats the name as it was typed. An
    // empty name is accepted, and so is a leading underscore, but not a leading digit or a blank.
    const std::vector<Case> cases = {
        {QStringLiteral("FECHALISTADO"), QStringLiteral("Ya existe un Componente de nombre FECHALISTADO"),
         QStringLiteral("SoloTotales")},
        {QStringLiteral("fechalistado"), QStringLiteral("Ya existe un Componente de nombre fechalistado"),
         QStringLiteral("SoloTotales")},
        {QStringLiteral("1abc"), QStringLiteral("'1abc' no es un nombre de Componente válido"), QStringLiteral("SoloTotales")},
        {QStringLiteral("Con blanco"), QStringLiteral("'Con blanco' no es un nombre de Componente válido"),
         QStringLiteral("SoloTotales")},
        {QStringLiteral("SoloTotales"), QStringLiteral("(no error)"), QStringLiteral("SoloTotales")},
        {QStringLiteral("SOLOTOTALES"), QStringLiteral("(no error)"), QStringLiteral("SOLOTOTALES")},
        {QStringLiteral("_Copias2"), QStringLiteral("(no error)"), QStringLiteral("_Copias2")},
        {QString(), QStringLiteral("(no error)"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(RenameError(totals, c.name), c.error);
        EXPECT_EQ(totals->Name(), c.nameAfter);
    }
}

TEST(InputFields, AddRefusesABadNameAndAddsNothing)
{
    TkxInputFields fields;
    fields.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger);
    // The first name clashes with Copias once case is ignored, and the next one starts with a
    // digit. The count of 1 afterwards shows that no half-made field stays in the list.
    EXPECT_THROW(fields.Add(QStringLiteral("Otra"), QStringLiteral("copias"), ifInteger), EComponentError);
    EXPECT_THROW(fields.Add(QStringLiteral("Otra"), QStringLiteral("9"), ifInteger), EComponentError);
    EXPECT_EQ(fields.Count(), 1);
    // Only the caption, name, kind and group are given, so the flags and the filter kind checked
    // below are the defaults of a new field.
    TkxInputField* f = fields.Add(QStringLiteral("Periodo"), QStringLiteral("Periodo"), ifText, QStringLiteral("G1"),
                                  QStringLiteral("Fechas"));
    EXPECT_EQ(f->Caption, "Periodo");
    EXPECT_EQ(f->Kind, ifText);
    EXPECT_EQ(f->Group, "G1");
    EXPECT_EQ(f->GroupCaption, "Fechas");
    EXPECT_TRUE(f->Visible);
    EXPECT_TRUE(f->ShowInSummary);
    EXPECT_TRUE(f->StoredInView);
    EXPECT_EQ(f->FilterKind, ifkNone);
}

TEST(InputFields, FindByNameIgnoresCase)
{
    TkxInputFields fields;
    TkxInputField* a = fields.Add(QStringLiteral("A"), QStringLiteral("Impresora"), ifText);
    TkxInputField* b = fields.Add(QStringLiteral("B"), QStringLiteral("Copias"), ifInteger);
    // Compares pointers: the search must return the very field that Add created, and a null
    // pointer when no name matches.
    EXPECT_EQ(fields.FindByName(QStringLiteral("IMPRESORA")), a);
    EXPECT_EQ(fields.FindByName(QStringLiteral("copias")), b);
    EXPECT_EQ(fields.FindByName(QStringLiteral("Nadie")), nullptr);
    // Indexes start at 0 and follow the order of adding.
    EXPECT_EQ(fields[1], b);
}

TEST(InputFields, ValueStartsEmptyAndReadsAsText)
{
    TkxInputFields fields;
    TkxInputField* f = fields.Add(QStringLiteral("Valor"), QStringLiteral("Valor"), ifText);
    // A new field is unassigned, which is not the same as holding Null, though both read as empty
    // text.
    EXPECT_TRUE(f->GetValue().IsUnassigned());
    EXPECT_EQ(f->GetAsString(), QString());
    struct Case {
        Variant value;
        QString text;
    };
    // Numbers are written with a decimal comma, and money keeps four decimals: 12345 units read as
    // 1,2345.
    const std::vector<Case> cases = {
        {Variant(QStringLiteral("Solo Totales")), QStringLiteral("Solo Totales")},
        {Variant(3), QStringLiteral("3")},
        {Variant(2.5), QStringLiteral("2,5")},
        {Variant(Money::FromUnits(12345)), QStringLiteral("1,2345")},
        {Variant::Null(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        f->SetValue(c.value);
        EXPECT_EQ(f->GetAsString(), c.text);
    }
    // A copy: changing it leaves the field alone.
    f->SetValue(Variant(QStringLiteral("uno")));
    Variant copy = f->GetValue();
    copy = Variant(QStringLiteral("dos"));
    EXPECT_EQ(f->GetAsString(), "uno");
    // The list of choices comes on first use.
    EXPECT_FALSE(f->HasItems());
    // GetItems hands out the field's own list, so appending to the result changes the field.
    // HasItems is asked first because that call is what brings the list into being.
    f->GetItems() << QStringLiteral("A");
    EXPECT_TRUE(f->HasItems());
    EXPECT_EQ(f->GetItems(), QStringList{QStringLiteral("A")});
}
