// "Envío Pagos/Cobros al SII (Criterio de Caja)" (ZEV576PC, Impuestos › SII
// › Envío Pagos/Cobros (C. Caja)): the registration dates ("Fecha
// Registro", a date choice, one date or a range, kept as the user's value,
// "Hasta hace 4 días" the first time; its button opens the date-range
// picker) and the book ("Libro": "Todos", "Recibidas", "Emitidas");
// "Buscar" opens the list of the payments and collections still to send
// (TqzZEV576PCL) modally. There "SII › Enviar" (F10) sends them all: the
// accepted ones leave the list, the others keep what the agency or the
// program said of them in "Incidencia", in maroon; opening a row opens its
// book invoice.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"

#include <QDate>

#include <memory>

namespace tax {

class TqzZEVEnvioSIIPagosYCobros;

class TqzZEV576PC : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;
};

class TqzZEV576PCL : public TkxModuleFormGrid {
    Q_OBJECT
public:
    TqzZEV576PCL(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV576PCL() override;
    void mfOnCreate() override;
    void Navigate(int) override {}
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }
    void DataSetChanged() override;

    // Loads the pending movements of the book (0 both, 1 received, 2
    // issued) and dates under the progress window.
    void Buscar(int libro, const QDate& desde, const QDate& hasta);
    // "Enviar": every pending movement of the filter.
    void Enviar();
    TqzZEVEnvioSIIPagosYCobros* Envio() const { return m_envio.get(); }

private:
    void Colores();

    std::unique_ptr<TqzZEVEnvioSIIPagosYCobros> m_envio;
};

} // namespace tax
