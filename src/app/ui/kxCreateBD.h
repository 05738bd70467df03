// The create-database dialog that the start-up shows when the database of
// the profile does not exist: the database's name, where its file goes
// (SQLite; PostgreSQL keeps its files where the server does), the database
// script, and "Crear BD", which creates it through TkxBDScript
// (app/kxBDScript.h).
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace app {

class TkxBDScript;
struct TkxScriptProgress;

// A script run's progress shown in the status bar's progress window.
TkxScriptProgress StatusBarProgress();

class TfrmCreateBD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCreateBD(QWidget* parent = nullptr);
    ~TfrmCreateBD() override;

    // The script's file name in the program's data folder; the edit shows
    // it when the file is there, else stays empty: the script generated
    // from the program's table declarations.
    void SetScriptFileName(const QString& name);
    // Shows the window modally; returns Created.
    bool Execute();
    // "Crear BD": checks the entries and the script's version, then creates
    // the database. Raises EStop with the reason when a check fails.
    void Button1Click();

    TkxBDScript& Script() const { return *m_script; }
    int AppVersion = 0;
    int AppRevision = 0;
    bool Created = false;

    QLineEdit* edtBDName() const { return m_name; }
    QRadioButton* rbtUbicacionEstandars() const { return m_standard; }
    QRadioButton* rbtUbicacionPersonalizada() const { return m_custom; }
    QLineEdit* edtUbicacionArchivos() const { return m_folder; }
    QToolButton* sbtFolder() const { return m_folderButton; }
    QLineEdit* edtScriptBD() const { return m_scriptFile; }
    QPushButton* Button1() const { return m_create; }

private:
    void SetCustomFolder(bool custom);

    TkxBDScript* m_script = nullptr;
    QLineEdit* m_name = nullptr;
    QRadioButton* m_standard = nullptr;
    QRadioButton* m_custom = nullptr;
    QLineEdit* m_folder = nullptr;
    QToolButton* m_folderButton = nullptr;
    QLineEdit* m_scriptFile = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace app
