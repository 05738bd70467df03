// The window "Puesta a cero": deletes the movements of the current company,
// all of them or those of one document series, when a company goes live
// after a trial period; masters and parameters stay. It asks the database
// password again and works on a connection of its own.
#pragma once

#include "framework/windows/kxModulsForm.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TkxConnection;

namespace app {

class TqzGN903 : public TkxModuleForm {
    Q_OBJECT
public:
    using TkxModuleForm::TkxModuleForm;
    ~TqzGN903() override;

    QLabel* lblExplicacion = nullptr;
    QLabel* lblAdvertencia = nullptr;
    QComboBox* cmbSerie = nullptr;   // "Todas", then "A" to "Z" (series 1 to 26)
    QLineEdit* edtClau = nullptr;
    QPushButton* btnBorrar = nullptr;

    void mfOnCreate() override;

    // The button: the connection with the typed password, the questions,
    // then DeleteMovements and "Proceso Finalizado."; the window closes.
    void btnBorrarClick();
    // Deletes the movements of the current company (series 0: all), the
    // status bar naming each table; an error of a table is shown and the
    // next one follows.
    void DeleteMovements(int series);

    TkxConnection* Connection() const { return m_connection.get(); }

private:
    std::unique_ptr<TkxConnection> m_connection;
};

} // namespace app
