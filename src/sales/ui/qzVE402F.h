// "Opciones Factura PDF" (VE402F): the PDF and e-mail options of the
// invoices of an invoicing run, and the routine that writes the PDF of one
// invoice and mails it. The rows: "Carpeta Destino" (the user's documents
// folder, then the folder stored for the user; its button opens the folder
// browser), the e-invoice kind of the invoices to make ("Tipo eFactura",
// "PDF" proposed), "Enviar" (yes), "Generar en Lotes de" (10, then the
// user's; below 1 it becomes 1) and "Parámetros" (its button opens the
// e-mail texts of invoices, "FacturaV"). OK closes the window and stores
// the folder and the batch size for the user.
//
// GenerarPDFFacturas is the batch the list of generated invoices runs: the
// invoices of the chosen kind, each through GenerarPDFFactura; when
// sending, before each further batch of "Generar en Lotes de" invoices the
// question "¿Generar el siguiente lote de "e-mails"?" (No ends the batch).
#pragma once

#include "framework/data/kxExecut.h"
#include "framework/reports/ui/kxModulOptions.h"
#include "sales/ui/qzVE402I.h"

#include <functional>

namespace sales {

class TqrFacturasVentas;

class TqzVE402F : public TkxModuleOptionsForm {
    Q_OBJECT
public:
    using TkxModuleOptionsForm::TkxModuleOptionsForm;

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void Execute() override;

    QString Carpeta() const;
    QString TipoEFactura() const;
    bool EnviarPorEmail() const;
    int EmailLotes() const;

    // The folder browser on "Carpeta Destino": a chosen folder replaces it.
    void SeleccionarCarpeta();
    // The e-mail texts of invoices ("Tabla Texto Emails" on "FacturaV").
    void EditarTextosEmail();

    // Writes the PDF of invoice `numero` in `formato` into the folder as
    // "Factura " + number + " - " + the company without its trailing full
    // stop (a name made safe for the folder); with "Enviar" yes mails it to
    // `email` with the invoice texts of `idioma` ("%DOCUMENTO%" replaced by
    // the number) and the subject text + " " + number + " - " + the company
    // as stored. The default texts of "FacturaV" are written first when
    // there are none. Returns the file written.
    QString GenerarPDFFactura(const QString& numero, const QString& email, const QString& formato, const QString& idioma);
    // The batch over the invoices of a run (see above); the numbers made,
    // each also told to `hecha` as soon as its PDF is written (and mailed).
    QStringList GenerarPDFFacturas(const QList<TFacturaGenerada>& facturas,
                                   const std::function<void(const QString& numero)>& hecha = {});

    // The mail path, replaceable (tests): by default the user's mail
    // setting (SendEMail).
    std::function<void(const TkxMailMessage& mensaje)> EnviarEmail;

    TqrFacturasVentas* Informe() const { return m_informe; }

private:
    TqrFacturasVentas* m_informe = nullptr;
};

} // namespace sales
