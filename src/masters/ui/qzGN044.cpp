#include "masters/ui/qzGN044.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "masters/dmAuxiliaresBancos.h"
#include "masters/ui/qzImportarZEV.h"

#include <QApplication>
#include <QMenu>

namespace masters {

void TqzGN044::mfOnCreate()
{
    m_bancos = CreateDataComponent<TdcBancosBIC>(this, Connection());
    DataSets().Add(m_bancos->Query());
    SetDataSet(m_bancos->Query());
    SetDefaultColumns(QStringLiteral("CodigoBIC;CodigoEntidadEs;Nombre"));
    SetTitle(QStringLiteral("Tabla Bancos (BIC)"));
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Importar"), acciones, 0, QStringLiteral("actImportar"), QString(), [this] { ImportarAction(); });
}

void TqzGN044::OpenData()
{
    m_bancos->SelectAll(QStringLiteral("CodigoBIC"));
}

void TqzGN044::ImportarAction()
{
    try {
        PostPendingChanges();
        const QString file = ChooseImportFile(QStringLiteral("BIC.txt"));
        if (file.isEmpty()) return;
        Importar(file);
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

void TqzGN044::Importar(const QString& fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ModuleStatusBar().BeginProcess();
    struct Restore {
        TqzGN044* w;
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
    ImportBancosBIC(*Connection(), fileName, progress);
}

} // namespace masters
