#include "app/ui/qzMainForm.h"

#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/qzProperties.h"

#include "framework/data/kxDB.h"
#include "framework/windows/kxDebug.h"
#include "framework/windows/kxModuls.h"
#include "framework/data/kxSchema.h"
#include "framework/data/qmAudit.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

namespace app {

TqzMainForm::TqzMainForm(QWidget* parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("ZEV sql"));
    setCentralWidget(m_mdi);
    resize(1024, 700);
    InstallTraceMonitor(m_mdi);
    SetModuleMdiArea(m_mdi);
    ModuleStatusBar().SetStatusBar(statusBar());
}

TqzMainForm::~TqzMainForm()
{
    SetModuleMdiArea(nullptr);
    if (AuditWriter() && AuditWriter()->Connection() == m_connection) AuditWriter()->SetConnection(nullptr);
    if (MainConnection() == m_connection) SetMainConnection(nullptr);
}

void TqzMainForm::ConnectDatabase()
{
    if (!m_connection) m_connection = new TkxConnection(this);
    m_connection->Close();
    m_connection->SetDatabase(DBDatabaseName());
    m_connection->SetServer(DBServerName());
    m_connection->SetUserName(DBUserName());
    m_connection->Open();
    // The program's tables exist in every database (created on first run),
    // and the database's policy is in force from the start.
    InitializeDatabase(*m_connection);
    ReadSecurityPolicy(*m_connection);
    SetMainConnection(m_connection);
    if (!AuditWriter()) CreateAuditComponent();
    AuditWriter()->SetConnection(m_connection);
    ModuleStatusBar().ShowServerName();
    ModuleStatusBar().ShowUserName();
}

} // namespace app
