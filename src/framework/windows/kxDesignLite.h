// Part of unit kxDesign: the lite designer, which edits a host in place.
// While active it takes the mouse and keys of the designed form: a click
// selects a control (or, with a palette class chosen, adds one of that class
// in the container under the click), dragging moves it, dragging its
// bottom-right handle sizes it, Delete removes it and the arrow keys move it
// (with Shift: size it) and Ctrl+Z undoes the last change (when the host
// allows undo). Its tool window holds the palette pages, the list of
// controls, the list of non-visual components (data sources, actions, data
// sets) and the inspector of the selection's stored properties.
#pragma once

#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>

class QComboBox;
struct QMetaObject;
class QListWidget;
class QTableWidget;
class QWidget;

// A property editor of the inspector, registered for a class and its
// descendants: a value list (the texts the inspector offers for a text
// property) or a dialog (the inspector shows a button; the dialog edits the
// component's property and answers whether it changed it).
struct TkxDesignPropertyEditor {
    std::function<QStringList(const QObject* component)> Values;
    std::function<bool(QObject* component, QWidget* parent)> Edit;
};
void RegisterDesignPropertyEditor(const QMetaObject& meta, const QString& property, TkxDesignPropertyEditor editor);
// The editor of a property for a class (its own or its nearest base's);
// nullptr when none.
const TkxDesignPropertyEditor* FindDesignPropertyEditor(const QMetaObject* meta, const QString& property);
// The properties of a class (and its bases) that have an editor.
QStringList DesignPropertyEditorNames(const QMetaObject* meta);

class TkxLiteDesigner : public QObject {
    Q_OBJECT
public:
    explicit TkxLiteDesigner(QObject* parent = nullptr);
    ~TkxLiteDesigner() override;

    // The form being designed (nullptr: none).
    void SetDesignedComponent(QWidget* form);
    QWidget* DesignedComponent() const { return m_form; }
    void Activate();
    void Deactivate();
    bool Active() const { return m_active; }

    // The user asks to close the designer.
    std::function<void()> OnCloseForm;
    // The design changed.
    std::function<void()> OnChange;
    std::function<void()> OnActiveChanged;

    // The selected control (nullptr while a non-visual component is selected).
    QWidget* Selection() const { return m_selection; }
    void Select(QWidget* control);
    // The controls of the design that can be selected, in the form's order.
    QList<QWidget*> Components() const;
    // The design's non-visual components (data sources, action lists and
    // their actions, data sets), in the form's order: the stored components
    // on the form that are not controls, and those they hold. The tool
    // window lists them; choosing one there selects it.
    QList<QObject*> NonVisualComponents() const;
    // What the inspector, the property functions and DeleteSelection act on:
    // the selected control or non-visual component.
    QObject* SelectedComponent() const { return m_component; }
    // Selects a control (as Select) or a non-visual component of the design.
    void SelectComponent(QObject* component);
    void MoveSelection(int dx, int dy);
    void ResizeSelection(int dw, int dh);
    // Adds a control of a registered class into parent (a container of the
    // design), at pos in parent's coordinates, with a new name; it becomes
    // the selection. Raises EkxException for a class that is not offered.
    QWidget* AddControl(const QString& className, QWidget* parent, QPoint pos);
    void DeleteSelection();
    // The selection's stored properties (name, value as the text writes it).
    QList<QPair<QString, QString>> SelectionProperties() const;
    // Sets one property of the selection from its value as the text writes
    // it ("Name" renames it); raises EkxException when the value does not
    // read, leaving the control as it was.
    void SetSelectionProperty(const QString& name, const QString& value);
    // The field names a "DataField" of the selection may take: those of its
    // data source's dataset.
    QStringList DataFieldChoices() const;
    // The values the inspector offers for a property of the selection: its
    // editor's value list; for DataField without one, DataFieldChoices.
    QStringList PropertyValues(const QString& property) const;
    // Runs the dialog editor of a property of the selection; true when it
    // changed the property.
    bool EditSelectionProperty(const QString& property);

    // Undo: the design's text is kept before every change (move, size, add,
    // delete, property); Undo puts the last one back. Off until the host
    // allows it.
    bool AllowUndo = false;
    bool CanUndo() const { return !m_undo.isEmpty(); }
    void Undo();
    void ClearUndo() { m_undo.clear(); }
    // Puts a design text back into the designed form: the host reads it
    // again and binds its data. Without a handler the designer frees the
    // form's stored components and reads the text into it.
    std::function<void(const QString& text)> OnRestoreDesign;
    // Whether a control may hold others.
    static bool IsContainer(const QWidget* control);

    // The class the next click adds (empty: clicks select).
    QString PaletteClass;
    QWidget* ToolWindow() const { return m_tools; }

    // The user's close request (the designer's close button or window).
    void RequestClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* ControlAt(QWidget* receiver) const;
    bool IsDesignable(const QWidget* w) const;
    bool IsNonVisual(const QObject* o) const;
    void Changed();
    void SaveUndo();
    void PushUndo(const QString& text);
    void RefreshTools();
    void RefreshInspector();
    void BuildTools();
    void UpdateOverlay();

    QPointer<QWidget> m_form;
    QPointer<QWidget> m_selection;
    QPointer<QObject> m_component;
    QPointer<QWidget> m_overlay;
    QWidget* m_tools = nullptr;
    QComboBox* m_componentList = nullptr;
    QListWidget* m_nonVisualList = nullptr;
    QTableWidget* m_inspector = nullptr;
    QList<QListWidget*> m_palettes;
    bool m_active = false;
    bool m_refreshing = false;
    // Dragging
    enum class Drag : uint8_t { None, Move, Size } m_drag = Drag::None;
    QPoint m_pressGlobal;
    QRect m_pressBounds;
    QString m_pressText; // the design when a drag started
    QStringList m_undo;
};
