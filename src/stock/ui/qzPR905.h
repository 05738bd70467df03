// "Exportar Productos al Lector" (PR905, Almacén › Utilidades › Exportar al
// Lector EAN): writes the company's products for the hand-held reader
// (stockLectores.h: one fixed-width Windows-1252 line a product) to the
// file of "Fichero Datos", kept per user, and then runs the reader's
// loading program of "Programa Lector" with the file as its argument. The
// program is a setting of this computer, shown to everyone and changed only
// by an administrator; an empty one only writes the file. Each row's
// button opens the file dialog; the program runs under the progress window
// with "Cancelar".
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace stock {

class TqzPR905 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    // The products written by the last run.
    int Escritos() const { return m_escritos; }

private:
    int m_escritos = 0;
};

} // namespace stock
