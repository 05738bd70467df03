/*
 * Lists the database server's sessions in a grid and lets the user see a session's statement or
 * end a session. mfOnCreate creates the in-memory component m_sessions, binds its dataset to the
 * grid and adds the two menu actions, then calls ReloadData. ReloadData refills the component from
 * the server and widens the columns to fit. Both actions work on the dataset's current row, so
 * they follow the line selected in the grid.
 */
#include "app/ui/qzGN907.h"

#include "app/pcSesiones.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>

namespace app {

// The base class runs first, while m_sessions is still null, which is why the other methods test
// it before use. The data is loaded last, when dataset, grid and menu are in place.
void TqzGN907::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Sesiones Activas del Servidor"));
    SetDefaultColumns(QStringLiteral("ProgramName;DBName;HostName;CPUTime;BlockByID;Status;ID;LastBatch"));
    m_sessions = CreateMemoryDataComponent<TdcSesionesSQLServer>(this, QStringLiteral("dcSesionesSQLServer"));
    TDataSet* ds = m_sessions->DataSet();
    ds->SetReadOnly(true);
    DataSets().Add(ds);
    SetDataSet(ds);
    SetGridDataSet(ds);
    SetGridMode(1);

    QMenu* menu = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Mostrar Comando SQL.."), menu, 0, QStringLiteral("actMostrarComandoSQL"), QString(),
              [this] { ShowSessionSQL(); });
    AddAction(QStringLiteral("Cerrar Sesión (Kill)..."), menu, 0, QStringLiteral("actCerrarSesion"), QString(),
              [this] { KillSession(); });

    TkxConnection* connection = Connection();
    // Without server sessions the window still opens, but an explanation goes above the grid and
    // the menu's actions are disabled.
    if (connection && !HasServerSessions(*connection)) {
        lblSinSesiones = new QLabel(kNoServerSessionsText, ClientArea());
        lblSinSesiones->setObjectName(QStringLiteral("lblSinSesiones"));
        lblSinSesiones->setWordWrap(true);
        lblSinSesiones->setContentsMargins(8, 8, 8, 8);
        if (auto* box = qobject_cast<QBoxLayout*>(ClientArea()->layout())) box->insertWidget(0, lblSinSesiones);
        for (QAction* action : menu->actions()) action->setEnabled(false);
    }
    ReloadData();
}

void TqzGN907::ReloadData()
{
    TkxConnection* connection = Connection();
    if (!m_sessions || !connection) return;
    TkxHourglass hourglass;
    m_sessions->Refresh(*connection);
    WidenColumnsToTexts();
}

// The base class may bring back stored column widths that are too narrow for the present texts, so
// the widening is repeated afterwards.
void TqzGN907::LoadUserSettings()
{
    TkxModuleFormGrid::LoadUserSettings();
    WidenColumnsToTexts();
}

// Widens string columns to their longest text and never narrows one. With a column of 80 px, a
// text of 120 px asks for 126 and the column gets it; a text of 50 px asks for 56 and the 80 stay.
void TqzGN907::WidenColumnsToTexts()
{
    TkxDBGrid* grid = Grid();
    TDataSet* ds = m_sessions ? m_sessions->DataSet() : nullptr;
    if (!grid || !ds) return;
    const TCursorInspect rows(ds);
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumn* column = grid->Columns()[i];
        const TField* field = column->Field();
        if (!field || field->DataType() != TFieldType::String) continue;
        const QFontMetrics metrics(column->Font());
        int width = column->Width();
        // 2 px of margin each side and the grid line.
        for (int row = 0; row < rows.Count(); ++row)
            width = std::max(width, metrics.horizontalAdvance(rows.Value(row, field).ToString()) + 6);
        if (width != column->Width()) column->SetWidth(width);
    }
}

void TqzGN907::ShowSessionSQL()
{
    TDataSet* ds = m_sessions ? m_sessions->DataSet() : nullptr;
    TkxConnection* connection = Connection();
    if (!ds || !connection || ds->IsEmpty()) return;
    // The statement is asked from the server at this moment, not taken from the list. The session
    // may have finished since the last refresh, and the empty answer then leads to the warning.
    const QString text = SessionCommand(*connection, ds->FieldByName(QStringLiteral("ID"))->AsInteger());
    if (!text.isEmpty())
        ShowMessageKind(text, QString(), TMsgDlgType::mtInformation);
    else
        ShowWarning(QStringLiteral("No es posible mostrar porque la sesión ya no tiene ningún comando SQL en ejecución"));
}

void TqzGN907::KillSession()
{
    TDataSet* ds = m_sessions ? m_sessions->DataSet() : nullptr;
    TkxConnection* connection = Connection();
    if (!ds || !connection || ds->IsEmpty()) return;
    const int id = ds->FieldByName(QStringLiteral("ID"))->AsInteger();
    const QString program = ds->FieldByName(QStringLiteral("ProgramName"))->AsString();
    // Sessions of other programs are refused before the question is put, so that only this
    // program's own sessions can be ended here.
    if (!IsProgramSession(program)) {
        ShowWarning(NotProgramSessionText());
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("¿Confirma que desea Cerrar la sesión: ") + QString::number(id))) return;
    // The prefix app:: reaches the free function, which this method's name would otherwise hide.
    app::KillSession(*connection, id, program);
    ReloadData();
}

} // namespace app
