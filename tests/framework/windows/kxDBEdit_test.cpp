// The framework data edit: its rules without widgets, and the
// keyboard of a record window of edits driven with QTest.
#include "framework/windows/kxDBEdit.h"

#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDBLookUpGui.h"
#include "framework/windows/kxDataEditTestKit.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Gives the text form the steps below expect from the date field's AsString, two-digit day and
// month included, so dates compare as plain strings.
QString Day(QDate d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

// ---------------------------------------------------------------- rules

TEST(DataEditRules, CanEditNowFollowsTheInputKind)
{
    TDataSet ds;
    auto* f = new TkxIntegerField(&ds);
    TkxFieldAnnex* annex = f->GetAnnex();
    // Each row pairs an input kind with what it permits per state. Kind 2 permits a change only
    // while inserting and kind 3 only while editing; 9, which has no rule of its own, behaves like
    // 0 and permits everything.
    struct Case {
        uint8_t kind;
        bool browse, edit, insert;
    } cases[] = {{0, true, true, true}, {1, false, false, false}, {2, false, false, true},
                 {3, false, true, false}, {9, true, true, true}};
    for (const Case& c : cases) {
        annex->InputKind = c.kind;
        // The cast makes a failure print the kind as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(CanEditNow(annex, TDataSetState::Browse), c.browse) << int(c.kind);
        EXPECT_EQ(CanEditNow(annex, TDataSetState::Edit), c.edit) << int(c.kind);
        EXPECT_EQ(CanEditNow(annex, TDataSetState::Insert), c.insert) << int(c.kind);
    }
    EXPECT_TRUE(CanEditNow(nullptr, TDataSetState::Browse));
}

TEST(DataEditRules, ButtonAreaMarginsAndPlacement)
{
    // A menu mark takes 5 pixels when alone and none beside a button: one 14-pixel button with the
    // mark still gives 14. The second button adds 12, not another 14, hence 26.
    EXPECT_EQ(EditButtonAreaWidth(0, false, 14), 0);
    EXPECT_EQ(EditButtonAreaWidth(1, true, 14), 14);
    EXPECT_EQ(EditButtonAreaWidth(2, false, 14), 26);
    EXPECT_EQ(EditButtonAreaWidth(0, true, 14), 5);

    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(8);
    EXPECT_EQ(EditTextMargin(f), 2);
    f.setBold(true);
    EXPECT_EQ(EditTextMargin(f), 3);
    f.setBold(false);
    f.setPointSize(14);
    EXPECT_EQ(EditTextMargin(f), 4);
    f.setPointSize(24);
    EXPECT_EQ(EditTextMargin(f), 6);
    // The margin m must be back at 2 for the rectangles below. QRect's two-point form includes its
    // last pixel: 100 - 4 - 14 = 82 makes the right edge 81, and 17 - 2 = 15 makes the bottom edge
    // 14.
    f.setPointSize(8);
    // (2m, m, width - 2m, height - m), less the buttons.
    EXPECT_EQ(EditFormatRect(QRect(0, 0, 100, 17), f, false, 14), QRect(QPoint(4, 2), QPoint(81, 14)));
    EXPECT_EQ(EditFormatRect(QRect(0, 0, 100, 17), f, true, 0), QRect(0, 0, 100, 17));

    const QRect screen(0, 0, 800, 600);
    // The list overlaps the last pixel row of the edit: 100 + 17 - 1 = 116. In the next case 516 +
    // 200 would pass 600, so the list ends where the edit begins, at 500 - 200 = 300.
    EXPECT_EQ(DropDownPosition(QRect(100, 100, 120, 17), QSize(150, 200), screen), QPoint(100, 116));
    // Near the bottom it opens above; near the right edge it moves left.
    EXPECT_EQ(DropDownPosition(QRect(100, 500, 120, 17), QSize(150, 200), screen), QPoint(100, 300));
    // The list lines up with the right edge of the edit, 700 + 90 - 150 = 640, and not with that
    // of the screen, which would give 650.
    EXPECT_EQ(DropDownPosition(QRect(700, 100, 90, 17), QSize(150, 200), screen), QPoint(640, 116));
}

TEST(DataEditRules, CyclingAndChoosingOptions)
{
    const QStringList quarters{"1T", "2T", "3T", "4T"};
    // The current text is matched without regard to case, so "2t" is index 1 and the next is 2.
    // The last option wraps to 0, and a text that is not among the options gives -1 rather than
    // the first one.
    EXPECT_EQ(NextOptionIndex(quarters, QStringLiteral("2t")), 2);
    EXPECT_EQ(NextOptionIndex(quarters, QStringLiteral("4T")), 0);
    EXPECT_EQ(NextOptionIndex(quarters, QStringLiteral("5T")), -1);
    TDataSet ds;
    TkxStringField text(&ds);
    TkxSmallintField small(&ds);
    // The same choice is stored according to the field's type: a string field takes the option's
    // text, an integer field its index. Index -1, no choice, yields an unassigned value, which is
    // how a list can clear a field.
    EXPECT_EQ(OptionChoiceValue(&text, quarters, 1), Variant(QStringLiteral("2T")));
    EXPECT_EQ(OptionChoiceValue(&small, quarters, 1), Variant(1));
    EXPECT_TRUE(OptionChoiceValue(&small, quarters, -1).IsUnassigned());
}

TEST(DataEditRules, WhatAFieldOffers)
{
    TDataSet ds;
    auto* date = new TkxDateTimeField(&ds);
    // The offer is a value computed from the field at the time of the call, so it has to be asked
    // for again after each change to the annex below.
    TkxFieldOffer offer = FieldOfferOf(date);
    EXPECT_TRUE(offer.Calendar);
    EXPECT_FALSE(offer.HasListSource());

    auto* notes = new TkxStringField(&ds);
    notes->GetAnnex()->LongText = true;
    offer = FieldOfferOf(notes);
    EXPECT_TRUE(offer.LongTextButton);
    notes->GetAnnex()->LookupModule = QStringLiteral("TqzNotas");
    offer = FieldOfferOf(notes);
    EXPECT_FALSE(offer.LongTextButton); // an ellipsis of its own already
    EXPECT_TRUE(offer.HasEllipsis());

    auto* yesNo = new TkxSmallintField(&ds);
    yesNo->GetAnnex()->SetIsBoolean(true);
    offer = FieldOfferOf(yesNo);
    // The position in this list is also the stored value: "No" is 0 and "Si" is 1.
    EXPECT_EQ(offer.PickList, (QStringList{"No", "Si"}));

    TIntegerField plain(&ds); // no annex: nothing
    offer = FieldOfferOf(&plain);
    EXPECT_EQ(offer.Annex, nullptr);
    EXPECT_FALSE(offer.HasEllipsis());
}

// The keys of the framework edit, as a table: key, modifiers, context, decision.
TEST(DataEditRules, KeyTable)
{
    using K = TkxEditKey;
    // Each context starts from the defaults and changes only what its rows need. By default the
    // value may be edited, the arrows move the focus and the caret counts as being on both the
    // first and the last line, as in a single-line edit; that is why locked, still and memo have
    // to switch these off.
    TkxEditKeyContext plain;
    TkxEditKeyContext dropped;
    dropped.Dropped = dropped.HasListSource = true;
    TkxEditKeyContext list;
    list.HasListSource = true;
    TkxEditKeyContext button;
    button.HasButtonOrCalendar = button.HasEllipsis = true;
    TkxEditKeyContext memo;
    memo.MultiLine = true;
    memo.CaretOnFirstLine = memo.CaretOnLastLine = false;
    // A copy of memo, so the two Return rows for a multi-line edit differ in WantReturns alone.
    TkxEditKeyContext memoReturns = memo;
    memoReturns.WantReturns = true;
    TkxEditKeyContext modified;
    modified.LinkModified = true;
    TkxEditKeyContext locked;
    locked.CanEditNow = false;
    TkxEditKeyContext record;
    record.CanNavigate = true;
    TkxEditKeyContext numeric;
    numeric.NumericOrFormat = true;
    TkxEditKeyContext still;
    still.ArrowKeysMoveFocus = false;

    using Case = KeyCase<TkxEditKeyContext, K>;
    // The same key appears with several contexts because the state decides. Return moves on in a
    // plain edit, accepts in an open list and stays in a memo that wants returns. In a record
    // window Home, End and the page keys navigate with the modifiers shown, but a bare Home stays
    // with the editor, where it moves the caret.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, plain, K::NextControl},
        {Qt::Key_Return, Qt::NoModifier, dropped, K::CloseUpAccept},
        {Qt::Key_Escape, Qt::NoModifier, dropped, K::CloseUp},
        {Qt::Key_Return, Qt::ControlModifier, button, K::EllipsisClick},
        {Qt::Key_Return, Qt::ControlModifier, memo, K::EditLineBreak},
        {Qt::Key_Return, Qt::NoModifier, memo, K::NextControl},
        {Qt::Key_Return, Qt::NoModifier, memoReturns, K::EditAndGoOn},
        {Qt::Key_Down, Qt::NoModifier, plain, K::NextControl},
        {Qt::Key_Up, Qt::NoModifier, plain, K::PriorControl},
        {Qt::Key_Down, Qt::NoModifier, memo, K::Inherited}, // not on the last line
        {Qt::Key_Down, Qt::NoModifier, still, K::Inherited},
        {Qt::Key_Down, Qt::AltModifier, plain, K::ToggleList},
        {Qt::Key_Up, Qt::AltModifier, dropped, K::ToggleList},
        {Qt::Key_F2, Qt::NoModifier, list, K::ToggleList},
        {Qt::Key_F2, Qt::NoModifier, button, K::ButtonClick},
        {Qt::Key_F2, Qt::NoModifier, plain, K::CaretToEnd},
        {Qt::Key_F3, Qt::NoModifier, plain, K::CaretToEnd},
        {Qt::Key_Escape, Qt::NoModifier, plain, K::EscapeToForm},
        {Qt::Key_Escape, Qt::NoModifier, modified, K::Inherited},
        {Qt::Key_Delete, Qt::NoModifier, locked, K::Consume},
        {Qt::Key_Delete, Qt::NoModifier, plain, K::Inherited},
        {Qt::Key_Space, Qt::ControlModifier, plain, K::DefaultMenuItem},
        {Qt::Key_PageDown, Qt::NoModifier, record, K::NavigateNext},
        {Qt::Key_PageUp, Qt::ShiftModifier, record, K::NavigatePrior},
        {Qt::Key_Home, Qt::ControlModifier, record, K::NavigateFirst},
        {Qt::Key_End, Qt::AltModifier, record, K::NavigateLast},
        {Qt::Key_PageDown, Qt::NoModifier, plain, K::Inherited}, // no record window
        {Qt::Key_Home, Qt::NoModifier, record, K::Native},
        {Qt::Key_Left, Qt::NoModifier, plain, K::Native},
        {Qt::Key_Period, Qt::KeypadModifier, numeric, K::DecimalKey},
        {Qt::Key_Period, Qt::KeypadModifier, plain, K::Inherited},
    };
    ExpectKeyTable(cases, DataEditKey);
}

// ---------------------------------------------------------------- widgets

// A list of warehouses (Codigo, Nombre), filled on every drop-down.
class TluAlmacenes : public TCodeList {
public:
    // Each code is the beginning of the next one, so a search for "12" has to settle on 12 and
    // neither stay on 1 nor run on to 123.
    explicit TluAlmacenes(QObject* owner = nullptr)
        : TCodeList(owner, {{1, QStringLiteral("Central")}, {12, QStringLiteral("Norte")}, {123, QStringLiteral("Sur")}},
                    true)
    {
    }
};

// A module window that picks a record: it answers with the key 77 (or
// keys 1 and 2 when asked for several) as soon as it shows.
class TqzTSTPICK : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    // Static because the lookup creates the window from its registered class and the test never
    // holds the instance; what the window saw must still be readable once it has closed.
    static inline QString seenMode;
    static inline Variant seenInput;
    void ModuleShown() override
    {
        // Mode and input are recorded before the answer is arranged, since the answer ends the
        // lookup.
        seenMode = Link().Mode();
        seenInput = Link().InputValue;
        AnswerLookupLater(this, Variant(77));
    }
};

// A record window of edits that steps through its dataset on PgUp/PgDn.
class RecordForm : public TkxModuleForm, public TkxRecordNavigator {
public:
    // The dataset is borrowed, not owned, and has to outlive the form.
    explicit RecordForm(TDataSet* ds) : m_ds(ds) {}
    void Navigate(int direction) override
    {
        // The request is noted before the move, so a test can check which directions arrived and
        // in what order: 0 first, 1 prior, 2 next, anything else last.
        steps << direction;
        // Ends an edit in progress before the cursor moves. KeystrokeTable relies on it: "Luis",
        // typed but not yet posted, is still there after PgDn and PgUp.
        m_ds->CheckBrowseMode();
        switch (direction) {
        case 0: m_ds->First(); break;
        case 1: m_ds->Prior(); break;
        case 2: m_ds->Next(); break;
        default: m_ds->Last(); break;
        }
    }
    bool QueryEscape() override
    {
        // Counting is all it does, which lets a test tell an Escape that reached the window from
        // one the edit used up itself.
        ++escapes;
        return false;
    }
    QList<int> steps;
    int escapes = 0;

private:
    TDataSet* m_ds;
};

// Builds a dataset with two records, Ana and Berta, and a window with one edit per field, each
// field set up for a different feature: options, calendar, lookup list, lookup module, handler
// button, long text. Tests drive it through Focus and Keys and then look at the field, the edit
// and the focus. Messages shown meanwhile collect in the captured list, so a test can also require
// that there were none.
class DataEditForm : public ::testing::Test, protected MessageCapture {
protected:
    void SetUp() override
    {
        nombre = Make<TkxStringField>(QStringLiteral("Nombre"));
        nombre->SetSize(30);
        cantidad = Make<TkxIntegerField>(QStringLiteral("Cantidad"));
        importe = Make<TkxBCDField>(QStringLiteral("Importe"));
        fecha = Make<TkxDateTimeField>(QStringLiteral("Fecha"));
        activo = Make<TkxSmallintField>(QStringLiteral("Activo"));
        activo->GetAnnex()->SetIsBoolean(true);
        tipo = Make<TkxStringField>(QStringLiteral("Tipo"));
        *tipo->GetAnnex()->GetOptions() = QStringList{"1T", "2T", "3T", "4T"};
        almacen = Make<TkxIntegerField>(QStringLiteral("Almacen"));
        // A factory and not an instance: the list is made on demand for the owner it is given.
        almacen->GetAnnex()->LookupListClass = [](QObject* owner) { return new TluAlmacenes(owner); };
        numero = Make<TkxIntegerField>(QStringLiteral("Numero"));
        // Kind 2 makes the field editable only while inserting, so on the two stored records the
        // user cannot change it.
        numero->GetAnnex()->InputKind = 2;
        cliente = Make<TkxIntegerField>(QStringLiteral("Cliente"));
        cliente->GetAnnex()->LookupModule = QStringLiteral("TqzTSTPICK");
        boton = Make<TkxStringField>(QStringLiteral("Boton"));
        // Having a handler is enough to give the edit an ellipsis button; the counter shows how
        // often it ran.
        boton->GetAnnex()->OnEditButton = [this](TkxFieldAnnex*) { ++buttonClicks; };
        notas = Make<TkxMemoField>(QStringLiteral("Notas"));
        // The fields already have their names, sizes and dataset by now; the records are appended
        // through them once it is open.
        ds.Open();
        // Only these three fields get a value. The others stay null, which later tests use: an
        // option list opens without a current row, and a cancelled lookup leaves Almacen null.
        for (const char* n : {"Ana", "Berta"}) {
            ds.Append();
            nombre->SetAsString(QString::fromLatin1(n));
            numero->SetAsInteger(100);
            // Three lines, so the caret has a first, a middle and a last one to cross.
            notas->SetAsString(QStringLiteral("Uno\r\nDos\r\nTres"));
            ds.Post();
        }
        // Appending leaves the cursor on Berta; the tests start on Ana.
        ds.First();
        source.SetDataSet(&ds);
        // The name must equal the LookupModule of Cliente, for that is how the edit finds the
        // window to open.
        RegisterModuleClass<TqzTSTPICK>(QStringLiteral("TqzTSTPICK"));

        form = std::make_unique<RecordForm>(&ds);
        auto* layout = new QVBoxLayout(form->ClientArea());
        // Qt's default tab order is the order of creation, so this list is also the path that
        // Enter and Down take. Reordering it breaks the expected focus in KeystrokeTable.
        for (const char* f : {"Nombre", "Cantidad", "Importe", "Fecha", "Activo", "Tipo", "Almacen", "Numero", "Cliente",
                              "Boton", "Notas"}) {
            auto* e = new TkxDBEdit(form->ClientArea());
            e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(f));
            if (QString::fromLatin1(f) == u"Notas") {
                e->SetMultiLine(true);
                e->setMinimumHeight(60);
            }
            e->SetDataSource(&source);
            e->SetDataField(QString::fromLatin1(f));
            layout->addWidget(e);
            edits.insert(QString::fromLatin1(f), e);
        }
        form->resize(320, 420);
        // Keystrokes go to the focused widget and focus needs an active window, so a failure here
        // stops the test before it gives misleading results.
        ASSERT_TRUE(ShowActive(form.get()));
    }
    // The window goes first, while the dataset and source its edits use still exist. The pointers
    // in edits dangle from here on, so Edit must not be called after it.
    void TearDown() override { form.reset(); }
    template <class F>
    F* Make(const QString& fieldName)
    {
        auto* f = new F(&ds);
        f->SetFieldName(fieldName);
        f->SetDataSet(&ds);
        return f;
    }
    // An unknown name gives a null pointer, which the callers dereference without a check; use
    // only names from the list in SetUp.
    TkxDBEdit* Edit(const QString& name) const { return edits.value(name); }
    void Focus(const QString& name)
    {
        Edit(name)->setFocus();
        // Lets pending focus events and whatever they queue run before the test types or checks
        // colours.
        QCoreApplication::processEvents();
    }
    // The edit that has the focus, by field name.
    QString Focused() const
    {
        // Asks the inner editor, because that is the widget holding the keyboard focus, not the
        // edit around it. The hash has no fixed order, but at most one widget has the focus, so
        // the result does not depend on it. Empty when none of the edits has it.
        for (auto it = edits.begin(); it != edits.end(); ++it)
            if (it.value()->Editor()->hasFocus()) return it.key();
        return QString();
    }

    TDataSet ds;
    TkxStringField *nombre, *tipo, *boton;
    TkxIntegerField *cantidad, *almacen, *numero, *cliente;
    TkxBCDField* importe;
    TkxDateTimeField* fecha;
    TkxSmallintField* activo;
    TkxMemoField* notas;
    TDataSource source;
    std::unique_ptr<RecordForm> form;
    QHash<QString, TkxDBEdit*> edits;
    int buttonClicks = 0;
};

} // namespace

// The keyboard rules of a record window, as a table of keystrokes and
// what the record holds afterwards.
TEST_F(DataEditForm, KeystrokeTable)
{
    const QDate today = QDate::currentDate();
    // The steps form one session: each starts with the focus, record and values the previous one
    // left, so rows cannot be moved or removed alone.
    struct Step {
        QString keys;
        QString field;
        QString value; // the field's AsString afterwards
        QString focus; // the edit with the focus afterwards
    };
    // Typing replaces the old text after {Up}, which goes back from Activo to Fecha. An Enter that
    // accepts a list leaves the focus where it is, so the next row begins with another {Enter} to
    // move on. Tipo is empty, so the first {Down} lands on 1T and the second on 2T. The six {Up}
    // of the last row lead from Almacen back to Nombre.
    const QList<Step> steps = {
        {"Luis{Enter}", "Nombre", "Luis", "Cantidad"},       // Enter as Tab
        {"12{Down}", "Cantidad", "12", "Importe"},           // Down as Tab
        {"1.234,5{Enter}", "Importe", "1234.5", "Fecha"},    // the Spanish amount
        {"H{Enter}", "Fecha", Day(today), "Activo"},         // today
        {"{Up}M{Enter}", "Fecha", Day(today.addDays(1)), "Activo"},  // tomorrow
        {"{Up}a{Enter}", "Fecha", Day(today.addDays(-1)), "Activo"}, // yesterday
        {"{Up}15{Enter}", "Fecha", Day(QDate(today.year(), today.month(), 15)), "Activo"}, // day only
        {"{Up}0302{Enter}", "Fecha", Day(QDate(today.year(), 2, 3)), "Activo"},           // day and month
        {"{Up}3/2{Enter}", "Fecha", Day(QDate(today.year(), 2, 3)), "Activo"},            // with a separator
        {"{F2}S{Enter}", "Activo", "1", "Activo"},           // F2 opens the options; the list searches
        {"{Enter}{Alt+Down}{Down}{Down}{Enter}", "Tipo", "2T", "Tipo"},
        {"{Enter}{F2}12{Enter}", "Almacen", "12", "Almacen"}, // a lookup list, searched by typing
        {"{PgDn}", "Nombre", "Berta", "Almacen"},             // the record window moves on
        {"{PgUp}", "Nombre", "Luis", "Almacen"},
        {"{Up}{Up}{Up}{Up}{Up}{Up}", "Nombre", "Luis", "Nombre"},
    };
    Focus(QStringLiteral("Nombre"));
    for (const Step& s : steps) {
        Keys(s.keys);
        // Read before any explicit Post: leaving the edit or accepting the list must already have
        // written the value to the field.
        EXPECT_EQ(ds.FieldByName(s.field)->AsString(), s.value) << s.keys.toStdString();
        EXPECT_EQ(Focused(), s.focus) << s.keys.toStdString();
    }
    // PgDn arrived as 2 and PgUp as 1, once each; no other key in the table may reach the
    // navigator.
    EXPECT_EQ(form->steps, (QList<int>{2, 1}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ds.Post();
    EXPECT_EQ(ds.FieldByName("Activo")->AsInteger(), 1);
}

// The two Escapes take different rows of the key table. With typed text pending, the key is left
// to the inherited handling, which restores "Ana"; with nothing pending, it goes on to the window.
TEST_F(DataEditForm, EscapeTwiceRestoresThenReachesTheWindow)
{
    Focus(QStringLiteral("Nombre"));
    // {End} drops the selection made on entry, so the letters are appended instead of replacing
    // "Ana".
    Keys(QStringLiteral("{End}zzz"));
    EXPECT_EQ(Edit("Nombre")->Text(), "Anazzz");
    Keys(QStringLiteral("{Esc}"));
    EXPECT_EQ(Edit("Nombre")->Text(), "Ana");
    EXPECT_EQ(form->escapes, 0);
    Keys(QStringLiteral("{Esc}"));
    EXPECT_EQ(form->escapes, 1);
}

TEST_F(DataEditForm, OptionsAreChosenAndCycled)
{
    Focus(QStringLiteral("Tipo"));
    TkxDBEdit* e = Edit("Tipo");
    EXPECT_TRUE(e->Buttons().DropDown);
    e->DropDown();
    ASSERT_TRUE(e->Dropped());
    ASSERT_NE(e->PickListBox(), nullptr);
    EXPECT_TRUE(e->PickListBox()->isVisible());
    // Moving the row only marks a choice; CloseUp(true) is what writes it. Row 1 of a string field
    // stores the text "2T".
    e->PickListBox()->setCurrentRow(1);
    e->CloseUp(true);
    EXPECT_EQ(tipo->AsString(), "2T");
    EXPECT_EQ(e->SelectionLength(), 2); // the text is selected
    QTest::mouseDClick(e->Editor(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(tipo->AsString(), "3T");
    // Set to the last option so that the next cycle has to wrap round to the first.
    tipo->SetAsString(QStringLiteral("4T"));
    e->CycleOption();
    EXPECT_EQ(tipo->AsString(), "1T");
}

TEST_F(DataEditForm, IntegerOptionsWriteTheIndexAndNoChoiceClears)
{
    Focus(QStringLiteral("Activo"));
    TkxDBEdit* e = Edit("Activo");
    e->DropDown();
    e->PickListBox()->setCurrentRow(1);
    e->CloseUp(true);
    EXPECT_EQ(activo->Value(), Variant(1));
    EXPECT_EQ(e->Text(), "Si");
    e->DropDown();
    // Clearing both the current row and the selection leaves the list open with nothing chosen.
    // Enter still accepts, and accepting no choice writes an unassigned value, so the 1 stored
    // before becomes null.
    e->PickListBox()->setCurrentRow(-1);
    e->PickListBox()->clearSelection();
    Keys(QStringLiteral("{Enter}"));
    EXPECT_TRUE(activo->IsNull());
}

TEST_F(DataEditForm, ALookupModuleAloneOpensItsWindowOnF2)
{
    Focus(QStringLiteral("Cliente"));
    TkxDBEdit* e = Edit("Cliente");
    EXPECT_TRUE(e->Buttons().Ellipsis);
    EXPECT_FALSE(e->Buttons().DropDown);
    // The window receives what was typed as the string "5", before the edit is left and the text
    // becomes an integer. Its answer of 77 then replaces that text.
    Keys(QStringLiteral("5{F2}"));
    EXPECT_EQ(TqzTSTPICK::seenMode, "LOOKUP");
    EXPECT_EQ(TqzTSTPICK::seenInput, Variant(QStringLiteral("5")));
    EXPECT_EQ(cliente->Value(), Variant(77));
    EXPECT_EQ(e->Text(), "77");
    EXPECT_EQ(e->SelectionLength(), 2);
}

TEST_F(DataEditForm, TheCalendarOpensOnTheButtonPressADoubleClickAndF2)
{
    Focus(QStringLiteral("Fecha"));
    TkxDBEdit* e = Edit("Fecha");
    ASSERT_TRUE(e->HasCalendar());
    Keys(QStringLiteral("H"));
    QDate shown;
    // The answer has to be arranged before the press: the calendar opens inside the press, which
    // does not return until the dialog has closed. The date it opened on is left in shown.
    auto answered = AnswerCalendar(&shown, QDate(2024, 2, 29), form.get());
    // A press on the button opens it at once ("H" is today).
    const QRect button = e->Buttons().EllipsisRect(e->rect());
    // Sent to the edit itself and not to its inner editor, since the button lies in the edit's own
    // area.
    QTest::mousePress(e, Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_TRUE(*answered);
    EXPECT_EQ(shown, QDate::currentDate());
    EXPECT_EQ(fecha->AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // Completes the mouse gesture, so that the double click below starts with the button up.
    QTest::mouseRelease(e, Qt::LeftButton, Qt::NoModifier, button.center());

    answered = AnswerCalendar(&shown, QDate(), form.get()); // cancelled
    QTest::mouseDClick(e->Editor(), Qt::LeftButton);
    // Gives the event loop time to open and answer the calendar before the result is checked.
    QTest::qWait(50);
    EXPECT_TRUE(*answered);
    EXPECT_EQ(shown, QDate(2024, 2, 29));
    EXPECT_EQ(fecha->AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0))); // cancelled: unchanged

    answered = AnswerNextModal(
        [&](QWidget* w) {
            // The cast is unchecked and holds because the next modal window is the calendar that
            // F2 opens. A different day is picked first, so the check below proves that Escape
            // discards a selection and not merely that nothing was selected.
            auto* dialog = static_cast<TkxPickDateForm*>(w);
            dialog->MonthCalendar()->setSelectedDate(QDate(2024, 3, 1));
            QTest::keyClick(dialog, Qt::Key_Escape); // Escape closes with Cancel
        },
        form.get());
    Focus(QStringLiteral("Fecha"));
    Keys(QStringLiteral("{F2}"));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(fecha->AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
}

// A field the user may not change (here: editable only while inserting)
// shows the button face and says why to every key that would change it:
// the rule's own text, or the field's name.
TEST_F(DataEditForm, AFieldTheUserMayNotChangeLooksSoAndSaysWhyToAKey)
{
    TkxDBEdit* e = Edit("Numero"); // editable only while inserting
    Focus(QStringLiteral("Numero"));
    // The colour for an unchangeable field wins over the focus colour, although the edit has the
    // focus.
    EXPECT_EQ(e->Color(), UnchangeableColor());
    Keys(QStringLiteral("{End}9{Del}{Backspace}"));
    EXPECT_EQ(e->Text(), "100");
    // One message for each of the three keys that would change the text: 9, Del and Backspace.
    // {End} only moves the caret and stays silent.
    EXPECT_EQ(messages, QStringList(3, QStringLiteral("El campo Numero no se puede modificar.")));
    messages.clear();
    numero->GetAnnex()->InputKindReason = QStringLiteral("No tiene permiso para cambiar precios");
    Keys(QStringLiteral("5"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("No tiene permiso para cambiar precios")});
    // Tries the path that bypasses the keyboard, so the rule has to hold where values are applied
    // and not just where keys are handled.
    e->ApplyValue(Variant(5));
    EXPECT_EQ(numero->AsInteger(), 100); // a choice is not written either
    // On a new record it is an ordinary field again.
    messages.clear();
    // In the insert state kind 2 permits changes. The focus stays on Numero all the while, so the
    // edit has to change its colour by itself when the dataset's state changes.
    ds.Cancel();
    ds.Append();
    QCoreApplication::processEvents();
    EXPECT_EQ(e->Color(), EditFocusColor());
    Keys(QStringLiteral("42{Enter}"));
    EXPECT_EQ(numero->AsInteger(), 42);
    EXPECT_EQ(e->Color(), e->NormalColor());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // A read-only field says so too, and an ordinary one keeps its colours.
    nombre->SetReadOnly(true);
    // Entering the edit is enough for it to take up the read-only flag just set on the field; the
    // dataset is not reopened.
    Focus(QStringLiteral("Nombre"));
    EXPECT_EQ(Edit("Nombre")->Color(), UnchangeableColor());
    Keys(QStringLiteral("x"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("El campo Nombre no se puede modificar.")});
    nombre->SetReadOnly(false);
    Focus(QStringLiteral("Cantidad"));
    EXPECT_EQ(Edit("Cantidad")->Color(), EditFocusColor());
}

// Amounts as a Spanish user types them, and the keypad's decimal key,
// which types the separator.
TEST_F(DataEditForm, AmountsInTheLocalesFormAndTheKeypadsDecimalKey)
{
    // A point is read by its context: in "1.234,56" it groups thousands, while in "12.50", without
    // a comma, it is the decimal separator. The keypad key types a comma, and a leading comma is
    // accepted, so ",5" is stored as 0.5.
    const struct {
        const char* keys;
        const char* shown; // the edit's text before leaving it
        const char* stored;
    } cases[] = {
        {"12,50", "12,50", "12.5"},
        {"1.234,56", "1.234,56", "1234.56"},
        {"12.50", "12.50", "12.5"},
        {"7{KPDot}25", "7,25", "7.25"},
        {"{KPDot}5", ",5", "0.5"},
    };
    for (const auto& c : cases) {
        Focus(QStringLiteral("Importe"));
        // Selects whatever the previous case left in the field, so that the new amount replaces
        // it.
        Keys(QStringLiteral("{Ctrl+A}") + QString::fromLatin1(c.keys));
        EXPECT_EQ(Edit("Importe")->Text(), QString::fromLatin1(c.shown)) << c.keys;
        Keys(QStringLiteral("{Enter}"));
        EXPECT_EQ(importe->AsCurrency().ToSqlText(), QString::fromLatin1(c.stored)) << c.keys;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(DataEditForm, ArrowsAndEnterInAMultiLineEdit)
{
    TkxDBEdit* e = Edit("Notas");
    ASSERT_TRUE(e->MultiLine());
    ASSERT_NE(e->MultiLineEditor(), nullptr);
    Focus(QStringLiteral("Notas"));
    // From the start of "Uno", two Downs reach "Tres" and only the third leaves the edit.
    e->SetCaret(0);
    Keys(QStringLiteral("{Down}"));
    EXPECT_EQ(Focused(), "Notas"); // not from the first line
    Keys(QStringLiteral("{Down}"));
    EXPECT_EQ(Focused(), "Notas");
    Keys(QStringLiteral("{Down}"));
    EXPECT_NE(Focused(), "Notas"); // from the last line it moves on
    Focus(QStringLiteral("Notas"));
    e->SetCaret(0);
    Keys(QStringLiteral("{Enter}"));
    EXPECT_NE(Focused(), "Notas"); // without WantReturns Enter moves on
    Focus(QStringLiteral("Notas"));
    e->WantReturns = true;
    e->SetCaret(0);
    Keys(QStringLiteral("X{Enter}"));
    EXPECT_EQ(Focused(), "Notas");
    // The break is inserted as CR LF like those already stored, so the text has a single kind of
    // line end.
    EXPECT_EQ(e->Text(), "X\r\nUno\r\nDos\r\nTres");
    Keys(QStringLiteral("{Ctrl+Enter}"));
    EXPECT_EQ(e->Text(), "X\r\n\r\nUno\r\nDos\r\nTres");
}

TEST_F(DataEditForm, ButtonsOfTheFieldsHandler)
{
    Focus(QStringLiteral("Boton"));
    TkxDBEdit* e = Edit("Boton");
    EXPECT_TRUE(e->Buttons().Ellipsis);
    Keys(QStringLiteral("{Ctrl+Enter}"));
    EXPECT_EQ(buttonClicks, 1);
    Keys(QStringLiteral("{F2}"));
    EXPECT_EQ(buttonClicks, 2);
    const QRect button = e->Buttons().EllipsisRect(e->rect());
    // Unlike the calendar, which opens on the press, a handler button acts when the mouse is
    // released over it; mouseClick sends both events.
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_EQ(buttonClicks, 3); // on the release
}

TEST_F(DataEditForm, ReadOnlyFollowsTheFieldWhenTheDataSetOpens)
{
    TkxDBEdit* e = Edit("Nombre");
    // Setting the flag on the edit does not last: each time the dataset opens, the edit takes it
    // from the field again, in both directions.
    e->SetReadOnly(true);
    ds.Close();
    ds.Open();
    EXPECT_FALSE(e->ReadOnly());
    ds.Close();
    nombre->SetReadOnly(true);
    ds.Open();
    EXPECT_TRUE(e->ReadOnly());
}

TEST_F(DataEditForm, FocusColourAndTheMenuOfTheField)
{
    // The menu is a local, while the annex that points to it lives until the fixture is gone; the
    // pointer is therefore reset at the end of the test.
    QMenu menu;
    int defaults = 0;
    QAction* a = menu.addAction(QStringLiteral("Ver"));
    menu.setDefaultAction(a);
    QObject::connect(a, &QAction::triggered, [&] { ++defaults; });
    nombre->GetAnnex()->PopupMenu = &menu;
    TkxDBEdit* e = Edit("Nombre");
    e->SetupButtons(); // what the edit does each time the dataset opens
    EXPECT_TRUE(e->Buttons().MenuMark);
    // The mark alone, without a button, takes the 5 pixels that the rule for the button area
    // gives.
    EXPECT_EQ(e->Buttons().AreaWidth(), 5);
    Focus(QStringLiteral("Nombre"));
    EXPECT_EQ(e->Color(), EditFocusColor());
    Keys(QStringLiteral("{Ctrl+Space}"));
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(e->Text(), "Ana"); // the space was not typed
    Focus(QStringLiteral("Cantidad"));
    EXPECT_EQ(e->Color(), e->NormalColor());
    nombre->GetAnnex()->PopupMenu = nullptr;
}

TEST_F(DataEditForm, TheListOpensUnderTheEditAndNotBelowTheScreen)
{
    Focus(QStringLiteral("Almacen"));
    TkxDBEdit* e = Edit("Almacen");
    e->DropDown();
    ASSERT_NE(e->LookupPopup(), nullptr);
    // The last pixel row of the edit, the same overlap of one pixel that DropDownPosition gives.
    const QPoint under = e->mapToGlobal(QPoint(0, e->height() - 1));
    const QRect screen = e->screen()->availableGeometry();
    // The exact position is checked only if the list fits below the edit, which depends on the
    // screen the test runs on; otherwise it opens elsewhere.
    if (under.y() + e->LookupPopup()->height() <= screen.bottom()) {
        EXPECT_EQ(e->LookupPopup()->pos(), under);
    }
    // Closing without accepting writes nothing, so the field is still null as SetUp left it.
    e->CloseUp(false);
    EXPECT_FALSE(e->Dropped());
    EXPECT_TRUE(almacen->IsNull());
}

TEST(DataEditRules, ADayTypedAloneIsCompletedWithTheCurrentMonth)
{
    // A fixed date, so the expected month and year do not depend on the day the test runs.
    const QDate today(2026, 3, 9);
    EXPECT_EQ(CompleteTypedDay(QStringLiteral("15"), today), "15-03-2026");
    EXPECT_EQ(CompleteTypedDay(QStringLiteral(" 5 "), today), "05-03-2026");
    // Only one or two digits, with blanks around them ignored, count as a day. Anything else comes
    // back exactly as typed, including the letter for today and "0503", which already has its
    // month.
    for (const char* other : {"", "H", "0503", "5-3", "1a"})
        EXPECT_EQ(CompleteTypedDay(QString::fromLatin1(other), today), QString::fromLatin1(other));
}


TEST(DataEditPopupListBox, SearchesAsTheUserTypes)
{
    // The search reads the time through a replaceable function. This one returns a local variable,
    // so the test can let time pass without waiting.
    qint64 now = 10000;
    auto& clock = TkxDBEditPopupListBox::SearchClock();
    // A copy, because clock is a reference to the shared function. It must be put back at the end:
    // the replacement refers to a local that is gone after the test.
    const auto saved = clock;
    clock = [&] { return now; };
    QWidget owner;
    TkxDBEditPopupListBox box(&owner);
    box.addItems({"Madrid", "Málaga", "Mallorca", "Murcia"});
    box.SearchKey(u'm');
    box.SearchKey(u'a');
    // The first match in list order wins: both Madrid and Málaga come before Mallorca, and "ma"
    // already fits Madrid.
    EXPECT_EQ(box.SelectedRow(), 0);
    box.SearchKey(u'l'); // "mal": Málaga is written with an accent
    EXPECT_EQ(box.SelectedRow(), 2);
    box.SearchKey(u'l');
    EXPECT_EQ(box.SearchText(), "mall");
    EXPECT_EQ(box.SelectedRow(), 2);
    // Had the text been kept, "mallMu" would match nothing and the row would stay at 2. Starting
    // afresh, "Mu" finds Murcia.
    now += 2001; // a pause starts the search over
    box.SearchKey(u'M');
    box.SearchKey(u'u');
    EXPECT_EQ(box.SelectedRow(), 3);
    // Character 8 is Backspace; it empties the whole search text and does not just remove the last
    // letter.
    box.SearchKey(QChar(8));
    EXPECT_EQ(box.SearchText(), QString());
    for (int i = 0; i < 40; ++i) box.SearchKey(u'x');
    // The text stops growing at 32 characters, so 8 of the 40 keys are dropped.
    EXPECT_EQ(box.SearchText().size(), 32);
    EXPECT_EQ(box.palette().color(QPalette::Base), EditFocusColor());
    clock = saved;
}
