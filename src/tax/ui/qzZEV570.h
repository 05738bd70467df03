// "Declaración 349" (ZEV570, Impuestos › Declaración › Declaración 349):
// the period (TqzZEV570, kept as the user's value; a month, a quarter or
// the year), "Seguir >" opens the declared list (TqzZEV570L) modally: one
// row per intra-community operator and key and one per rectifying
// invoice, a double click showing the invoices of a key A or E row in the
// book's listing; "Acciones › Generar Archivo 349" asks the declarant
// data and the file (TqzZEV570M, "Generar Modelo 349") and writes it.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"

#include <functional>

namespace tax {

class TNUR349;

class TqzZEV570 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
};

class TqzZEV570L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    void mfOnCreate() override;
    // Computes the list of the period and shows it.
    void SetPeriodo(const QString& periodo);
    void GridDblClick() override;
    // "Generar Archivo 349".
    void GenerarArchivo();
    TNUR349* Modelo() const { return m_modelo; }

private:
    TNUR349* m_modelo = nullptr;
    QString m_periodo;
};

class TqzZEV570M : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
    // The year and code of the period ("0A" for the year) and the file
    // name proposed; a period that is no month, quarter or year stops.
    void SetPeriodo(const QString& periodo);
    // The end message and its options (mail, open the folder, leave).
    void FinArchivo(const QString& fichero);
    // The chosen file; empty while none was chosen.
    const QString& Fichero() const { return m_fichero; }

private:
    QString m_carpeta;
    QString m_nombre;
    QString m_fichero;
};

} // namespace tax
