// The module window: the base of every screen of the program, its link
// record, the MDI area its windows are shown in, and the docked show.
#pragma once

#include "framework/data/kxVariant.h"

#include <QPointer>
#include <QIcon>
#include <QToolBar>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

// The link record of a module window: what a caller hands to the window and
// what the window hands back.
class TkxModuleLink {
public:
    Variant InputValue;          // a key to show, or the text typed so far
    Variant ResultValue;         // a key, or the keys of several rows
    QPointer<QObject> Caller;    // the component given to the constructor
    QString CallerField;         // the caller's field that receives the result
    QString CallerClassName;     // class name of the calling window
    QString Command;             // a command word for the called window

    // "PK" (a primary key), "LOOKUP" (pick a record), "MS" (several keys);
    // stored upper-cased.
    const QString& InputKind() const { return m_inputKind; }
    void SetInputKind(const QString& kind) { m_inputKind = kind.toUpper(); }
    const QString& Mode() const { return m_mode; }
    void SetMode(const QString& mode) { m_mode = mode.toUpper(); }
    const QString& ResultKind() const { return m_resultKind; }
    void SetResultKind(const QString& kind) { m_resultKind = kind.toUpper(); }

private:
    QString m_inputKind;
    QString m_mode;
    QString m_resultKind;
};

// The window's toolbar: right-aligned in the bottom bar, grey, Arial 9, set
// up as a menu bar (text buttons that drop down their menus).
class TkxToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TkxToolBar(QWidget* parent = nullptr);
};

// Base of every screen. A screen builds itself in mfOnCreate, putting its
// controls into ClientArea(); the factory runs AfterConstruction once the
// object is complete. A shown window lives in a subwindow of the main
// window's MDI area and is freed with everything it owns when it closes.
class TkxModuleForm : public QWidget {
    Q_OBJECT
public:
    explicit TkxModuleForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleForm() override;

    // Runs mfOnCreate, LoadUserSettings (an error is shown and construction
    // goes on) and BuildToolbarFromMenu. The factory calls it.
    void AfterConstruction();
    // The saving steps of destruction: SaveUserSettings (an error is shown
    // and destruction goes on) and DoneModule, once. They run when the
    // window closes to be freed, when its subwindow is destroyed, and in
    // FreeModule; a window deleted otherwise skips them.
    void PrepareDestroy();

    // The registered class name ("TqzVE302").
    QString ClassName() const;
    void SetClassName(const QString& className);

    bool EnterAsTab = true;    // Enter moves to the next control
    bool EscapeCloses = true;  // Escape closes the window
    bool AuditOnShow = true;   // write the module-access audit row when shown
    uint8_t FitMode = 0;       // sizing rule of FitToContent (0: none)

    const QString& Title() const;
    void SetTitle(const QString& text);
    // Title, or the caption when the title is empty.
    QString DisplayTitle() const;
    TkxModuleLink& Link() const;

    bool Embedded() const;
    bool Docked() const;
    bool Shown() const;
    bool InModalLoop() const;
    bool Constructing() const;
    bool CloseWithCaller() const;
    void SetCloseWithCaller(bool flag);
    // The window that was active when this one was created.
    QWidget* CallingWindow() const;
    // The window shown modally from this one, or nullptr.
    TkxModuleForm* BlockingWindow() const;
    void SetBlockingWindow(TkxModuleForm* window);
    // The record window this one is docked in (set by that window).
    QPointer<QWidget> HostWindow;

    // Where a screen puts its own controls (between the information bar and
    // the bottom bar).
    QWidget* ClientArea() const;
    QWidget* InfoBar() const;
    QWidget* BottomBar() const;
    TkxToolBar* Toolbar() const;
    // The subwindow of the MDI area while shown as an MDI child.
    QMdiSubWindow* SubWindow() const;

    // Result of a modal show; setting a value other than 0 closes the window.
    int ModalResult() const;
    void SetModalResult(int result);

    // The four ways to show the window. A failure releases the window and
    // propagates.
    void ShowModule();
    // Shows the window as an MDI child and locks the calling window until it
    // closes; returns the modal result. The window is not freed on close:
    // the caller reads the link and frees it (FreeModule).
    int ShowModuleModal();
    // A normal modal window, not an MDI child; not freed on close either.
    int ShowModuleDialog();
    // Brings a shown window forward.
    void Reshow();

    // The window's own menu, mirrored into the bottom toolbar once built.
    QMenu* AddMenu(const QString& caption, const QString& name = QString());
    void AddMenuSeparator(QMenu* item);
    // An action named `name` with the caption, its hint (the caption without
    // its first "&"), the tag, the image of the window's image list at
    // imageIndex (-1: none; kept in the action's "ImageIndex" property), the
    // shortcut and the handler (ActionExecute without one); under
    // parentItem when given.
    QAction* AddAction(const QString& caption, QMenu* parentItem, int tag, int imageIndex, const QString& name,
                       const QString& shortCutText, std::function<void()> onExecute);
    QAction* AddAction(const QString& caption, QMenu* parentItem, int tag, const QString& name,
                       const QString& shortCutText, std::function<void()> onExecute)
    {
        return AddAction(caption, parentItem, tag, -1, name, shortCutText, std::move(onExecute));
    }
    QAction* AddMenuItem(const QString& caption, QMenu* parentItem, int tag, int imageIndex, const QString& name,
                         const QString& shortCutText);
    QAction* AddMenuItem(const QString& caption, QMenu* parentItem, int tag, const QString& name,
                         const QString& shortCutText)
    {
        return AddMenuItem(caption, parentItem, tag, -1, name, shortCutText);
    }
    // The same rules into a popup menu of the window.
    QAction* AddPopupMenuItem(const QString& caption, QMenu* popupMenu, int tag, int imageIndex, const QString& name,
                              const QString& shortCutText);
    void AddPopupSeparator(QMenu* popupMenu);
    // The images the actions and menu items take by index.
    const QList<QIcon>& Images() const;
    void SetImages(const QList<QIcon>& images);
    // The window's image (with its frame when it is an MDI child) to the
    // clipboard.
    void CopyWindowToClipboard();
    QList<QMenu*> ModuleMenu() const;

    // "  " + text + "  " in the information bar; an empty text hides it.
    void ShowInfoBar(const QString& text);
    QString GetInfoBarText() const;
    // Information box "Módulo: " TAB class name.
    void ShowModuleInfo();

    // Hook points, in the order of the window's life.
    virtual void PrepareShow() {}
    virtual void LoadUserSettings() {}
    virtual void SaveUserSettings() {}
    virtual void UpdateCaption();
    virtual void CloseData() {}
    virtual void FitToContent() {}
    virtual bool QueryEscape() { return true; }
    // Whether the window may close now (asked after the blocked-window rule).
    virtual bool CloseQuery() { return true; }
    virtual void ShowProperties() {}
    // 3 runs Find, 6 GoTo; other kinds do nothing here.
    virtual void ExecuteCommand(uint8_t kind);
    virtual void ActionExecute(QAction* action) {}
    virtual void mfOnCreate() {}
    virtual void DoneModule() {}
    virtual void ModuleShown() {}
    virtual void BeforeShowModule() {}
    virtual void AfterShowModule() {}
    virtual void Find() {}
    virtual void FindNext() {}
    virtual void GoTo() {}
    virtual void FirstActivate() {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TkxModuleSubWindow;
    friend void ShowModuleDocked(TkxModuleForm* window, QWidget* parentControl);
    void BuildToolbarFromMenu();
    void Activated();
    void ShowAsMdiChild();
    void LockCaller();
    void UnlockCaller();
    template <typename Show>
    void RunShow(Show show);

    struct Private;
    std::unique_ptr<Private> d;
};

// The MDI area of the main window: the parent of shown module windows.
void SetModuleMdiArea(QMdiArea* area);
QMdiArea* ModuleMdiArea();

// Docks the window into a control of another window, filling it.
void ShowModuleDocked(TkxModuleForm* window, QWidget* parentControl);

// Where the icon of every module window comes from: the program sets it (its
// shared pictures). Without a source, or when it gives no icon, module
// windows carry the application's icon.
void SetModuleFormIconSource(std::function<QIcon()> source);
QIcon ModuleFormIcon();
