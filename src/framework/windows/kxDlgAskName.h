// The small name dialog of saved views and designs ("Nueva Vista", "Guardar
// Vista como", "Cambiar Nombre de la Vista"): a caption set by the caller,
// the label "Nombre", the edit edtNewName and the buttons "Aceptar" and
// "Cancelar". With AllowBlank off, "Aceptar" on a name that is empty after
// trimming is refused with "El Nombre no puede quedarse en blanco" and the
// dialog stays open.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

class TkxFormDlgAskName : public QDialog {
    Q_OBJECT
public:
    explicit TkxFormDlgAskName(QWidget* parent = nullptr);

    bool AllowBlank = true;
    QString Name;
    QLabel* Label() const { return m_label; }
    QLineEdit* edtNewName() const { return m_edit; }

    // Puts Name into the edit, shows the dialog modally and copies the edit
    // back into Name; true when closed with "Aceptar".
    bool Execute();

    void accept() override;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};

// Asks a view or design name that may not be blank; name holds the
// proposal and receives the answer. false when cancelled. Tests replace the
// dialog through the hook (empty: the dialog is shown).
bool AskName(const QString& caption, QString& name);
std::function<bool(TkxFormDlgAskName&)>& AskNameHook();
