// The data sheet: its rows and tree, and the control.
#include "framework/windows/kxDSheet.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxGridEditor.h"
#include "framework/windows/kxModuls.h"
#include "support/ui/kxTestShots.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Messages shown through the application's handler, collected.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collects the texts and answers mrOk, so a refused row or value does not stop the test at
        // a dialog. The lambda captures the fixture, so TearDown has to put the earlier presenter
        // back.
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
    }
    void TearDown() override { SetMessagePresenter(saved); }

    TkxDataSheet sheet;
    QStringList messages;
    TkxMessagePresenter saved;
};

} // namespace

// ---------------------------------------------------------------- rows

TEST_F(SheetTest, NamesAreIdentifiersAndUniqueIgnoringCase)
{
    // Names are compared without regard to case, so CLIENTE below clashes with Cliente. A refused
    // name does not throw: Add shows a message and returns null, so callers have to check the
    // result.
    ASSERT_NE(sheet.Add(QStringLiteral("Cliente"), QStringLiteral("Cliente"), ntString), nullptr);
    EXPECT_EQ(sheet.Add(QStringLiteral("Otro"), QStringLiteral("CLIENTE"), ntString), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Duplicated kxNode Name: CLIENTE");
    EXPECT_EQ(sheet.Add(QStringLiteral("Mal"), QStringLiteral("1Codigo"), ntString), nullptr);
    EXPECT_EQ(messages.last(), "Invalid kxNode Name: 1Codigo");
    // Rows without a name are allowed and may repeat, since only given names must be unique.
    EXPECT_NE(sheet.Add(QStringLiteral("Sin nombre"), QString(), ntString), nullptr);
    EXPECT_NE(sheet.Add(QStringLiteral("Sin nombre"), QString(), ntString), nullptr);
    EXPECT_EQ(sheet.FindNode(QStringLiteral("cliente"))->Caption(), "Cliente");
    EXPECT_EQ(sheet.FindNode(QStringLiteral("nadie")), nullptr);
    try {
        // FindNode returns null for an unknown name, while NodeByName throws. Reaching FAIL means
        // that it did not.
        sheet.NodeByName(QStringLiteral("Nadie"));
        FAIL();
    } catch (const ENodeError& e) {
        EXPECT_EQ(e.Message(), "Nadie: kxNode not found.");
    }
}

// A stored design holds the rows; reading it gives the same tree, shown
// from its first row.
TEST_F(SheetTest, RowsTravelWithTheSheetInAStoredDesign)
{
    // The stored text names its objects by class, so the classes are registered before the text is
    // read back.
    RegisterDataControlClasses();
    QWidget form;
    form.setObjectName(QStringLiteral("Ficha"));
    auto* source = new TDataSource(&form);
    source->setObjectName(QStringLiteral("DSClientes"));
    auto* original = new TkxDataSheet(&form);
    original->setObjectName(QStringLiteral("Hoja"));
    original->SetDataSource(source);
    // The rows get these indexes: Grupo 1, Nombre 2, Tipo 3, Mas 4, Activo 5, Importe 6 and the
    // unnamed Notas 7. Activo lies on the third level, below Mas.
    TkxDataSheetNode* group = original->Add(QStringLiteral("Cliente"), QStringLiteral("Grupo"), ntGroup);
    original->AddChild(group, QStringLiteral("Nombre"), ntString, QStringLiteral("Nombre"));
    TkxDataSheetNode* list = original->AddChild(group, QStringLiteral("Tipo"), ntList, QStringLiteral("Tipo"));
    list->Items() << QStringLiteral("Particular") << QStringLiteral("Empresa");
    TkxDataSheetNode* deep = original->AddChild(group, QStringLiteral("Más"), ntGroup, QStringLiteral("Mas"));
    original->AddChild(deep, QStringLiteral("Activo"), ntBoolean, QStringLiteral("Activo"));
    TkxDataSheetNode* amount = original->Add(QStringLiteral("Importe"), QStringLiteral("Importe"), ntCurrency);
    amount->DisplayFormat = QStringLiteral("#,##0.00");
    amount->EditMask = QStringLiteral("999;0;_");
    TkxDataSheetNode* notes = original->Add(QStringLiteral("Notas"), QString(), ntText);
    // Three settings away from their defaults, to show that they are stored. A text row starts
    // with edit style 1, so the 0 read back below can only come from the design.
    notes->Enabled = false;
    notes->SetReadOnly(true);
    notes->EditStyle = 0;
    // Expanded and with the last row selected before storing, so the copy's collapsed tree and
    // first row below show that loading sets its own starting state.
    original->FullExpand();
    original->SetSelectedIndex(7);

    const QString text = ComponentToText(&form);
    EXPECT_TRUE(text.contains(u"object Hoja: TkxDataSheet")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"DataSource = DSClientes")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Kind = ntGroup")) << text.toStdString();

    QWidget other;
    TextToComponent(text, &other);
    auto* copy = other.findChild<TkxDataSheet*>(QStringLiteral("Hoja"));
    ASSERT_NE(copy, nullptr);

    // The same rows, in the same tree, with the same kinds and settings.
    struct Row {
        const char* name;
        const char* caption;
        TkxNodeKind kind;
        int level;
        uint8_t editStyle;
    };
    // Edit style 2 on Tipo and Activo is what list and boolean rows start with; Notas has the 0
    // set by hand.
    const Row rows[] = {
        {"Grupo", "Cliente", ntGroup, 1, 0},   {"Nombre", "Nombre", ntString, 2, 0}, {"Tipo", "Tipo", ntList, 2, 2},
        {"Mas", "Más", ntGroup, 2, 0},         {"Activo", "Activo", ntBoolean, 3, 2}, {"Importe", "Importe", ntCurrency, 1, 0},
        {"", "Notas", ntText, 1, 0},
    };
    // Seven rows and the root, which is item 0. That is why row i of the table is compared with
    // item i + 1.
    ASSERT_EQ(copy->ItemCount(), 8);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(rows[i].caption);
        TkxDataSheetNode* n = copy->Items(i + 1);
        EXPECT_EQ(n->Name(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(n->Caption(), QString::fromUtf8(rows[i].caption));
        EXPECT_EQ(n->Kind(), rows[i].kind);
        EXPECT_EQ(n->Level(), rows[i].level);
        EXPECT_EQ(n->EditStyle, rows[i].editStyle);
    }
    EXPECT_EQ(copy->Items(3)->Items(), (QStringList{"Particular", "Empresa"}));
    // The test gave this row no items: a boolean row brings its own "No" and "Si".
    EXPECT_EQ(copy->Items(5)->Items(), (QStringList{"No", "Si"}));
    EXPECT_EQ(copy->Items(6)->DisplayFormat, "#,##0.00");
    EXPECT_EQ(copy->Items(6)->EditMask, "999;0;_");
    EXPECT_FALSE(copy->Items(7)->Enabled);
    EXPECT_TRUE(copy->Items(7)->ReadOnly());
    EXPECT_TRUE(copy->Items(2)->Enabled);
    EXPECT_FALSE(copy->Items(2)->ReadOnly());

    // Loading: only the first level shows, the first row current.
    EXPECT_EQ(copy->Root()->ExpandCount(), 3);
    EXPECT_EQ(copy->RowCount(), 3);
    EXPECT_FALSE(copy->Items(1)->Expanded());
    EXPECT_EQ(copy->CurrentRow(), 0);
    EXPECT_EQ(copy->CurrentNode(), copy->Items(1));
    EXPECT_EQ(copy->SelectedIndex(), 1);

    // Bound by name to the fields of the data source read with it.
    ASSERT_NE(copy->DataSource(), nullptr);
    EXPECT_EQ(copy->DataSource()->objectName(), "DSClientes");
    // The sheet refers to the data source made from the same text, not to the one in the original
    // form.
    EXPECT_NE(copy->DataSource(), source);
    TDataSet ds;
    auto* name = new TkxStringField(&ds);
    name->SetFieldName(QStringLiteral("Nombre"));
    name->SetDataSet(&ds);
    auto* importe = new TkxBCDField(&ds);
    importe->SetFieldName(QStringLiteral("Importe"));
    importe->SetDataSet(&ds);
    ds.Open();
    // The data arrives after the sheet was loaded, and the rows still find their fields by name.
    // Tipo has no field of its name and stays unbound.
    copy->DataSource()->SetDataSet(&ds);
    EXPECT_EQ(copy->Items(2)->Field(), name);
    EXPECT_EQ(copy->Items(6)->Field(), importe);
    EXPECT_EQ(copy->Items(3)->Field(), nullptr);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SheetTest, LoadingShowsTheFirstRowAsCurrent)
{
    // A sheet without rows has to get through loading too, with no current row.
    sheet.Loaded();
    EXPECT_EQ(sheet.RowCount(), 0);
    EXPECT_EQ(sheet.CurrentNode(), nullptr);
    sheet.Add(QStringLiteral("Uno"), QString(), ntString);
    sheet.Add(QStringLiteral("Dos"), QString(), ntString);
    sheet.Add(QStringLiteral("Tres"), QString(), ntString);
    // Indexes count from 1 and grid rows from 0, so item 3 is row 2 while all rows are on the
    // first level.
    sheet.SetSelectedIndex(3);
    ASSERT_EQ(sheet.CurrentRow(), 2);
    // Loading again drops that selection and goes back to the first row.
    sheet.Loaded();
    EXPECT_EQ(sheet.Root()->ExpandCount(), 3);
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(sheet.CurrentRow(), 0);
    EXPECT_EQ(sheet.CurrentNode(), sheet.Items(1));
    EXPECT_EQ(sheet.SelectedIndex(), 1);
}

TEST_F(SheetTest, TheTreeIsAtMost256LevelsDeep)
{
    TkxDataSheetNode* n = sheet.Add(QStringLiteral("1"), QString(), ntGroup);
    // The row above is level 1, so the loop ends with a row at level 256, the deepest allowed. One
    // level more is refused with a message and a null result, as a bad name is.
    for (int level = 2; level <= 256; ++level) n = sheet.AddChild(n, QString::number(level), ntGroup);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Level(), 256);
    EXPECT_EQ(sheet.AddChild(n, QStringLiteral("257"), ntString), nullptr);
    EXPECT_EQ(messages.last(), "Profundidad máxima de contorno excedida");
}

TEST_F(SheetTest, IndexesAreDepthFirstOverTheWholeTree)
{
    // In depth-first order the tree is A 1, A1 2, A2 3, A21 4, B 5. Those are the indexes checked
    // below, and they hold whether or not a row can be seen.
    TkxDataSheetNode* a = sheet.Add(QStringLiteral("A"), QStringLiteral("A"), ntGroup);
    TkxDataSheetNode* a1 = sheet.AddChild(a, QStringLiteral("A1"), ntString, QStringLiteral("A1"));
    TkxDataSheetNode* a2 = sheet.AddChild(a, QStringLiteral("A2"), ntGroup, QStringLiteral("A2"));
    TkxDataSheetNode* a21 = sheet.AddChild(a2, QStringLiteral("A21"), ntString, QStringLiteral("A21"));
    TkxDataSheetNode* b = sheet.Add(QStringLiteral("B"), QStringLiteral("B"), ntString);
    // Five rows and the root. The last valid index is therefore 5, and asking for item 6 throws.
    EXPECT_EQ(sheet.ItemCount(), 6);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(a1->Index(), 2);
    EXPECT_EQ(a21->Index(), 4); // collapsed rows keep their place
    EXPECT_EQ(b->Index(), 5);
    EXPECT_EQ(sheet.Items(4), a21);
    EXPECT_EQ(sheet.Items(0), sheet.Root());
    EXPECT_THROW(sheet.Items(6), ENodeError);
    // Only the first level shows until rows are expanded.
    EXPECT_EQ(sheet.RowCount(), 2);
    // Shows A1 and A2 besides A and B, which makes 4 rows. A2 stays collapsed, so A21 is not among
    // them yet.
    a->Expand();
    EXPECT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(a->ExpandCount(), 2);
    EXPECT_THROW(a21->Expand(), ENodeError); // its parent is collapsed
    a2->Expand();
    EXPECT_EQ(sheet.RowCount(), 5);
    // Counted from 0, the visible rows are now A, A1, A2, A21 and B, so A21 is 3 and B is 4.
    EXPECT_EQ(sheet.VisibleNode(3), a21);
    EXPECT_EQ(sheet.GridRowOf(b), 4);
    // Collapsing A collapses A2 as well, so expanding A again would not bring A21 back by itself.
    a->Collapse(); // the whole subtree
    EXPECT_FALSE(a2->Expanded());
    EXPECT_EQ(sheet.RowCount(), 2);
    sheet.FullExpand();
    EXPECT_EQ(sheet.RowCount(), 5);
    // Freeing a row frees its subtree; a parent left without children collapses.
    sheet.RemoveNode(a21);
    // A2 has lost its only child. B moves up from index 5 to 4, so an index kept from before the
    // removal would now be wrong.
    EXPECT_FALSE(a2->Expanded());
    EXPECT_EQ(b->Index(), 4);
    // Takes A1 and A2 with it, which leaves the root and B. The pointers a, a1 and a2 must not be
    // used after this.
    sheet.RemoveNode(a);
    EXPECT_EQ(sheet.ItemCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 1);
}

TEST_F(SheetTest, ExpandAndCollapseTellTheWindow)
{
    QStringList told;
    sheet.OnExpand = [&](TkxCustomDataSheet*, int index) { told << QStringLiteral("+%1").arg(index); };
    sheet.OnCollapse = [&](TkxCustomDataSheet*, int index) { told << QStringLiteral("-%1").arg(index); };
    TkxDataSheetNode* g = sheet.Add(QStringLiteral("G"), QString(), ntGroup);
    sheet.AddChild(g, QStringLiteral("x"), ntString);
    // Toggled twice, the group expands and then collapses; each handler gets the row's index, 1
    // for the first row.
    sheet.ToggleExpanded(g);
    sheet.ToggleExpanded(g);
    EXPECT_EQ(told, (QStringList{"+1", "-1"}));
}

TEST_F(SheetTest, ValuesConvertByKind)
{
    TkxDataSheetNode* i = sheet.Add(QStringLiteral("Entero"), QString(), ntInteger);
    // SetValue is lenient: text that is no number becomes 0 instead of an error.
    i->SetValue(Variant(QStringLiteral("doce")));
    EXPECT_EQ(i->GetValue(), Variant(0));
    i->SetValue(Variant(QStringLiteral("12")));
    EXPECT_EQ(i->GetAsInteger(), 12);
    TkxDataSheetNode* b = sheet.Add(QStringLiteral("Si/No"), QString(), ntBoolean);
    // In the same way, a text that is neither yes nor no becomes false.
    b->SetValue(Variant(QStringLiteral("quizá")));
    EXPECT_EQ(b->GetValue(), Variant(false));
    EXPECT_EQ(b->Items(), (QStringList{"No", "Si"}));
    EXPECT_EQ(b->EditStyle, 2);
    TkxDataSheetNode* g = sheet.Add(QStringLiteral("Grupo"), QString(), ntGroup);
    // A group only holds other rows, so giving it a value is a mistake in the caller and throws.
    try {
        g->SetValue(Variant(1));
        FAIL();
    } catch (const ENodeError& e) {
        EXPECT_EQ(e.Message(), "A ntGroup kxNode can't have a Value");
    }
    TkxDataSheetNode* c = sheet.Add(QStringLiteral("Importe"), QString(), ntCurrency);
    // The dot groups thousands and the comma begins the decimals, so this is 1234.5. Money counts
    // ten-thousandths: 1234.5 * 10000 = 12345000.
    c->SetValue(Variant(QStringLiteral("1.234,5")));
    EXPECT_EQ(c->GetValue(), Variant(Money::FromUnits(12345000)));
    c->SetValue(Variant(QStringLiteral("nada")));
    EXPECT_EQ(c->GetValue(), Variant(Money())); // a value that is no amount is 0
    TkxDataSheetNode* unset = sheet.Add(QStringLiteral("Vacío"), QString(), ntString);
    // An unassigned value stays unassigned; it is not turned into an empty text.
    unset->SetValue(Variant());
    EXPECT_TRUE(unset->GetValue().IsUnassigned());
}

TEST_F(SheetTest, TypedTextGoesInByKind)
{
    TkxDataSheetNode* b = sheet.Add(QStringLiteral("Activo"), QString(), ntBoolean);
    // The first letter is enough for yes, in lower case too. A text that does not fit, such as the
    // "x" below, gives false.
    b->SetText(QStringLiteral("s"));
    EXPECT_EQ(b->GetValue(), Variant(true));
    EXPECT_EQ(b->GetText(), "Si");
    b->SetText(QStringLiteral("x"));
    EXPECT_EQ(b->GetValue(), Variant(false));

    TkxDataSheetNode* l = sheet.Add(QStringLiteral("Orden"), QString(), ntList);
    l->Items() = QStringList{"Código", "Nombre", "Fecha"};
    // The value of a list row is the index of the item, here 1, and the text is matched to the
    // items without regard to case.
    l->SetText(QStringLiteral("nombre"));
    EXPECT_EQ(l->GetValue(), Variant(1));
    EXPECT_EQ(l->GetDisplayText(), "Nombre");
    // A text that is not in the list gives 0, the same value as the first item.
    l->SetText(QStringLiteral("otro"));
    EXPECT_EQ(l->GetValue(), Variant(0));
    // The index is read as 0 when it has no item, but ItemText stays empty rather than showing the
    // first one.
    l->SetValue(Variant(7)); // out of range reads as 0
    EXPECT_EQ(l->GetValue(), Variant(0));
    EXPECT_EQ(l->ItemText(), QString());

    TkxDataSheetNode* d = sheet.Add(QStringLiteral("Fecha"), QString(), ntDate);
    // "H" is a shorthand for today.
    d->SetText(QStringLiteral("H"));
    EXPECT_EQ(d->GetValue().ToDateTime().date(), QDate::currentDate());
    // Digits alone are a day of the current month.
    d->SetText(QStringLiteral("15"));
    EXPECT_EQ(d->GetValue().ToDateTime().date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 15));
    // Four digits are day and month of the current year: 05 and 03 give 5 March. GetText writes
    // the date out in full, day first.
    d->SetText(QStringLiteral("0503"));
    EXPECT_EQ(d->GetText(), QDate(QDate::currentDate().year(), 3, 5).toString(QStringLiteral("dd-MM-yyyy")));
    EXPECT_THROW(d->SetText(QStringLiteral("jueves")), EConvertError);
}

// A currency row reads "1.234,5" as 1234.5 (not as 0), and refuses a text
// that is no amount instead of storing 0.
TEST_F(SheetTest, AmountsAreReadTheSpanishWayAndOtherTextIsRefused)
{
    TkxDataSheetNode* c = sheet.Add(QStringLiteral("Importe"), QString(), ntCurrency);
    // The units are ten-thousandths, so 12.5 is 125000. The cases cover both decimal signs: in
    // "1.234,5" the dot groups thousands, while in "12.5" and "1234.5" it begins the decimals. An
    // empty text is a valid 0 and is not refused.
    struct Case {
        const char* text;
        int64_t units;
    } cases[] = {{"1.234,5", 12345000}, {"12,5", 125000}, {"12.5", 125000}, {"1234.5", 12345000}, {"", 0}};
    for (const Case& k : cases) {
        c->SetText(QString::fromLatin1(k.text));
        EXPECT_EQ(c->GetValue(), Variant(Money::FromUnits(k.units))) << k.text;
    }
    // A value other than 0 first, so that the check after the refusal can tell a kept value from
    // one set to 0.
    c->SetText(QStringLiteral("7"));
    try {
        // Typed text is treated more strictly than SetValue, which turns a text that is no amount
        // into 0.
        c->SetText(QStringLiteral("siete euros"));
        FAIL();
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(u"\"siete euros\" no es un importe válido")) << e.Message().toStdString();
    }
    EXPECT_EQ(c->GetValue(), Variant(Money::FromInt(7))); // the old value stays
    TkxDataSheetNode* f = sheet.Add(QStringLiteral("Cantidad"), QString(), ntFloat);
    f->SetText(QStringLiteral("1.234,25"));
    EXPECT_EQ(f->GetValue(), Variant(1234.25));
    // Float rows read numbers the same Spanish way and refuse other text with the same exception.
    EXPECT_THROW(f->SetText(QStringLiteral("mucho")), EStop);
}

TEST_F(SheetTest, DisplayTexts)
{
    TkxDataSheetNode* s = sheet.Add(QStringLiteral("Separador"), QString(), ntString);
    // A text of nothing but spaces would look like an empty row, so the display gives their number
    // instead, with the singular for one.
    s->SetValue(Variant(QStringLiteral("   ")));
    EXPECT_EQ(s->GetDisplayText(), "[3] Espacios");
    s->SetValue(Variant(QStringLiteral(" ")));
    EXPECT_EQ(s->GetDisplayText(), "[1] Espacio");
    TkxDataSheetNode* i = sheet.Add(QStringLiteral("Copias"), QString(), ntInteger);
    EXPECT_EQ(i->GetDisplayText(), QString()); // 0 shows nothing
    i->SetValue(Variant(1500));
    i->DisplayFormat = QStringLiteral("#,##0");
    EXPECT_EQ(i->GetDisplayText(), "1.500");
    TkxDataSheetNode* f = sheet.Add(QStringLiteral("Precio"), QString(), ntFloat);
    // Unlike the integer row without a format above, a float row with a format does show its 0.
    f->DisplayFormat = QStringLiteral("#,##0.00");
    EXPECT_EQ(f->GetDisplayText(), "0,00"); // 0 included
    TkxDataSheetNode* d = sheet.Add(QStringLiteral("Día"), QString(), ntDate);
    EXPECT_EQ(d->GetDisplayText(), QString());
    d->SetValue(Variant(QDate(2024, 3, 5)));
    EXPECT_EQ(d->GetDisplayText(), "05-03-2024");
    // The row's own format replaces the day-month-year default; only the absence of the default
    // form is checked.
    d->DisplayFormat = QStringLiteral("mmmm yyyy");
    EXPECT_FALSE(d->GetDisplayText().contains(u"05-03"));
    TkxDataSheetNode* t = sheet.Add(QStringLiteral("Notas"), QString(), ntText);
    EXPECT_EQ(t->EditStyle, 1);
    EXPECT_EQ(t->GetText(), QString());
    // The hint to click the button appears only once the row has a handler for it; before that the
    // text is empty.
    t->OnButtonClick = [](TkxDataSheetNode*) {};
    EXPECT_EQ(t->GetText(), "Haga clic en botón »");
    // The handler gets the row's text and may replace it. GetDisplayText calls it with display
    // set, so here the text shown becomes "(ver)".
    t->OnGetText = [](TkxDataSheetNode*, QString& text, bool display) { text = display ? "(ver)" : text; };
    EXPECT_EQ(t->GetDisplayText(), "(ver)");
}

TEST_F(SheetTest, SettingTheSameValueTwiceChangesOnce)
{
    TkxDataSheetNode* n = sheet.Add(QStringLiteral("Copias"), QString(), ntInteger);
    int changes = 0;
    n->OnChange = [&](TkxDataSheetNode*) { ++changes; };
    n->SetValue(Variant(3));
    // Equal to the value already there, so the handler is not called again.
    n->SetValue(Variant(3));
    EXPECT_EQ(changes, 1);
}

// ---------------------------------------------------------------- the control

// FitCaptionWidth widens the caption column to show every caption whole, as
// the screenshot check reads them: a long one, a child's below its group and
// the current row's in bold; the values keep 30 pixels, and a column wide
// enough keeps its width.
TEST_F(SheetTest, FitCaptionWidthShowsEveryCaptionWhole)
{
    QWidget host;
    host.resize(480, 300);
    auto* options = new TkxDataSheet(&host);
    options->setGeometry(host.rect());
    // Too narrow for the long caption, which the first check below needs.
    options->SetCaptionWidth(150);
    options->Add(QStringLiteral("Rellenar Mandato por Defecto en Clientes"), QStringLiteral("Mandato"), ntBoolean);
    TkxDataSheetNode* group = options->Add(QStringLiteral("Permisos"), QString(), ntGroup);
    options->AddChild(group, QStringLiteral("para Diseñar Informes/Formularios"), ntBoolean, QStringLiteral("Disenar"));
    options->FullExpand();
    // The sheet has to be shown, focused and laid out before its captions are measured; the focus
    // and the selection put row 1 in the bold of the current row, which takes more room.
    host.show();
    options->setFocus();
    options->SetSelectedIndex(1);
    QApplication::processEvents();
    // Makes sure that a caption is cut at 150 pixels. Without this, the same check after the fit
    // would prove nothing.
    ASSERT_NE(KxCutControlsProblems(&host), QString());
    options->FitCaptionWidth();
    QApplication::processEvents();
    EXPECT_EQ(KxCutControlsProblems(&host), QString());
    const int fitted = options->CaptionWidth();
    // FitCaptionWidth only ever widens here: a column 40 pixels wider than needed is left alone.
    options->SetCaptionWidth(fitted + 40);
    options->FitCaptionWidth();
    EXPECT_EQ(options->CaptionWidth(), fitted + 40);
    // A sheet that fits its captions does so as it takes a new size.
    options->SetCaptionWidth(150);
    options->FitsCaptions = true;
    // Nothing calls FitCaptionWidth this time; the new size alone has to bring the width from 150
    // back to the fitted one.
    host.resize(500, 300);
    options->setGeometry(host.rect());
    QApplication::processEvents();
    EXPECT_EQ(options->CaptionWidth(), fitted);
    // A caption longer than the sheet leaves the values their 30 pixels.
    options->Add(QString(60, u'M'), QStringLiteral("Largo"), ntBoolean);
    options->FitCaptionWidth();
    // The limit is taken from the viewport, the area where the rows are drawn, and not from the
    // whole control.
    EXPECT_EQ(options->CaptionWidth(), options->viewport()->width() - 30);
}

TEST_F(SheetTest, CaptionWidthAndRowHeight)
{
    sheet.resize(300, 200);
    // Both ends are refused. 20 is too narrow for the captions, and 280 of 300 would leave the
    // values 20 pixels, less than their 30; each falls back to 198 at this size. 270 leaves
    // exactly 30 and is kept.
    sheet.SetCaptionWidth(20);
    EXPECT_EQ(sheet.CaptionWidth(), 198);
    sheet.SetCaptionWidth(280);
    EXPECT_EQ(sheet.CaptionWidth(), 198);
    sheet.SetCaptionWidth(270);
    EXPECT_EQ(sheet.CaptionWidth(), 270);

    QFont f = sheet.font();
    f.setPointSize(8);
    sheet.setFont(f);
    const int dpi = sheet.logicalDpiY();
    // The font's height in pixels, times 1.38, made odd when it comes out even. At 96 dpi 8 points
    // are 10.67, so 11; 11 * 1.38 = 15.18 gives 15. At 120 dpi they are 13, and 17.94 rounds to
    // 18, which becomes 19.
    const int h = static_cast<int>(std::lround(8.0 * dpi / 72.0));
    int expected = static_cast<int>(std::lround(h * 1.38));
    if (expected % 2 == 0) ++expected;
    EXPECT_EQ(sheet.RowHeight(), expected);
    if (dpi == 96) {
        EXPECT_EQ(sheet.RowHeight(), 15);
    }
}

TEST_F(SheetTest, SelectionByIndex)
{
    // On an empty sheet 0 means that no row is selected.
    EXPECT_EQ(sheet.SelectedIndex(), 0);
    TkxDataSheetNode* g = sheet.Add(QStringLiteral("G"), QString(), ntGroup);
    TkxDataSheetNode* c = sheet.AddChild(g, QStringLiteral("C"), ntString);
    sheet.Add(QStringLiteral("D"), QString(), ntString);
    sheet.SetSelectedIndex(0); // 0 on a sheet with rows is the first
    EXPECT_EQ(sheet.CurrentNode(), g);
    // C exists but lies in a collapsed group, so the selection goes to G. After Expand the same
    // index reaches C itself.
    sheet.SetSelectedIndex(2); // a hidden row gives way to its visible parent
    EXPECT_EQ(sheet.CurrentNode(), g);
    g->Expand();
    sheet.SetSelectedIndex(2);
    EXPECT_EQ(sheet.CurrentNode(), c);
    EXPECT_EQ(sheet.SelectedIndex(), 2);
    // An index outside the tree throws, unlike that of a hidden row, which only gives way.
    EXPECT_THROW(sheet.SetSelectedIndex(-1), ENodeError);
    EXPECT_THROW(sheet.SetSelectedIndex(9), ENodeError);
}

namespace {

// A sheet that counts its field bindings.
class CountingSheet : public TkxDataSheet {
public:
    using TkxDataSheet::TkxDataSheet;
    void BindFields() override
    {
        // Counts the call and then does the real work, so the sheet behaves as usual while the
        // tests see how often it binds.
        ++binds;
        TkxDataSheet::BindFields();
    }
    int binds = 0;
};

// A window with a data sheet over a record, and an edit after it.
class SheetWindow : public TkxModuleForm {
public:
    SheetWindow()
    {
        auto* layout = new QVBoxLayout(ClientArea());
        sheet = new CountingSheet(ClientArea());
        // Created after the sheet, so it follows it in the tab order; the Enter test expects the
        // focus here when it leaves the sheet.
        after = new QLineEdit(ClientArea());
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(sheet);
        layout->addWidget(after);
        resize(420, 360);
    }
    bool QueryEscape() override
    {
        // Counts the Escapes that the sheet lets through to its window, which tells them from
        // those it uses itself.
        ++escapes;
        return false;
    }
    CountingSheet* sheet;
    QLineEdit* after;
    int escapes = 0;
};

class SheetKeys : public SheetTest {
protected:
    void SetUp() override
    {
        // The base installs the message presenter first, so that a refusal during the setup is
        // collected too.
        SheetTest::SetUp();
        nombre = new TkxStringField(&ds);
        nombre->SetFieldName(QStringLiteral("Nombre"));
        // Differs from the field's name, to show below that a row without a caption takes the
        // label of its field.
        nombre->SetDisplayLabel(QStringLiteral("Nombre del cliente"));
        nombre->SetSize(30);
        nombre->SetDataSet(&ds);
        importe = new TkxBCDField(&ds);
        importe->SetFieldName(QStringLiteral("Importe"));
        importe->SetDataSet(&ds);
        ds.Open();
        ds.Append();
        nombre->SetAsString(QStringLiteral("Ana"));
        importe->SetAsString(QStringLiteral("10"));
        ds.Post();
        source.SetDataSet(&ds);

        // The rows are added inside one update, so the sheet binds them to their fields once, at
        // EndUpdate, and not row by row.
        sheet()->BeginUpdate();
        general = sheet()->Add(QStringLiteral("General"), QStringLiteral("General"), ntGroup);
        // Has no caption of its own. Its name matches a field, and that field gives both the value
        // and the caption.
        sheet()->AddChild(general, QString(), ntString, QStringLiteral("Nombre"));
        sheet()->AddChild(general, QStringLiteral("Importe"), ntCurrency, QStringLiteral("Importe"));
        // No field has this name, so the row keeps its value itself.
        sheet()->AddChild(general, QStringLiteral("Propio"), ntString, QStringLiteral("Propio"));
        opciones = sheet()->Add(QStringLiteral("Opciones"), QStringLiteral("Opciones"), ntGroup);
        sheet()->AddChild(opciones, QStringLiteral("Copias"), ntInteger, QStringLiteral("Copias"));
        sheet()->AddChild(opciones, QStringLiteral("Desde"), ntDate, QStringLiteral("Desde"));
        sheet()->AddChild(opciones, QStringLiteral("Total"), ntCurrency, QStringLiteral("Total"));
        sheet()->AddChild(opciones, QStringLiteral("Activo"), ntBoolean, QStringLiteral("Activo"));
        TkxDataSheetNode* orden = sheet()->AddChild(opciones, QStringLiteral("Orden"), ntList, QStringLiteral("Orden"));
        orden->Items() = QStringList{"Código", "Nombre", "Fecha"};
        notas = sheet()->AddChild(opciones, QStringLiteral("Notas"), ntText, QStringLiteral("Notas"));
        notas->OnButtonClick = [this](TkxDataSheetNode*) { ++buttonClicks; };
        sheet()->EndUpdate();
        sheet()->SetDataSource(&source);
        // Key presses go to the active window, so a test cannot go on if this one fails to become
        // active.
        ASSERT_TRUE(ShowActive(&window));
        sheet()->setFocus();
        // Lets the pending focus events run, so that the sheet has the focus before the first key.
        QCoreApplication::processEvents();
    }
    // Hides the base fixture's member of the same name: in these tests sheet() is the one in the
    // window, bound to the record.
    CountingSheet* sheet() { return window.sheet; }
    Variant Value(const char* name) { return sheet()->NodeByName(QString::fromLatin1(name))->GetValue(); }
    // Gives the caption, not the name, so the row Nombre reads as "Nombre del cliente". Without a
    // current row it is empty.
    QString Current() { return sheet()->CurrentNode() ? sheet()->CurrentNode()->GetCaption() : QString(); }
    // Finds the row by name. Tests expand its group first, since a row in a collapsed group is not
    // there to be selected.
    void SelectRow(const char* name) { sheet()->Select(sheet()->NodeByName(QString::fromLatin1(name))); }

    TDataSet ds;
    TkxStringField* nombre = nullptr;
    TkxBCDField* importe = nullptr;
    // Members are destroyed in reverse order, so the window and its sheet go before the data
    // source and the dataset that they use.
    TDataSource source;
    SheetWindow window;
    TkxDataSheetNode* general = nullptr;
    TkxDataSheetNode* opciones = nullptr;
    TkxDataSheetNode* notas = nullptr;
    int buttonClicks = 0;
};

} // namespace

TEST_F(SheetKeys, UpdatesBindOnceAtTheEnd)
{
    // The setup has bound already, so only the difference counts.
    const int before = sheet()->binds;
    sheet()->BeginUpdate();
    for (int i = 0; i < 200; ++i) sheet()->AddChild(opciones, QStringLiteral("Fila %1").arg(i), ntString);
    // Two hundred rows and no binding yet. The editor is hidden while the update lasts and comes
    // back when it ends.
    EXPECT_EQ(sheet()->binds, before);
    EXPECT_FALSE(sheet()->EditorVisible());
    sheet()->EndUpdate();
    EXPECT_EQ(sheet()->binds, before + 1);
    EXPECT_TRUE(sheet()->EditorVisible());
}

// A window given its size while hidden (as a stored design does before the
// window shows): the row's editor spans the value column of the new width.
TEST_F(SheetKeys, TheEditorSpansTheValueColumnOfAWindowResizedWhileHidden)
{
    ASSERT_TRUE(sheet()->EditorVisible());
    // Hidden before the resize, so the new layout is worked out without the window on the screen.
    window.hide();
    window.resize(900, 360);
    ASSERT_TRUE(ShowActive(&window));
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet()->EditorVisible());
    const QRect editor = sheet()->Editor()->geometry();
    const QRect viewport = sheet()->viewport()->geometry();
    // Makes sure that the wider size has reached the sheet; the editor's edges say little without
    // it.
    EXPECT_GT(viewport.width(), 700);
    EXPECT_EQ(editor.right(), viewport.right());
    // A looser check than the right edge: it allows 100 pixels for what lies around the value
    // column.
    EXPECT_GT(editor.width(), 900 - sheet()->CaptionWidth() - 100);
}

TEST_F(SheetKeys, RowsNamedLikeFieldsShowAndEditThem)
{
    TkxDataSheetNode* n = sheet()->NodeByName(QStringLiteral("Nombre"));
    EXPECT_EQ(n->Field(), nombre);
    EXPECT_EQ(n->GetCaption(), "Nombre del cliente");
    EXPECT_EQ(n->GetDisplayText(), "Ana");
    EXPECT_EQ(sheet()->NodeByName(QStringLiteral("Propio"))->Field(), nullptr);
    // The row has to be visible before it can be selected and typed in.
    general->Expand();
    sheet()->Select(n);
    // Ctrl+A selects the old text so that typing replaces it; Down then writes it to the field and
    // moves to the next row.
    Keys(QStringLiteral("{Ctrl+A}Berta{Down}"));
    EXPECT_EQ(nombre->AsString(), "Berta");
    EXPECT_EQ(Current(), "Importe");
    Keys(QStringLiteral("{Ctrl+A}1.234,5{Down}"));
    // Typed the Spanish way, yet the field gives its text with a plain decimal point and no
    // grouping.
    EXPECT_EQ(importe->AsString(), "1234.5");
    // This row has no field, so the typed text stays in the row.
    Keys(QStringLiteral("propio{Down}"));
    EXPECT_EQ(Value("Propio"), Variant(QStringLiteral("propio")));
    ds.Post();
    EXPECT_EQ(nombre->AsString(), "Berta");
}

// Rows of every kind, typed in, as a table of keystrokes and values.
TEST_F(SheetKeys, KeystrokeTable)
{
    const QDate today = QDate::currentDate();
    // The value is read from the named row and the caption from the current one, so a step can
    // check the row it has just left.
    struct Step {
        QString keys;
        const char* row;
        Variant value;
        QString current;
    };
    // Each step goes on from where the last one ended, so their order matters. H, M and a give
    // today, tomorrow and yesterday; 0302 is 3 February. In the Orden step F2 opens the items,
    // Down goes from Código to Nombre, index 1, Enter takes it and the last Down leaves the row.
    // Six times Up from Notas passes Orden, Activo, Total, Desde and Copias and ends on the group.
    const QList<Step> steps = {
        {"{Down}{Right}", "Copias", Variant(0), "Opciones"},             // Right on a collapsed group expands it
        {"{Right}", "Copias", Variant(0), "Copias"},                    // Right on an expanded group: its first child
        {"3{Down}", "Copias", Variant(3), "Desde"},                     // Down posts and moves
        {"H{Down}", "Desde", Variant(QDateTime(today, QTime(0, 0))), "Total"},
        {"{Up}{Ctrl+A}M{Down}", "Desde", Variant(QDateTime(today.addDays(1), QTime(0, 0))), "Total"},
        {"{Up}{Ctrl+A}a{Down}", "Desde", Variant(QDateTime(today.addDays(-1), QTime(0, 0))), "Total"},
        {"{Up}{Ctrl+A}15{Down}", "Desde", Variant(QDateTime(QDate(today.year(), today.month(), 15), QTime(0, 0))), "Total"},
        {"{Up}{Ctrl+A}0302{Down}", "Desde", Variant(QDateTime(QDate(today.year(), 2, 3), QTime(0, 0))), "Total"},
        {"1.234,5{Down}", "Total", Variant(Money::FromUnits(12345000)), "Activo"}, // the Spanish amount
        {"{Ctrl+A}s{Tab}", "Activo", Variant(true), "Orden"},             // Tab moves on too
        {"{F2}{Down}{Enter}{Down}", "Orden", Variant(1), "Notas"},     // F2 opens the items
        {"xyz", "Notas", Variant(QString()), "Notas"},                    // typing in a text row does nothing
        {"{Ctrl+Down}", "Notas", Variant(QString()), "Notas"},            // the last sibling: a beep
        {"{Up}{Up}{Up}{Up}{Up}{Up}{Left}", "Copias", Variant(3), "Opciones"}, // Left on an expanded group collapses
        {"{Enter}", "Copias", Variant(3), "Opciones"},                    // Enter on a group toggles it
        {"{Right}{Left}", "Copias", Variant(3), "Copias"},                // Left on a child does not collapse the parent
    };
    // Both groups are still collapsed, so the first Down goes from General straight to Opciones.
    SelectRow("General");
    for (const Step& s : steps) {
        Keys(s.keys);
        // The keys name the failing step. Later failures may only follow from it, as the steps
        // build on one another.
        EXPECT_EQ(Value(s.row), s.value) << s.keys.toStdString();
        EXPECT_EQ(Current(), s.current) << s.keys.toStdString();
    }
    // Collapsed by Left and opened again by Enter; the last Left, pressed on a child, must not
    // have closed it.
    EXPECT_TRUE(opciones->Expanded());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(SheetKeys, ARefusedAmountKeepsTheRowAndItsValue)
{
    opciones->Expand();
    SelectRow("Total");
    // A valid amount first, to have a value that the refusal must leave alone.
    Keys(QStringLiteral("5{Down}"));
    EXPECT_EQ(Value("Total"), Variant(Money::FromInt(5)));
    // Down had moved on to Activo, so Up goes back to Total before the wrong text is typed.
    Keys(QStringLiteral("{Up}{Ctrl+A}cinco{Down}"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"no es un importe válido"));
    EXPECT_EQ(Value("Total"), Variant(Money::FromInt(5)));
    EXPECT_EQ(Current(), "Total"); // the row stays, with the text to correct
    EXPECT_EQ(sheet()->Editor()->Text(), "cinco");
    // The editor still works after the refusal: the corrected amount is taken.
    Keys(QStringLiteral("{Ctrl+A}6{Down}"));
    EXPECT_EQ(Value("Total"), Variant(Money::FromInt(6)));
}

TEST_F(SheetKeys, EscapeRevertsThenReachesTheWindow)
{
    opciones->Expand();
    SelectRow("Copias");
    Keys(QStringLiteral("{Ctrl+A}7"));
    // The 7 is only in the editor so far; nothing has been written to the row.
    EXPECT_TRUE(sheet()->EditorModified());
    Keys(QStringLiteral("{Esc}"));
    EXPECT_FALSE(sheet()->EditorModified());
    // The editor shows the 0 that the row's display text leaves blank.
    EXPECT_EQ(sheet()->Editor()->Text(), "0"); // the row's text again
    EXPECT_EQ(Value("Copias"), Variant(0));
    EXPECT_EQ(window.escapes, 0);
    // With nothing left to revert, the second Escape is passed on to the window.
    Keys(QStringLiteral("{Esc}"));
    EXPECT_EQ(window.escapes, 1);
}

TEST_F(SheetKeys, TheButtonOfATextRowAndOtherKeys)
{
    opciones->Expand();
    SelectRow("Notas");
    // The row has a button handler, so it shows the hint and an ellipsis button instead of an
    // editable text.
    EXPECT_EQ(sheet()->Editor()->Text(), "Haga clic en botón »");
    EXPECT_TRUE(sheet()->Editor()->Buttons().Ellipsis);
    // Does from the keyboard what a click on the button does.
    Keys(QStringLiteral("{Ctrl+Enter}"));
    EXPECT_EQ(buttonClicks, 1);
    SelectRow("Copias");
    Keys(QStringLiteral("{Ctrl+Down}"));
    EXPECT_EQ(Current(), "Desde"); // the next sibling
}

TEST_F(SheetKeys, AReadOnlySheetTakesNoInput)
{
    opciones->Expand();
    sheet()->SetReadOnly(true);
    SelectRow("Copias");
    // Neither typing nor leaving the row may change the value.
    Keys(QStringLiteral("9{Down}"));
    EXPECT_EQ(Value("Copias"), Variant(0));
    EXPECT_FALSE(sheet()->CanEditModify());
}

// As in a record window, Enter moves to the next row that takes a value,
// and from the last one to the window's next control.
TEST_F(SheetKeys, EnterMovesToTheNextFieldAndLeavesTheSheetFromTheLast)
{
    opciones->Expand();
    SelectRow("Copias");
    Keys(QStringLiteral("4{Enter}"));
    // Lets pending events run, so that the move is complete before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Value("Copias"), Variant(4)); // posted before the move
    EXPECT_EQ(Current(), "Desde");
    EXPECT_FALSE(window.after->hasFocus());
    // The last row of the sheet, with no further one to take a value, so Enter goes on to the edit
    // below.
    SelectRow("Notas");
    Keys(QStringLiteral("{Enter}"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.after->hasFocus());
}

TEST_F(SheetKeys, CharactersOnTheSheetItselfExpandAndCollapse)
{
    SelectRow("Opciones");
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    // Sent to the sheet itself. With the normal way of typing, the character would go to the row's
    // editor, which has the focus.
    QApplication::sendEvent(sheet(), &plus);
    EXPECT_TRUE(opciones->Expanded());
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    QApplication::sendEvent(sheet(), &minus);
    EXPECT_FALSE(opciones->Expanded());
    // The star also opens the group that minus has just collapsed.
    QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    QApplication::sendEvent(sheet(), &star);
    EXPECT_TRUE(opciones->Expanded());
}

TEST_F(SheetKeys, TheMouseTogglesGroupsAndDragsTheDivider)
{
    // The value 12 includes option 4, whose lines add the one pixel per row counted below.
    sheet()->SetDisplayOptions(12 | 32 | 64);
    QWidget* viewport = sheet()->viewport();
    const int rowHeight = sheet()->RowHeight() + 1; // the horizontal lines of option 4
    // A press on the image of a group row toggles it.
    const QPoint image(1 * sheet()->RowHeight() - sheet()->RowHeight() + 5, rowHeight + rowHeight / 2);
    // The point is 5 pixels from the left and halfway down the second row, which is Opciones while
    // General is collapsed.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, image);
    EXPECT_EQ(Current(), "Opciones");
    EXPECT_TRUE(opciones->Expanded());
    // A press on the caption's text only selects.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(120, rowHeight / 2));
    EXPECT_EQ(Current(), "General");
    EXPECT_FALSE(general->Expanded());
    // A double press on the caption toggles.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(120, rowHeight / 2));
    EXPECT_TRUE(general->Expanded());
    // Dragging the divider changes the caption width.
    const int divider = sheet()->CaptionWidth() - 2;
    // Two pixels left of the boundary still takes hold of the divider.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(divider, 5));
    // Built by hand to say that the left button is held down during the move, which is what makes
    // it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 5), viewport->mapToGlobal(QPointF(150, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(150, 5));
    // The divider ends where the pointer let go.
    EXPECT_EQ(sheet()->CaptionWidth(), 150);
}
