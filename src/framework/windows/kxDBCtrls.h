// Unit kxDBCtrls: the data-aware controls that record windows place on
// their designs.
//
// TkxCustomMaskEdit stands for the class library's masked edit: a native
// editor (a single-line QLineEdit, or a QPlainTextEdit when multi-line)
// inside a frame that leaves room for buttons at the right edge, with the
// class library's key order (key down, then the typed character, either of
// which a subclass may consume or change), enter and exit, and edit masks
// written in the class library's syntax. TkxFieldDataLink ties one control
// to one field of a data source; TkxMaskDBEdit is the data edit over the
// masked edit (the base of the framework edit TkxCustomDBEdit, kxDBEdit.h);
// TkxDBText shows a field's value and TkxDBFieldLabel its caption.
#pragma once

#include "framework/data/kxDataSource.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

// Registers the data controls and TDataSource as classes that stored
// window designs may hold (their published properties are Q_PROPERTYs:
// DataSource, DataField, ReadOnly, Format, Mask, MultiLine, WordWrap,
// ShowColon). Called by the windows library's registration.
void RegisterDataControlClasses();

// Letter case of typed text.
enum class TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

// The class library's mask "mask;save literals;blank" ("!99/99/0000;1;_")
// as a Qt input mask: 0 required digit, 9 optional digit, # digit or sign,
// L/l letter, A/a letter or digit, C/c any character, > < <> case, \ literal,
// "/" and ":" the date and time separators of the settings, "!" dropped. An
// empty mask gives an empty text.
QString MaskToInputMask(const QString& mask);
// Whether the mask keeps its literal characters in the text (the second
// section is not "0").
bool MaskSavesLiterals(const QString& mask);

// The class library's masked edit (see the unit comment).
class TkxCustomMaskEdit : public QFrame {
    Q_OBJECT
public:
    explicit TkxCustomMaskEdit(QWidget* parent = nullptr);
    ~TkxCustomMaskEdit() override;

    // The native editor inside (the widget that holds the focus).
    QWidget* Editor() const;
    QLineEdit* LineEditor() const;
    QPlainTextEdit* MultiLineEditor() const;

    // Text without telling Change; Modified is cleared.
    QString Text() const;
    void SetText(const QString& text);
    // A multi-line editor, word-wrapped or not; the native editor is made
    // again (text, selection and focus kept).
    bool IsMultiLine() const { return m_multiLine; }
    bool IsWordWrap() const { return m_wordWrap; }
    void SetEditorKind(bool multiLine, bool wordWrap);

    // The mask in the class library's syntax; ignored by a multi-line editor.
    const QString& EditMask() const { return m_editMask; }
    void SetEditMask(const QString& mask);
    bool IsMasked() const { return !m_editMask.isEmpty() && !m_multiLine; }
    // Raises EDatabaseError when the masked text misses a required character
    // (after the user changed it).
    void ValidateEdit();
    // 0: no limit.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    bool IsReadOnly() const { return m_readOnly; }
    void SetEditReadOnly(bool readOnly);
    Qt::Alignment TextAlignment() const { return m_alignment; }
    void SetTextAlignment(Qt::Alignment alignment);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase) { m_charCase = charCase; }
    // The user changed the text since it was last set.
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool AutoSelect = true;
    // The colour of the text area.
    QColor Color() const { return m_color; }
    virtual void SetColor(const QColor& color);

    void SelectAll();
    // Whether SelectAll would change nothing: the whole text selected and
    // the cursor at its end (an empty text without a selection).
    bool WholeTextSelected() const;
    // Caret to position, nothing selected.
    void SetCaret(int position);
    int CaretPosition() const;
    int SelectionStart() const;
    int SelectionLength() const;
    bool CaretOnFirstLine() const;
    bool CaretOnLastLine() const;
    // Inserts text at the caret as if typed (replacing the selection).
    void InsertTyped(const QString& text);

    // The context menu of the edit (not owned).
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);

    // Whether the focus is in the edit for the user (between enter and exit).
    bool IsEntered() const { return m_entered; }

protected:
    // The class library's key order. KeyDown returns true when it consumed
    // the key (ignoring the event as well hands it on to the parent
    // widgets); KeyPress gets the typed character (Backspace 8, Tab 9, Enter
    // 13, Escape 27, Ctrl+letter 1 to 26) and may change it or drop it (0).
    virtual bool KeyDown(QKeyEvent* event) { return false; }
    virtual void KeyPress(QChar& key) {}
    // The user changed the text.
    virtual void Change() {}
    // The focus came in / goes to another control of the window; DoExit may
    // raise, and then takes the focus back.
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // The native editor got / lost the keyboard focus, for any reason (a
    // window or a popup taking it leaves the edit the active control).
    virtual void FocusGained(Qt::FocusReason reason) {}
    virtual void FocusLost(Qt::FocusReason reason) {}
    // A double-click in the text (after the editor's own handling).
    virtual void DoubleClick() {}
    // Cut, paste or undo is about to change the text.
    virtual void BeforeTextChange() {}

    // Right-edge room kept free of the editor for buttons (0: none).
    int ButtonAreaWidth() const { return m_buttonArea; }
    void SetButtonAreaWidth(int width);
    // Margin between the frame and the editor on every side (a drawn border).
    void SetBorderInset(int inset);
    // Room on the left and right of the text inside the editor.
    void SetTextMargins(int left, int right);
    // Where the editor is placed in the client area.
    QRect EditorRect() const;
    void LayoutEditor();
    // The character that a key event types (see KeyPress); 0 for none.
    static QChar TypedChar(const QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void MakeEditor();
    void ApplyEditorSettings();
    // Whether the line editor paints every pixel of it itself (see the .cpp).
    void FollowEditorLook();
    // The read-only state left for the next turn handed to the native editor now.
    void ApplyPendingReadOnly();
    static std::vector<QPointer<TkxCustomMaskEdit>>& PendingReadOnlyEdits();
    static void ApplyEveryPendingReadOnly();
    void EditorChanged();
    bool HandleKey(QKeyEvent* event);
    void HandleFocusIn(QFocusEvent* event);
    void HandleFocusOut(QFocusEvent* event);

    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPointer<QMenu> m_popupMenu;
    QString m_editMask;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TEditCharCase m_charCase = TEditCharCase::ecNormal;
    int m_maxLength = 0;
    int m_buttonArea = 0;
    int m_inset = 0;
    int m_marginLeft = 0, m_marginRight = 0;
    bool m_multiLine = false;
    bool m_wordWrap = false;
    bool m_readOnly = false;
    // The native editor does not show m_readOnly yet (see SetEditReadOnly).
    bool m_readOnlyPending = false;
    bool m_modified = false;
    bool m_settingText = false;
    bool m_entered = false;
};

// ---------------------------------------------------------------------------
// TkxFieldDataLink

class TkxFieldDataLink : public TDataLink {
public:
    explicit TkxFieldDataLink(QObject* control);

    TField* Field() const { return m_field; }
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    QObject* Control() const { return m_control; }
    // The dataset edits and the field can be modified.
    bool Editing() const { return m_editing; }
    bool IsModified() const { return m_modified; }
    // Marks the control's text as changed (the class library's Modified).
    void Modified() { m_modified = true; }
    // When CanModify, asks the dataset to edit; true when now editing.
    bool Edit() override;
    // Not read-only, a field bound and the field can be modified.
    bool CanModify() const;
    // The control reloads its text (a record change for the link's field).
    void Reset();

    std::function<void(TkxFieldDataLink*)> OnDataChange;
    std::function<void(TkxFieldDataLink*)> OnEditingChange;
    std::function<void(TkxFieldDataLink*)> OnUpdateData;
    std::function<void(TkxFieldDataLink*)> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged(TField* field) override;
    void LayoutChanged() override;
    void UpdateData() override;
    bool FocusControl(TField* field) override;
    void ControlsDisabledChanged(bool disabled) override;

private:
    void UpdateField();
    void SetField(TField* field);
    void SetEditing(bool editing);

    QObject* m_control;
    TField* m_field = nullptr;
    QString m_fieldName;
    bool m_editing = false;
    bool m_modified = false;
};

// ---------------------------------------------------------------------------
// TkxMaskDBEdit

class TkxMaskDBEdit : public TkxCustomMaskEdit {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
public:
    explicit TkxMaskDBEdit(QWidget* parent = nullptr);
    ~TkxMaskDBEdit() override;

    TDataSource* DataSource() const { return m_link->DataSource(); }
    virtual void SetDataSource(TDataSource* source);
    QString DataField() const { return m_link->FieldName(); }
    virtual void SetDataField(const QString& name);
    TField* Field() const { return m_link->Field(); }
    TkxFieldDataLink* DataLink() const { return m_link.get(); }
    // The link's read-only flag.
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void SetReadOnly(bool value) { m_link->SetReadOnly(value); }
    // Display pattern while not editing (date-time or number pattern).
    const QString& Format() const { return m_format; }
    void SetFormat(const QString& format);
    // Edit mask of the control; empty: the field's.
    const QString& Mask() const { return m_mask; }
    void SetMask(const QString& mask);
    // The edit shows the field's edit text (it has the focus).
    bool Focused() const { return m_focused; }

protected:
    // The link's notifications.
    virtual void DataChange();
    virtual void EditingChange();
    virtual void UpdateData();
    virtual void ActiveChange();

    bool KeyDown(QKeyEvent* event) override;
    void KeyPress(QChar& key) override;
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void BeforeTextChange() override;

private:
    void SetFocused(bool focused);
    void ResetMaxLength();
    QString FormattedText() const;

    std::unique_ptr<TkxFieldDataLink> m_link;
    QString m_format;
    QString m_mask;
    Qt::Alignment m_fieldAlignment = Qt::AlignLeft;
    bool m_focused = false;
};

// ---------------------------------------------------------------------------
// Data labels

class TkxBaseDBText : public QLabel {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
public:
    explicit TkxBaseDBText(QWidget* parent = nullptr);
    ~TkxBaseDBText() override;

    TDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TDataSource* source);
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& name);
    TField* Field() const { return m_link->Field(); }
    TkxFieldDataLink* DataLink() const { return m_link.get(); }
    // Raises EDatabaseError "Operación no permitida en un DBCtrlGrid" when
    // turned on while the link's data source is fixed.
    void SetAutoSize(bool autoSize);
    bool AutoSize() const { return m_autoSize; }
    // The text the label shows now.
    virtual QString FieldText() const;

protected:
    void Refresh();

private:
    std::unique_ptr<TkxFieldDataLink> m_link;
    bool m_autoSize = false;
};

class TkxCustomDBText : public TkxBaseDBText {
    Q_OBJECT
public:
    using TkxBaseDBText::TkxBaseDBText;
};

class TkxDBText : public TkxCustomDBText {
    Q_OBJECT
public:
    using TkxCustomDBText::TkxCustomDBText;
};

// The caption of a field: its display label, followed by ":" with ShowColon.
class TDBFieldLabel : public TkxBaseDBText {
    Q_OBJECT
    Q_PROPERTY(bool ShowColon READ ShowColon WRITE SetShowColon)
public:
    explicit TDBFieldLabel(QWidget* parent = nullptr);
    bool ShowColon() const { return m_showColon; }
    void SetShowColon(bool value);
    QString FieldText() const override;

private:
    bool m_showColon = true;
};

class TkxDBFieldLabel : public TDBFieldLabel {
    Q_OBJECT
public:
    using TDBFieldLabel::TDBFieldLabel;
};
