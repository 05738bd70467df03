// The company editor (TGN901B, "Datos Empresa"): the company row of
// Empresa and every company option as one property sheet in groups:
// masters' own rows, then the rows of each area's settings loader
// (masters/qzOpcionesEmpresa.h), read and written as the loaders do. It
// edits the open company (EditCompany, with "Borrar" to delete it) or
// creates a new one (CreateCompany). The rules behind it (rights, checks,
// the save in one transaction with the chart of accounts) are
// masters/pcEditorEmpresa.h.
#pragma once

#include "masters/qzOpcionesEmpresa.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class TkxConnection;
class TkxDataSheet;
class TkxDataSheetNode;

namespace masters {

class TpcEditorEmpresa;

class TGN901B : public QDialog {
    Q_OBJECT
public:
    // Works on `connection` (nullptr: a connection of its own on the
    // program's database).
    explicit TGN901B(QWidget* parent = nullptr, TkxConnection* connection = nullptr);
    ~TGN901B() override;

    // The company to edit; the caller sets it to CurrentCompany.
    int Empresa = 0;

    // Edits company Empresa; true when closed with OK. Only administrators.
    bool EditCompany();
    // Creates a company; true when created. The first company cannot be
    // cancelled.
    bool CreateCompany(bool firstCompany);
    // Fill the window for EditCompany or CreateCompany without showing it.
    void PrepareEdit();
    void PrepareCreate(bool firstCompany);

    // After the window closed: the chart of accounts changed (analytics or
    // chart levels switched and confirmed), or the company was deleted.
    bool ChartChanged() const { return m_chartChanged; }
    bool Deleted() const { return m_deleted; }
    bool Creating() const { return m_creating; }

    TkxDataSheet* Sheet() const { return m_sheet; }
    // The row of a key (a parameter name, or "ID", "Nombre", "NIF",
    // "PeriodoProtegido"); raises when there is none.
    TkxDataSheetNode* Row(const QString& key) const;
    TpcEditorEmpresa& Editor() const { return *m_editor; }
    QPushButton* DeleteButton() const { return m_btnBorrar; }

    // "Aceptar": commits the value being typed, runs the checks and the
    // confirmations of the close, saves, and closes with OK. Check failures
    // raise (EStop) and the window stays open; a declined confirmation
    // returns silently.
    void PressOk();
    // "Cancelar": the first company cannot be left uncreated.
    void PressCancel();
    // "Borrar": the restricted-area check, two confirmations, the deletion.
    void PressDelete();

    // The dialogs of other libraries, installed by the program: the
    // password entry (caption → password; false when cancelled) and the
    // restricted-area check for a login (raises to refuse). Without them
    // the certificate password cannot be typed and deleting is refused.
    using TPasswordDialog = std::function<bool(const QString& caption, QString& password)>;
    using TRestrictedCheck = std::function<void(const QString& login)>;
    static TPasswordDialog& PasswordDialogHook();
    static TRestrictedCheck& RestrictedCheckHook();
    // The analytic groups' dialog of the library of the accounts, which
    // installs it when it registers: the groups ("6;7") shown, the groups
    // chosen on OK, nothing when cancelled. Without it the "Grupos" button
    // does nothing.
    using TAnalyticGroupsDialog = std::function<std::optional<QString>(const QString& groups)>;
    static TAnalyticGroupsDialog& AnalyticGroupsDialogHook();

    // Run after a save: the main window re-reads the open company.
    std::function<void()> OnReloadCompany;

    // The button handlers of the certificate rows (the file dialog, then
    // the password) and of the colour.
    void AskCertificatePassword();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void reject() override;

private:
    void BuildSheet();
    void FillSheet();
    void WriteList();
    bool CloseQuery();
    void SetHandlers();
    void RememberFirstValues();

    std::unique_ptr<TpcEditorEmpresa> m_editor;
    // The option of each row, by key.
    QHash<QString, TOpcionEmpresa> m_opciones;
    TkxDataSheet* m_sheet = nullptr;
    QPushButton* m_btnAceptar = nullptr;
    QPushButton* m_btnCancelar = nullptr;
    QPushButton* m_btnBorrar = nullptr;
    QString m_certPassword; // as stored (sealed)
    int m_firstNiveles = 5;
    int m_firstLongitud = 8;
    bool m_firstAnalitica = false;
    bool m_creating = false;
    bool m_firstCompany = false;
    bool m_chartChanged = false;
    bool m_deleted = false;
    bool m_activateAnalytics = false;
    bool m_asking = false;
    bool m_positionRestored = false;
};

} // namespace masters
