/*
 * Provides the main window, whose MDI area and status bar are handed to the framework for the
 * modules, and owns the main database connection. ConnectDatabase may be called again to change
 * database.
 */
#include "qzMainForm.h"

#include "kxDB.h"
#include "kxDebug.h"
#include "kxModuls.h"
#include "kxWindowsSetup.h"
#include "kxSchema.h"
#include "qmAudit.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

TqzMainForm::TqzMainForm(QWidget* parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("ZEV sql"));
    setCentralWidget(m_mdi);
    resize(1024, 700);
    InstallTraceMonitor(m_mdi);
    SetModuleMdiArea(m_mdi);
    ModuleStatusBar().SetStatusBar(statusBar());
    InstallModuleHooks();
}

TqzMainForm::~TqzMainForm()
{
    SetModuleMdiArea(nullptr);
    // The connection is a child of this window and is destroyed after this body, so the globals
    // that still point to it are cleared first; one that was given another connection is left
    // alone.
    if (AuditWriter() && AuditWriter()->Connection() == m_connection) AuditWriter()->SetConnection(nullptr);
    if (MainConnection() == m_connection) SetMainConnection(nullptr);
}

void TqzMainForm::ConnectDatabase()
{
    if (!m_connection) m_connection = new TkxConnection(this);
    // A repeated call reuses the same object, so it is closed before its settings change.
    m_connection->Close();
    m_connection->SetDatabase(DBDatabaseName());
    m_connection->SetServer(DBServerName());
    m_connection->SetUserName(DBUserName());
    m_connection->Open();
    // The framework's own tables exist in every database (created on first run).
    CreateTables(*m_connection, FrameworkTables());
    SetMainConnection(m_connection);
    if (!AuditWriter()) CreateAuditComponent();
    AuditWriter()->SetConnection(m_connection);
    ModuleStatusBar().ShowServerName();
    ModuleStatusBar().ShowUserName();
}
