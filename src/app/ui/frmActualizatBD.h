// The database upgrade wizard (system command SI054 and the version check
// at start-up): a warning, an offer to back the database up first, a
// confirmation, and the run, whose progress and errors go to its log. The
// run applies the revisions of the database script (app/kxBDScript.h) and,
// when the version number changed, the steps of app/frmActualizatBDSteps.h.
#pragma once

#include "framework/windows/kxModuls.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace app {

class TkxBDScript;

class TqzActualizarBD : public TkxModuleForm {
public:
    explicit TqzActualizarBD(QObject* caller = nullptr, bool embedded = false);
    ~TqzActualizarBD() override;

    void mfOnCreate() override;

    // "Seguir >": moves forward and runs the step of the page.
    void btnNextPageClick();
    // "< Atras": "Copia" back to "Inici", "Default" back to "Copia".
    void btnAtrasClick();
    // The run of the last page: revisions, then the steps after them.
    void Run();

    TkxBDScript& Script() const { return *m_script; }
    // Where the designs of the old version are saved (default: the user's
    // data folder of the program).
    QString OldDesignsFolder;
    // The program's design file the changed windows are reset from.
    QString DesignsFile;
    int OldVersion = 0;
    int OldRevision = 0;

    QStackedWidget* Notebook() const { return m_notebook; }
    QString PageName() const;
    QPlainTextEdit* Log() const { return m_log; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* BackButton() const { return m_back; }

private:
    TkxBDScript* m_script = nullptr;
    QStackedWidget* m_notebook = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace app
