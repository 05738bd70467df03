#include "masters/ui/qzGN039.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/ui/qzImportarZEV.h"

#include <QApplication>
#include <QMenu>

namespace masters {

void TqzGN039::mfOnCreate()
{
    m_postales = CreateDataComponent<TdcCodigosPostales>(this, Connection());
    DataSets().Add(m_postales->Query());
    SetDataSet(m_postales->Query());
    SetDefaultColumns(QStringLiteral("Pais;Codigo;Poblacion;Estado"));
    SetTitle(QStringLiteral("Codigos Postales"));
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Importar"), acciones, 0, QStringLiteral("actImportar"), QString(), [this] { ImportarAction(); });
}

void TqzGN039::OpenData()
{
    m_postales->SelectAll(QStringLiteral("Pais, Codigo"));
}

void TqzGN039::ImportarAction()
{
    try {
        PostPendingChanges();
        const QString file = ChooseImportFile(QStringLiteral("CodigosPostales.txt"));
        if (file.isEmpty()) return;
        Importar(file);
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

void TqzGN039::Importar(const QString& fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ModuleStatusBar().BeginProcess();
    struct Restore {
        TqzGN039* w;
        ~Restore()
        {
            ModuleStatusBar().EndProcess();
            QApplication::restoreOverrideCursor();
            try {
                w->OpenData();
            } catch (...) {
            }
        }
    } restore{this};
    TGeoProgress progress;
    progress.Start = [](int total, const QString& task) {
        ModuleStatusBar().SetProcessCount(total);
        ModuleStatusBar().SetProcessTask(task);
    };
    progress.Step = [] { ModuleStatusBar().StepProcess(); };
    ImportCodigosPostales(*Connection(), fileName, progress);
}

} // namespace masters
