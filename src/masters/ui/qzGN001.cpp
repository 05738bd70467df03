/*
 * Shows the countries in a grid fed by one data component and reloads them after an import. The
 * menu action goes through RunImportAction, which receives Importar as a callback.
 */
#include "masters/ui/qzGN001.h"

#include "framework/windows/kxHourglass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/ui/qzImportarZEV.h"

#include <QApplication>
#include <QMenu>

namespace masters {

namespace {

// The hourglass while it lives.
} // namespace

void TqzGN001::mfOnCreate()
{
    m_paises = CreateDataComponent<TdcPaises>(this, Connection());
    DataSets().Add(m_paises->Query());
    SetDataSet(m_paises->Query());
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion;CodigoFiscal;"));
    SetTitle(QStringLiteral("Paises"));
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Importar"), acciones, 0, QStringLiteral("actImportar"), QString(), [this] { ImportarAction(); });
}

void TqzGN001::OpenData()
{
    m_paises->SelectAll(QStringLiteral("Codigo"));
}

void TqzGN001::ImportarAction()
{
    RunImportAction(*this, QStringLiteral("Paises.txt"), [this](const QString& file) { Importar(file); });
}

void TqzGN001::Importar(const QString& fileName)
{
    TkxHourglass wait;
    m_paises->DisableControls();
    // Runs after success and failure alike. The rows are read while the controls are still
    // disabled, so the grid sees only the finished list. An exception leaving a destructor would
    // end the program, hence the catch; EnableControls stands after it to balance DisableControls
    // even when the reading fails.
    struct Restore {
        TqzGN001* w;
        ~Restore()
        {
            try {
                w->Paises()->SelectAll(QStringLiteral("Codigo"));
            } catch (...) {
            }
            w->Paises()->EnableControls();
        }
    } restore{this};
    ImportPaises(*Connection(), fileName);
}

} // namespace masters
