// The properties every control keeps in a stored window design: reading a
// design places, colours and labels the controls as the text says, writing
// gives the same text back, alignment and anchors follow the parent, and
// wrong values are refused with the line that holds them.
#include "framework/windows/kxDesignControls.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxExtCtrls.h"
#include "framework/windows/kxStdCtrls.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Registration is done once, before the first test of the suite, because TextToComponent can only
// build classes and set properties that are already known. It stays in force for the tests that
// follow, so they need no set-up of their own.
class DesignControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterDataControlClasses();
        RegisterControlDesignProperties();
    }
};

// Joins the lines with CRLF, the last one included. The round-trip tests compare whole strings, so
// the line ends have to be exactly those that ComponentToText writes.
QString Lines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return text;
}

// Colours are written $00BBGGRR (15921906 is the grey F2F2F2 of the standard design),
// font heights are negative pixels at 96 dpi.
TEST_F(DesignControlsTest, SharedDesignValues)
{
    struct ColorCase {
        TkxTextValue value;
        uint32_t rgb;
    };
    // Design values hold red in the lowest byte, while rgb holds it in the highest: 0x123456 is
    // blue 12, green 34, red 56 and so becomes 0x563412. The two greys read the same in both
    // orders, so only the last two rows prove the swap. The row with clred shows that case does
    // not matter in names.
    const ColorCase colors[] = {
        {TkxTextValue::Identifier(QStringLiteral("clNavy")), 0x000080},
        {TkxTextValue::Identifier(QStringLiteral("clred")), 0xFF0000},
        {TkxTextValue::Integer(15921906), 0xF2F2F2},
        {TkxTextValue::Integer(14540253), 0xDDDDDD},
        {TkxTextValue::Integer(0x0000FF), 0xFF0000},
        {TkxTextValue::Integer(0x123456), 0x563412},
    };
    for (const ColorCase& c : colors) EXPECT_EQ(DesignColorOf(c.value), c.rgb) << c.value.text.toStdString();
    // Writing gives clNavy back as its name, while a colour without a name becomes a number with
    // its bytes swapped again.
    EXPECT_EQ(DesignColorValue(0x000080), TkxTextValue::Identifier(QStringLiteral("clNavy")));
    EXPECT_EQ(DesignColorValue(0xF2F2F2), TkxTextValue::Integer(15921906));
    EXPECT_EQ(DesignColorValue(0x563412), TkxTextValue::Integer(0x123456));
    // Refused are an unknown name, a negative number, the first number past 24 bits, and a string
    // even though it spells a colour name.
    for (const TkxTextValue& bad : {TkxTextValue::Identifier(QStringLiteral("clNada")), TkxTextValue::Integer(-1),
                                    TkxTextValue::Integer(0x1000000), TkxTextValue::String(QStringLiteral("clRed"))})
        EXPECT_THROW(DesignColorOf(bad), EkxException);

    // Pixels are points * 96 / 72, rounded to the nearest: 8 points give 10.67, so -11, and 10
    // give 13.33, so -13. The way back is pixels * 72 / 96: 21 gives 15.75, so 16. A positive
    // height counts by its size alone, 13 giving 9.75, so 10.
    EXPECT_EQ(DesignFontHeight(8), -11);
    EXPECT_EQ(DesignFontHeight(10), -13);
    EXPECT_EQ(DesignFontPoints(-11), 8);
    EXPECT_EQ(DesignFontPoints(-21), 16);
    EXPECT_EQ(DesignFontPoints(13), 10);

    // Bold and italic are the first two of the four flags. An empty set equals a default style,
    // and an unknown element is refused, not dropped.
    const TkxTextValue style = TkxTextValue::Set({QStringLiteral("fsBold"), QStringLiteral("fsItalic")});
    EXPECT_EQ(DesignFontStyleValue({true, true, false, false}), style);
    EXPECT_EQ(DesignFontStyleOf(style), (TkxDesignFontStyle{true, true, false, false}));
    EXPECT_EQ(DesignFontStyleOf(TkxTextValue::Set({})), TkxDesignFontStyle{});
    EXPECT_THROW(DesignFontStyleOf(TkxTextValue::Set({QStringLiteral("fsGordo")})), EkxException);
}

// Serves both the reading test and the round trip, so property order, indentation and left-out
// properties must match what the writer produces. The tab orders run against the order of the
// buttons in the text, which keeps the two orders apart in the checks. The font height -21 is 16
// points, and 16 points give -21 again, so it survives the conversion.
const QString kPanelDesign = Lines({
    "object Area: TPanel",
    "  Width = 400",
    "  Height = 300",
    "  object Titulo: TLabel",
    "    Left = 20",
    "    Top = 7",
    "    Width = 90",
    "    Height = 25",
    "    Anchors = [akTop, akRight]",
    "    Font.Charset = ANSI_CHARSET",
    "    Font.Color = 14540253",
    "    Font.Height = -21",
    "    Font.Name = 'Verdana'",
    "    Font.Style = [fsBold, fsItalic]",
    "    ParentFont = False",
    "    Caption = 'Clientes'",
    "    AutoSize = False",
    "  end",
    "  object Aceptar: TButton",
    "    Left = 30",
    "    Top = 200",
    "    Width = 75",
    "    Height = 25",
    "    Color = clNavy",
    "    TabOrder = 1",
    "    Enabled = False",
    "    Hint = 'Guarda los cambios'",
    "    Caption = 'Aceptar'",
    "  end",
    "  object Oculto: TButton",
    "    Left = 120",
    "    Top = 200",
    "    Width = 75",
    "    Height = 25",
    "    TabOrder = 0",
    "    Visible = False",
    "  end",
    "end",
});

TEST_F(DesignControlsTest, ReadsWhatTheTextSays)
{
    // The caller owns the returned root; the controls inside it are its children and go with it.
    std::unique_ptr<QObject> root(TextToComponent(kPanelDesign));
    auto* area = qobject_cast<TPanel*>(root.get());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->geometry(), QRect(0, 0, 400, 300));
    auto* title = area->findChild<TLabel*>(QStringLiteral("Titulo"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->geometry(), QRect(20, 7, 90, 25));
    EXPECT_EQ(title->text(), QStringLiteral("Clientes"));
    EXPECT_EQ(title->font().family(), QStringLiteral("Verdana"));
    // From Font.Height = -21: 21 * 72 / 96 is 15.75, rounded to 16.
    EXPECT_EQ(title->font().pointSize(), 16);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(title->font().italic());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0xDD, 0xDD, 0xDD));
    EXPECT_EQ(ControlAnchors(title), TAnchors(TAnchorKind::akTop) | TAnchorKind::akRight);

    auto* ok = area->findChild<TButton*>(QStringLiteral("Aceptar"));
    auto* hidden = area->findChild<TButton*>(QStringLiteral("Oculto"));
    ASSERT_TRUE(ok && hidden);
    EXPECT_EQ(ok->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(ok->palette().color(ok->backgroundRole()), QColor(0, 0, 0x80));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Guarda los cambios"));
    EXPECT_EQ(ControlTabOrder(ok), 1);
    // A child counts as visible only once its parent is shown. Before this call both buttons would
    // report false and the check on the hidden one would prove nothing.
    area->show();
    EXPECT_TRUE(ok->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    // The hidden button comes first in the focus order, the disabled one is skipped.
    EXPECT_EQ(ChildrenInTabOrder(area), (QList<QWidget*>{hidden, ok, title}));
    // The list above holds every child, but this search passes over the hidden button, the
    // disabled one and the label, which leaves nothing. Enabling Aceptar is enough to make it the
    // answer.
    EXPECT_EQ(FirstControlInTabOrder(area), nullptr);
    ok->setEnabled(true);
    EXPECT_EQ(FirstControlInTabOrder(area), ok);
}

TEST_F(DesignControlsTest, WritesTheSameTextBack)
{
    std::unique_ptr<QObject> root(TextToComponent(kPanelDesign));
    // Equality of the whole text also proves that nothing is added: Area gets no Left or Top, and
    // the visible controls no Visible line.
    EXPECT_EQ(ComponentToText(root.get()), kPanelDesign);
}

TEST_F(DesignControlsTest, AlignmentAndAnchorsFollowTheParent)
{
    // The aligned controls give only the size that their alignment leaves open, such as Height for
    // alTop; the rest has to come from the parent.
    const QString text = Lines({
        "object Area: TPanel",
        "  Width = 400",
        "  Height = 300",
        "  BevelOuter = bvNone",
        "  object Arriba: TPanel",
        "    Height = 40",
        "    Align = alTop",
        "  end",
        "  object Abajo: TPanel",
        "    Height = 30",
        "    Align = alBottom",
        "  end",
        "  object Izquierda: TPanel",
        "    Width = 50",
        "    Align = alLeft",
        "  end",
        "  object Centro: TkxFrame",
        "    Align = alClient",
        "    InnerEdges = []",
        "    OuterEdges = [eTop]",
        "    object Derecha: TButton",
        "      Left = 200",
        "      Top = 10",
        "      Width = 80",
        "      Height = 20",
        "      Anchors = [akTop, akRight]",
        "    end",
        "    object Ancho: TButton",
        "      Left = 10",
        "      Top = 100",
        "      Width = 100",
        "      Height = 20",
        "      Anchors = [akLeft, akTop, akRight, akBottom]",
        "    end",
        "  end",
        "end",
    });
    std::unique_ptr<QObject> root(TextToComponent(text));
    auto* area = static_cast<QWidget*>(root.get());
    // findChild searches all levels, so the buttons inside Centro are found from the outer panel
    // too.
    auto child = [area](const char* name) { return area->findChild<QWidget*>(QString::fromLatin1(name)); };
    // Top and bottom take the full width first, 40 and 30 high. The left panel gets the height
    // between them, 300 - 40 - 30 = 230, and the client panel the remaining width, 400 - 50 = 350.
    EXPECT_EQ(child("Arriba")->geometry(), QRect(0, 0, 400, 40));
    EXPECT_EQ(child("Abajo")->geometry(), QRect(0, 270, 400, 30));
    EXPECT_EQ(child("Izquierda")->geometry(), QRect(0, 40, 50, 230));
    EXPECT_EQ(child("Centro")->geometry(), QRect(50, 40, 350, 230));
    EXPECT_EQ(static_cast<TkxFrame*>(child("Centro"))->OuterEdges(), TkxEdges(TkxEdge::Top));

    // Qt holds back the resize event of a widget that is not shown yet, so the new size reaches
    // the children only with show() and the event processing after it.
    area->resize(500, 400);
    area->show();
    QApplication::processEvents();
    EXPECT_EQ(child("Centro")->geometry(), QRect(50, 40, 450, 330));
    // Centro has grown by 100 both ways. Anchored right but not left, Derecha moves from 200 to
    // 300 and keeps its size; Ancho, anchored on all four sides, stays in place and stretches from
    // 100 x 20 to 200 x 120.
    EXPECT_EQ(child("Derecha")->geometry(), QRect(300, 10, 80, 20));
    EXPECT_EQ(child("Ancho")->geometry(), QRect(10, 100, 200, 120));
    // Going back to the first size must give exactly the first places, so that repeated resizing
    // does not make the controls drift.
    area->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(child("Derecha")->geometry(), QRect(200, 10, 80, 20));
    EXPECT_EQ(child("Ancho")->geometry(), QRect(10, 100, 100, 20));
}

// A right-justified label anchored to the right that fits its text after
// its place was read keeps its right edge's distance to the parent's, with
// the width of its text.
TEST_F(DesignControlsTest, RightAnchoredLabelKeepsItsRightEdgeWithItsTextWidth)
{
    // The suite's set-up does not make this call; it has to come before the text with the TkxLabel
    // is read.
    RegisterStandardControlClasses();
    // No Width is stored, so the label has to take it from its caption.
    const QString text = Lines({
        "object Area: TPanel",
        "  Width = 400",
        "  Height = 100",
        "  object Titulo: TkxLabel",
        "    Left = 300",
        "    Top = 7",
        "    Alignment = taRightJustify",
        "    Anchors = [akTop, akRight]",
        "    Caption = 'TITULO'",
        "  end",
        "end",
    });
    std::unique_ptr<QObject> root(TextToComponent(text));
    auto* area = static_cast<QWidget*>(root.get());
    auto* title = area->findChild<QWidget*>(QStringLiteral("Titulo"));
    ASSERT_NE(title, nullptr);
    area->show();
    QApplication::processEvents();
    // Measured instead of written as a number, since the width of the text depends on the font in
    // use.
    const int width = title->width();
    ASSERT_GT(width, 0);
    // QRect::right() is left + width - 1, hence the + 1. The edge is 100 short of the parent's
    // 400, so at a width of 500 it must stand at 400.
    EXPECT_EQ(title->geometry().right() + 1, 300); // ends at its Left
    area->resize(500, 100);
    QApplication::processEvents();
    EXPECT_EQ(title->geometry().right() + 1, 400);
    EXPECT_EQ(title->width(), width);
}

TEST_F(DesignControlsTest, WrongValuesAreRefusedWithTheirLine)
{
    struct Case {
        const char* property;
    };
    // Covers values of the wrong kind (a string or a fraction for a whole number, a bare word for
    // a string) and names that are unknown as alignment, anchor, colour, font style or truth
    // value.
    const Case cases[] = {
        {"Left = 'diez'"},     {"Align = alEnMedio"},      {"Anchors = [akArriba]"},
        {"Color = clNada"},    {"Font.Height = 'grande'"}, {"Font.Style = [fsGordo]"},
        {"Visible = Quizas"},  {"TabOrder = 1.5"},         {"Caption = Aceptar"},
    };
    for (const Case& c : cases) {
        const QString text = Lines({"object B: TButton", "  Left = 1"}) + QStringLiteral("  ") +
                             QString::fromLatin1(c.property) + QStringLiteral("\r\nend\r\n");
        try {
            // Reached only if nothing is thrown when reading: the object is then freed and the
            // failure names the property that was accepted.
            delete TextToComponent(text);
            ADD_FAILURE() << c.property;
        } catch (const EkxException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("línea 3"))) << e.Message().toStdString();
        }
    }
}

TEST_F(DesignControlsTest, ShapesKeepTheirKindAndColours)
{
    // One colour is a name and the other a number, and each must come back in the form it was
    // given. The ellipse itself is checked only through the text written at the end.
    const QString text = Lines({"object Marca: TShape", "  Width = 40", "  Height = 20", "  Shape = stEllipse",
                                "  Pen.Color = clRed", "  Brush.Color = 15921906", "end"});
    std::unique_ptr<QObject> shape(TextToComponent(text));
    auto* s = qobject_cast<TShape*>(shape.get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->PenColor(), QColor(Qt::red));
    EXPECT_EQ(s->BrushColor(), QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(ComponentToText(s), text);
}

// A data label's text is its field's: reading accepts a stored caption, writing keeps none.
TEST_F(DesignControlsTest, DataLabelsStoreNoCaption)
{
    std::unique_ptr<QObject> label(TextToComponent(Lines({"object L: TkxDBText", "  Caption = 'x'", "end"})));
    // Stands in for a value from the field. With a text that is not empty, a missing Caption shows
    // that it was left out on purpose and not for being blank.
    static_cast<QLabel*>(label.get())->setText(QStringLiteral("valor del campo"));
    EXPECT_FALSE(ComponentToText(label.get()).contains(QStringLiteral("Caption")));
}

} // namespace
