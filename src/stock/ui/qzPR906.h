// "Leer Datos Lector" (PR906): the pallet reader of the transfers' "Palets"
// ("Importar de Lector", Alt+F6; never opened by class name). "&Iniciar"
// runs the reader's download program of this computer (as PR900), reads a
// copy of the data file ("00" + the SSCC, the count), looks each pallet up
// among production's pallets and matches it to the caller's lines, and
// shows the readings in "Resultado Lectura Datos" (PR906R, incidences in
// red, "Conforme" accepts them). The data file itself stays where it is.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "stock/stockLectores.h"
#include "stock/ui/stockLectoresUi.h"

namespace stock {

class TqzPR906 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;

    // The document's lines, set by the caller before it shows the window.
    QList<TLineaDocumentoPalet> Lineas;
    // After OK: the readings, sorted by SSCC, the duplicates after.
    const TResultadoPalets& Resultado() const { return m_resultado; }
    int LimiteProgramaMs = 5 * 60 * 1000;

private:
    TResultadoPalets m_resultado;
};

// "Resultado Lectura Datos": the pallets read; "Conforme" accepts them.
class TqzPR906R : public TqzResultadoLector {
    Q_OBJECT
public:
    explicit TqzPR906R(QObject* caller = nullptr, bool embedded = false);
};

} // namespace stock
