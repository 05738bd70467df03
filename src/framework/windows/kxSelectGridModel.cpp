/*
 * Shows the stored grid layouts of one window class in a modal list and loads the chosen one into
 * the caller's object. The constructor chains query, data source and grid once; each
 * SelectGridModel call then reruns the query, waits for the dialog and reads the layout text from
 * the query's current row.
 */
#include "framework/windows/kxSelectGridModel.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSource.h"
#include "framework/windows/kxGrids.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog is the Qt parent of the query, the source and the widgets, so they are destroyed with
// it and the destructor has nothing to free.
TfrmSelectGridModel::TfrmSelectGridModel(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_query(new TkxQuery(this)), m_source(new TDataSource(this)), m_grid(new TkxDBGrid(this)),
      m_ok(new QPushButton(QStringLiteral("Aceptar"), this)), m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmSelectGridModel"));
    setWindowTitle(QStringLiteral("Modelos Disponibles"));
    resize(520, 320);
    m_source->SetDataSet(m_query);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->SetDataSource(m_source);
    m_grid->OnDblClick = [this](TkxCustomDBGrid*) { accept(); };
    m_ok->setObjectName(QStringLiteral("btnAceptar"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
}

TfrmSelectGridModel::~TfrmSelectGridModel() = default;

bool TfrmSelectGridModel::SelectGridModel(TkxConnection* connection, const QString& windowClassName, QObject* gridLayout)
{
    // The dialog can be used again, so the previous result is closed before the connection and the
    // SQL are replaced.
    m_query->Close();
    m_query->SetConnection(connection);
    // The left joins keep layouts whose user or company has no matching row; their names then come
    // back null.
    m_query->SetSQLText(QStringLiteral(
        "SELECT U.Id as IDUsuario, U.Nombre as NombreUsuario, E.Id as IDEmpresa, E.Nombre as NombreEmpresa, MU.V_Object\n"
        "FROM _ModulesUser MU\n"
        "LEFT JOIN USUARIOS U ON (MU.Usr = U.Id)\n"
        "LEFT JOIN EMPRESA E ON (MU.Empresa = E.Id)\n"
        "WHERE MU.ID = :PARAM_ID AND MU.VarName = 'Grid'\n"
        "ORDER BY MU.Empresa, U.Nombre"));
    m_query->ParamByName(QStringLiteral("PARAM_ID")).SetValue(windowClassName);
    m_query->Open();
    // An empty list is still shown, and accepting it counts as a cancel: gridLayout stays
    // untouched.
    if (exec() != QDialog::Accepted || m_query->IsEmpty()) return false;
    TextToComponent(m_query->FieldByName(QStringLiteral("V_Object"))->AsString(), gridLayout);
    return true;
}
