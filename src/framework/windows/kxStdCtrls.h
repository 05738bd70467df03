// Unit kxStdCtrls: the framework's speed button, label and button, under the
// names that stored window designs and screens use, and the registration of
// these controls and the page control as classes of stored designs.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <functional>

class QAction;

// A speed button that keeps its own caption when bound to an action, and
// that, on a data window with a dock caller, opens the module window named
// by Module with that caller.
class TkxSpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString Module READ Module WRITE SetModule)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QAction* Action READ Action WRITE SetAction)
public:
    explicit TkxSpeedButton(QWidget* parent = nullptr);
    ~TkxSpeedButton() override;

    // The class name of a module window ("TqzVE302").
    QString Module() const { return m_module; }
    void SetModule(const QString& className) { m_module = className; }
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    QAction* Action() const { return defaultAction(); }
    // Binds the action (its image, hint, state and execution) keeping the
    // button's caption.
    void SetAction(QAction* action);
    // Binding while a stored design is read: the class library's update,
    // which keeps a caption the design gave unless it is empty or the
    // button's name.
    void LoadAction(QAction* action);

    // The click event: runs on every click after the action, before the
    // module window opens.
    std::function<void()> OnClick;

protected:
    void actionEvent(QActionEvent* event) override;

private:
    // The click: the event, then the module window of a data window.
    void Clicked();

    QString m_module;
    // The action's caption when it was last bound or changed: a button
    // caption equal to it follows the action, another stays.
    QString m_actionCaption;
};

// A label with the published properties of the class library's label.
class TkxLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE SetFocusControl)
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    enum TTextLayout { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)

    explicit TkxLabel(QWidget* parent = nullptr);
    ~TkxLabel() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout layout);
    // The label takes the size of its text (default on); a right-justified
    // label keeps its right edge, a word-wrapped one its width.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool on);
    // The control that its accelerator ("&") focuses.
    QWidget* FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget* control) { setBuddy(control); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyAlignment();
    void AdjustBounds();

    TAlignment m_alignment = taLeftJustify;
    TTextLayout m_layout = tlTop;
    bool m_autoSize = true;
};

// A push button under the framework's name.
class TkxButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
public:
    explicit TkxButton(QWidget* parent = nullptr);
    ~TkxButton() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    // The button Enter presses in its dialog.
    bool Default() const { return isDefault(); }
    void SetDefault(bool on) { setDefault(on); }
};

// Registers TkxPageControl, TTabSheet, TkxSpeedButton, TkxLabel and TkxButton
// as classes of stored designs (the pages of a page control are its
// children there). The windows library's registration calls it.
void RegisterStandardControlClasses();
