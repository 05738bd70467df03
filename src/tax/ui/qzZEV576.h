// "Envío Facturas al SII" (ZEV576, Impuestos › SII › Envío Facturas): the
// registration dates ("Fecha Registro": one of the nine "Hasta ..."
// choices, a date or a range; the row's button opens "Calendario"), the
// book, the kind of communication and the agency's state; "Buscar" checks
// the company's enrolment and the draft entries with invoices, remembers
// the dates for this user and lists the invoices pending for the agency
// (TqzZEV576L), modally, a new list each time.
//
// TqzZEV576L "Facturas Pendientes de Enviar al SII del ...": the pending
// invoices of the sender (TqzZEVEnvioSII) with their states and the
// agency's last complaint ("Incidencia", in maroon). "SII › Enviar" (F10)
// sends the selected rows, one call each, or the whole list; "NIF ›
// Verificar NIF en Agencia Triburaria" (Ctrl+N) checks the counterpart of
// the current row; "Factura › Visualizar" (or opening the row) shows the
// invoice in its book's window, "Factura › Histórico Envíos" its
// submissions (TqzZEV561LS).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"
#include "framework/windows/kxModulGrid.h"

#include <QDate>

namespace accounting {
class TdcZEVFacturasCab;
}

namespace tax {

class TqzZEVEnvioSII;

class TqzZEV576 : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;
};

class TqzZEV576L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzZEV576L(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV576L() override;
    void mfOnCreate() override;
    void Navigate(int kind) override {}
    void OpenRecord() override;
    void GridDblClick() override { OpenRecord(); }

    // Lists the invoices pending of the filter (indexes of the choice lists).
    void Buscar(int libro, int tipoComunicacion, int estadoHacienda, const QDate& desde, const QDate& hasta);
    // "Enviar": the selected rows, else the whole list.
    void Enviar();
    void VerificarNIF();
    void Visualizar();
    void HistoricoEnvios();

    TqzZEVEnvioSII* Envio() const { return m_envio.get(); }
    accounting::TdcZEVFacturasCab* dcCab = nullptr;

private:
    // Reads the current row's invoice into dcCab; false when the list is
    // empty or the invoice is gone.
    bool LeerFactura();
    Variant ClaveFila() const;
    std::unique_ptr<TqzZEVEnvioSII> m_envio;
};

} // namespace tax
