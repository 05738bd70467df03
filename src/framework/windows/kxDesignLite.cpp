// Part of unit kxDesign: the lite designer.
#include "framework/windows/kxDesignLite.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxExtCtrls.h"
#include "framework/windows/kxGrids.h"

#include <QMetaClassInfo>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QToolButton>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Lets a user edit a live form in place: mouse and key events meant for its widgets are
// intercepted and turned into selecting, moving, sizing, adding and deleting components. The edits
// take the form's component text as the undo state, change the live objects, then run Changed,
// which redraws the selection frame, refills the inspector and notifies the owner. A separate tool
// window offers the palette, the component lists and the inspector, and calls the same methods as
// the event filter. The undo text must be taken before the design is altered, because Undo
// rebuilds the form from it.
constexpr int kHandle = 6;    // size of the sizing handle, pixels
constexpr int kUndoSteps = 100; // design texts kept for undo

struct TEditorEntry {
    QString property;
    TkxDesignPropertyEditor editor;
};

// The table is a function-local static, so it is built on first use and editors may be registered
// in any order at startup. Keys are meta-object addresses, one list per class.
QHash<const QMetaObject*, QList<TEditorEntry>>& PropertyEditors()
{
    static QHash<const QMetaObject*, QList<TEditorEntry>> editors;
    return editors;
}

// Paints the selection frame over the designed form; the mouse goes through.
class TSelectionOverlay : public QWidget {
public:
    // The overlay is a child of the form, so it shares the form's coordinates and is destroyed
    // with it. It must let the mouse through; otherwise it would receive each click instead of the
    // control below.
    explicit TSelectionOverlay(QWidget* form) : QWidget(form)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(form->rect());
        raise();
        show();
    }
    // A QPointer, so a control deleted elsewhere turns this to null and paintEvent draws nothing.
    QPointer<QWidget> Selected;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!Selected) return;
        QPainter p(this);
        // The control may be nested several parents deep, so its origin is mapped to the form,
        // which is the overlay's parent.
        const QRect r(Selected->mapTo(parentWidget(), QPoint(0, 0)), Selected->size());
        p.setPen(QPen(QColor(0, 0, 0x80), 1, Qt::DashLine));
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so both
        // are reduced to keep the frame inside the control.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // QRect::right() is left + width - 1. For a control at x = 10, 100 wide, right is 109 and
        // the handle covers 104 to 109, the same six pixels the press handler tests as local x >=
        // 94.
        p.fillRect(QRect(r.right() - kHandle + 1, r.bottom() - kHandle + 1, kHandle, kHandle), QColor(0, 0, 0x80));
    }
};

// The property lines of one component in its text (its children left out):
// name and value, a value over several lines joined by CR LF.
QList<QPair<QString, QString>> OwnProperties(const QObject* component)
{
    QList<QPair<QString, QString>> result;
    const QStringList lines = ComponentToText(component).split(QStringLiteral("\r\n"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        // The indent tells the owner of a line: 2 is a property of this component, more is the
        // continuation of a value, less is the closing "end".
        const qsizetype indent = line.indexOf(trimmed);
        if (indent < 2) break;
        if (indent == 2) {
            // The scan ends at the first child object, so nested components' properties, which are
            // indented deeper, are not taken for continuations of this component's last value.
            if (trimmed.startsWith(u"object ") || trimmed == u"end") break;
            const qsizetype eq = trimmed.indexOf(QStringLiteral(" = "));
            if (eq < 0) continue;
            // For "  Caption = 'OK'" the separator is at 7 in the trimmed line, giving the name
            // "Caption" and, from 10 on, the value "'OK'", quotes included.
            result.append({trimmed.left(eq), trimmed.mid(eq + 3)});
        } else if (!result.isEmpty()) {
            // The continuation keeps its own indentation, so name, " = " and value can be written
            // out again as valid text, as SetSelectionProperty does for its restore text.
            result.last().second += QStringLiteral("\r\n") + line;
        }
    }
    return result;
}

bool IsDesignIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

// Registering the same property again for the same class, in whatever letter case, replaces the
// editor instead of adding a second one. An entry made for a base class is not touched.
void RegisterDesignPropertyEditor(const QMetaObject& meta, const QString& property, TkxDesignPropertyEditor editor)
{
    QList<TEditorEntry>& list = PropertyEditors()[&meta];
    for (TEditorEntry& e : list)
        if (e.property.compare(property, Qt::CaseInsensitive) == 0) {
            e.editor = std::move(editor);
            return;
        }
    list.append({property, std::move(editor)});
}

// Walks from the component's class up to its bases, so an editor registered for a derived class
// hides the one of its base. The returned pointer points into the table: use it at once and don't
// keep it across a later registration, which may move the entries.
const TkxDesignPropertyEditor* FindDesignPropertyEditor(const QMetaObject* meta, const QString& property)
{
    const auto& editors = PropertyEditors();
    for (; meta; meta = meta->superClass()) {
        // constFind adds no empty entry for classes without editors, as operator[] would.
        const auto it = editors.constFind(meta);
        if (it == editors.cend()) continue;
        for (const TEditorEntry& e : it.value())
            if (e.property.compare(property, Qt::CaseInsensitive) == 0) return &e.editor;
    }
    return nullptr;
}

// Follows the same walk as FindDesignPropertyEditor, so a property registered at several levels is
// named once, and its editor is the one that search returns.
QStringList DesignPropertyEditorNames(const QMetaObject* meta)
{
    QStringList names;
    const auto& editors = PropertyEditors();
    for (; meta; meta = meta->superClass()) {
        const auto it = editors.constFind(meta);
        if (it == editors.cend()) continue;
        for (const TEditorEntry& e : it.value())
            if (!names.contains(e.property, Qt::CaseInsensitive)) names << e.property;
    }
    return names;
}

TkxLiteDesigner::TkxLiteDesigner(QObject* parent) : QObject(parent) {}

// Deactivating first removes the application-wide event filter and still calls OnActiveChanged if
// the designer was active. The tool window has no parent widget, so it has to be deleted here.
TkxLiteDesigner::~TkxLiteDesigner()
{
    Deactivate();
    delete m_tools;
}

// Switching forms drops the selection and the undo texts, since both belong to the previous form.
// While active, the new form gets an overlay at once; a null form leaves the designer without
// anything to edit.
void TkxLiteDesigner::SetDesignedComponent(QWidget* form)
{
    if (m_overlay) delete m_overlay.data();
    m_form = form;
    m_selection = nullptr;
    m_component = nullptr;
    m_undo.clear();
    if (m_active && m_form) m_overlay = new TSelectionOverlay(m_form);
    RefreshTools();
}

void TkxLiteDesigner::Activate()
{
    if (m_active || !m_form) return;
    m_active = true;
    // The filter sits on the application, not on the form, so it also sees events sent to nested
    // widgets and to controls added later; eventFilter narrows them down to the form.
    qApp->installEventFilter(this);
    if (!m_overlay) m_overlay = new TSelectionOverlay(m_form);
    // The tool window is built on the first activation only; Deactivate hides it and later
    // activations show it again.
    if (!m_tools) BuildTools();
    m_form->show();
    m_tools->show();
    RefreshTools();
    if (OnActiveChanged) OnActiveChanged();
}

void TkxLiteDesigner::Deactivate()
{
    if (!m_active) return;
    m_active = false;
    qApp->removeEventFilter(this);
    if (m_overlay) delete m_overlay.data();
    if (m_tools) m_tools->hide();
    // An unfinished drag or a pending palette choice must not carry on at the next activation.
    m_drag = Drag::None;
    PaletteClass.clear();
    if (OnActiveChanged) OnActiveChanged();
}

bool TkxLiteDesigner::IsDesignable(const QWidget* w) const
{
    // The class registered under the widget's class name must be exactly its own class. This keeps
    // out the helper widgets that composite controls create inside themselves, as well as the form
    // and the overlay.
    return w && m_form && w != m_form && w != m_overlay && m_form->isAncestorOf(w) &&
           RegisteredComponentClass(ComponentClassName(*w->metaObject())) == w->metaObject();
}

bool TkxLiteDesigner::IsContainer(const QWidget* control)
{
    if (!control) return false;
    // Classes that say so (the report and its bands).
    if (const int info = control->metaObject()->indexOfClassInfo("DesignContainer"); info >= 0)
        return qstrcmp(control->metaObject()->classInfo(info).value(), "True") == 0;
    // Tested before the general panel and frame classes, so a grid panel is refused even where one
    // of those tests would match it.
    if (qobject_cast<const TkxGridPanel*>(control)) return false;
    return qobject_cast<const TPanel*>(control) || qobject_cast<const TkxPanel*>(control) ||
           qobject_cast<const TkxCustomFrame*>(control) || qobject_cast<const TkxDesignForm*>(control) ||
           ComponentClassName(*control->metaObject()) == u"TTabSheet";
}

bool TkxLiteDesigner::IsNonVisual(const QObject* o) const
{
    if (!o || o->isWidgetType() || o == m_form) return false;
    // Data sets are accepted even when their class is not registered; other objects must be of
    // exactly the registered class.
    return dynamic_cast<const TDataSet*>(o) ||
           RegisteredComponentClass(ComponentClassName(*o->metaObject())) == o->metaObject();
}

// Lists each component before its own children, and goes down only through objects that are
// non-visual themselves. The order matters: the tool window's list uses its row numbers as indexes
// into this result.
QList<QObject*> TkxLiteDesigner::NonVisualComponents() const
{
    QList<QObject*> result;
    if (!m_form) return result;
    std::function<void(const QObject*)> collect = [&](const QObject* owner) {
        for (QObject* o : owner->children())
            if (IsNonVisual(o)) {
                result << o;
                collect(o);
            }
    };
    collect(m_form);
    return result;
}

// The order is that of findChildren, and the combo box of the tool window relies on it to turn an
// index back into a control.
QList<QWidget*> TkxLiteDesigner::Components() const
{
    QList<QWidget*> result;
    if (!m_form) return result;
    for (QWidget* w : m_form->findChildren<QWidget*>())
        if (IsDesignable(w)) result << w;
    return result;
}

// The designable control a mouse event on receiver is for.
QWidget* TkxLiteDesigner::ControlAt(QWidget* receiver) const
{
    // A click often lands on an inner widget of a control, so the search climbs to the nearest
    // designable ancestor. It stops at the form, so a click on the bare form gives nullptr and
    // clears the selection.
    for (QWidget* w = receiver; w && w != m_form; w = w->parentWidget())
        if (IsDesignable(w)) return w;
    return nullptr;
}

void TkxLiteDesigner::Select(QWidget* control)
{
    // Anything not designable, null and the form included, clears the selection. m_component
    // follows m_selection here; a non-visual selection is instead m_component set with m_selection
    // null, which other methods use to tell the two apart.
    m_selection = IsDesignable(control) ? control : nullptr;
    m_component = m_selection.data();
    UpdateOverlay();
    RefreshTools();
}

void TkxLiteDesigner::SelectComponent(QObject* component)
{
    if (auto* control = qobject_cast<QWidget*>(component)) {
        Select(control);
        return;
    }
    m_selection = nullptr;
    // The pointer is only looked up in the current list, so null or an object that is not part of
    // the design ends as no selection.
    m_component = NonVisualComponents().contains(component) ? component : nullptr;
    UpdateOverlay();
    RefreshTools();
}

void TkxLiteDesigner::UpdateOverlay()
{
    if (!m_overlay || !m_form) return;
    auto* overlay = static_cast<TSelectionOverlay*>(m_overlay.data());
    overlay->Selected = m_selection;
    overlay->setGeometry(m_form->rect());
    // Controls added since the last call are stacked above the overlay, so it is raised again each
    // time.
    overlay->raise();
    overlay->update();
}

// To be called after the design has been altered. It does not rebuild the component lists: code
// that adds, removes or renames components must also go through Select or RefreshTools.
void TkxLiteDesigner::Changed()
{
    UpdateOverlay();
    RefreshInspector();
    if (OnChange) OnChange();
}

// The text must be the design as it was before the change. Beyond kUndoSteps the oldest texts go
// first: the 101st push drops the first one.
void TkxLiteDesigner::PushUndo(const QString& text)
{
    if (!AllowUndo || !m_form) return;
    m_undo.append(text);
    while (m_undo.size() > kUndoSteps) m_undo.removeFirst();
}

void TkxLiteDesigner::SaveUndo()
{
    if (AllowUndo && m_form) PushUndo(ComponentToText(m_form));
}

// Goes back one step, with no way forward again: the text is taken off the list and the current
// state is not kept. The selection is remembered by name, because rebuilding may replace the
// objects it points to.
void TkxLiteDesigner::Undo()
{
    if (m_undo.isEmpty() || !m_form) return;
    const QString text = m_undo.takeLast();
    const QString selected = m_component ? m_component->objectName() : QString();
    const bool nonVisual = m_component && !m_selection;
    m_selection = nullptr;
    m_component = nullptr;
    m_drag = Drag::None;
    // When the owner supplies OnRestoreDesign, rebuilding the form is left wholly to it.
    if (OnRestoreDesign) {
        OnRestoreDesign(text);
    } else {
        for (QObject* child : m_form->children())
            if (child != m_overlay && RegisteredComponentClass(ComponentClassName(*child->metaObject())) == child->metaObject())
                delete child;
        // The components are read first, then laid out, and only then are references between them
        // resolved, since a reference may name a component that comes later in the text.
        TextToComponent(text, m_form);
        SettleDesignLayout(m_form);
        ResolveComponentReferences({m_form});
    }
    for (QWidget* w : m_form->findChildren<QWidget*>()) {
        if (!IsDesignable(w)) continue;
        // A child created under a form already on screen stays hidden until shown. The attribute
        // is set once a widget was shown or hidden explicitly, so controls hidden on purpose stay
        // hidden.
        if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
        if (!selected.isEmpty() && !nonVisual && w->objectName() == selected) m_selection = w;
    }
    QObject* again = m_selection.data();
    if (nonVisual)
        for (QObject* o : NonVisualComponents())
            if (o->objectName() == selected) again = o;
    // If no component has the remembered name, this is called with null and leaves nothing
    // selected.
    SelectComponent(again);
    Changed();
}

void TkxLiteDesigner::MoveSelection(int dx, int dy)
{
    if (!m_selection) return;
    SaveUndo();
    // Going through SetControlBounds rather than setGeometry makes the new place the reference of
    // the anchors and lets the parent place an aligned control again.
    SetControlBounds(m_selection, m_selection->geometry().translated(dx, dy));
    Changed();
}

void TkxLiteDesigner::ResizeSelection(int dw, int dh)
{
    if (!m_selection) return;
    SaveUndo();
    QRect r = m_selection->geometry();
    // Width and height stop at 4 pixels so the control can still be seen and grabbed: 5 with dw =
    // -1 gives 4, and a further -1 leaves 4.
    r.setWidth(std::max(4, r.width() + dw));
    r.setHeight(std::max(4, r.height() + dh));
    SetControlBounds(m_selection, r);
    Changed();
}

QWidget* TkxLiteDesigner::AddControl(const QString& className, QWidget* parent, QPoint pos)
{
    // The target must be the form or lie inside it, and be a container. All checks that throw run
    // before the undo text is pushed, so a refused addition leaves no undo step.
    if (!m_form || !parent || (parent != m_form && !m_form->isAncestorOf(parent)) || !IsContainer(parent))
        throw EkxException(QStringLiteral("No se puede añadir un control aquí."));
    const QMetaObject* meta = RegisteredComponentClass(className);
    if (!meta || !meta->inherits(&QWidget::staticMetaObject))
        throw EkxException(QStringLiteral("Clase no disponible: %1").arg(className));
    // Taken before the control exists, but pushed only once it has been created.
    const QString before = AllowUndo ? ComponentToText(m_form) : QString();
    auto* control = qobject_cast<QWidget*>(CreateComponent(className, parent));
    if (!control) throw EkxException(QStringLiteral("Clase no disponible: %1").arg(className));
    PushUndo(before);
    // A new name: the class name without its "T" and a number no component has.
    const QString base = className.startsWith(u'T') ? className.mid(1) : className;
    QStringList names;
    for (QObject* o : m_form->findChildren<QObject*>()) names << o->objectName().toLower();
    int n = 1;
    while (names.contains((base + QString::number(n)).toLower())) ++n;
    control->setObjectName(base + QString::number(n));
    int order = 0;
    for (QWidget* sibling : ChildrenInTabOrder(parent))
        if (sibling != control) order = std::max(order, ControlTabOrder(sibling) + 1);
    SetControlTabOrder(control, order);
    // pos is in the parent's coordinates; the size is the one the control was created with.
    SetControlBounds(control, QRect(pos, control->size()));
    control->show();
    Select(control);
    Changed();
    return control;
}

void TkxLiteDesigner::DeleteSelection()
{
    if (!m_component) return;
    SaveUndo();
    QObject* gone = m_component;
    // The parent has to be read before the delete. It is then realigned so that aligned siblings
    // take up the freed space; a non-visual component has no parent widget to realign.
    QWidget* parent = m_selection ? m_selection->parentWidget() : nullptr;
    m_selection = nullptr;
    m_component = nullptr;
    // Deleting a component also deletes its children, so removing a panel removes what lies on it.
    // Both selection pointers are cleared beforehand.
    delete gone;
    if (parent) RealignControls(parent);
    Select(nullptr);
    Changed();
}

QList<QPair<QString, QString>> TkxLiteDesigner::SelectionProperties() const
{
    if (!m_component) return {};
    QList<QPair<QString, QString>> result = OwnProperties(m_component);
    // The name stands in the header line of the component text, not among the property lines, so
    // it is added by hand.
    result.prepend({QStringLiteral("Name"), m_component->objectName()});
    return result;
}

// The value is expected as it would stand in the component text, so a string needs its quotes:
// 'OK', not OK. Name is the exception and takes the bare identifier. Failures are thrown to the
// caller with the undo list holding no step for them.
void TkxLiteDesigner::SetSelectionProperty(const QString& name, const QString& value)
{
    if (!m_component) return;
    if (name.compare(u"Name", Qt::CaseInsensitive) == 0) {
        const QString newName = value.trimmed();
        if (!IsDesignIdentifier(newName)) throw EkxException(QStringLiteral("Nombre no válido: %1").arg(newName));
        // The component itself is skipped, so changing only the letter case of its name is
        // allowed.
        for (QObject* o : m_form->findChildren<QObject*>())
            if (o != m_component && o->objectName().compare(newName, Qt::CaseInsensitive) == 0)
                throw EkxException(QStringLiteral("Ya hay un componente llamado %1").arg(newName));
        SaveUndo();
        m_component->setObjectName(newName);
        RefreshTools(); // the lists show the new name
        Changed();
        return;
    }
    // Only the part before the first dot must be an identifier, which lets "Font.Color" through.
    if (!IsDesignIdentifier(name.section(u'.', 0, 0)) || name.contains(u' '))
        throw EkxException(QStringLiteral("Propiedad no válida: %1").arg(name));
    // The value is read as a one-property text of the control; when it does
    // not read, the control's stored properties are read back.
    const QString head = QStringLiteral("object ") + m_component->objectName() + QStringLiteral(": ") +
                         ComponentClassName(*m_component->metaObject()) + QStringLiteral("\r\n");
    QString restore = head;
    // Values over several lines already hold their line breaks and indentation, so they are
    // written back unchanged.
    for (const auto& [n, v] : OwnProperties(m_component)) restore += QStringLiteral("  ") + n + QStringLiteral(" = ") + v + QStringLiteral("\r\n");
    restore += QStringLiteral("end\r\n");
    SaveUndo();
    try {
        TextToComponent(head + QStringLiteral("  ") + name + QStringLiteral(" = ") + value + QStringLiteral("\r\nend\r\n"),
                        m_component);
    } catch (const EkxBase&) {
        // A failed read may have altered the component partway, so its earlier properties are read
        // back. A second failure here is swallowed so that the throw below passes on the first
        // error, the one that concerns the user's input.
        try {
            TextToComponent(restore, m_component);
        } catch (const EkxBase&) {
        }
        // Takes back the step saved above, so that the next Undo doesn't spend itself on a change
        // that never took place.
        if (AllowUndo && !m_undo.isEmpty()) m_undo.removeLast();
        throw;
    }
    // The new value may name another component, such as a data source.
    ResolveComponentReferences({m_form});
    Changed();
}

QStringList TkxLiteDesigner::DataFieldChoices() const
{
    QStringList names;
    if (!m_component) return names;
    const QVariant v = m_component->property("DataSource");
    auto* source = qobject_cast<TDataSource*>(v.value<QObject*>());
    // The property may be declared as a plain QObject pointer or as a TDataSource pointer, so both
    // forms are tried. A component without the property gives an invalid variant and ends with no
    // choices.
    if (!source) source = v.value<TDataSource*>();
    if (!source || !source->DataSet()) return names;
    TDataSet* ds = source->DataSet();
    for (const TField* f : ds->Fields()) names << f->FieldName();
    return names;
}

// A registered Values function takes precedence over the built-in list for DataField. An empty
// result means the inspector offers no choice list and the value is typed in.
QStringList TkxLiteDesigner::PropertyValues(const QString& property) const
{
    if (!m_component) return {};
    if (const TkxDesignPropertyEditor* editor = FindDesignPropertyEditor(m_component->metaObject(), property);
        editor && editor->Values)
        return editor->Values(m_component);
    if (property.compare(u"DataField", Qt::CaseInsensitive) == 0) return DataFieldChoices();
    return {};
}

bool TkxLiteDesigner::EditSelectionProperty(const QString& property)
{
    if (!m_component) return false;
    const TkxDesignPropertyEditor* editor = FindDesignPropertyEditor(m_component->metaObject(), property);
    if (!editor || !editor->Edit) return false;
    // The editor changes the component directly, so the text is taken first and pushed only when
    // Edit reports a change. A cancelled edit, or one that throws, leaves no undo step.
    const QString before = m_form ? ComponentToText(m_form) : QString();
    if (!editor->Edit(m_component, m_tools)) return false;
    PushUndo(before);
    Changed();
    return true;
}

void TkxLiteDesigner::RequestClose()
{
    if (OnCloseForm) OnCloseForm();
}

bool TkxLiteDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_active || !m_form) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events of other windows, the tool window included, pass untouched; only the form and the
    // widgets inside it are under design. Returning true further down keeps an event from its
    // control.
    if (!widget || (widget != m_form && !m_form->isAncestorOf(widget))) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return true;
        QWidget* control = ControlAt(widget);
        if (!PaletteClass.isEmpty()) {
            // A click on a button lying on a panel puts the new control on the panel, next to the
            // button. On the bare form control is null, and the form itself is used.
            QWidget* container = control;
            while (container && !IsContainer(container)) container = container->parentWidget();
            if (!container) container = m_form;
            const QPoint pos = container->mapFromGlobal(me->globalPosition().toPoint());
            try {
                AddControl(PaletteClass, container, pos);
            } catch (const EkxBase& e) {
                ShowError(e.Message());
            }
            // A palette choice serves for one click, even when the addition failed.
            PaletteClass.clear();
            for (QListWidget* list : m_palettes) list->clearSelection();
            return true;
        }
        Select(control);
        if (m_selection) {
            // Positions are kept in global coordinates because the control moves under the mouse
            // during the drag, which would shift any local ones.
            m_pressGlobal = me->globalPosition().toPoint();
            m_pressBounds = m_selection->geometry();
            // Taken at the press, since the moves alter the design at once; the release pushes it,
            // so a whole drag is one undo step.
            if (AllowUndo) m_pressText = ComponentToText(m_form);
            const QPoint local = m_selection->mapFromGlobal(m_pressGlobal);
            // Sizing needs both coordinates within the last kHandle pixels: on a control of 100 by
            // 30 that is x >= 94 and y >= 24. Elsewhere the press starts a move.
            m_drag = local.x() >= m_selection->width() - kHandle && local.y() >= m_selection->height() - kHandle
                         ? Drag::Size
                         : Drag::Move;
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (m_drag == Drag::None || !m_selection) return true;
        const QPoint delta = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_pressGlobal;
        // Each move starts from the bounds at the press plus the total distance, so rounding or
        // the lower limit of 4 never adds up over many events.
        QRect r = m_pressBounds;
        if (m_drag == Drag::Move) r.translate(delta);
        else r.setSize(QSize(std::max(4, r.width() + delta.x()), std::max(4, r.height() + delta.y())));
        SetControlBounds(m_selection, r);
        UpdateOverlay();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A click without movement, or a drag that ends where it began, counts as no change and
        // makes no undo step.
        const bool changed = m_drag != Drag::None && m_selection && m_selection->geometry() != m_pressBounds;
        m_drag = Drag::None;
        if (changed) {
            PushUndo(m_pressText);
            Changed();
        }
        m_pressText.clear();
        return true;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool shift = ke->modifiers().testFlag(Qt::ShiftModifier);
        if (ke->matches(QKeySequence::Undo)) {
            try {
                Undo();
            } catch (const EkxBase& e) {
                // Errors are shown here, because exceptions must not travel through Qt's event
                // delivery.
                ShowError(e.Message());
            }
            return true;
        }
        switch (ke->key()) {
        case Qt::Key_Delete: DeleteSelection(); break;
        // An arrow key moves by one pixel, or sizes by one with Shift, and each press is its own
        // undo step.
        case Qt::Key_Left: shift ? ResizeSelection(-1, 0) : MoveSelection(-1, 0); break;
        case Qt::Key_Right: shift ? ResizeSelection(1, 0) : MoveSelection(1, 0); break;
        case Qt::Key_Up: shift ? ResizeSelection(0, -1) : MoveSelection(0, -1); break;
        case Qt::Key_Down: shift ? ResizeSelection(0, 1) : MoveSelection(0, 1); break;
        case Qt::Key_Escape:
            // Climbs to the enclosing control. At the outermost level the parent is the form,
            // which is not designable, so the selection is cleared.
            if (m_selection) Select(m_selection->parentWidget());
            break;
        default: break;
        }
        return true; // the design's controls never take typed keys while designing
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: return true;
    case QEvent::Resize:
        // The overlay must keep covering the whole form. The event is only watched: returning
        // false lets the form handle its own resize.
        if (widget == m_form) UpdateOverlay();
        return false;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Tool window: palette, components, inspector

namespace {

class TDesignerToolWindow : public QWidget {
public:
    // Created without a parent, which makes it a window of its own and leaves its deletion to the
    // designer.
    explicit TDesignerToolWindow(TkxLiteDesigner* designer) : QWidget(nullptr, Qt::Tool), m_designer(designer) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The close is refused and passed on as a request, so the owner decides through
        // OnCloseForm whether designing ends.
        event->ignore();
        m_designer->RequestClose();
    }

private:
    TkxLiteDesigner* m_designer;
};

} // namespace

// Run once, by Activate. It only creates and connects the widgets; RefreshTools and
// RefreshInspector fill them.
void TkxLiteDesigner::BuildTools()
{
    m_tools = new TDesignerToolWindow(this);
    m_tools->setObjectName(QStringLiteral("DesignerTools"));
    m_tools->setWindowTitle(QStringLiteral("Diseñador"));
    m_tools->resize(320, 560);
    auto* layout = new QVBoxLayout(m_tools);

    auto* pages = new QTabWidget(m_tools);
    pages->setObjectName(QStringLiteral("Palette"));
    for (const QString& page : {QStringLiteral("Standard"), QStringLiteral("Report")}) {
        auto* list = new QListWidget(pages);
        list->setObjectName(QStringLiteral("Palette") + page);
        list->addItems(DesignerPaletteClasses(page));
        // The item's text is the class name itself; it stays pending until the next left click on
        // the form.
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { PaletteClass = item->text(); });
        pages->addTab(list, page);
        m_palettes << list;
    }
    layout->addWidget(pages, 1);

    m_componentList = new QComboBox(m_tools);
    m_componentList->setObjectName(QStringLiteral("Components"));
    // activated is emitted only for a choice made by the user, so setCurrentIndex in RefreshTools
    // doesn't come back here.
    connect(m_componentList, &QComboBox::activated, this, [this](int index) {
        const QList<QWidget*> all = Components();
        if (index >= 0 && index < all.size()) Select(all[index]);
    });
    layout->addWidget(m_componentList);

    m_nonVisualList = new QListWidget(m_tools);
    m_nonVisualList->setObjectName(QStringLiteral("NonVisual"));
    m_nonVisualList->setMaximumHeight(90);
    connect(m_nonVisualList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QList<QObject*> all = NonVisualComponents();
        const int index = m_nonVisualList->row(item);
        if (index >= 0 && index < all.size()) SelectComponent(all[index]);
    });
    layout->addWidget(m_nonVisualList);

    m_inspector = new QTableWidget(0, 2, m_tools);
    m_inspector->setObjectName(QStringLiteral("Inspector"));
    m_inspector->setHorizontalHeaderLabels({QStringLiteral("Propiedad"), QStringLiteral("Valor")});
    m_inspector->horizontalHeader()->setStretchLastSection(true);
    m_inspector->verticalHeader()->hide();
    connect(m_inspector, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // cellChanged is also emitted when code fills the table, so without this flag each refresh
        // would write the values back into the component.
        if (m_refreshing) return;
        QTableWidgetItem* nameItem = m_inspector->item(row, 0);
        QTableWidgetItem* valueItem = m_inspector->item(row, 1);
        // On the blank last row the name is typed first and nothing happens until a value follows.
        // Emptying a value is ignored too, so it does not remove the property.
        if (!nameItem || !valueItem || nameItem->text().trimmed().isEmpty() || valueItem->text().isEmpty()) return;
        Q_UNUSED(column);
        try {
            SetSelectionProperty(nameItem->text().trimmed(), valueItem->text());
        } catch (const EkxBase& e) {
            ShowError(e.Message());
            // The rejected text is still in the cell, so the table is filled again from the
            // component.
            RefreshInspector();
        }
    });
    layout->addWidget(m_inspector, 2);

    auto* buttons = new QHBoxLayout();
    auto* remove = new QPushButton(QStringLiteral("Eliminar"), m_tools);
    remove->setObjectName(QStringLiteral("Delete"));
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSelection(); });
    auto* undo = new QPushButton(QStringLiteral("Deshacer"), m_tools);
    undo->setObjectName(QStringLiteral("Undo"));
    connect(undo, &QPushButton::clicked, this, [this] {
        try {
            Undo();
        } catch (const EkxBase& e) {
            ShowError(e.Message());
        }
    });
    auto* close = new QPushButton(QStringLiteral("Cerrar"), m_tools);
    close->setObjectName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { RequestClose(); });
    buttons->addWidget(remove);
    buttons->addWidget(undo);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void TkxLiteDesigner::RefreshTools()
{
    if (!m_tools) return;
    m_refreshing = true;
    m_componentList->clear();
    const QList<QWidget*> all = Components();
    for (QWidget* w : all)
        m_componentList->addItem(w->objectName() + QStringLiteral(": ") + ComponentClassName(*w->metaObject()));
    // indexOf gives -1 when nothing is selected, which leaves the combo box without a current
    // entry.
    m_componentList->setCurrentIndex(static_cast<int>(all.indexOf(m_selection)));
    m_nonVisualList->clear();
    const QList<QObject*> nonVisual = NonVisualComponents();
    for (QObject* o : nonVisual)
        m_nonVisualList->addItem(o->objectName() + QStringLiteral(": ") + ComponentClassName(*o->metaObject()));
    // With a control selected no row is marked; otherwise the row of the non-visual component is,
    // or none when it isn't found.
    m_nonVisualList->setCurrentRow(m_selection ? -1 : static_cast<int>(nonVisual.indexOf(m_component.data())));
    // Reset before the next call, as RefreshInspector sets and clears the same flag itself.
    m_refreshing = false;
    RefreshInspector();
}

void TkxLiteDesigner::RefreshInspector()
{
    if (!m_inspector) return;
    m_refreshing = true;
    m_inspector->setRowCount(0);
    QList<QPair<QString, QString>> properties = SelectionProperties();
    // Properties with an editor are offered even before they are stored.
    if (m_component)
        for (const QString& name : DesignPropertyEditorNames(m_component->metaObject())) {
            bool listed = false;
            for (const auto& p : properties) listed |= p.first.compare(name, Qt::CaseInsensitive) == 0;
            // The empty value shows that the property isn't in the component's text; the line is
            // there so that its editor or choice list can be reached.
            if (!listed) properties.append({name, QString()});
        }
    m_inspector->setRowCount(static_cast<int>(properties.size()) + (m_component ? 1 : 0));
    for (int row = 0; row < properties.size(); ++row) {
        const QString& property = properties[row].first;
        auto* name = new QTableWidgetItem(property);
        // Names of listed properties are fixed; only the blank last row accepts a typed name.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_inspector->setItem(row, 0, name);
        m_inspector->setItem(row, 1, new QTableWidgetItem(properties[row].second));
        const TkxDesignPropertyEditor* editor =
            m_component ? FindDesignPropertyEditor(m_component->metaObject(), property) : nullptr;
        // An editor with a dialog wins over a choice list: the loop continues without asking for
        // PropertyValues.
        if (editor && editor->Edit) {
            // The value and a button that opens the editor's dialog.
            auto* cell = new QWidget(m_inspector);
            auto* line = new QHBoxLayout(cell);
            line->setContentsMargins(2, 0, 0, 0);
            line->addWidget(new QLabel(properties[row].second, cell), 1);
            auto* button = new QToolButton(cell);
            button->setText(QStringLiteral("..."));
            button->setObjectName(QStringLiteral("Edit") + property);
            // property is captured by value, because it refers to a list that is gone once this
            // method returns.
            connect(button, &QToolButton::clicked, this, [this, property] {
                try {
                    EditSelectionProperty(property);
                } catch (const EkxBase& e) {
                    ShowError(e.Message());
                }
            });
            line->addWidget(button);
            m_inspector->setCellWidget(row, 1, cell);
            continue;
        }
        const QStringList values = PropertyValues(property);
        if (!values.isEmpty()) {
            auto* combo = new QComboBox(m_inspector);
            combo->addItems(values);
            QString current = properties[row].second;
            // Turns the stored literal into plain text to match the choices: 'It''s' loses its
            // outer quotes and the doubled one becomes single, giving It's.
            if (current.startsWith(u'\'')) current = current.mid(1, current.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            combo->setCurrentText(current);
            connect(combo, &QComboBox::textActivated, this, [this, property](const QString& value) {
                try {
                    // The reverse of the unquoting above: the choice is written as a string
                    // literal, with each quote inside it doubled, since SetSelectionProperty reads
                    // component text.
                    SetSelectionProperty(property, u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'');
                } catch (const EkxBase& e) {
                    ShowError(e.Message());
                }
            });
            m_inspector->setCellWidget(row, 1, combo);
        }
    }
    if (m_component) {
        // A blank row: a property not yet stored.
        m_inspector->setItem(static_cast<int>(properties.size()), 0, new QTableWidgetItem());
        // Both cells get an item, because the cellChanged handler ignores a row in which either is
        // missing.
        m_inspector->setItem(static_cast<int>(properties.size()), 1, new QTableWidgetItem());
    }
    m_refreshing = false;
}
