// The dialogs of a transfer that write beyond it, both opened by the
// transfer window on its transfer: "Duplicar Traspaso" (TqzPR335D: the new
// date and, under "Destino (Opcional)", the series letter, centre,
// warehouses and company of the copy) and "Generar Entrada a otra Empresa"
// (TqzPR335EX: the company whose "Entrada Directa" journal receives the
// goods). "Aceptar" runs the process (puTraspasosEmpresas.h) and tells its
// result; the choices but the date are kept per user.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace stock {

class TqzPR335D : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    void SetNumero(const QString& numero) { m_numero = numero; }
    // The number of the copy made (empty when none).
    const QString& NuevoNumero() const { return m_nuevo; }

private:
    QString m_numero;
    QString m_nuevo;
};

class TqzPR335EX : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void Execute() override;
    void SetNumero(const QString& numero) { m_numero = numero; }
    const QString& NumeroEntrada() const { return m_entrada; }

private:
    QString m_numero;
    QString m_entrada;
};

} // namespace stock
