/*
 * Lists the banks from one component's query and lets the user load more from a file. The menu
 * action goes through ImportarAction, which obtains the file name and passes it to Importar; that
 * one loads the file and refreshes the grid through OpenData.
 */
#include "masters/ui/qzGN044.h"

#include "masters/dmAuxiliaresBancos.h"
#include "masters/ui/qzImportarZEV.h"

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
    RunImportAction(*this, QStringLiteral("BIC.txt"), [this](const QString& file) { Importar(file); });
}

void TqzGN044::Importar(const QString& fileName)
{
    // The import writes through the connection rather than the grid's query, so the rows must be
    // read again to show up.
    ImportWithProgress([&](const TGeoProgress& progress) { ImportBancosBIC(*Connection(), fileName, progress); },
                       [this] { OpenData(); });
}

} // namespace masters
