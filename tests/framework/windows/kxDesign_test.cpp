// The designer hosts: a design loads into a host and finds its design area,
// a broken design is reported and abandoned, saving names the host after the
// design, data sources bind by name, and the lite designer moves, sizes,
// adds, deletes and edits controls and the non-visual components it lists,
// and hands back the same text form.
#include "framework/windows/kxDesign.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxDesignLite.h"
#include "framework/windows/kxExtCtrls.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestDesignHost.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace {

// A design with a panel before the design area, a label and an edit bound
// by name to a data source the design does not hold.
const QString kDesign = KxDesignLines({
    "object TqzPrueba_Form: TkxDesignDBForm",
    "  Left = 16",
    "  Top = 99",
    "  Width = 500",
    "  Height = 300",
    "  PixelsPerInch = 96",
    "  TextHeight = 13",
    "  object Cabecera: TPanel",
    "    Height = 20",
    "    Align = alTop",
    "  end",
    "  object DesignerArea: TPanel",
    "    Align = alClient",
    "    BevelOuter = bvNone",
    "    TabOrder = 0",
    "    object Etiqueta: TLabel",
    "      Left = 10",
    "      Top = 12",
    "      Caption = 'Nombre:'",
    "    end",
    "    object Nombre: TkxDBEdit",
    "      Left = 80",
    "      Top = 10",
    "      Width = 200",
    "      Height = 17",
    "      TabOrder = 0",
    "      DataSource = DSdcPrueba",
    "      DataField = 'Nombre'",
    "    end",
    "  end",
    "end",
});

// An in-memory table with one text and one integer field. Two tests create it as dcPrueba and give
// its dataset that same name, which matches the source name DSdcPrueba that the edit in kDesign
// asks for.
class TdmPrueba : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    // The order here is the order in which the designer offers the fields: the binding test
    // expects Nombre before Numero from DataFieldChoices.
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Nombre"), 40);
        AddIntegerField(QStringLiteral("Numero"));
    }
};

using DesignHostTest = TkxDesignHostTest;

// Pins the default design down to the letter, then loads it. A change to any line of that text has
// to be made here too, and the sizes below follow from its Width and Height.
TEST_F(DesignHostTest, TheDefaultDesignIsAnEmptyDesignArea)
{
    EXPECT_EQ(TkxDesignForm::DefaultDesignText(), KxDesignLines({
                                                      "object TM011002_Form: TkxDesignDBForm",
                                                      "  Left = 16",
                                                      "  Top = 99",
                                                      "  Width = 800",
                                                      "  Height = 512",
                                                      "  PixelsPerInch = 96",
                                                      "  TextHeight = 13",
                                                      "  object DesignerArea: TPanel",
                                                      "    Left = 0",
                                                      "    Top = 0",
                                                      "    Align = alClient",
                                                      "    BevelOuter = bvNone",
                                                      "    ParentColor = True",
                                                      "    TabOrder = 0",
                                                      "  end",
                                                      "end",
                                                  }));
    TkxDesignDBForm host;
    // LoadDefault supplies the design and LoadDesign builds the controls from it, so the order
    // matters: this test sets no DesignText of its own.
    host.LoadDefault();
    host.LoadDesign();
    ASSERT_NE(host.GetDesignArea(), nullptr);
    EXPECT_EQ(host.objectName(), QStringLiteral("TM011002_Form"));
    EXPECT_EQ(host.size(), QSize(800, 512));
    // The area is aligned alClient and nothing else takes up room, so it fills the whole 800 by
    // 512 of the host.
    EXPECT_EQ(host.GetDesignArea()->geometry(), QRect(0, 0, 800, 512));
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesignHostTest, TheDesignAreaIsFoundBehindAnotherPanel)
{
    TkxDesignDBForm host;
    host.DesignText = kDesign;
    host.LoadDesign();
    ASSERT_NE(host.GetDesignArea(), nullptr);
    EXPECT_EQ(host.GetDesignArea()->objectName(), QStringLiteral("DesignerArea"));
    // Cabecera takes the top 20 of the host's 300 pixels, so the area starts at y = 20 and keeps
    // 300 - 20 = 280 in height.
    EXPECT_EQ(host.GetDesignArea()->geometry(), QRect(0, 20, 500, 280));
    // Loading again replaces the design instead of adding to it.
    host.LoadDesign();
    // A second load that kept the old controls would leave two edits here.
    EXPECT_EQ(host.findChildren<TkxDBEdit*>().size(), 1);
}

// Loading fails in two ways, and both must end alike: one error box that names the design, then
// EAbort for the caller. The box is shown before the exception leaves LoadDesign, so whoever
// catches EAbort has nothing more to report.
TEST_F(DesignHostTest, ABrokenDesignIsReportedAndAbandoned)
{
    struct Case {
        QString text;
        QString message;
    };
    const Case cases[] = {
        {KxDesignLines({"object F: TkxDesignDBForm", "  object Otro: TPanel", "  end", "end"}),
         QStringLiteral("TqzPrueba: Error cargando form.\n\r\n\r\"DesignerArea Panel not found.\"")},
        {KxDesignLines({"object F: TkxDesignDBForm", "  object DesignerArea: TNoExiste", "  end", "end"}),
         QStringLiteral("TqzPrueba: Error cargando form.\n\r\n\r\"Error en la línea 2 del diseño: no se encuentra la "
                        "clase TNoExiste.\"")},
    };
    for (const Case& c : cases) {
        // The list of shown messages belongs to the fixture and outlives one pass of the loop;
        // without clearing it the second case would count two messages.
        shown.clear();
        TkxDesignDBForm host;
        host.DesignName = QStringLiteral("TqzPrueba");
        host.DesignText = c.text;
        EXPECT_THROW(host.LoadDesign(), EAbort);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, c.message);
        EXPECT_EQ(shown[0].kind, TMsgDlgType::mtError);
        EXPECT_EQ(shown[0].buttons, mbOKOnly);
    }
}

// The host takes the design's name without its last extension, plus _Form. Only the part after the
// last dot goes: Factura.dfm gives Factura_Form, a.b.c gives a.b_Form, and a name without a dot is
// kept whole.
TEST_F(DesignHostTest, SavingNamesTheHostAfterTheDesign)
{
    const struct {
        const char* designName;
        const char* hostName;
    } cases[] = {{"TqzClientes", "TqzClientes_Form"}, {"Factura.dfm", "Factura_Form"}, {"a.b.c", "a.b_Form"}};
    for (const auto& c : cases) {
        TkxDesignDBForm host;
        host.DesignName = QString::fromLatin1(c.designName);
        host.LoadDefault();
        host.LoadDesign();
        host.Save();
        // Save marks the host as modified even though nothing was changed since the load.
        EXPECT_TRUE(host.Modified);
        // The default design calls its form TM011002_Form, so this start of the text shows that
        // Save put the new name in place of the one that was read.
        EXPECT_TRUE(host.DesignText.startsWith(QStringLiteral("object ") + QString::fromLatin1(c.hostName) +
                                               QStringLiteral(": TkxDesignDBForm\r\n")))
            << host.DesignText.toStdString();
        EXPECT_TRUE(host.DesignText.contains(QStringLiteral("  PixelsPerInch = 96\r\n  TextHeight = 13\r\n")));
    }
}

TEST_F(DesignHostTest, DataSourcesBindByName)
{
    // Declared before the host, so it is destroyed after it: the host's data source does not
    // outlive the dataset it points at.
    std::unique_ptr<TdmPrueba> data(CreateMemoryDataComponent<TdmPrueba>(nullptr, QStringLiteral("dcPrueba")));
    TkxMemoryDataSet* ds = data->DataSet();
    // Binding goes by the dataset's object name with DS in front: dcPrueba is looked for as
    // DSdcPrueba, the name the edit gives in its DataSource line.
    ds->setObjectName(QStringLiteral("dcPrueba"));
    ds->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Ana"));
    ds->Post();

    TkxDesignDBForm host;
    host.DesignText = kDesign;
    host.LoadDesign();
    // A component of a dataset's source name that is not a source is left alone.
    auto* other = new QObject(&host);
    other->setObjectName(QStringLiteral("DSotro"));
    TkxMemoryDataSet otherSet;
    otherSet.setObjectName(QStringLiteral("otro"));
    // ReadOnly on the entry comes out as AutoEdit switched off on the bound source, which is
    // checked below.
    host.DataSets().Add(ds)->ReadOnly = true;
    host.DataSets().Add(&otherSet);
    host.BindDataSources();

    auto* edit = host.findChild<TkxDBEdit*>(QStringLiteral("Nombre"));
    ASSERT_TRUE(edit);
    ASSERT_NE(edit->DataSource(), nullptr);
    EXPECT_EQ(edit->DataSource()->objectName(), QStringLiteral("DSdcPrueba"));
    EXPECT_EQ(edit->DataSource()->DataSet(), ds);
    EXPECT_FALSE(edit->DataSource()->AutoEdit);
    // The edit shows the current record as soon as it is bound, with no further move in the
    // dataset.
    EXPECT_EQ(edit->Text(), QStringLiteral("Ana"));
    // The one source is DSdcPrueba. None is made for the dataset otro, because its source name is
    // already held by the plain object above.
    EXPECT_EQ(host.findChildren<TDataSource*>().size(), 1);
    // The designer offers the fields of the edit's source for DataField.
    host.Designer()->SetDesignedComponent(&host);
    // The choices depend on the selection: they come from the dataset behind the selected edit's
    // own source, so the edit has to be bound and selected before asking.
    host.Designer()->Select(edit);
    EXPECT_EQ(host.Designer()->DataFieldChoices(), (QStringList{QStringLiteral("Nombre"), QStringLiteral("Numero")}));
    host.Designer()->SetDesignedComponent(nullptr);

    // A source already there is reused.
    host.DataSets().Clear();
    // A fresh entry for the same dataset, this time without ReadOnly. Binding again finds
    // DSdcPrueba in the host and uses it, so the count stays at one and the edit keeps a valid
    // source.
    host.DataSets().Add(ds);
    host.BindDataSources();
    EXPECT_EQ(host.findChildren<TDataSource*>().size(), 1);
    EXPECT_EQ(edit->DataSource()->DataSet(), ds);
}

// Goes through the whole round of a designer session: move, add, set properties, delete, save, and
// read the saved text into a second host. The refused calls in between must leave no trace, since
// the saved text is checked afterwards.
TEST_F(DesignHostTest, TheDesignerEditsControlsAndTheTextKeepsThem)
{
    TkxDesignDBForm host;
    host.DesignName = QStringLiteral("TqzPrueba");
    host.DesignText = kDesign;
    host.LoadDesign();
    TkxLiteDesigner* designer = host.Designer();
    host.SetDesigning(true);
    ASSERT_TRUE(designer->Active());
    QWidget* area = host.GetDesignArea();

    auto* label = host.findChild<QWidget*>(QStringLiteral("Etiqueta"));
    designer->Select(label);
    designer->MoveSelection(5, 3);
    // The label was read at 10, 12; moving by 5, 3 gives 15, 15. The arguments are distances, not
    // a new position.
    EXPECT_EQ(label->pos(), QPoint(15, 15));

    // Add, set properties, refuse a wrong value and leave the control as it was.
    QWidget* added = designer->AddControl(QStringLiteral("TButton"), area, QPoint(40, 100));
    // A new control is named after its class without the leading T, plus a number: TButton gives
    // Button1. The control is also selected at once, so the property calls below need no Select.
    EXPECT_EQ(added->objectName(), QStringLiteral("Button1"));
    EXPECT_EQ(added->pos(), QPoint(40, 100));
    // Values are given as they stand in the design text: a string carries its own quotes, a number
    // has none.
    designer->SetSelectionProperty(QStringLiteral("Caption"), QStringLiteral("'Aceptar'"));
    designer->SetSelectionProperty(QStringLiteral("Width"), QStringLiteral("90"));
    // Width is a number, so a quoted string does not read. The next call is refused for another
    // reason: the edit in the design is already called Nombre, and names have to be unique for
    // binding and lookup by name to work.
    EXPECT_THROW(designer->SetSelectionProperty(QStringLiteral("Width"), QStringLiteral("'ancho'")), EkxException);
    EXPECT_THROW(designer->SetSelectionProperty(QStringLiteral("Name"), QStringLiteral("Nombre")), EkxException);
    // Still the 90 set before the two refused calls.
    EXPECT_EQ(added->width(), 90);
    const auto props = designer->SelectionProperties();
    EXPECT_TRUE(props.contains(qMakePair(QStringLiteral("Caption"), QStringLiteral("'Aceptar'"))));
    EXPECT_TRUE(props.contains(qMakePair(QStringLiteral("Width"), QStringLiteral("90"))));
    // Two ways in which adding fails: a class that is not registered, and a parent that cannot
    // hold controls, here the label.
    EXPECT_THROW(designer->AddControl(QStringLiteral("TNoExiste"), area, QPoint()), EkxException);
    EXPECT_THROW(designer->AddControl(QStringLiteral("TButton"), label, QPoint()), EkxException);

    designer->Select(host.findChild<QWidget*>(QStringLiteral("Nombre")));
    designer->DeleteSelection();
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("Nombre")), nullptr);

    host.Save();
    host.SetDesigning(false);
    EXPECT_FALSE(designer->Active());
    const QString text = host.DesignText;
    // Left and Top come straight after the object line, with the moved position instead of the 10
    // and 12 that were read.
    EXPECT_TRUE(text.contains(KxDesignLines({"    object Etiqueta: TLabel", "      Left = 15", "      Top = 15"})))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    object Button1: TButton\r\n      Left = 40\r\n      Top = 100\r\n      "
                                             "Width = 90\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("      Caption = 'Aceptar'\r\n")));
    // The search includes the word object because the label's caption is 'Nombre:', which would
    // match a plain search for the name even after the edit is gone.
    EXPECT_FALSE(text.contains(QStringLiteral("object Nombre:")));

    // The text reads back into a new host as it was saved.
    TkxDesignDBForm again;
    again.DesignName = QStringLiteral("TqzPrueba");
    again.DesignText = text;
    again.LoadDesign();
    again.Save();
    // Reading and saving must settle: text that Save has written comes out unchanged after another
    // load and save. The design name is set the same, since Save puts it into the first line.
    EXPECT_EQ(again.DesignText, text);
}

// Drives the designer with real widget events instead of its methods. The steps build on each
// other: the geometry after each drag is the starting point of the next, so changing one distance
// changes the numbers that follow.
TEST_F(DesignHostTest, TheMouseMovesAndSizesTheSelection)
{
    TkxDesignDBForm host;
    host.DesignText = kDesign;
    host.LoadDesign();
    host.SetDesigning(true);
    QApplication::processEvents();
    auto* edit = host.findChild<QWidget*>(QStringLiteral("Nombre"));
    ASSERT_TRUE(edit);
    // An edit may be built from inner widgets, and in Qt the mouse event goes to the innermost one
    // under the pointer. The test sends its events there and converts the position, or uses the
    // edit itself if there is no child at that point.
    QWidget* inner = edit->childAt(5, 5) ? edit->childAt(5, 5) : edit;
    // Drag from inside the edit: it moves, and takes no click itself.
    QTest::mousePress(inner, Qt::LeftButton, {}, inner->mapFrom(edit, QPoint(5, 5)));
    EXPECT_EQ(host.Designer()->Selection(), edit);
    // The move is built by hand so that it says the left button is held down: the button itself is
    // NoButton, as for every Qt move event, and the held buttons are given separately.
    QMouseEvent move(QEvent::MouseMove, QPointF(inner->mapFrom(edit, QPoint(35, 25))),
                     QPointF(inner->mapToGlobal(inner->mapFrom(edit, QPoint(35, 25)))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(inner, &move);
    QTest::mouseRelease(inner, Qt::LeftButton, {}, inner->mapFrom(edit, QPoint(35, 25)));
    // The pointer went from 5, 5 to 35, 25, so the edit moves by 30, 20: from 80, 10 to 110, 30.
    // Its size stays 200 by 17.
    EXPECT_EQ(edit->geometry(), QRect(110, 30, 200, 17));

    // The handle in the bottom-right corner sizes it.
    QWidget* target = edit->childAt(197, 15) ? edit->childAt(197, 15) : edit;
    const QPoint corner = target->mapFrom(edit, QPoint(197, 15));
    QTest::mousePress(target, Qt::LeftButton, {}, corner);
    QMouseEvent grow(QEvent::MouseMove, QPointF(corner + QPoint(20, 8)),
                     QPointF(target->mapToGlobal(corner + QPoint(20, 8))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &grow);
    QTest::mouseRelease(target, Qt::LeftButton, {}, corner + QPoint(20, 8));
    // The drag of 20, 8 goes into the size, 200 + 20 and 17 + 8, and the top left corner stays
    // where it was.
    EXPECT_EQ(edit->geometry(), QRect(110, 30, 220, 25));

    // With a class chosen in the palette, a click adds one where it falls.
    host.Designer()->PaletteClass = QStringLiteral("TkxPanel");
    QWidget* area = host.GetDesignArea();
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(300, 150));
    auto* panel = area->findChild<TkxPanel*>();
    ASSERT_TRUE(panel);
    // The click and the panel's position are both relative to the design area, so they agree
    // although the area itself starts 20 pixels down in the host.
    EXPECT_EQ(panel->pos(), QPoint(300, 150));
    EXPECT_EQ(panel->objectName(), QStringLiteral("kxPanel1"));
    EXPECT_EQ(host.Designer()->Selection(), panel);
    // The choice in the palette is used up by one click; if it stayed, the next click would add
    // another panel.
    EXPECT_TRUE(host.Designer()->PaletteClass.isEmpty());
    // The new panel has taken the selection, and the keys below act on whatever is selected.
    host.Designer()->Select(edit);

    // Keys: arrows move, Delete removes.
    QTest::keyClick(&host, Qt::Key_Right);
    EXPECT_EQ(edit->x(), 111);
    QTest::keyClick(&host, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("Nombre")), nullptr);
    host.SetDesigning(false);
}

// RunDesigner runs until the user closes the designer: Cancel keeps it
// open, Yes saves, No leaves the design as it was.
TEST_F(DesignHostTest, ClosingTheDesignerAsksWhetherToSave)
{
    // One pass per final answer, each with a new host, so the outcome of Yes cannot leak into the
    // pass for No.
    for (const int answer : {mrYes, mrNo}) {
        TkxDesignDBForm host;
        host.DesignName = QStringLiteral("TqzPrueba");
        host.DesignText = kDesign;
        host.LoadDesign();
        shown.clear();
        // The answers are used in order: the first RequestClose gets Cancel, the second gets the
        // answer of this pass.
        answers = {mrCancel, answer};
        bool stillOpenAfterCancel = false;
        // Queued before RunDesigner because that call does not return until the designer closes;
        // the timer then fires inside its event loop. If the last RequestClose were not reached,
        // the test would hang.
        QTimer::singleShot(0, &host, [&] {
            TkxLiteDesigner* d = host.Designer();
            d->Select(host.findChild<QWidget*>(QStringLiteral("Etiqueta")));
            // Moves the label from Top 12 to 42, the value looked for in the saved text below.
            // Without a change there would be nothing to tell Yes from No.
            d->MoveSelection(0, 30);
            d->RequestClose();
            stillOpenAfterCancel = host.Designing();
            if (answer == mrYes) {
                // A screenshot of the designer at work: the form and its tool window.
                QApplication::processEvents();
                const QPixmap form = QPixmap::fromImage(KxCheckedShot(&host));
                const QPixmap tools = QPixmap::fromImage(KxCheckedShot(d->ToolWindow()));
                // The two pictures go side by side: the widths add up and the taller one sets the
                // height. The white fill covers the strip left under the shorter one.
                QPixmap shot(form.width() + tools.width(), std::max(form.height(), tools.height()));
                shot.fill(Qt::white);
                QPainter p(&shot);
                p.drawPixmap(0, 0, form);
                p.drawPixmap(form.width(), 0, tools);
                // The painter has to let go of the pixmap before it is saved.
                p.end();
                EXPECT_TRUE(shot.save(KxScreenshotPath(QStringLiteral("designer_screenshot.png")), "PNG"));
            }
            d->RequestClose();
        });
        host.RunDesigner();
        EXPECT_TRUE(stillOpenAfterCancel);
        EXPECT_FALSE(host.Designing());
        // One question for each RequestClose, the cancelled one included.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].message, QStringLiteral("¿Desea Guardar los Cambios?"));
        EXPECT_EQ(shown[0].kind, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(shown[0].buttons, mbYesNoCancel);
        EXPECT_EQ(host.Modified, answer == mrYes);
        EXPECT_EQ(host.DesignText.contains(QStringLiteral("      Top = 42\r\n")), answer == mrYes);
        // With No the text is the very same as before, not merely equal in meaning: no save has
        // rewritten it.
        EXPECT_EQ(host.DesignText == kDesign, answer == mrNo);
    }
}

// Ctrl+Z undoes the changes one by one, newest first: a property edit, an
// added control, a deletion, a size and a move; the restored edit is bound
// to its data source again.
TEST_F(DesignHostTest, UndoRestoresTheDesignStepByStep)
{
    std::unique_ptr<TdmPrueba> data(CreateMemoryDataComponent<TdmPrueba>(nullptr, QStringLiteral("dcPrueba")));
    TkxMemoryDataSet* ds = data->DataSet();
    ds->setObjectName(QStringLiteral("dcPrueba"));
    ds->Open();
    TkxDesignDBForm host;
    host.DesignName = QStringLiteral("TqzPrueba");
    host.DesignText = kDesign;
    host.LoadDesign();
    // The host keeps this entry, and with it the undo of a deletion can bind the restored edit
    // again.
    host.DataSets().Add(ds);
    host.BindDataSources();
    host.SetDesigning(true);
    TkxLiteDesigner* designer = host.Designer();
    QWidget* area = host.GetDesignArea();
    // Loading, binding and switching the designer on are not steps that can be undone.
    EXPECT_FALSE(designer->CanUndo());

    auto* label = host.findChild<QWidget*>(QStringLiteral("Etiqueta"));
    designer->Select(label);
    // The five steps start here: move, size, delete, add, set the caption. Selecting is not a
    // step, so the five Ctrl+Z below meet exactly these, from the caption back to the move.
    designer->MoveSelection(20, 5);
    designer->Select(host.findChild<QWidget*>(QStringLiteral("Nombre")));
    designer->ResizeSelection(30, 0);
    designer->DeleteSelection();
    designer->AddControl(QStringLiteral("TButton"), area, QPoint(40, 100));
    designer->SetSelectionProperty(QStringLiteral("Caption"), QStringLiteral("'Aceptar'"));
    // A value that does not read is no step.
    EXPECT_THROW(designer->SetSelectionProperty(QStringLiteral("Width"), QStringLiteral("'ancho'")), EkxException);

    auto* button = host.findChild<TButton*>(QStringLiteral("Button1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Aceptar"));
    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier);
    // Looked up again on purpose: undo reads the kept text again, so the controls are new objects
    // and pointers taken before it, such as button, label or area, must not be used any more.
    button = host.findChild<TButton*>(QStringLiteral("Button1"));
    ASSERT_TRUE(button);
    EXPECT_NE(button->text(), QStringLiteral("Aceptar"));
    // The selection follows the control through the undo: it points at the new button, not at the
    // one that was replaced.
    EXPECT_EQ(designer->Selection(), button);

    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(host.findChild<TButton*>(QStringLiteral("Button1")), nullptr);

    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier);
    auto* edit = host.findChild<TkxDBEdit*>(QStringLiteral("Nombre"));
    ASSERT_TRUE(edit);
    // Undoing the deletion gives back the edit as it was just before it, so it still has the added
    // width: 200 + 30 = 230.
    EXPECT_EQ(edit->geometry(), QRect(80, 10, 230, 17));
    // In Qt a child created under a parent that is already visible stays hidden until it is shown,
    // so a restored control needs that extra step.
    EXPECT_FALSE(edit->isHidden());
    ASSERT_NE(edit->DataSource(), nullptr);
    EXPECT_EQ(edit->DataSource()->DataSet(), ds);
    // The design area was rebuilt as well, and the host must return the new one.
    EXPECT_EQ(host.GetDesignArea(), edit->parentWidget());

    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("Nombre"))->geometry(), QRect(80, 10, 200, 17));

    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("Etiqueta"))->pos(), QPoint(10, 12));
    EXPECT_FALSE(designer->CanUndo());
    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier); // nothing left: nothing changes

    // What is saved now is the design as it was read.
    host.Save();
    host.SetDesigning(false);
    // The comparison is with what a second host saves after the same load and binding, not with
    // kDesign itself, because Save writes the text anew from the components. Any difference left
    // would come from the undone steps.
    TkxDesignDBForm original;
    original.DesignName = QStringLiteral("TqzPrueba");
    original.DesignText = kDesign;
    original.LoadDesign();
    original.DataSets().Add(ds);
    original.BindDataSources();
    original.Save();
    EXPECT_EQ(host.DesignText, original.DesignText);
}

// A mouse drag is one step.
TEST_F(DesignHostTest, UndoPutsADraggedControlBack)
{
    TkxDesignDBForm host;
    host.DesignText = kDesign;
    host.LoadDesign();
    host.SetDesigning(true);
    QApplication::processEvents();
    auto* label = host.findChild<QWidget*>(QStringLiteral("Etiqueta"));
    // Kept as a value, since the label it came from is replaced by the undo.
    const QPoint start = label->pos();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(42, 22), QPointF(label->mapToGlobal(QPoint(42, 22))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(42, 22));
    // The pointer goes from 2, 2 to 42, 22 in one move, which makes 40, 20.
    EXPECT_EQ(label->pos(), start + QPoint(40, 20));
    QTest::keyClick(&host, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("Etiqueta"))->pos(), start);
    // One Ctrl+Z has emptied the list, so press, move and release were kept as a single step.
    EXPECT_FALSE(host.Designer()->CanUndo());
    host.SetDesigning(false);
}

// Without a host to read it again, the designer reads the kept text into
// the form itself.
TEST_F(DesignHostTest, UndoWithoutAHostReadsTheTextIntoTheForm)
{
    // The form comes before both designers, so it is destroyed after them and they do not point at
    // a dead form. It is a plain panel, filled from text, with no design host around it.
    TPanel form;
    TextToComponent(KxDesignLines({"object Form: TPanel", "  Width = 300", "  Height = 200", "  object A: TButton",
                           "    Left = 10", "    Top = 10", "  end", "end"}),
                    &form);
    TkxLiteDesigner designer;
    // No host is there to switch undo on, so the test does it, before the first change is made.
    designer.AllowUndo = true;
    designer.SetDesignedComponent(&form);
    designer.Select(form.findChild<QWidget*>(QStringLiteral("A")));
    designer.MoveSelection(30, 0);
    designer.DeleteSelection();
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("A")), nullptr);
    designer.Undo();
    ASSERT_NE(form.findChild<QWidget*>(QStringLiteral("A")), nullptr);
    // The deletion is undone but not the move before it, so the button returns at 10 + 30 = 40.
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("A"))->pos(), QPoint(40, 10));
    // Reading the text into a form that already has contents must replace them; adding to them
    // would give a second button.
    EXPECT_EQ(form.findChildren<TButton*>().size(), 1);
    designer.Undo();
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("A"))->pos(), QPoint(10, 10));
    // Undo is off unless the host allows it.
    TkxLiteDesigner plain;
    plain.SetDesignedComponent(&form);
    plain.Select(form.findChild<QWidget*>(QStringLiteral("A")));
    plain.MoveSelection(5, 0);
    EXPECT_FALSE(plain.CanUndo());
}

// The designer lists the design's non-visual components (a data source, an
// action list and the action it holds) apart from its controls; choosing
// one in the tool window selects it for the inspector, and Delete removes it.
TEST_F(DesignHostTest, TheDesignerListsTheNonVisualComponents)
{
    // The data source and the action list stand beside the design area, as children of the host,
    // and the action is held by the list. The expected order below is that of the text, with the
    // action right after its list.
    TkxDesignDBForm host;
    host.DesignName = QStringLiteral("TqzPrueba");
    host.DesignText = KxDesignLines({
        "object TqzPrueba_Form: TkxDesignDBForm",
        "  Width = 400",
        "  Height = 200",
        "  object DesignerArea: TPanel",
        "    Align = alClient",
        "    object Etiqueta: TLabel",
        "      Caption = 'Nombre:'",
        "    end",
        "  end",
        "  object DSdcPrueba: TDataSource",
        "  end",
        "  object Acciones: TActionList",
        "    object actGuardar: TAction",
        "      Caption = 'Guardar'",
        "    end",
        "  end",
        "end",
    });
    host.LoadDesign();
    TkxLiteDesigner* designer = host.Designer();
    host.SetDesigning(true);
    // Asks the designer anew at each call, so the same helper shows the state after a rename or a
    // deletion.
    auto names = [&] {
        QStringList n;
        for (QObject* o : designer->NonVisualComponents()) n << o->objectName();
        return n;
    };
    EXPECT_EQ(names(), (QStringList{"DSdcPrueba", "Acciones", "actGuardar"}));
    for (QWidget* control : designer->Components()) EXPECT_FALSE(names().contains(control->objectName()));

    // The tool window shows the same components in a list widget, found by its object name; each
    // row reads name, colon, class.
    auto* list = designer->ToolWindow()->findChild<QListWidget*>(QStringLiteral("NonVisual"));
    ASSERT_NE(list, nullptr);
    auto texts = [&] {
        QStringList t;
        for (int i = 0; i < list->count(); ++i) t << list->item(i)->text();
        return t;
    };
    EXPECT_EQ(texts(), (QStringList{"DSdcPrueba: TDataSource", "Acciones: TActionList", "actGuardar: TAction"}));
    // A control is selected first, so that the check for no selected control further down proves
    // something.
    designer->Select(host.findChild<QWidget*>(QStringLiteral("Etiqueta")));
    QApplication::processEvents();
    // Item views receive the mouse in their viewport, and visualItemRect gives its rectangle in
    // the viewport's coordinates, so the click is sent there and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    // SelectedComponent covers non-visual components too, while Selection returns controls only;
    // with an action chosen the first is set and the second is null.
    ASSERT_NE(designer->SelectedComponent(), nullptr);
    EXPECT_EQ(designer->SelectedComponent()->objectName(), QStringLiteral("actGuardar"));
    EXPECT_EQ(designer->Selection(), nullptr); // no control stays selected
    EXPECT_TRUE(designer->SelectionProperties().contains(qMakePair(QStringLiteral("Caption"), QStringLiteral("'Guardar'"))));
    designer->SetSelectionProperty(QStringLiteral("Caption"), QStringLiteral("'Grabar'"));
    designer->SetSelectionProperty(QStringLiteral("Name"), QStringLiteral("actGrabar"));
    // The rename shows in the row at once, and the row stays the current one: refreshing the list
    // must not lose the user's place.
    EXPECT_EQ(texts().value(2), QStringLiteral("actGrabar: TAction"));
    EXPECT_EQ(list->currentRow(), 2);

    designer->SelectComponent(host.findChild<TDataSource*>(QStringLiteral("DSdcPrueba")));
    // The same call that deletes controls works on a non-visual component, and afterwards nothing
    // is selected.
    designer->DeleteSelection();
    EXPECT_EQ(names(), (QStringList{"Acciones", "actGrabar"}));
    EXPECT_EQ(designer->SelectedComponent(), nullptr);

    host.Save();
    host.SetDesigning(false);
    // No control in this design refers to the source, so its name must be gone from the text
    // altogether.
    EXPECT_FALSE(host.DesignText.contains(QStringLiteral("DSdcPrueba"))) << host.DesignText.toStdString();
    // The action is still written inside its list, four spaces in, with its new name and caption.
    EXPECT_TRUE(host.DesignText.contains(KxDesignLines({"    object actGrabar: TAction", "      Caption = 'Grabar'"})))
        << host.DesignText.toStdString();
}

TEST_F(DesignHostTest, ThePaletteOffersTheRegisteredClasses)
{
    const QStringList standard = DesignerPaletteClasses(QStringLiteral("Standard"));
    for (const char* c : {"TkxDBEdit", "TkxDBText", "TkxPanel", "TkxDockPanel", "TkxFrame", "TkxShape", "TkxGridPanel",
                          "TkxSplitter", "TkxDBFieldLabel"})
        EXPECT_TRUE(standard.contains(QString::fromLatin1(c))) << c;
    // The designer creates controls by class name, so a name on the palette without a registered
    // class could be chosen but not added.
    for (const QString& c : standard) EXPECT_NE(RegisteredComponentClass(c), nullptr) << c.toStdString();
    // An unknown page gives an empty list and no error.
    EXPECT_TRUE(DesignerPaletteClasses(QStringLiteral("Otra")).isEmpty());
}

} // namespace
