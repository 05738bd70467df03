#include "qzMainForm.h"

#include "kxDB.h"
#include "kxDebug.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

TqzMainForm::TqzMainForm(QWidget* parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("ZEV sql"));
    setCentralWidget(m_mdi);
    resize(1024, 700);
    statusBar();
    InstallTraceMonitor(m_mdi);
}

TqzMainForm::~TqzMainForm()
{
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
    SetMainConnection(m_connection);
    statusBar()->showMessage(m_connection->Backend() == TkxBackend::SQLite
                                 ? QStringLiteral("Base de datos: %1").arg(m_connection->GetDatabase())
                                 : QStringLiteral("Servidor: %1").arg(DBServerName()));
}
