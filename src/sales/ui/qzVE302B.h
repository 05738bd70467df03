// "Imprimir Albarán" (VE302B): the print options of one sales delivery note.
// Opened with the note's number as link value (the note window's
// "Albarán..."), it reads the note and proposes the customer's print format
// (else the series'), its e-mail address and language, and whether the note
// prints valued ("Valorar Albaran", the note's ValorarAlbaran). A changed
// "Valorar Albaran" is stored in the note before any output, whatever
// happens to the output. The buttons print (the company's copies of
// delivery notes plus the customer's extra ones proposed in the printer
// dialog), preview, or preview and then write the PDF named "Albaran ",
// number, " - " and the company (without its trailing full stop), signed or
// e-mailed as asked. Any completed output closes the window with OK.
#pragma once

#include "framework/reports/ui/kxModulOptions.h"

namespace sales {

class TqrAlbaranesVentas;

class TqzVE302B : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void Execute() override;

    // The customer's format (else the series'), extra copies, e-mail
    // address and language; the note to print.
    void SetDocumento(int serie, int cliente, const QString& numero);
    // The note's ValorarAlbaran, shown in "Valorar Albaran".
    void SetValorar(bool valorar);
    // Creates the report once; gives it the format and the number; no
    // printer chosen.
    void PrepararInforme();

    QString Formato() const;
    bool Valorar() const;
    const QString& Numero() const { return m_numero; }
    int CopiasCliente() const { return m_copiasCliente; }
    // The report, once made (owned by the window).
    TqrAlbaranesVentas* Informe() const { return m_informe; }

private:
    // "Valorar Albaran" into the note when it differs from what it holds.
    void GuardarValorar();

    TqrAlbaranesVentas* m_informe = nullptr;
    QString m_numero;
    int m_copiasCliente = 0;
    bool m_valorar = true;
};

} // namespace sales
