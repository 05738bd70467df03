/*
 * Implements a speed button, a label and a push button that stored window designs can create by
 * class name, and registers them for that. The speed button guards its own caption against the
 * text of its bound action and can open a module window when clicked. The label recomputes its
 * bounds when its caption, font, wrapping or auto-size setting changes.
 * RegisterStandardControlClasses supplies the factories, the list of a page control's pages and
 * the reading and writing of a button's action by name.
 */
#include "framework/windows/kxStdCtrls.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/windows/kxComCtrls.h"
#include "framework/windows/kxModuls.h"
#include "framework/windows/kxModulsDB.h"

#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QVariant>

// ---------------------------------------------------------------------------
// TkxSpeedButton

TkxSpeedButton::TkxSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &TkxSpeedButton::Clicked);
}

TkxSpeedButton::~TkxSpeedButton() = default;

void TkxSpeedButton::SetCaption(const QString& caption)
{
    setText(caption);
}

// setDefaultAction overwrites the button's text with the action's, so the caption is saved before
// and put back after. The action's own text is remembered for actionEvent to compare with.
void TkxSpeedButton::SetAction(QAction* action)
{
    const QString caption = text();
    setDefaultAction(action);
    m_actionCaption = action ? action->text() : QString();
    setText(caption);
}

void TkxSpeedButton::LoadAction(QAction* action)
{
    const QString caption = text();
    setDefaultAction(action);
    m_actionCaption = action ? action->text() : QString();
    // A button named btnOpen whose caption is still "btnOpen" takes the action's text, while one
    // captioned "Ver" keeps it.
    if (!caption.isEmpty() && caption != objectName()) setText(caption);
}

void TkxSpeedButton::actionEvent(QActionEvent* event)
{
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction()) {
        // The class library copies the action's caption again; a caption of
        // the button's own stays.
        const QString caption = text();
        // Must be decided before the base class runs, since that replaces the text, and against
        // the remembered caption, since the action already has its new one. When an action changes
        // from "Abrir" to "Cerrar", a button showing "Abrir" follows and one showing "Ver" stays.
        const bool own = caption != m_actionCaption;
        QToolButton::actionEvent(event);
        m_actionCaption = event->action()->text();
        if (own) setText(caption);
        return;
    }
    QToolButton::actionEvent(event);
}

void TkxSpeedButton::Clicked()
{
    if (OnClick) OnClick();
    if (m_module.isEmpty()) return;
    // The form it is on: a data window offers the caller of the windows it
    // opens as its DockCaller.
    TkxModuleDBForm* form = nullptr;
    // Climbs to the nearest data window around the button. Without one, or without a dock caller
    // on it, the click ends after OnClick.
    for (QWidget* w = parentWidget(); w && !form; w = w->parentWidget()) form = qobject_cast<TkxModuleDBForm*>(w);
    if (!form) return;
    QObject* caller = form->DockCaller.data();
    if (!caller) return;
    try {
        if (TkxModuleForm* window = CreateModule(m_module, caller, false)) window->ShowModule();
    } catch (...) {
        // A window that cannot be opened from a button is passed over.
    }
}

// ---------------------------------------------------------------------------
// TkxLabel

TkxLabel::TkxLabel(QWidget* parent) : QLabel(parent)
{
    // No width of its own: a right-justified label of a design that stores
    // no width ends at its Left, before the control it names.
    resize(0, 17);
    ApplyAlignment();
}

TkxLabel::~TkxLabel() = default;

void TkxLabel::SetCaption(const QString& caption)
{
    setText(caption);
    AdjustBounds();
}

void TkxLabel::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    ApplyAlignment();
}

void TkxLabel::SetLayout(TTextLayout layout)
{
    m_layout = layout;
    ApplyAlignment();
}

void TkxLabel::SetAutoSize(bool on)
{
    m_autoSize = on;
    AdjustBounds();
}

void TkxLabel::SetWordWrap(bool on)
{
    setWordWrap(on);
    AdjustBounds();
}

void TkxLabel::ApplyAlignment()
{
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The enum values index these tables, so their order must match the declarations:
    // taRightJustify is 1 and picks AlignRight.
    setAlignment(horizontal[m_alignment] | vertical[m_layout]);
}

void TkxLabel::AdjustBounds()
{
    if (!m_autoSize) return;
    const QRect old = geometry();
    QSize size = sizeHint();
    // Wrapped text keeps the present width and takes the height it needs at that width.
    if (wordWrap()) size = QSize(old.width(), heightForWidth(old.width()));
    int left = old.left();
    // Holds the right edge: a label at 100 with width 50 whose text needs 80 moves to 70 and still
    // ends at 150.
    if (m_alignment == taRightJustify) left = old.left() + old.width() - size.width();
    setGeometry(left, old.top(), size.width(), size.height());
}

void TkxLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Runs after the base class has handled the new font, because the bounds are computed from its
    // size hint.
    if (event->type() == QEvent::FontChange) AdjustBounds();
}

// ---------------------------------------------------------------------------
// TkxButton

TkxButton::TkxButton(QWidget* parent) : QPushButton(parent)
{
    // Inside a dialog Qt makes push buttons auto-default, so Enter would press the focused one;
    // here a button answers Enter as the default just when Default is set.
    setAutoDefault(false);
}

TkxButton::~TkxButton() = default;

// ---------------------------------------------------------------------------
// Registration

namespace {

template <class W>
void RegisterWidget()
{
    RegisterComponentClass(W::staticMetaObject, [](QObject* parent) -> QObject* {
        // A parent that is not a widget casts to null, and the control is then created without a
        // parent.
        return new W(qobject_cast<QWidget*>(parent));
    });
}

// The action named in a design, among the components of the button's
// top-most owner.
QAction* FindActionNamed(const QObject* from, const QString& name)
{
    const QObject* root = from;
    while (root->parent()) root = root->parent();
    // findChildren returns descendants but not the object itself, so the root is tested
    // separately. Names are compared without regard to case, and the first match wins.
    if (auto* action = qobject_cast<QAction*>(const_cast<QObject*>(root));
        action && action->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return action;
    for (QAction* action : root->findChildren<QAction*>())
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0) return action;
    return nullptr;
}

} // namespace

void RegisterStandardControlClasses()
{
    RegisterWidget<TkxPageControl>();
    RegisterWidget<TTabSheet>();
    RegisterWidget<TkxSpeedButton>();
    RegisterWidget<TkxLabel>();
    RegisterWidget<TkxButton>();

    RegisterComponentChildren(TkxPageControl::staticMetaObject, [](const QObject* component) {
        QList<QObject*> pages;
        const auto* control = static_cast<const TkxPageControl*>(component);
        // Pages are listed in tab order.
        for (int i = 0; i < control->count(); ++i) pages << control->widget(i);
        return pages;
    });

    // A design binds the action while it is read: the loading update.
    TkxPropertyAccess action;
    action.Name = QStringLiteral("Action");
    action.AfterLoading = true;
    action.Read = [](const QObject* component) -> std::optional<TkxTextValue> {
        const QAction* bound = static_cast<const TkxSpeedButton*>(component)->Action();
        // An action without an object name cannot be referred to in a design, so nothing is
        // written for it.
        if (!bound || bound->objectName().isEmpty()) return std::nullopt;
        return TkxTextValue::Identifier(bound->objectName());
    };
    action.Write = [](QObject* component, const TkxTextValue& value) {
        auto* button = static_cast<TkxSpeedButton*>(component);
        // Values that are not identifiers are ignored, "nil" unbinds the action, and a name that
        // is not found leaves the present binding as it is.
        if (value.kind != TkxTextValue::Kind::Identifier) return;
        if (value.text.compare(u"nil", Qt::CaseInsensitive) == 0) {
            button->LoadAction(nullptr);
            return;
        }
        if (QAction* found = FindActionNamed(button, value.text)) button->LoadAction(found);
    };
    RegisterComponentProperty(TkxSpeedButton::staticMetaObject, action);
}
