// Part of unit kxDesign: what every control of a stored window design holds
// in the textual component form, and the plain controls designs may contain.
//
// Every widget stores Left, Top, Width, Height, Align, Anchors, Color,
// ParentColor, Font.Charset/Color/Height/Name/Style, ParentFont, TabOrder,
// Visible, Enabled and Hint; labels and buttons their Caption. Align places
// a control against its parent's edges (alTop, alBottom, alLeft, alRight,
// alClient, in that order of precedence, each in the parent's child order);
// Anchors keep the distance of a control's edges to its parent's edges when
// the parent is resized ([akLeft, akTop] by default: the control stays
// put). TabOrder orders the focus chain among siblings.
#pragma once

#include <QFlags>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPushButton>

#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxExtCtrls.h"

class QAction;

enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum class TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

TAlign ControlAlign(const QWidget* control);
void SetControlAlign(QWidget* control, TAlign align);
TAnchors ControlAnchors(const QWidget* control);
void SetControlAnchors(QWidget* control, TAnchors anchors);
// Places the control (an aligned one is then placed again by its parent's
// alignment) and takes the new bounds as the reference of its anchors.
void SetControlBounds(QWidget* control, const QRect& bounds);
// Places the aligned children of parent.
void RealignControls(QWidget* parent);
// Gives every control of a design just read the size its parents give it
// (alignment, pages of page controls, layouts) before anything is shown, and
// takes those sizes as the reference of the anchors.
void SettleDesignLayout(QWidget* root);

// The control's place in its siblings' focus order; -1 when none was given.
int ControlTabOrder(const QWidget* control);
void SetControlTabOrder(QWidget* control, int order);
// The child widgets of parent in focus order (those with a TabOrder first,
// by it, then the others in child order).
QList<QWidget*> ChildrenInTabOrder(const QWidget* parent);
// The first control inside root, depth first in focus order, that can take
// the focus (tab stops not required); nullptr when none.
QWidget* FirstControlInTabOrder(const QWidget* root);

// Binds the grid panels among the roots whose stored data source was not
// there when the design was read to the data source of that name.
void BindGridPanelSources(const QList<QObject*>& roots);

// Registers the properties above and the plain control classes. Called once
// by the library's registration.
void RegisterControlDesignProperties();

// ---------------------------------------------------------------------------
// Plain controls of the class library

// A panel with a bevel on its outer edge.
class TPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
    Q_ENUM(TBevelCut)
    explicit TPanel(QWidget* parent = nullptr);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut cut);

private:
    TBevelCut m_bevelOuter = bvRaised;
};

// A text label; with AutoSize (the default) it takes the size of its text,
// keeping its right edge when right-justified.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    explicit TLabel(QWidget* parent = nullptr);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    // Fits the label to its text (with AutoSize); done when it is shown
    // and on every change once it is visible.
    void AdjustBounds();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
};

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);
};

// The class library's data edit.
class TDBEdit : public TkxMaskDBEdit {
    Q_OBJECT
public:
    using TkxMaskDBEdit::TkxMaskDBEdit;
};

// The class library's shape: Shape (stRectangle, stEllipse), Pen.Color and
// Brush.Color, stored for the framework's shape too.
class TShape : public TkxShape {
    Q_OBJECT
public:
    using TkxShape::TkxShape;
};

// A list of actions (its children).
class TActionList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

class TAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    explicit TAction(QObject* parent = nullptr);
    QAction* Action() const { return m_action; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    QString Hint() const;
    void SetHint(const QString& hint);
    bool Enabled() const;
    void SetEnabled(bool enabled);

private:
    QAction* m_action;
};
