// The dialogs of a purchase delivery note that pass its goods on, opened by
// the note window by class name with the note's number as link value and
// shown modally: "Crear Traspaso" (TqzPV302T: the date, series and
// destination warehouse of a transfer out of the note's warehouse; a note
// already linked is asked about before the dialog shows, and after
// "Aceptar" the transfer window opens modally on the new transfer) and
// "Exportar a otra Empresa" (TqzPV302ED: the company, 0 the current one,
// whose "Entrada Directa" journal receives the goods). Both work on a
// connection of their own and keep their last warehouse or company per
// user (pcDocumentosAlbaranCompra.h has the rules).
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace purchases {

class TqzPV302T : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    // The note of the link value: declined when it is linked already and
    // the user answers No (a silent stop, the dialog not shown).
    void PrepareShow() override;
    void Execute() override;
    // Prepares and shows the dialog modally for the note.
    int Open(const QString& numero);
    // The transfer made (empty when none).
    const QString& NumeroTraspaso() const { return m_traspaso; }

private:
    QString m_numero;
    QString m_traspaso;
};

class TqzPV302ED : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;
    void mfOnCreate() override;
    void LoadUserSettings() override;
    // The note is the one set, else the link value.
    void PrepareShow() override;
    void Execute() override;
    void SetAlbaran(const QString& numero) { m_numero = numero; }
    const QString& NumeroEntrada() const { return m_entrada; }

private:
    QString m_numero;
    QString m_entrada;
};

} // namespace purchases
