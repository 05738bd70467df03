/*
 * Turns a read-only record window into a host for other module windows. The record design is
 * hidden and a dock panel with a tab bar below it takes its place. A change of tab arrives in
 * TabChanged, where a descendant can call ShowTabModule to replace the docked window. Only one
 * window is docked at a time, and it is held by a guarded pointer because it can also be destroyed
 * from elsewhere.
 */
#include "framework/windows/kxModulTabs.h"

#include "framework/windows/SizeGripPanel.h"
#include "framework/windows/kxGrids.h"  // TkxGridPanel, held by the record window
#include "framework/windows/kxModulsFactory.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

TkxModuleFormTabs::TkxModuleFormTabs(QObject* caller, bool embedded) : TkxMFDataRO(caller, embedded)
{
    resize(682, 342);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF2));
    setPalette(pal);
    // The tabs take the place of the record design.
    DesignPanel()->hide();
    auto* layout = qobject_cast<QVBoxLayout*>(ClientArea()->layout());
    m_modulePanel = new QWidget(ClientArea());
    m_modulePanel->setObjectName(QStringLiteral("ModulePanel"));
    auto* moduleLayout = new QVBoxLayout(m_modulePanel);
    moduleLayout->setContentsMargins(0, 0, 0, 0);
    m_dockPanel = new QWidget(m_modulePanel);
    m_dockPanel->setObjectName(QStringLiteral("DockPanel"));
    moduleLayout->addWidget(m_dockPanel);
    auto* bottom = new QWidget(ClientArea());
    bottom->setFixedHeight(21);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    m_tabSet = new QTabBar(bottom);
    m_tabSet->setObjectName(QStringLiteral("TabSet"));
    m_tabSet->setShape(QTabBar::RoundedSouth);
    m_tabSet->setExpanding(false);
    bottomLayout->addWidget(m_tabSet, 1);
    // The size grip is for a window of its own; an embedded one gets its size from its host.
    if (!embedded) {
        m_grip = new TSizeGripPanel(bottom);
        m_grip->setFixedWidth(15);
        bottomLayout->addWidget(m_grip);
    }
    // Places 0 and 1 put both widgets above whatever the base window has laid out. The stretch of
    // 1 gives spare height to the panel, while the tab strip stays 21 pixels high.
    if (layout) {
        layout->insertWidget(0, m_modulePanel, 1);
        layout->insertWidget(1, bottom);
    }
    // Qt reports index -1 when the last tab is removed; there is no tab to show then, so
    // TabChanged is not called.
    QObject::connect(m_tabSet, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0) TabChanged(index);
    });
}

TkxModuleFormTabs::~TkxModuleFormTabs() = default;

void TkxModuleFormTabs::mfOnCreate()
{
    // The base runs first so that the settings below have the last word over its own.
    TkxMFDataRO::mfOnCreate();
    FitMode = 1;
    if (actFind) actFind->setEnabled(true);
    for (QAction* a : {actFindNext, actReplace, actDesign})
        if (a) a->setEnabled(false);
    if (actDesign) actDesign->setVisible(false);
    for (QAction* a : {actZoom, actRefresh})
        if (a) a->setEnabled(true);
}

void TkxModuleFormTabs::PrepareShow()
{
    TkxMFDataRO::PrepareShow();
    // No bottom bar: the tab set sits at the bottom (the toolbar built from
    // the menu would show it again).
    BottomBar()->hide();
}

QStringList TkxModuleFormTabs::Tabs() const
{
    QStringList list;
    for (int i = 0; i < m_tabSet->count(); ++i) list << m_tabSet->tabText(i);
    return list;
}

void TkxModuleFormTabs::SetTabs(const QStringList& captions)
{
    // The first tab added to an empty bar becomes current and would fire TabChanged. With the
    // signals blocked, replacing the captions docks nothing by itself.
    const QSignalBlocker block(m_tabSet);
    while (m_tabSet->count() > 0) m_tabSet->removeTab(0);
    for (const QString& c : captions) m_tabSet->addTab(c);
}

void TkxModuleFormTabs::SetTabIndex(int index)
{
    m_tabSet->setCurrentIndex(index);
}

int TkxModuleFormTabs::TabIndex() const
{
    return m_tabSet->currentIndex();
}

void TkxModuleFormTabs::ShowTabModule(const QString& className, QObject* caller)
{
    if (TkxModuleForm* old = m_docked.data()) {
        // Cleared before the window is freed, so DockedModule never returns a window that is being
        // destroyed.
        m_docked = nullptr;
        FreeModule(old);
    }
    TkxModuleForm* window = CreateModule(className, caller ? caller : this, true);
    // The former window is already gone at this point, so a failed creation leaves the dock panel
    // empty and DockedModule null.
    if (!window) return;
    m_docked = window;
    window->HostWindow = this;
    ShowModuleDocked(window, m_dockPanel);
    // The docked window keeps its toolbar only if its menus hold at least one visible action;
    // separators alone do not count.
    bool anyVisible = false;
    for (QMenu* menu : window->ModuleMenu())
        for (QAction* a : menu->actions()) anyVisible |= a->isVisible() && !a->isSeparator();
    window->Toolbar()->setVisible(anyVisible);
    window->setVisible(true);
    window->activateWindow();
    window->setFocus();
}
