// Unit kxDlgAskName: the small "Nombre" dialog that asks the name of a new
// view or the name to save a view under.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TkxFormDlgAskName : public QDialog {
    Q_OBJECT
public:
    explicit TkxFormDlgAskName(QWidget* parent = nullptr);
    ~TkxFormDlgAskName() override;

    // In and out.
    QString Name;
    // False for views: "Aceptar" with an empty (trimmed) name is refused.
    bool AllowEmpty = false;

    QLabel* Label = nullptr;      // "Nombre"
    QLineEdit* Edit = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Shows the dialog modally; Name := the edit text; true on "Aceptar".
    bool Run();
    // The refusal text for an empty name: "El " + label + " no puede quedarse en blanco".
    QString EmptyMessage() const;

    void done(int result) override;
};
