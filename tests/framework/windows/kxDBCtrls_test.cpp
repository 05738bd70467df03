// The field data link, the data edit and the data labels.
#include "framework/windows/kxDBCtrls.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDBEdit.h"

#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// A dataset of one record: a name (20 characters), a code (5), an amount,
// a date-time, a date and a quantity.
class DataEditTest : public ::testing::Test {
protected:
    // The fields are made before Open, then one record is appended, filled and posted, so each
    // test starts with the dataset browsing that record. The edits exist but are bound to no field
    // yet; a test binds them itself.
    void SetUp() override
    {
        name = Make<TkxStringField>(QStringLiteral("Nombre"));
        name->SetSize(20);
        name->SetDisplayLabel(QStringLiteral("Nombre del cliente"));
        code = Make<TkxStringField>(QStringLiteral("Codigo"));
        code->SetSize(5);
        amount = Make<TkxBCDField>(QStringLiteral("Importe"));
        when = Make<TkxDateTimeField>(QStringLiteral("Fecha"));
        // Made by hand because Make passes only the dataset to the constructor, and this field
        // also needs its type, a date without a time.
        day = new TkxDateTimeField(&ds, TFieldType::Date);
        day->SetFieldName(QStringLiteral("Dia"));
        day->SetDataSet(&ds);
        quantity = Make<TkxIntegerField>(QStringLiteral("Cantidad"));
        ds.Open();
        ds.Append();
        name->SetAsString(QStringLiteral("Ana"));
        code->SetAsString(QStringLiteral("A1"));
        amount->SetAsString(QStringLiteral("1234,5"));
        when->SetValue(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        day->SetValue(QDate(2024, 3, 5));
        quantity->SetAsInteger(7);
        ds.Post();
        source.SetDataSet(&ds);
        auto* layout = new QVBoxLayout(&form);
        first = new TkxMaskDBEdit(&form);
        first->setObjectName(QStringLiteral("edtPrimero"));
        second = new TkxMaskDBEdit(&form);
        second->setObjectName(QStringLiteral("edtSegundo"));
        layout->addWidget(first);
        layout->addWidget(second);
        form.resize(300, 120);
        // Messages are collected and answered with mrOk, so a refused value opens no dialog that
        // would hold up the test. The previous presenter is kept for TearDown: the lambda holds
        // this and must not outlive the fixture.
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    void TearDown() override { SetMessagePresenter(saved); }

    template <class F>
    F* Make(const QString& fieldName)
    {
        auto* f = new F(&ds);
        f->SetFieldName(fieldName);
        f->SetDataSet(&ds);
        return f;
    }
    void Bind(TkxMaskDBEdit* edit, const QString& field)
    {
        edit->SetDataSource(&source);
        edit->SetDataField(field);
    }

    // Members are destroyed in reverse order: the form with its edits goes before the source, and
    // the source before the dataset. Keep ds ahead of source and source ahead of form.
    TDataSet ds;
    TkxStringField *name = nullptr, *code = nullptr;
    TkxBCDField* amount = nullptr;
    TkxDateTimeField *when = nullptr, *day = nullptr;
    TkxIntegerField* quantity = nullptr;
    TDataSource source;
    QWidget form;
    TkxMaskDBEdit* first = nullptr;
    TkxMaskDBEdit* second = nullptr;
    QStringList messages;
    TkxMessagePresenter saved;
};

// Counts the paint events a widget receives.
class TPaintCount : public QObject {
public:
    explicit TPaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++Count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST(MaskToInputMask, TranslatesTheClassLibrarySyntax)
{
    EXPECT_EQ(MaskToInputMask(QString()), QString());
    // Qt's digits are the other way round: an optional 9 becomes 0 and a required 0 becomes 9. The
    // leading ! is dropped, / turns into the date separator -, and of the two trailing parts only
    // the blank character _ stays; the 1 is what MaskSavesLiterals reads.
    EXPECT_EQ(MaskToInputMask(QStringLiteral("!99/99/0000;1;_")), QStringLiteral("00-00-9999;_"));
    EXPECT_EQ(MaskToInputMask(QStringLiteral("(999) 000-0000;0;*")), QStringLiteral("(000) 999-9999;*"));
    // Without trailing parts the blank defaults to _. Letters map likewise, required L to A and
    // optional l to a. In the next case the escaped A stays a literal, while in the one after it
    // the plain A becomes N.
    EXPECT_EQ(MaskToInputMask(QStringLiteral(">LL<ll")), QStringLiteral(">AA<aa;_"));
    EXPECT_EQ(MaskToInputMask(QStringLiteral("\\A0:00")), QStringLiteral("\\A9:99;_"));
    EXPECT_EQ(MaskToInputMask(QStringLiteral("AaCc#")), QStringLiteral("NnXx#;_"));
    EXPECT_TRUE(MaskSavesLiterals(QStringLiteral("00/00;1;_")));
    EXPECT_FALSE(MaskSavesLiterals(QStringLiteral("00/00;0;_")));
}

TEST_F(DataEditTest, AMissingFieldLeavesTheEditUnboundShowingItsName)
{
    // An unknown field name raises nothing: Field() stays null and the control shows its object
    // name in place of a value, for edit and label alike.
    Bind(first, QStringLiteral("NoExiste"));
    EXPECT_EQ(first->Field(), nullptr);
    EXPECT_EQ(first->Text(), "edtPrimero");
    TkxDBText label(&form);
    label.setObjectName(QStringLiteral("lblSuelto"));
    label.SetDataSource(&source);
    label.SetDataField(QStringLiteral("NoExiste"));
    EXPECT_EQ(label.text(), "lblSuelto");
}

TEST_F(DataEditTest, FormatShowsWhileUnfocusedAndTheEditTextWhileEditing)
{
    Bind(first, QStringLiteral("Importe"));
    // In the pattern the comma groups thousands and the point marks decimals; the text shown uses
    // them the other way, so 1234,5 becomes 1.234,50.
    first->SetFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(first->Text(), "1.234,50");
    // Focus only reaches a widget in the active window, so the form is activated first. The loop
    // then delivers the focus change that swaps the formatted text for the edit text.
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->Focused());
    EXPECT_EQ(first->Text(), "1234,5");
    second->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(first->Text(), "1.234,50");
    // A large amount keeps every digit (a double keeps 15 of them).
    ds.Edit();
    amount->SetAsString(QStringLiteral("98765432109876,5432"));
    ds.Post();
    EXPECT_EQ(first->Text(), "98.765.432.109.876,54");
    // Twelve digits before the comma and four after make 16, one more than a double is sure to
    // keep, and all of them must show.
    first->SetFormat(QStringLiteral("#,##0.0000"));
    ds.Edit();
    amount->SetAsString(QStringLiteral("123456789012,3456"));
    ds.Post();
    EXPECT_EQ(first->Text(), "123.456.789.012,3456");
}

TEST_F(DataEditTest, FormatOnDatesUsesTheDatePatternOnlyForDateTimeFields)
{
    Bind(first, QStringLiteral("Fecha"));
    first->SetFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    EXPECT_EQ(first->Text(), "05-03-2024 10:30");
    // A date-only field: its edit text is no number, so the display text shows.
    Bind(second, QStringLiteral("Dia"));
    second->SetFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(second->Text(), "05-03-2024");
}

TEST_F(DataEditTest, EscapeRestoresTheFieldValueAndSelectsTheText)
{
    Bind(first, QStringLiteral("Nombre"));
    Bind(second, QStringLiteral("Codigo"));
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    // End clears the selection and puts the caret after Ana, so the letters are added rather than
    // replacing the name.
    Keys(QStringLiteral("{End}xyz"));
    EXPECT_EQ(first->Text(), "Anaxyz");
    EXPECT_EQ(ds.State(), TDataSetState::Edit); // typing put the record in edit mode
    Keys(QStringLiteral("{Esc}"));
    EXPECT_EQ(first->Text(), "Ana");
    EXPECT_EQ(first->SelectionLength(), 3);
}

TEST_F(DataEditTest, StringFieldsLimitInputToTheirSizeAndRebindingTakesTheNewSize)
{
    Bind(first, QStringLiteral("Nombre"));
    EXPECT_EQ(first->MaxLength(), 20);
    first->SetDataField(QStringLiteral("Codigo"));
    EXPECT_EQ(first->MaxLength(), 5);
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    // The first digit replaces the selected A1, the next four fill the five places, and 6 to 9 are
    // dropped.
    Keys(QStringLiteral("{Ctrl+A}123456789"));
    EXPECT_EQ(first->Text(), "12345");
}

TEST_F(DataEditTest, LeavingWritesTheTextAndARefusalKeepsTheFocus)
{
    Bind(first, QStringLiteral("Cantidad"));
    Bind(second, QStringLiteral("Nombre"));
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    Keys(QStringLiteral("{Ctrl+A}12"));
    // Moving the focus is what writes the text to the field; no Post is needed for AsInteger to
    // give 12.
    second->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(quantity->AsInteger(), 12);

    first->setFocus();
    QCoreApplication::processEvents();
    // This text is no integer, so leaving must fail: one message, the focus back in the first
    // edit, its four letters selected and the field still 12.
    Keys(QStringLiteral("{Ctrl+A}doce"));
    messages.clear();
    second->setFocus();
    // Runs the loop for 20 ms instead of one pass, leaving time for focus changes queued while the
    // first one is handled.
    QTest::qWait(20);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(first->Editor()->hasFocus());
    EXPECT_EQ(first->SelectionLength(), 4);
    EXPECT_EQ(quantity->AsInteger(), 12);
}

TEST_F(DataEditTest, TheEditIsReadOnlyUnlessTheLinkEdits)
{
    Bind(first, QStringLiteral("Nombre"));
    // The answer follows the dataset state: read-only while browsing, writable between Edit and
    // Cancel. Typing can still start an edit by itself, until the link's own flag forbids it
    // below.
    EXPECT_TRUE(first->IsReadOnly());
    ds.Edit();
    EXPECT_FALSE(first->IsReadOnly());
    ds.Cancel();
    EXPECT_TRUE(first->IsReadOnly());
    first->SetReadOnly(true); // the link's own flag: typing cannot edit
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    Keys(QStringLiteral("x"));
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(name->AsString(), "Ana");
}

// The record edited and posted again within one turn of the event loop (a
// rule's repost): an edit without the focus keeps its editor read-only and
// is not painted again; left editing, the editor follows at the next turn,
// or at once when a key reaches it first; the focused edit follows at once.
TEST_F(DataEditTest, AnEditWithoutTheFocusFollowsTheLinkOncePerTurn)
{
    Bind(first, QStringLiteral("Nombre"));
    Bind(second, QStringLiteral("Codigo"));
    ASSERT_TRUE(ShowActive(&form));
    second->setFocus();
    QCoreApplication::processEvents();
    // IsReadOnly() asks the edit, which answers from the link at once; isReadOnly() on this line
    // editor gives the native widget's state, which may lag until the loop turns. The checks below
    // set the two against each other.
    QLineEdit* editor = first->LineEditor();
    ASSERT_TRUE(editor->isReadOnly());
    TPaintCount paints(editor);
    ds.Edit();
    ds.Post();
    EXPECT_TRUE(editor->isReadOnly());
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.Count, 0);

    ds.Edit();
    EXPECT_FALSE(first->IsReadOnly());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isReadOnly());
    ds.Cancel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->isReadOnly());

    ds.Edit();
    // Sent straight to the editor, since the focus is on the other edit. No loop turn comes after
    // Edit, so End itself must make the editor writable for the z to be accepted.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("z"));
    EXPECT_EQ(first->Text(), "Anaz");
    ds.Cancel();
    QCoreApplication::processEvents();

    // This edit has the focus, so its editor must change within the call to Edit or Cancel; no
    // processEvents stands between.
    ASSERT_TRUE(second->LineEditor()->isReadOnly());
    ds.Edit();
    EXPECT_FALSE(second->LineEditor()->isReadOnly());
    ds.Cancel();
    EXPECT_TRUE(second->LineEditor()->isReadOnly());
}

// A text changed by the link paints the edit's line editor alone when its
// colour lets nothing through (the edit's own frame and colour beneath it are
// not painted again), and the edit beneath it too when its colour is
// see-through; either way the window shows what a paint of the whole form
// shows.
TEST_F(DataEditTest, AChangedTextPaintsWhatLiesBeneathTheEditorOnlyWhenItShowsThrough)
{
    const struct {
        const char* what;
        QColor color;
        bool beneathPainted;
    } cases[] = {{"an opaque colour", QColor(255, 255, 200), false}, {"a see-through colour", QColor(255, 255, 0, 120), true}};
    Bind(first, QStringLiteral("Nombre"));
    ASSERT_TRUE(ShowActive(&form));
    int n = 0;
    for (const auto& c : cases) {
        // The colour change causes paints of its own, so they are worked off before the counters
        // are installed.
        first->SetColor(c.color);
        QCoreApplication::processEvents();
        TPaintCount beneath(first), editor(first->LineEditor());
        ds.Edit();
        // A new number each time makes the text differ from the last, without which no paint would
        // be due.
        name->SetAsString(QStringLiteral("Nombre %1").arg(++n));
        ds.Post();
        QCoreApplication::processEvents();
        EXPECT_EQ(first->Text(), QStringLiteral("Nombre %1").arg(n)) << c.what;
        EXPECT_GT(editor.Count, 0) << c.what;
        EXPECT_EQ(beneath.Count > 0, c.beneathPainted) << c.what;
        const QRect area(first->mapTo(&form, QPoint()), first->size());
        // The first image is read from the screen, the second is painted afresh; a stale or doubly
        // blended patch would make them differ. Both are converted to one format so that only
        // pixels are compared, and cut down to the edit's area.
        const QImage shown = form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.copy(area), whole.copy(area)) << c.what;
    }
}

TEST_F(DataEditTest, RejectedCharactersAreDropped)
{
    // The rejected characters belong to the field, and the edit applies them as keys arrive: of
    // a%b* only a and b are added.
    name->SetRejectedChars(QStringLiteral("%*"));
    Bind(first, QStringLiteral("Nombre"));
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    Keys(QStringLiteral("{End}a%b*"));
    EXPECT_EQ(first->Text(), "Anaab");
}

TEST_F(DataEditTest, FocusControlFocusesTheFieldsEdit)
{
    Bind(first, QStringLiteral("Nombre"));
    Bind(second, QStringLiteral("Codigo"));
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    code->FocusControl();
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->Editor()->hasFocus());
}

TEST_F(DataEditTest, LabelsShowTheValueAndTheCaption)
{
    TkxDBText value(&form);
    value.SetDataSource(&source);
    value.SetDataField(QStringLiteral("Importe"));
    EXPECT_EQ(value.text(), "1.234,50");
    TkxDBFieldLabel caption(&form);
    caption.SetDataSource(&source);
    caption.SetDataField(QStringLiteral("Nombre"));
    EXPECT_EQ(caption.text(), "Nombre del cliente:");
    EXPECT_TRUE(caption.AutoSize());
    caption.SetShowColon(false);
    EXPECT_EQ(caption.text(), "Nombre del cliente");
    ds.Edit();
    amount->SetAsString(QStringLiteral("2"));
    EXPECT_EQ(value.text(), "2,00"); // refreshed on every record change
    ds.Cancel();
    value.DataLink()->DataSourceFixed = true;
    EXPECT_THROW(value.SetAutoSize(true), EDatabaseError);
}

TEST_F(DataEditTest, AMaskFromTheFieldOrTheControl)
{
    code->SetEditMask(QStringLiteral(">LL00;1;_"));
    Bind(first, QStringLiteral("Codigo"));
    // The bound field supplies its mask while the control has none; a mask set on the control
    // takes its place.
    EXPECT_EQ(first->LineEditor()->inputMask(), ">AA99;_");
    first->SetMask(QStringLiteral("00000;1;_"));
    EXPECT_EQ(first->LineEditor()->inputMask(), "99999;_");
}

TEST_F(DataEditTest, DisabledControlsForgetTheFieldAndFindItByNameWhenEnabled)
{
    Bind(first, QStringLiteral("Nombre"));
    ASSERT_EQ(first->Field(), name);
    // While controls are disabled the edit lets go of the field and finds it again by name
    // afterwards. That makes it possible to free the field below: a pointer kept across the delete
    // would dangle.
    ds.DisableControls();
    EXPECT_EQ(first->Field(), nullptr);
    EXPECT_EQ(first->Text(), "Ana"); // forgotten silently: the text stays
    ds.Edit();
    name->SetAsString(QStringLiteral("Eva"));
    ds.Post();
    EXPECT_EQ(first->Text(), "Ana");
    ds.EnableControls();
    EXPECT_EQ(first->Field(), name);
    EXPECT_EQ(first->Text(), "Eva");

    // A field freed and made again while disabled is found by its name.
    ds.DisableControls();
    ds.Close();
    delete name;
    name = Make<TkxStringField>(QStringLiteral("Nombre"));
    name->SetSize(20);
    ds.Open();
    ds.Append();
    name->SetAsString(QStringLiteral("Luz"));
    ds.Post();
    ds.EnableControls();
    EXPECT_EQ(first->Field(), name);
    EXPECT_EQ(first->Text(), "Luz");
}

// Stored designs name the controls and their published properties.
TEST(DataControlDesigns, TheControlsTravelAsComponentText)
{
    RegisterDataControlClasses();
    QWidget form;
    form.setObjectName(QStringLiteral("Ficha"));
    auto* ds = new TDataSource(&form);
    ds->setObjectName(QStringLiteral("DSArticulos"));
    auto* edit = new TkxDBEdit(&form);
    edit->setObjectName(QStringLiteral("kxDBEdit1"));
    edit->SetDataSource(ds);
    edit->SetDataField(QStringLiteral("Nombre"));
    edit->SetFormat(QStringLiteral("#,##0.00"));
    edit->SetMultiLine(true);
    auto* label = new TkxDBFieldLabel(&form);
    label->setObjectName(QStringLiteral("kxDBFieldLabel1"));
    label->SetDataSource(ds);
    label->SetDataField(QStringLiteral("Nombre"));
    label->SetShowColon(false);

    QString text;
    for (QObject* child : {static_cast<QObject*>(ds), static_cast<QObject*>(edit), static_cast<QObject*>(label)})
        text += ComponentToText(child);
    EXPECT_TRUE(text.contains(u"object kxDBEdit1: TkxDBEdit")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"DataSource = DSArticulos")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"DataField = 'Nombre'"));
    EXPECT_TRUE(text.contains(u"Format = '#,##0.00'"));
    EXPECT_TRUE(text.contains(u"MultiLine = True"));
    EXPECT_TRUE(text.contains(u"ShowColon = False"));

    // Read back into another edit.
    QWidget other;
    auto* copy = new TkxDBEdit(&other);
    // Given a target, the reader fills that edit instead of making one. The other form has no
    // DSArticulos, so the data source is left out of the checks.
    TextToComponent(ComponentToText(edit), copy);
    EXPECT_EQ(copy->DataField(), "Nombre");
    EXPECT_EQ(copy->Format(), "#,##0.00");
    EXPECT_TRUE(copy->MultiLine());
}

TEST_F(DataEditTest, AMaskThatDoesNotSaveItsLiteralsKeepsOnlyTheTypedCharacters)
{
    // The 0 in the middle part means literals are not saved: the editor shows 12-34, while Text()
    // and the field hold 1234.
    code->SetEditMask(QStringLiteral("00/00;0;_"));
    Bind(first, QStringLiteral("Codigo"));
    ASSERT_TRUE(ShowActive(&form));
    first->setFocus();
    QCoreApplication::processEvents();
    Keys(QStringLiteral("{Home}1234"));
    EXPECT_EQ(first->LineEditor()->displayText(), "12-34");
    EXPECT_EQ(first->Text(), "1234");
    second->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(code->AsString(), "1234");
}
