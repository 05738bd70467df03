// Part of unit kxDesign: the stored properties of every control.
#include "framework/windows/kxDesignControls.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxExtCtrls.h"
#include "framework/windows/kxGrids.h"

#include <QMetaProperty>
#include <QSet>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <array>

namespace {

using V = TkxTextValue;
using Kind = TkxTextValue::Kind;

// Dynamic properties that keep what Qt does not.
constexpr const char* kAlign = "_kxAlign";
// Missing until SetControlAnchors runs; a missing value reads as kDefaultAnchors, while a stored 0
// is a real empty set.
constexpr const char* kAnchors = "_kxAnchors";
constexpr const char* kAnchorRect = "_kxAnchorRect";     // bounds when last placed
constexpr const char* kAnchorParent = "_kxAnchorParent"; // parent's size then
constexpr const char* kTabOrder = "_kxTabOrder";
constexpr const char* kColor = "_kxColor";         // V as text: a colour name or number
constexpr const char* kFontColor = "_kxFontColor"; // idem
constexpr const char* kCharset = "_kxCharset";
constexpr const char* kShapeKind = "_kxShapeKind";
constexpr const char* kGridSource = "_kxGridSource"; // a grid panel's source not found yet

// Writes a caption through the class's own Caption property, when it has
// one; false when it has none.
bool SetOwnCaption(QObject* o, const QString& caption)
{
    // The lookup is case-sensitive and covers inherited properties. A read-only property, or a
    // write that Qt refuses, also gives false, so callers then fall back to setText.
    const int index = o->metaObject()->indexOfProperty("Caption");
    if (index < 0) return false;
    const QMetaProperty property = o->metaObject()->property(index);
    return property.isWritable() && property.write(o, caption);
}

// The cast is unchecked: pass only objects known to be widgets. The property handlers below meet
// this by being registered on QWidget's meta-object.
QWidget* W(QObject* o) { return static_cast<QWidget*>(o); }
const QWidget* W(const QObject* o) { return static_cast<const QWidget*>(o); }

// The position of a name is its TAlign value: the Align property indexes this table with the enum
// when it reads and casts the index back when it writes. Reordering either one alone would change
// the meaning of designs.
const std::array<const char*, 6> kAlignNames = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
// The order here is also the order in which the Anchors property lists the names, whatever order
// they were given in.
const std::array<std::pair<const char*, TAnchorKind>, 4> kAnchorNames = {{{"akLeft", TAnchorKind::akLeft},
                                                                          {"akTop", TAnchorKind::akTop},
                                                                          {"akRight", TAnchorKind::akRight},
                                                                          {"akBottom", TAnchorKind::akBottom}}};
// Controls with exactly these anchors stay where they are when the parent grows, so ApplyAnchors
// skips them and the Anchors property leaves them out.
constexpr TAnchors kDefaultAnchors = TAnchors(TAnchorKind::akLeft) | TAnchorKind::akTop;

// The system colours of the class library that designs may name, and the
// palette roles that give them here.
struct TSystemColor {
    const char* name;
    QPalette::ColorRole role;
};
const TSystemColor kSystemColors[] = {
    {"clBtnFace", QPalette::Button},         {"clWindow", QPalette::Base},
    {"clWindowText", QPalette::WindowText},  {"clBtnText", QPalette::ButtonText},
    {"clHighlight", QPalette::Highlight},    {"clHighlightText", QPalette::HighlightedText},
    {"clInfoBk", QPalette::ToolTipBase},     {"clInfoText", QPalette::ToolTipText},
    {"clGrayText", QPalette::PlaceholderText},
};

// The colour a design value names (a system colour, a basic colour or a
// number); raises for anything else.
QColor ColorOfValue(const V& v)
{
    // Only identifiers are looked up here, ignoring case: clBtnFace gives the Button colour of the
    // application palette at this moment. The caller gets a plain colour, which does not follow a
    // later palette change.
    if (v.kind == Kind::Identifier)
        for (const TSystemColor& c : kSystemColors)
            if (v.text.compare(QLatin1StringView(c.name), Qt::CaseInsensitive) == 0)
                return QApplication::palette().color(c.role);
    // Names outside the table and numbers end here. The fromRgb call makes the colour opaque.
    return QColor::fromRgb(DesignColorOf(v));
}

// A colour value kept as text in a dynamic property: the identifier or the number.
QString StoredColorText(const V& v) { return v.kind == Kind::Identifier ? v.text : QString::number(v.integer); }

// Reverses StoredColorText by trying a decimal number first: "255" comes back as the integer 255,
// while "clWindow" fails to parse and comes back as an identifier.
V StoredColorValue(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? V::Integer(n) : V::Identifier(text);
}

// ---------------------------------------------------------------------------
// Alignment and anchors

void RememberAnchorBase(QWidget* control)
{
    // The rectangle and the parent's size have to be taken together, because ApplyAnchors measures
    // growth from one and applies it to the other. A control without a parent gets only the
    // rectangle.
    control->setProperty(kAnchorRect, control->geometry());
    if (QWidget* parent = control->parentWidget()) control->setProperty(kAnchorParent, parent->size());
}

// While a design settles its sizes, anchors do not move anything.
bool g_settling = false;

// Moves and sizes the anchored children of a parent from the place each had
// when its base was taken (its position, and the parent's size then): an
// edge anchored to the parent's far side keeps its distance to it; a control
// anchored to neither side keeps its centre; one anchored to both sides
// stretches. A control keeps the size it has now unless it stretches (a
// label fits its text after its base was taken).
void ApplyAnchors(QWidget* parent)
{
    // Sizes passed through while a form is being settled are temporary; SettleDesignLayout calls
    // this again for each parent concerned once they are final.
    if (g_settling) return;
    const QSize now = parent->size();
    for (QObject* o : parent->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        // Windows have positions of their own, and aligned controls are placed by RealignControls;
        // moving them here as well would make the two compete.
        if (!c || c->isWindow() || ControlAlign(c) != TAlign::alNone) continue;
        const TAnchors anchors = ControlAnchors(c);
        if (anchors == kDefaultAnchors) continue;
        const QVariant baseRect = c->property(kAnchorRect);
        const QVariant baseParent = c->property(kAnchorParent);
        // Without both halves of the base the growth is unknown, so the control stays put.
        if (!baseRect.isValid() || !baseParent.isValid()) continue;
        const QRect r = baseRect.toRect();
        const QSize before = baseParent.toSize();
        // The current size may differ from the base size, for instance after a label has fitted
        // its text, so both are handed to place.
        const QRect cur = c->geometry();
        // One direction: base position and size, current size, growth.
        auto place = [](bool low, bool high, int basePos, int baseSize, int curPos, int curSize, int delta,
                        int& pos, int& size) {
            // The result for a control anchored to the near side only: nothing changes in this
            // direction.
            pos = curPos;
            size = curSize;
            // With base position 10 and size 180 in a parent that grew from 200 to 260, the size
            // becomes 180 + 60 = 240 and the margin of 10 remains on both sides.
            if (low && high) {
                pos = basePos;
                size = baseSize + delta;
            } else if (high) {
                // The far edge is fixed first and the current size is then subtracted. Base
                // position 150, base size 40, growth 60 and current size 50 give 150 + 40 + 60 -
                // 50 = 200, so the far edge is at 250, still 10 short of a parent 260 wide.
                pos = basePos + baseSize + delta - curSize;
            } else if (!low) {
                // The first half term corrects for a changed size, the second for the growth. Base
                // position 80 and size 40 in a parent grown from 200 to 260 give 80 + 0 + 30 =
                // 110, which puts the centre at 130, the middle again.
                pos = basePos + (baseSize - curSize) / 2 + delta / 2;
            }
        };
        int x, y, w, h;
        place(anchors.testFlag(TAnchorKind::akLeft), anchors.testFlag(TAnchorKind::akRight), r.x(), r.width(), cur.x(),
              cur.width(), now.width() - before.width(), x, w);
        place(anchors.testFlag(TAnchorKind::akTop), anchors.testFlag(TAnchorKind::akBottom), r.y(), r.height(),
              cur.y(), cur.height(), now.height() - before.height(), y, h);
        // A stretched control in a parent that shrank too far would get a negative size, so it
        // stops at 0. The base is left untouched here: every resize is computed from the same
        // start, so rounding does not add up and a control squeezed to 0 regains its size when the
        // parent grows.
        c->setGeometry(x, y, std::max(0, w), std::max(0, h));
    }
}

// Keeps the children of one parent in place when it is resized.
class TControlAligner : public QObject {
public:
    // The filter is a child of the widget it watches, so Qt deletes both together and nobody else
    // has to keep the pointer.
    explicit TControlAligner(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

    // Keeps to one aligner per parent, however many of its children are aligned or anchored. The
    // search uses dynamic_cast because the class has no Q_OBJECT and so no meta-object of its own
    // for qobject_cast.
    static void Ensure(QWidget* parent)
    {
        for (QObject* child : parent->children())
            if (dynamic_cast<TControlAligner*>(child)) return;
        new TControlAligner(parent);
    }

protected:
    // Runs before the parent handles the event itself, when its size is already the new one.
    // Returning false lets the event go on to the parent, which still needs it for its own layout.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == parent()) {
            auto* p = static_cast<QWidget*>(watched);
            // The two calls deal with separate children, alNone ones here and aligned ones next.
            // During settling only the alignment takes effect.
            ApplyAnchors(p);
            RealignControls(p);
        }
        return false;
    }

};

} // namespace

TAlign ControlAlign(const QWidget* control)
{
    const QVariant v = control->property(kAlign);
    return v.isValid() ? static_cast<TAlign>(v.toInt()) : TAlign::alNone;
}

// Going back to alNone leaves the control at its last place and lets its aligned siblings take
// over the space. Without a parent the value is only stored.
void SetControlAlign(QWidget* control, TAlign align)
{
    control->setProperty(kAlign, static_cast<int>(align));
    if (QWidget* parent = control->parentWidget()) {
        TControlAligner::Ensure(parent);
        RealignControls(parent);
    }
}

TAnchors ControlAnchors(const QWidget* control)
{
    const QVariant v = control->property(kAnchors);
    return v.isValid() ? TAnchors::fromInt(v.toInt()) : kDefaultAnchors;
}

// The base is taken from the present bounds and the parent's present size, so anchors count from
// this moment on. Calling this with the default anchors still stores them, and SettleDesignLayout
// then includes the control when it renews bases.
void SetControlAnchors(QWidget* control, TAnchors anchors)
{
    control->setProperty(kAnchors, anchors.toInt());
    RememberAnchorBase(control);
    if (QWidget* parent = control->parentWidget()) TControlAligner::Ensure(parent);
}

// The base is taken before a visible label fits its text, so it holds the rectangle that was asked
// for; ApplyAnchors allows for the difference in size. For an aligned control the new position is
// overruled at once, but its thickness counts: a new height on an alTop control moves everything
// below it.
void SetControlBounds(QWidget* control, const QRect& bounds)
{
    control->setGeometry(bounds);
    RememberAnchorBase(control);
    if (auto* label = qobject_cast<TLabel*>(control); label && label->isVisible()) label->AdjustBounds();
    if (ControlAlign(control) != TAlign::alNone)
        if (QWidget* parent = control->parentWidget()) RealignControls(parent);
}

void SettleDesignLayout(QWidget* root)
{
    // Showing the form resizes its parents step by step. With the flag set, those resizes still
    // realign controls but leave anchored ones where the design put them.
    g_settling = true;
    // A form not shown yet is shown off the screen for a moment, so that
    // every parent gives its children their sizes (alignment, the pages of
    // page controls, layouts) and labels fit their texts.
    const bool hidden = root->isWindow() && !root->isVisible();
    // Applies only to a hidden top-level window; a root that is a child widget or already visible
    // is settled as it stands. The attribute has to be set before show, or the form would flash up
    // on the screen.
    if (hidden) {
        root->setAttribute(Qt::WA_DontShowOnScreen, true);
        root->show();
    }
    // Layouts do their work in posted LayoutRequest events. Sending them now, while the form still
    // counts as shown, gives the children their sizes before the code below reads them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (hidden) {
        root->hide();
        root->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    // Must be cleared before the loop below, since ApplyAnchors returns at once while it is set.
    g_settling = false;
    // The parents now have their sizes: anchored controls move from the
    // places the design gave them at their parents' sizes then, and keep the
    // new places as their bases.
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // A set, so that a parent with several anchored children is handled once by the loop.
    QSet<QWidget*> parents;
    for (QWidget* w : all)
        if (w->property(kAnchors).isValid() && w->parentWidget()) parents.insert(w->parentWidget());
    // A parent that is itself stretched here may also pass through its resize filter, so its
    // children can be placed twice. That does no harm as long as the bases are unchanged: the same
    // base and parent size give the same place. This is why bases are renewed only in a second
    // loop, after all parents are done.
    for (QWidget* p : parents) ApplyAnchors(p);
    for (QWidget* w : all)
        if (w->property(kAnchors).isValid()) RememberAnchorBase(w);
}

// Hands out the parent's contents area strip by strip: top, bottom, left, right, then client. The
// order decides the corners, so top and bottom strips take the full width and the side ones only
// the height left between them. Controls with the same alignment follow the order of the parent's
// child list.
void RealignControls(QWidget* parent)
{
    // The contents rectangle leaves out the frame, so aligned controls do not cover a panel's
    // bevel.
    QRect area = parent->contentsRect();
    QList<QWidget*> aligned[6];
    for (QObject* o : parent->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        // In a form not shown yet every child counts as hidden to Qt. Only one hidden on purpose
        // also carries the explicit flag, and only that one gives up its space.
        if (!c || c->isWindow() || (c->isHidden() && c->testAttribute(Qt::WA_WState_ExplicitShowHide))) continue;
        const TAlign a = ControlAlign(c);
        if (a != TAlign::alNone) aligned[static_cast<int>(a)] << c;
    }
    for (QWidget* c : aligned[int(TAlign::alTop)]) {
        // The width comes from the area and the height from the control. In an area of 300 by 200
        // a control 30 high gets 0, 0, 300, 30 and the area then starts at 30.
        c->setGeometry(area.left(), area.top(), area.width(), c->height());
        area.setTop(area.top() + c->height());
    }
    for (QWidget* c : aligned[int(TAlign::alBottom)]) {
        // QRect's bottom is the last row inside, one less than top plus height, hence the + 1.
        // With the last row at 199 and a height of 20 the control starts at 180, and the area then
        // ends at row 179.
        c->setGeometry(area.left(), area.bottom() + 1 - c->height(), area.width(), c->height());
        area.setBottom(area.bottom() - c->height());
    }
    for (QWidget* c : aligned[int(TAlign::alLeft)]) {
        // When the top and bottom strips together are higher than the parent, the remaining height
        // is negative; it is raised to 0 for the control while the area keeps its value.
        c->setGeometry(area.left(), area.top(), c->width(), std::max(0, area.height()));
        area.setLeft(area.left() + c->width());
    }
    for (QWidget* c : aligned[int(TAlign::alRight)]) {
        // Mirrors the left case and uses the same + 1 as the bottom one, because QRect's right is
        // the last column inside.
        c->setGeometry(area.right() + 1 - c->width(), area.top(), c->width(), std::max(0, area.height()));
        area.setRight(area.right() - c->width());
    }
    // The area is not reduced here: several alClient controls all get the same rectangle and lie
    // on top of each other.
    for (QWidget* c : aligned[int(TAlign::alClient)])
        c->setGeometry(area.left(), area.top(), std::max(0, area.width()), std::max(0, area.height()));
}

// ---------------------------------------------------------------------------
// Focus order

int ControlTabOrder(const QWidget* control)
{
    // The value -1 means that no order was given; callers test for any negative number.
    const QVariant v = control->property(kTabOrder);
    return v.isValid() ? v.toInt() : -1;
}

// Direct children only, with the numbered ones first. Orders 2, none, 0 in the child list come out
// as 0, 2, none. The stable sort keeps child order for equal numbers and among those without one.
QList<QWidget*> ChildrenInTabOrder(const QWidget* parent)
{
    QList<QWidget*> children;
    for (QObject* o : parent->children())
        if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) children << c;
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        const int oa = ControlTabOrder(a), ob = ControlTabOrder(b);
        // When just one of the two has an order, that one comes first; a plain comparison would
        // put the -1 ahead of 0.
        if ((oa < 0) != (ob < 0)) return oa >= 0;
        return oa < ob;
    });
    return children;
}

// Links the whole chain of numbered siblings anew on each call, because a new number can fall
// anywhere among them. A design can therefore set its orders in any sequence: once the last one is
// set, the chain is complete.
void SetControlTabOrder(QWidget* control, int order)
{
    control->setProperty(kTabOrder, order);
    QWidget* parent = control->parentWidget();
    if (!parent) return;
    QWidget* previous = nullptr;
    for (QWidget* c : ChildrenInTabOrder(parent)) {
        // Controls without an order sort last, so the first of them ends the chain.
        if (ControlTabOrder(c) < 0) break;
        if (previous) QWidget::setTabOrder(previous, c);
        previous = c;
    }
}

namespace {

// True only when the widget's exact class is the registered one. A subclass that is not registered
// itself, or a helper widget that Qt creates inside a control, does not count.
// RegisterControlDesignProperties has to run before this can recognise the classes it registers.
bool IsDesignedControl(const QWidget* w)
{
    return RegisteredComponentClass(ComponentClassName(*w->metaObject())) == w->metaObject();
}

bool HasDesignedChildren(const QWidget* w)
{
    // Looks through all levels below the widget, so designed controls inside an undesigned page or
    // viewport are found too.
    for (const QWidget* c : w->findChildren<QWidget*>())
        if (IsDesignedControl(c)) return true;
    return false;
}

} // namespace

// Walks depth first in tab order. A control without designed children is returned at once; a
// container is searched and returned itself only when nothing inside qualifies and it can take the
// focus. The result is null when nothing can.
QWidget* FirstControlInTabOrder(const QWidget* root)
{
    for (QWidget* c : ChildrenInTabOrder(root)) {
        // Tests for an explicit hide instead of visibility, so the search also works on a form
        // that has not been shown yet.
        if (c->isHidden() && c->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        if (!c->isEnabled()) continue;
        // A control of the design that takes the focus itself or through a
        // focus proxy; a container (a page control) is searched first.
        const bool focusable = IsDesignedControl(c) && (c->focusPolicy() != Qt::NoFocus || c->focusProxy());
        if (focusable && !HasDesignedChildren(c)) return c;
        // Reached for containers that cannot take the focus too, and for widgets outside the
        // design, which may hold designed controls further down.
        if (QWidget* inner = FirstControlInTabOrder(c)) return inner;
        if (focusable) return c;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Plain controls

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    // Goes through the setter so that the field and the Qt frame style agree from the start.
    SetBevelOuter(bvRaised);
}

// Turns the bevel into a Qt frame style; bvSpace looks like bvNone here. The frame's width is part
// of what contentsRect leaves out, so a change of bevel also changes the room for aligned children
// and they are placed again.
void TPanel::SetBevelOuter(TBevelCut cut)
{
    m_bevelOuter = cut;
    switch (cut) {
    case bvNone:
    case bvSpace: setFrameStyle(QFrame::NoFrame); break;
    case bvLowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    }
    setLineWidth(1);
    if (parentWidget()) RealignControls(this);
}

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    SetAlignment(taLeftJustify);
}

// Only the horizontal side can be chosen; the text stays at the top of the label. The value is
// kept as well because AdjustBounds needs to know which edge to hold.
void TLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    Qt::Alignment a = Qt::AlignTop;
    a |= alignment == taRightJustify ? Qt::AlignRight : alignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    setAlignment(a);
}

// A label not visible yet is left alone, since showEvent fits it later with its final text and
// font.
void TLabel::SetAutoSize(bool value)
{
    m_autoSize = value;
    if (isVisible()) AdjustBounds();
}

void TLabel::showEvent(QShowEvent* event)
{
    // Fits the label when it appears, which makes the order in which a design sets caption, font
    // and bounds unimportant.
    AdjustBounds();
    QLabel::showEvent(event);
}

// Takes the size from the text and leaves the anchor base alone, so anchors go on counting from
// the rectangle that was set.
void TLabel::AdjustBounds()
{
    if (!m_autoSize) return;
    const QSize size = sizeHint();
    const int right = geometry().right();
    int left = x();
    // Right-aligned text keeps its right edge and grows to the left. A label at 100 with width 50
    // ends at column 149; a text 70 wide moves it to 149 + 1 - 70 = 80. Other alignments keep the
    // left edge.
    if (m_alignment == taRightJustify) left = right + 1 - size.width();
    setGeometry(left, y(), size.width(), size.height());
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

// The wrapped QAction is a child of this object and is deleted with it. It is also the only store
// for caption, hint and enabled state, so everything attached to it sees a change at once.
TAction::TAction(QObject* parent) : QObject(parent), m_action(new QAction(this)) {}
QString TAction::Caption() const { return m_action->text(); }
void TAction::SetCaption(const QString& caption) { m_action->setText(caption); }
// Qt derives a tooltip from the action's text when none was set, so an action with only a caption
// reads back a hint too.
QString TAction::Hint() const { return m_action->toolTip(); }
void TAction::SetHint(const QString& hint) { m_action->setToolTip(hint); }
bool TAction::Enabled() const { return m_action->isEnabled(); }
void TAction::SetEnabled(bool enabled) { m_action->setEnabled(enabled); }

// ---------------------------------------------------------------------------
// Registration

namespace {

// A reader returns nullopt when there is nothing to store, as for a default. A writer gets the
// parsed value and is expected to raise when its kind does not fit. The afterLoading flag is
// passed on as it is; of the properties below, only the grid panel's DataSource sets it.
void Add(const QMetaObject& meta, const char* name, std::function<std::optional<V>(const QObject*)> read,
         std::function<void(QObject*, const V&)> write, bool afterLoading = false)
{
    RegisterComponentProperty(meta, {QString::fromLatin1(name), std::move(read), std::move(write), afterLoading});
}

// Qt sets this attribute when a font is given to the widget and clears it when setFont gets a
// default QFont, which is how ParentFont gives the font up again.
bool OwnFont(const QWidget* w) { return w->testAttribute(Qt::WA_SetFont); }

// Changes the widget's own font (its current font when it has none yet).
template <class F> void EditFont(QWidget* w, F change)
{
    // Starts from the font in use, so each Font property changes just its own part and they can
    // come in any order.
    QFont f = w->font();
    change(f);
    w->setFont(f);
}

void SetFontColor(QWidget* w, const V& v)
{
    const QColor color = ColorOfValue(v);
    QPalette pal = w->palette();
    // Widget classes draw their text with different roles: labels use WindowText, edits Text and
    // buttons ButtonText. Setting all three makes one property serve them all.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, color);
    w->setPalette(pal);
    // The palette holds only the resulting colour, so the value is kept as written; a system
    // colour then goes back into the design by name.
    w->setProperty(kFontColor, StoredColorText(v));
}

// Frames paint themselves and take the colour through their own setter. Other widgets get it in
// the palette and need autoFillBackground as well, because Qt does not otherwise paint a plain
// child's background. ColorOfValue comes first, so a bad value raises before anything has changed.
void SetColor(QWidget* w, const V& v)
{
    const QColor color = ColorOfValue(v);
    if (auto* frame = qobject_cast<TkxCustomFrame*>(w)) {
        frame->SetColor(color);
    } else {
        QPalette pal = w->palette();
        pal.setColor(w->backgroundRole(), color);
        pal.setColor(QPalette::Window, color);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    w->setProperty(kColor, StoredColorText(v));
}

void SetParentColor(QWidget* w, bool parentColor)
{
    // False needs no work: the Color property sets the widget's own colour.
    if (!parentColor) return;
    // Writing an invalid QVariant removes the dynamic property, so the Color property has nothing
    // left to store.
    w->setProperty(kColor, QVariant());
    if (qobject_cast<TkxCustomFrame*>(w) || qobject_cast<TkxPanel*>(w)) {
        // These paint their own colour: take the parent's.
        const QColor c = w->parentWidget() ? w->parentWidget()->palette().color(QPalette::Window)
                                           : QApplication::palette().color(QPalette::Window);
        // This copies the parent's colour as it is now; a later change of the parent does not
        // reach the control by itself.
        if (auto* frame = qobject_cast<TkxCustomFrame*>(w)) frame->SetColor(c);
        else static_cast<TkxPanel*>(w)->SetColor(c);
        return;
    }
    // With no background of its own painted, the parent's shows through.
    w->setAutoFillBackground(false);
}

// Registers a factory for T. The new object belongs to its Qt parent; without one it belongs to
// the caller. A widget class given a parent that is not a widget is created without any parent.
template <class T> void RegisterClass()
{
    RegisterComponentClass(T::staticMetaObject, [](QObject* parent) -> QObject* {
        if constexpr (std::is_base_of_v<QWidget, T>) {
            auto* w = new T(qobject_cast<QWidget*>(parent));
            // A stand-alone instance has the size of a child one, so that the
            // sizes a text leaves out are the same.
            if (!parent) w->resize(100, 30);
            return w;
        } else {
            return new T(parent);
        }
    });
}

void RegisterWidgetProperties()
{
    const QMetaObject& widget = QWidget::staticMetaObject;
    // Builds one property for each coordinate from a getter and a setter on QRect. They are plain
    // function pointers, so the stored handlers hold copies and refer to nothing local.
    auto bound = [](const char* name, int (*get)(const QRect&), void (*set)(QRect&, int)) {
        Add(
            QWidget::staticMetaObject, name,
            [get](const QObject* o) -> std::optional<V> {
                // The bounds of an aligned control come from the alignment,
                // but are kept as they are so that they survive alNone.
                return V::Integer(get(W(o)->geometry()));
            },
            [set](QObject* o, const V& v) {
                // Starts from the current rectangle, so each property changes one coordinate and
                // leaves the other three.
                QRect r = W(o)->geometry();
                set(r, static_cast<int>(DesignInteger(v)));
                // Going through SetControlBounds renews the anchor base with each coordinate, so
                // bounds and Anchors may come in either order. The parent's size is part of that
                // base, so it should be set before the children's bounds.
                SetControlBounds(W(o), r);
            });
    };
    // moveLeft and moveTop shift the rectangle, whereas setLeft and setTop would change its size:
    // Left 20 on 8, 8, 100 by 30 gives 20, 8, 100 by 30.
    bound("Left", [](const QRect& r) { return r.x(); }, [](QRect& r, int v) { r.moveLeft(v); });
    bound("Top", [](const QRect& r) { return r.y(); }, [](QRect& r, int v) { r.moveTop(v); });
    bound("Width", [](const QRect& r) { return r.width(); }, [](QRect& r, int v) { r.setWidth(std::max(0, v)); });
    bound("Height", [](const QRect& r) { return r.height(); }, [](QRect& r, int v) { r.setHeight(std::max(0, v)); });

    Add(
        widget, "Align",
        [](const QObject* o) -> std::optional<V> {
            const TAlign a = ControlAlign(W(o));
            if (a == TAlign::alNone) return std::nullopt;
            return V::Identifier(QString::fromLatin1(kAlignNames[static_cast<size_t>(a)]));
        },
        [](QObject* o, const V& v) {
            // The code after such checks relies on InvalidDesignValue not returning.
            if (v.kind != Kind::Identifier) InvalidDesignValue();
            for (size_t i = 0; i < kAlignNames.size(); ++i)
                if (v.text.compare(QLatin1StringView(kAlignNames[i]), Qt::CaseInsensitive) == 0)
                    return SetControlAlign(W(o), static_cast<TAlign>(i));
            InvalidDesignValue();
        });
    Add(
        widget, "Anchors",
        [](const QObject* o) -> std::optional<V> {
            // Only the default set is left out. An empty set is written, since it means that the
            // control keeps its centre.
            const TAnchors anchors = ControlAnchors(W(o));
            if (anchors == kDefaultAnchors) return std::nullopt;
            QStringList names;
            for (const auto& [name, kind] : kAnchorNames)
                if (anchors.testFlag(kind)) names << QString::fromLatin1(name);
            return V::Set(names);
        },
        [](QObject* o, const V& v) {
            if (v.kind != Kind::Set) InvalidDesignValue();
            // Starts empty, so the set in the design replaces the old anchors, including the
            // default left and top. A name given twice has no further effect.
            TAnchors anchors;
            for (const QString& n : v.names) {
                const auto it = std::find_if(kAnchorNames.begin(), kAnchorNames.end(), [&n](const auto& a) {
                    return n.compare(QLatin1StringView(a.first), Qt::CaseInsensitive) == 0;
                });
                if (it == kAnchorNames.end()) InvalidDesignValue();
                anchors |= it->second;
            }
            SetControlAnchors(W(o), anchors);
        });
    Add(
        widget, "Color",
        [](const QObject* o) -> std::optional<V> {
            // Reads what was assigned, not the palette, so a colour that merely comes from the
            // parent or the style is not stored.
            const QVariant v = o->property(kColor);
            if (!v.isValid()) return std::nullopt;
            return StoredColorValue(v.toString());
        },
        [](QObject* o, const V& v) { SetColor(W(o), v); });
    Add(
        widget, "Font.Charset",
        [](const QObject* o) -> std::optional<V> {
            const QVariant v = o->property(kCharset);
            if (!OwnFont(W(o)) || !v.isValid()) return std::nullopt;
            return V::Identifier(v.toString());
        },
        [](QObject* o, const V& v) {
            // Kept as written: texts are Unicode here whatever the character set.
            if (v.kind == Kind::Identifier) o->setProperty(kCharset, v.text);
            else if (v.kind == Kind::Integer) o->setProperty(kCharset, QString::number(v.integer));
            else InvalidDesignValue();
            EditFont(W(o), [](QFont&) {});
        });
    Add(
        widget, "Font.Color",
        [](const QObject* o) -> std::optional<V> {
            const QVariant v = o->property(kFontColor);
            if (!v.isValid()) return std::nullopt;
            return StoredColorValue(v.toString());
        },
        [](QObject* o, const V& v) { SetFontColor(W(o), v); });
    Add(
        widget, "Font.Height",
        [](const QObject* o) -> std::optional<V> {
            if (!OwnFont(W(o))) return std::nullopt;
            const QFont f = W(o)->font();
            // Qt reports -1 as the point size of a font set in pixels. Its pixel size is then
            // given as a negative height, so 16 pixels become -16.
            if (f.pointSize() <= 0) return V::Integer(-f.pixelSize());
            return V::Integer(DesignFontHeight(f.pointSize()));
        },
        [](QObject* o, const V& v) {
            // Converted before the font is touched, so a bad value changes nothing. The size is
            // set in points, whichever unit the font had before.
            const int points = DesignFontPoints(DesignInteger(v));
            EditFont(W(o), [points](QFont& f) { f.setPointSize(points); });
        });
    Add(
        widget, "Font.Name",
        [](const QObject* o) -> std::optional<V> {
            if (!OwnFont(W(o))) return std::nullopt;
            return V::String(W(o)->font().family());
        },
        [](QObject* o, const V& v) {
            const QString name = DesignText(v);
            // The list is replaced by this single family, so no alternatives from the earlier font
            // remain.
            EditFont(W(o), [&name](QFont& f) { f.setFamilies({name}); });
        });
    Add(
        widget, "Font.Style",
        [](const QObject* o) -> std::optional<V> {
            if (!OwnFont(W(o))) return std::nullopt;
            const QFont f = W(o)->font();
            return DesignFontStyleValue({f.bold(), f.italic(), f.underline(), f.strikeOut()});
        },
        [](QObject* o, const V& v) {
            const TkxDesignFontStyle s = DesignFontStyleOf(v);
            // All four flags are written, so a style that the set does not name is switched off.
            EditFont(W(o), [&s](QFont& f) {
                f.setBold(s.Bold);
                f.setItalic(s.Italic);
                f.setUnderline(s.Underline);
                f.setStrikeOut(s.StrikeOut);
            });
        });
    // Has no stored form: a kept Color already says that the control does not follow its parent.
    // When both are written, the later one wins.
    Add(
        widget, "ParentColor", [](const QObject*) -> std::optional<V> { return std::nullopt; },
        [](QObject* o, const V& v) { SetParentColor(W(o), DesignBoolean(v)); });
    Add(
        widget, "ParentFont",
        [](const QObject* o) -> std::optional<V> {
            // An own font is recorded as False; the absence of the property means that the font is
            // inherited.
            if (!OwnFont(W(o))) return std::nullopt;
            return V::Boolean(false);
        },
        [](QObject* o, const V& v) {
            // False is ignored because the Font properties give the control its own font. True
            // drops that font and the character set kept with it.
            if (!DesignBoolean(v)) return;
            W(o)->setFont(QFont());
            o->setProperty(kCharset, QVariant());
        });
    Add(
        widget, "TabOrder",
        [](const QObject* o) -> std::optional<V> {
            const int order = ControlTabOrder(W(o));
            if (order < 0) return std::nullopt;
            return V::Integer(order);
        },
        [](QObject* o, const V& v) { SetControlTabOrder(W(o), static_cast<int>(DesignInteger(v))); });
    Add(
        widget, "Visible",
        [](const QObject* o) -> std::optional<V> {
            const QWidget* w = W(o);
            // A form shows when its owner shows it: its state is not stored.
            if (w->isWindow()) return std::nullopt;
            // A child of a form that is not shown yet is hidden as well, so only an explicit hide
            // is stored.
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return V::Boolean(false);
            return std::nullopt;
        },
        [](QObject* o, const V& v) {
            QWidget* w = W(o);
            const bool visible = DesignBoolean(v);
            // Only True is ignored for a window; False still hides it.
            if (w->isWindow() && visible) return; // a form shows when its owner shows it
            w->setVisible(visible);
            // Hiding an aligned control frees its strip and showing it takes the space back, so
            // the siblings are placed again.
            if (QWidget* parent = w->parentWidget()) RealignControls(parent);
        });
    Add(
        widget, "Enabled",
        [](const QObject* o) -> std::optional<V> {
            if (W(o)->testAttribute(Qt::WA_Disabled)) return V::Boolean(false);
            return std::nullopt;
        },
        [](QObject* o, const V& v) { W(o)->setEnabled(DesignBoolean(v)); });
    Add(
        widget, "Hint",
        [](const QObject* o) -> std::optional<V> {
            if (W(o)->toolTip().isEmpty()) return std::nullopt;
            return V::String(W(o)->toolTip());
        },
        [](QObject* o, const V& v) { W(o)->setToolTip(DesignText(v)); });

    // Caption where the class has one (a class's own Caption property, as
    // the framework's label and buttons have, sizes the control too).
    Add(
        QLabel::staticMetaObject, "Caption",
        [](const QObject* o) -> std::optional<V> { return V::String(static_cast<const QLabel*>(o)->text()); },
        [](QObject* o, const V& v) {
            // The class's own property goes first because it may do more than set the text. Only
            // when there is none, or it cannot be written, is the Qt text set directly.
            if (SetOwnCaption(o, DesignText(v))) return;
            static_cast<QLabel*>(o)->setText(DesignText(v));
            // A label not visible yet fits itself in showEvent.
            if (auto* label = qobject_cast<TLabel*>(o); label && label->isVisible()) label->AdjustBounds();
        });
    // A data label shows its field: what it holds is never stored.
    Add(
        TkxBaseDBText::staticMetaObject, "Caption", [](const QObject*) -> std::optional<V> { return std::nullopt; },
        [](QObject*, const V& v) { DesignText(v); });
    Add(
        QAbstractButton::staticMetaObject, "Caption",
        [](const QObject* o) -> std::optional<V> {
            return V::String(static_cast<const QAbstractButton*>(o)->text());
        },
        [](QObject* o, const V& v) {
            if (!SetOwnCaption(o, DesignText(v))) static_cast<QAbstractButton*>(o)->setText(DesignText(v));
        });
}

// The frame's edges, as the set [eLeft, eTop, eRight, eBottom].
const std::array<std::pair<const char*, TkxEdge>, 4> kEdgeNames = {
    {{"eLeft", TkxEdge::Left}, {"eTop", TkxEdge::Top}, {"eRight", TkxEdge::Right}, {"eBottom", TkxEdge::Bottom}}};

// The names come out in table order. No edges gives an empty set, which is a value of its own.
V EdgesValue(TkxEdges edges)
{
    QStringList names;
    for (const auto& [name, edge] : kEdgeNames)
        if (edges.testFlag(edge)) names << QString::fromLatin1(name);
    return V::Set(names);
}

// Matches names without regard to case and raises for an unknown one. An empty set is valid and
// means no edges.
TkxEdges EdgesOf(const V& v)
{
    if (v.kind != Kind::Set) InvalidDesignValue();
    TkxEdges edges;
    for (const QString& n : v.names) {
        const auto it = std::find_if(kEdgeNames.begin(), kEdgeNames.end(), [&n](const auto& e) {
            return n.compare(QLatin1StringView(e.first), Qt::CaseInsensitive) == 0;
        });
        if (it == kEdgeNames.end()) InvalidDesignValue();
        edges |= it->second;
    }
    return edges;
}

// Unchecked like W: usable only in handlers registered for TkxCustomFrame.
TkxCustomFrame* F(QObject* o) { return static_cast<TkxCustomFrame*>(o); }
const TkxCustomFrame* F(const QObject* o) { return static_cast<const TkxCustomFrame*>(o); }

void RegisterFrameProperties()
{
    const QMetaObject& frame = TkxCustomFrame::staticMetaObject;
    Add(
        frame, "InnerEdges", [](const QObject* o) -> std::optional<V> { return EdgesValue(F(o)->InnerEdges()); },
        [](QObject* o, const V& v) { F(o)->SetInnerEdges(EdgesOf(v)); });
    Add(
        frame, "OuterEdges", [](const QObject* o) -> std::optional<V> { return EdgesValue(F(o)->OuterEdges()); },
        [](QObject* o, const V& v) { F(o)->SetOuterEdges(EdgesOf(v)); });
    // The mask drops the alpha byte, so opaque red 0xFFFF0000 becomes 0xFF0000. Names are accepted
    // on writing, but unlike Color nothing here remembers the name, only the colour it gave.
    Add(
        frame, "FrameColor",
        [](const QObject* o) -> std::optional<V> { return DesignColorValue(F(o)->FrameColor().rgb() & 0xFFFFFF); },
        [](QObject* o, const V& v) { F(o)->SetFrameColor(ColorOfValue(v)); });
    // The reference to the meta-object is used only while registering; the stored handlers capture
    // just the side.
    auto size = [&frame](const char* name, TkxFrameSizes::Side side) {
        Add(
            frame, name,
            [side](const QObject* o) -> std::optional<V> {
                // FrameSizes is called on a non-const frame, so the const is cast away; the size
                // is only read.
                return V::Integer(const_cast<TkxCustomFrame*>(F(o))->FrameSizes().GetSize(side));
            },
            [side](QObject* o, const V& v) { F(o)->FrameSizes().SetSize(side, static_cast<int>(DesignInteger(v))); });
    };
    size("FrameSizes.Top", TkxFrameSizes::Top);
    size("FrameSizes.Left", TkxFrameSizes::Left);
    size("FrameSizes.Right", TkxFrameSizes::Right);
    size("FrameSizes.Bottom", TkxFrameSizes::Bottom);

    Add(
        TkxDockPanel::staticMetaObject, "Module",
        [](const QObject* o) -> std::optional<V> {
            const QString m = static_cast<const TkxDockPanel*>(o)->Module();
            if (m.isEmpty()) return std::nullopt;
            return V::String(m);
        },
        [](QObject* o, const V& v) { static_cast<TkxDockPanel*>(o)->SetModule(DesignText(v)); });
    Add(
        TkxGridPanel::staticMetaObject, "DefaultColumns",
        [](const QObject* o) -> std::optional<V> {
            const QString c = static_cast<const TkxGridPanel*>(o)->DefaultColumns;
            if (c.isEmpty()) return std::nullopt;
            return V::String(c);
        },
        [](QObject* o, const V& v) { static_cast<TkxGridPanel*>(o)->DefaultColumns = DesignText(v); });
    Add(
        TkxGridPanel::staticMetaObject, "DataSource",
        [](const QObject* o) -> std::optional<V> {
            const TDataSource* s = static_cast<const TkxGridPanel*>(o)->DataSource();
            if (!s) {
                // A source not there yet keeps its name (see BindGridPanelSources).
                const QVariant pending = o->property(kGridSource);
                if (pending.isValid()) return V::Identifier(pending.toString());
            }
            // A source is stored by name, so one without a name cannot be written.
            if (!s || s->objectName().isEmpty()) return std::nullopt;
            return V::Identifier(s->objectName());
        },
        [](QObject* o, const V& v) {
            if (v.kind != Kind::Identifier) InvalidDesignValue();
            auto* panel = static_cast<TkxGridPanel*>(o);
            // Climbs to the topmost owner, so a source anywhere in the same tree is found, not
            // only one beside the panel.
            QObject* root = panel;
            while (root->parent()) root = root->parent();
            const auto sources = root->findChildren<TDataSource*>();
            for (TDataSource* s : sources)
                if (s->objectName().compare(v.text, Qt::CaseInsensitive) == 0) {
                    // The name is no longer pending: from now on the reader takes it from the
                    // source itself, which also follows a renaming.
                    panel->setProperty(kGridSource, QVariant());
                    return panel->SetDataSource(s);
                }
            // The source may belong to another root or be created later. Its name is kept, so that
            // the reader can still store it and BindGridPanelSources can try again.
            panel->setProperty(kGridSource, v.text);
        },
        true);
}

void RegisterShapeProperties()
{
    const QMetaObject& shape = TkxShape::staticMetaObject;
    Add(
        shape, "Shape",
        [](const QObject* o) -> std::optional<V> {
            // A shape whose kind was not set through this property reads as 0, a rectangle, and is
            // left out.
            const bool ellipse = o->property(kShapeKind).toInt() == 1;
            if (!ellipse) return std::nullopt;
            return V::Identifier(QStringLiteral("stEllipse"));
        },
        [](QObject* o, const V& v) {
            if (v.kind != Kind::Identifier) InvalidDesignValue();
            int kind = -1;
            if (v.text.compare(u"stRectangle", Qt::CaseInsensitive) == 0) kind = 0;
            else if (v.text.compare(u"stEllipse", Qt::CaseInsensitive) == 0) kind = 1;
            else InvalidDesignValue();
            // Both are set together: the shape draws by its own kind, while the reader looks only
            // at the dynamic property.
            static_cast<TkxShape*>(o)->SetKind(kind == 1 ? TkxShape::Kind::Ellipse : TkxShape::Kind::Rectangle);
            o->setProperty(kShapeKind, kind);
        });
    Add(
        shape, "Pen.Color",
        [](const QObject* o) -> std::optional<V> {
            const QColor c = static_cast<const TkxShape*>(o)->PenColor();
            return DesignColorValue(c.rgb() & 0xFFFFFF);
        },
        [](QObject* o, const V& v) { static_cast<TkxShape*>(o)->SetPenColor(ColorOfValue(v)); });
    Add(
        shape, "Brush.Color",
        [](const QObject* o) -> std::optional<V> {
            const QColor c = static_cast<const TkxShape*>(o)->BrushColor();
            return DesignColorValue(c.rgb() & 0xFFFFFF);
        },
        [](QObject* o, const V& v) { static_cast<TkxShape*>(o)->SetBrushColor(ColorOfValue(v)); });
}

} // namespace

// Call it once all the roots exist. It resolves the names left pending by the DataSource property,
// searching across all roots where the property itself could see just one tree. Null roots are
// skipped, and a name still not found stays pending for a later call.
void BindGridPanelSources(const QList<QObject*>& roots)
{
    QList<QObject*> all;
    for (QObject* root : roots)
        if (root) all << root << root->findChildren<QObject*>();
    for (QObject* o : all) {
        auto* panel = qobject_cast<TkxGridPanel*>(o);
        // A panel that already has its source keeps it, so repeated calls are harmless.
        if (!panel || panel->DataSource()) continue;
        const QString name = panel->property(kGridSource).toString();
        if (name.isEmpty()) continue;
        // Names are compared without regard to case, and the first match wins, in the order of the
        // roots given.
        for (QObject* c : all)
            if (auto* source = qobject_cast<TDataSource*>(c);
                source && source->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                panel->SetDataSource(source);
                panel->setProperty(kGridSource, QVariant());
                break;
            }
    }
}

// Has to run before designs that use these classes are loaded, and before FirstControlInTabOrder
// is asked for a control, since that accepts only registered classes.
void RegisterControlDesignProperties()
{
    RegisterWidgetProperties();
    RegisterFrameProperties();
    RegisterShapeProperties();
    RegisterClass<TPanel>();
    RegisterClass<TDBEdit>();
    RegisterClass<TShape>();
    RegisterClass<TLabel>();
    RegisterClass<TButton>();
    RegisterClass<TAction>();
    RegisterClass<TActionList>();
    RegisterClass<TkxPanel>();
    RegisterClass<TkxDockPanel>();
    RegisterClass<TkxFrame>();
    RegisterClass<TkxShape>();
    RegisterClass<TkxSplitter>();
    RegisterClass<TkxGridPanel>();
}
