/*
 * Shows the postcodes in a grid and imports them from a file. The menu calls ImportarAction, which
 * hands the file to Importar, and that ends by reading the grid again through OpenData.
 */
#include "masters/ui/qzGN039.h"

#include "masters/dmAuxiliaresGeo.h"
#include "masters/ui/qzImportarZEV.h"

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
    RunImportAction(*this, QStringLiteral("CodigosPostales.txt"), [this](const QString& file) { Importar(file); });
}

void TqzGN039::Importar(const QString& fileName)
{
    // The import callback holds fileName by reference, so it has to run before Importar returns.
    ImportWithProgress([&](const TGeoProgress& progress) { ImportCodigosPostales(*Connection(), fileName, progress); },
                       [this] { OpenData(); });
}

} // namespace masters
