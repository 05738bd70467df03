/*
 * Checks the conversion between QObject trees and an indented object/end text in both directions.
 * Two component classes and two hand-made properties are registered once; each test then builds a
 * tree or a literal text, converts it, and compares the text, the values or the exception message.
 * Registration has to come before any conversion, because the reader creates components from the
 * class names in the text, and the fixture sees to that. The moc include at the end is needed
 * because the Q_OBJECT classes are defined in this source file.
 */
#include "framework/data/kxClassComponentText.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// A small component with one property of every kind the text stores.
class TTestPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Left MEMBER Left)
    Q_PROPERTY(bool ParentColor MEMBER ParentColor)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(TAlign Align MEMBER Align)
    Q_PROPERTY(TAnchors Anchors READ GetAnchors WRITE SetAnchors)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QByteArray Picture MEMBER Picture)
    Q_PROPERTY(TTestPanel* Buddy MEMBER Buddy)
    Q_PROPERTY(int Internal MEMBER Internal STORED false)

public:
    // The texts in the tests hold these enumerator names, not their numbers, so renaming one
    // changes what is written and what can be read.
    enum TAlign { alNone, alTop, alClient };
    Q_ENUM(TAlign)
    enum TAnchor { akLeft = 1, akTop = 2, akRight = 4 };
    // The enumerators are powers of two so that they combine: akTop | akRight is 2 | 4 = 6 and is
    // written as [akTop, akRight].
    Q_DECLARE_FLAGS(TAnchors, TAnchor)
    Q_FLAG(TAnchors)

    explicit TTestPanel(QObject* parent = nullptr) : QObject(parent) {}

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    TAnchors GetAnchors() const { return Anchors; }
    void SetAnchors(TAnchors anchors) { Anchors = anchors; }

    // The initial values count: a property that still has its value from construction is left out
    // of the text. ParentColor therefore appears in the expected text only where it is False.
    int Left = 0;
    bool ParentColor = true;
    double Ratio = 0;
    TAlign Align = alNone;
    // Not empty on purpose of the reading tests: "Anchors = []" has to change 3 (akLeft | akTop)
    // to 0, so a reader that skipped it would be noticed.
    TAnchors Anchors = TAnchors(akLeft | akTop);
    QStringList Lines;
    QByteArray Picture;
    TTestPanel* Buddy = nullptr;
    int Internal = 0;
    // Stored through the registry, not a Q_PROPERTY.
    QString FontName = u"Tahoma"_s;
    Money Amount;

private:
    QString m_caption;
};

// A window-like root that makes its design area in its constructor.
class TTestForm : public TTestPanel {
    Q_OBJECT
    Q_PROPERTY(int TextHeight MEMBER TextHeight)

public:
    explicit TTestForm(QObject* parent = nullptr) : TTestPanel(parent)
    {
        // The form owns this child from the start. A text for the form that names DesignerArea has
        // to fill this object; making a new one for each nested object would leave two with the
        // same name.
        auto* area = new TTestPanel(this);
        area->setObjectName(u"DesignerArea"_s);
    }
    int TextHeight = 13;
};

// Not registered: never written, as Qt's own internal children.
class TUnregistered : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

namespace {

struct TGridColumn {
    QString field;
    int width;
};

// Holds its columns in a collection property.
class Registration {
public:
    Registration()
    {
        // The factory receives the parent and hands it to the constructor, so a nested component
        // is owned by its parent, while one made with a null parent belongs to whoever asked for
        // it.
        RegisterComponentClass(TTestPanel::staticMetaObject, [](QObject* p) { return new TTestPanel(p); });
        RegisterComponentClass(TTestForm::staticMetaObject, [](QObject* p) { return new TTestForm(p); });
        // Properties registered for TTestPanel also serve TTestForm, as the round trip of
        // form.Amount shows. The static_casts are valid for both, since the form derives from the
        // panel.
        RegisterComponentProperty(TTestPanel::staticMetaObject,
                                  {u"Font.Name"_s,
                                   [](const QObject* o) {
                                       // The getter returns a value even when the font is still
                                       // Tahoma, yet the expected text has no Font.Name for such
                                       // panels. Leaving out unchanged values is thus not the
                                       // getter's task.
                                       return std::optional(
                                           TkxTextValue::String(static_cast<const TTestPanel*>(o)->FontName));
                                   },
                                   [](QObject* o, const TkxTextValue& v) {
                                       // The message carries only the reason. The reader puts the
                                       // path in front, which gives the "A.Font.Name: texto"
                                       // expected for the value 12.
                                       if (v.kind != TkxTextValue::Kind::String) throw EkxException(u"texto"_s);
                                       static_cast<TTestPanel*>(o)->FontName = v.text;
                                   }});
        RegisterComponentProperty(
            TTestPanel::staticMetaObject,
            {u"Amount"_s,
             [](const QObject* o) {
                 return std::optional(TkxTextValue::String(static_cast<const TTestPanel*>(o)->Amount.ToSqlText()));
             },
             [](QObject* o, const TkxTextValue& v) {
                 // Text that is no amount gives a default Money here and does not raise, unlike
                 // the setter of Font.Name.
                 static_cast<TTestPanel*>(o)->Amount = Money::FromSqlText(v.text).value_or(Money());
             }});
    }
};

void EnsureRegistered()
{
    // A local static is built on the first call only, so the classes are registered once although
    // SetUp runs before every test.
    static Registration registration;
}

class ComponentTextTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureRegistered(); }
};

std::unique_ptr<QObject> Read(const QString& text, QObject* instance = nullptr)
{
    QObject* read = TextToComponent(text, instance);
    // Ownership passes to the caller only for an object the call created. With an instance given
    // the result is null, because the caller already owns that object and a second owner would
    // delete it twice.
    return std::unique_ptr<QObject>(instance ? nullptr : read);
}

TEST_F(ComponentTextTest, TheTextListsChangedPropertiesAndNestedChildren)
{
    TTestForm form;
    form.setObjectName(u"TM011002_Form"_s);
    form.Left = 16;
    form.TextHeight = 13; // the default: not written
    form.Internal = 5;    // not stored
    auto* area = form.findChild<TTestPanel*>(u"DesignerArea"_s);
    area->Align = TTestPanel::alClient;
    area->ParentColor = false;
    auto* label = new TTestPanel(area);
    label->setObjectName(u"kxLabelTitle"_s);
    // The apostrophe is doubled in the text, as it also delimits strings; the double quotes stay
    // as they are.
    label->SetCaption(u"It's \"ok\""_s);
    label->Anchors = TTestPanel::TAnchors(TTestPanel::akTop | TTestPanel::akRight);
    label->FontName = u"Verdana"_s;
    new TUnregistered(area);

    // Compared as a whole, so the order counts too: the registered Font.Name comes before the
    // Q_PROPERTY values, and the properties before the nested objects.
    const QString expected = u"object TM011002_Form: TTestForm\r\n"
                             u"  Left = 16\r\n"
                             u"  object DesignerArea: TTestPanel\r\n"
                             u"    ParentColor = False\r\n"
                             u"    Align = alClient\r\n"
                             u"    object kxLabelTitle: TTestPanel\r\n"
                             u"      Font.Name = 'Verdana'\r\n"
                             u"      Caption = 'It''s \"ok\"'\r\n"
                             u"      Anchors = [akTop, akRight]\r\n"
                             u"    end\r\n"
                             u"  end\r\n"
                             u"end\r\n"_s;
    EXPECT_EQ(ComponentToText(&form), expected);
}

TEST_F(ComponentTextTest, ComponentsReadBackWhatWasWritten)
{
    TTestForm form;
    form.setObjectName(u"Design_Form"_s);
    form.SetCaption(u"Línea 1\r\nLínea 2 con ñ, € y 😀"_s);
    form.Ratio = -0.1;
    // Money counts ten-thousandths, so this is -1234.5678. All four decimals are in use, and a
    // text with fewer would not read back equal.
    form.Amount = Money::FromUnits(-12345678);
    // 43 bytes, the first of them zero, so code that took the data for a zero-terminated string
    // would lose everything.
    form.Picture = QByteArray::fromHex("00FF10") + QByteArray(40, 'x');
    form.Lines = {u"select *"_s, u""_s, u"from 'Clientes'"_s};
    auto* area = form.findChild<TTestPanel*>(u"DesignerArea"_s);
    auto* page = new TTestPanel(area);
    page->setObjectName(u"TabSheet1"_s);
    page->SetCaption(QString(150, u'a') + u"\t'"_s);
    auto* edit = new TTestPanel(page);
    edit->setObjectName(u"kxDBEdit1"_s);
    edit->Left = -130;
    edit->SetCaption(QString());
    edit->Buddy = page;
    // The properties of area stand before its children in the text, so kxDBEdit1 does not exist
    // yet when its name is read. The reference can only be set once the tree is built.
    area->Buddy = edit; // a component written later in the text
    auto* unnamed = new TTestPanel(page);
    // Beyond the range of a 64-bit integer (about 9.2e18), and on a component without a name.
    unnamed->Ratio = 1e20;

    const QString text = ComponentToText(&form);
    auto read = Read(text);
    ASSERT_NE(read, nullptr);
    auto* copy = qobject_cast<TTestForm*>(read.get());
    ASSERT_NE(copy, nullptr);
    // Equal texts alone would not reveal a property that is missing from both, so the values are
    // compared one by one below.
    EXPECT_EQ(ComponentToText(copy), text);

    EXPECT_EQ(copy->objectName(), u"Design_Form"_s);
    EXPECT_EQ(copy->Caption(), form.Caption());
    // -0.1 has no exact binary form; the exact comparison holds only if the text keeps enough
    // digits.
    EXPECT_EQ(copy->Ratio, -0.1);
    EXPECT_EQ(copy->Amount, form.Amount);
    EXPECT_EQ(copy->Picture, form.Picture);
    EXPECT_EQ(copy->Lines, form.Lines);
    // The area made by the constructor is filled, not doubled.
    EXPECT_EQ(copy->findChildren<TTestPanel*>(u"DesignerArea"_s).size(), 1);
    auto* copyPage = copy->findChild<TTestPanel*>(u"TabSheet1"_s);
    auto* copyEdit = copy->findChild<TTestPanel*>(u"kxDBEdit1"_s);
    ASSERT_NE(copyPage, nullptr);
    ASSERT_NE(copyEdit, nullptr);
    EXPECT_EQ(copyEdit->parent(), copyPage);
    EXPECT_EQ(copyPage->Caption(), page->Caption());
    EXPECT_EQ(copyEdit->Left, -130);
    EXPECT_EQ(copyEdit->Buddy, copyPage);
    EXPECT_EQ(copy->findChild<TTestPanel*>(u"DesignerArea"_s)->Buddy, copyEdit);
    EXPECT_EQ(copyPage->children().size(), 2);
}

TEST_F(ComponentTextTest, TextsWrittenByHandAreRead)
{
    const QString text = u"inherited Main_Form: TTestForm\n"
                         u"\tLeft = $10\n"
                         u"  Ratio = 1.5E2\n"
                         u"  Caption = \n"
                         u"    'Par'#225'metros'#13#10 +\n"
                         u"    'de ''venta'''#$20AC\n"
                         u"  Anchors = []\n"
                         u"  Lines.Strings = x\n"_s;
    // Lines.Strings is no property of the class.
    EXPECT_THROW(Read(text + u"end"_s), EkxException);

    // Keywords, property names and enumerators are matched without regard to case. $10 is
    // hexadecimal 16 and 1.5E2 is 150. In the caption #225 is á, #13#10 a line break, + joins the
    // next line, '' is one apostrophe and #$20AC the euro sign.
    const QString good = u"OBJECT Main_Form: TTestForm\r\n"
                         u"  left = $10\r\n"
                         u"  Ratio = 1.5E2\r\n"
                         u"  Caption = \r\n"
                         u"    'Par'#225'metros'#13#10 +\r\n"
                         u"    'de ''venta'''#$20AC\r\n"
                         u"  Anchors = []\r\n"
                         u"  Align = ALCLIENT\r\n"
                         u"  Lines = (\r\n"
                         u"    'a'\r\n"
                         u"    'b')\r\n"
                         u"  Picture = {\r\n"
                         u"    0A0b}\r\n"
                         u"  object TTestPanel\r\n"
                         u"    ParentColor = true\r\n"
                         u"  end\r\n"
                         u"END"_s;
    auto read = Read(good);
    auto* form = qobject_cast<TTestForm*>(read.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Left, 16);
    EXPECT_EQ(form->Ratio, 150.0);
    EXPECT_EQ(form->Caption(), u"Parámetros\r\nde 'venta'€"_s);
    EXPECT_EQ(form->Anchors, TTestPanel::TAnchors());
    EXPECT_EQ(form->Align, TTestPanel::alClient);
    EXPECT_EQ(form->Lines, QStringList({u"a"_s, u"b"_s}));
    EXPECT_EQ(form->Picture, QByteArray::fromHex("0A0B"));
    // DesignerArea from the constructor and the unnamed panel from the text: an object without a
    // name is added and does not fill an existing child.
    EXPECT_EQ(form->findChildren<TTestPanel*>(Qt::FindDirectChildrenOnly).size(), 2);
}

TEST_F(ComponentTextTest, ReadingIntoAnInstanceKeepsIt)
{
    TTestForm host;
    TTestPanel* area = host.findChild<TTestPanel*>(u"DesignerArea"_s);
    const QString text = u"object TM011002_Form: TTestForm\r\n"
                         u"  Left = 16\r\n"
                         u"  TextHeight = 13\r\n"
                         u"  object DesignerArea: TTestPanel\r\n"
                         u"    Align = alClient\r\n"
                         u"    ParentColor = True\r\n"
                         u"  end\r\n"
                         u"end\r\n"_s;
    EXPECT_EQ(TextToComponent(text, &host), &host);
    EXPECT_EQ(host.objectName(), u"TM011002_Form"_s);
    EXPECT_EQ(host.Left, 16);
    // The same pointer as before reading: the child was filled in place, so pointers held
    // elsewhere stay valid.
    EXPECT_EQ(host.findChild<TTestPanel*>(u"DesignerArea"_s), area);
    EXPECT_EQ(area->Align, TTestPanel::alClient);
}

TEST_F(ComponentTextTest, TextsThatCannotBeReadRaiseAndLeaveNothingBehind)
{
    struct Case {
        QString text;
        QString part; // a part of the message
    };
    // Each text breaks one thing, and the message names the line or the path from the root, such
    // as A.B.Left for a value in a nested object. {0A0} fails because three hex digits do not make
    // whole bytes.
    const std::vector<Case> cases = {
        {u""_s, u"línea 1"_s},
        {u"object A: TNoSuchClass\r\nend\r\n"_s, u"TNoSuchClass"_s},
        {u"object A: TTestPanel\r\n  Nothing = 1\r\nend\r\n"_s, u"A.Nothing"_s},
        {u"object A: TTestPanel\r\n  Left = 'x'\r\nend\r\n"_s, u"línea 2"_s},
        {u"object A: TTestPanel\r\n  Align = alNowhere\r\nend\r\n"_s, u"valor no válido"_s},
        {u"object A: TTestPanel\r\n  Anchors = [akTop, akBottom]\r\nend\r\n"_s, u"A.Anchors"_s},
        {u"object A: TTestPanel\r\n  Caption = 'open\r\nend\r\n"_s, u"sin cerrar"_s},
        {u"object A: TTestPanel\r\n  Left = 1\r\n"_s, u"falta"_s},
        {u"object A: TTestPanel\r\nend\r\nend\r\n"_s, u"después"_s},
        {u"object A: TTestPanel\r\n  Picture = {0A0}\r\nend\r\n"_s, u"binarios"_s},
        {u"object A: TTestPanel\r\n  Font.Name = 12\r\nend\r\n"_s, u"A.Font.Name: texto"_s},
        {u"object A: TTestPanel\r\n  object B: TTestPanel\r\n    Left = x\r\n  end\r\nend\r\n"_s, u"A.B.Left"_s},
    };
    for (const Case& c : cases) {
        try {
            Read(c.text);
            // Reached only when nothing was thrown. It does not stop the test, so the remaining
            // cases still run.
            ADD_FAILURE() << "read: " << c.text.toStdString();
        } catch (const EkxException& e) {
            EXPECT_TRUE(e.Message().contains(c.part)) << e.Message().toStdString();
        }
    }

    // Children made while reading into an instance are removed again.
    TTestForm host;
    // One child, DesignerArea. New1 is already complete when Bad stops New2, so both have to go
    // for the count to return to one.
    const auto before = host.children().size();
    EXPECT_THROW(TextToComponent(u"object F: TTestForm\r\n  object New1: TTestPanel\r\n  end\r\n"
                                 u"  object New2: TTestPanel\r\n    Bad = 1\r\n  end\r\nend\r\n"_s,
                                 &host),
                 EkxException);
    EXPECT_EQ(host.children().size(), before);
}

TEST_F(ComponentTextTest, ReferencesToUnknownComponentsAreLeftUnset)
{
    // A name that is not found does not raise. B refers to A, the root itself, so the search has
    // to include the root and not just its descendants.
    auto read = Read(u"object A: TTestPanel\r\n  Buddy = Missing\r\n  object B: TTestPanel\r\n"
                     u"    Buddy = A\r\n  end\r\nend\r\n"_s);
    auto* a = qobject_cast<TTestPanel*>(read.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Buddy, nullptr);
    EXPECT_EQ(a->findChild<TTestPanel*>(u"B"_s)->Buddy, a);
}

} // namespace

#include "kxClassComponentText_test.moc"
