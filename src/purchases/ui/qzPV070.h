// "Importar Proveedores" (PV070) and "Importar Dir. Pago Proveedores"
// (PV072, qzPV072.h): a text file read into the suppliers or their payment
// accounts through a structure file (ImportarFicheroProveedores). The
// group "Datos Importación" holds "Fichero a Importar" and "Estructura",
// each kept per user and chosen with its file dialog; "&Estrucura" opens
// the structure wizard on the file ("Crear...", "Modificar..."). The start
// button imports, showing each row's key, then the count and
// " Registros Importados.".
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "purchases/puImportarProveedores.h"

class QMenu;
class TkxDataSheetNode;

namespace purchases {

class TqzImportacionProveedores : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    TqzImportacionProveedores(QObject* caller, bool embedded, TImportacionProveedores kind, const QString& title);

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;

    // "Crear..." (`modificar` false) and "Modificar...": the structure
    // wizard on the file to import (none yet: "Primero debe indicar que
    // fichero se debe Importar").
    void Estructura(bool modificar);

    TkxDataSheetNode* Fichero() const;
    TkxDataSheetNode* EstructuraRow() const;
    QMenu* mnuEstructura = nullptr;

private:
    void GuardarFilas();

    TImportacionProveedores m_kind;
    QString m_title;
};

class TqzPV070 : public TqzImportacionProveedores {
    Q_OBJECT
public:
    explicit TqzPV070(QObject* caller = nullptr, bool embedded = false);
};

} // namespace purchases
