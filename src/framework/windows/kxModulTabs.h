// Unit kxModulTabs: a read-only record window whose tabs show other module
// windows docked inside it, one at a time.
#pragma once

#include "framework/windows/kxUMFDataRO.h"

#include <QPointer>

class QTabBar;
class TSizeGripPanel;

class TkxModuleFormTabs : public TkxMFDataRO {
    Q_OBJECT
public:
    explicit TkxModuleFormTabs(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFormTabs() override;

    // The tab set's captions.
    QStringList Tabs() const;
    void SetTabs(const QStringList& captions);
    void SetTabIndex(int index);
    int TabIndex() const;
    // Closes and frees the window docked so far, then creates the window of
    // the class through the factory (embedded, `caller` as its caller, this
    // window when none, and this window as owner window) and docks it in the
    // dock panel.
    void ShowTabModule(const QString& className, QObject* caller = nullptr);
    // The window docked now (nullptr: none).
    TkxModuleForm* DockedModule() const { return m_docked; }

    QWidget* ModulePanel() const { return m_modulePanel; }
    QWidget* DockPanel() const { return m_dockPanel; }
    QTabBar* TabSet() const { return m_tabSet; }

    void mfOnCreate() override;
    void PrepareShow() override;

protected:
    // A tab change (always allowed); the descendant shows the tab's window.
    virtual void TabChanged(int newIndex) {}

private:
    QWidget* m_modulePanel = nullptr;
    QWidget* m_dockPanel = nullptr;
    QTabBar* m_tabSet = nullptr;
    TSizeGripPanel* m_grip = nullptr;
    QPointer<TkxModuleForm> m_docked;
};
