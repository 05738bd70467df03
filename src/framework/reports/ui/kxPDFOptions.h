// The two option dialogs of a PDF that a report makes: TkxPDFOptions
// ("Generar PDF", asked before a document is printed to PDF: the folder,
// signing, and whether and to whom it is e-mailed) and
// TkxPDFOptionsEmailReport ("Enviar PDF", shown after a page report made a
// PDF to be mailed: signing and the address; on OK it signs and sends).
// Both keep per user, under the document kind followed by the row name,
// the folder and the signing flag, and open the e-mail texts of the kind
// from their "Parámetros" row.
#pragma once

#include "framework/data/kxVariant.h"
#include "framework/windows/kxModulsStore.h"

class QPushButton;
class TkxDataSheet;
class TkxDataSheetNode;

// The base of both: a sheet of option rows over "Aceptar" and "Cancelar".
class TkxPDFOptionsBase : public TkxModuleStoreForm {
    Q_OBJECT
public:
    TkxPDFOptionsBase(QObject* owner, const QString& documentKind, const QString& className);

    QString DocumentKind;
    TkxDataSheet* Sheet = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // A row by name (ENodeError when absent).
    TkxDataSheetNode* Row(const QString& name) const;
    Variant RowValue(const QString& name) const;
    QString RowString(const QString& name) const;
    bool RowBool(const QString& name) const;
    void SetRowValue(const QString& name, const Variant& value);

    // What OK does; the click runs it and hands an error to the program's
    // exception handler (the dialog then stays open).
    virtual void Accept() = 0;

protected:
    // The "eMail" group with its "Parámetros" row at the end; the caller adds
    // the rows between.
    TkxDataSheetNode* AddEmailGroup();
    void AddParametersRow(TkxDataSheetNode* group);
    void AddSignRow();
    // The variable of this user under the document kind and the row name.
    QString VariableName(const QString& row) const { return DocumentKind + row; }
};

class TkxPDFOptions : public TkxPDFOptionsBase {
    Q_OBJECT
public:
    TkxPDFOptions(QObject* owner, const QString& documentKind);

    // After the inherited load: the folder and the signing flag of the kind.
    void LoadUserSettings() override;
    // Modal result OK, then the folder and the signing flag stored.
    void Accept() override;

    // The folder browser of the "Carpeta" row's button (a cancel leaves the
    // row as it was).
    void BrowseFolder();
};

class TkxPDFOptionsEmailReport : public TkxPDFOptionsBase {
    Q_OBJECT
public:
    TkxPDFOptionsEmailReport(QObject* owner, const QString& documentKind);

    QString FileName;       // the PDF
    QString Language;       // of the e-mail texts; may be empty
    QString DefaultSubject; // empty unless the caller sets it

    void LoadUserSettings() override;
    // Signs the PDF when "Firmar" is on, sends it with the report's texts
    // of the kind, stores "Firmar", modal result OK. A signing error stops
    // before anything is sent or stored.
    void Accept() override;
};
