// The help window "Ayuda" of a calling window (its caller): the texts of
// the window, of its topics (the entries of its own menu), of the table of
// its data set and of each field, and the window's notes. Users with the
// restricted-area permission edit them with the rich-text editor; every
// text it writes is in the language "ESP".
#pragma once

#include "framework/windows/kxModulsForm.h"

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QAction;
class QTextEdit;
class TDataSet;
class TkxDataComponent;
class TkxMainForm;

namespace app {

class TkxHelpForm : public TkxModuleForm {
    Q_OBJECT
public:
    using TkxModuleForm::TkxModuleForm;

    QTabWidget* Pages = nullptr;
    QWidget* tabTabla = nullptr;   // "     Tabla Activa    "
    QWidget* tabModulo = nullptr;  // "      Módulo      "
    QWidget* tabNotas = nullptr;
    QWidget* tabTemas = nullptr;
    QLabel* lblTabla = nullptr;
    QTextEdit* memTabla = nullptr;
    QListWidget* lstCampos = nullptr;  // "Campos": data = field name
    QLabel* lblCampo = nullptr;
    QTextEdit* memCampo = nullptr;
    QLabel* lblModulo = nullptr;
    QLabel* lblId = nullptr;
    QTextEdit* memModulo = nullptr;
    QTextEdit* memNotas = nullptr;
    QPushButton* btnNota = nullptr;   // "Crear / Modificar Nota"
    QListWidget* lstTemas = nullptr;  // "Menú / Opciones": data = item name
    QLabel* lblTema = nullptr;
    QTextEdit* memTema = nullptr;

    void mfOnCreate() override;
    void AfterShowModule() override;

    const QString& ModuleId() const { return m_moduleId; }
    const QString& TableName() const { return m_table; }

    // The edits ("Modificar Texto" of each text, the notes button).
    void EditFieldText();
    void EditTableText();
    void EditModuleText();
    void EditNotes();
    void EditTopicText();

    // The editor (replaceable): true with the new text when confirmed.
    std::function<bool(const QString& caption, QString& text)> EditText;

private:
    void FillFromCaller();
    void ShowFieldText();
    void ShowTopicText();
    void ReadModuleTexts();
    // What the help holds of the caller's table and of each field with a
    // text, as plain text: what a window without a text of its own shows.
    QString TableSummary() const;
    bool MayEdit() const;
    // The sub-items of a topic's menu as "[caption]" followed by two empty lines each.
    QString TopicTemplate(const QString& topic) const;

    TkxDataComponent* m_modules = nullptr;
    TkxDataComponent* m_topics = nullptr;
    TkxDataComponent* m_tables = nullptr;
    TkxDataComponent* m_fields = nullptr;
    QPointer<TkxModuleForm> m_caller;
    QString m_moduleId, m_table;
    bool m_zoom = false;
    QString m_zoomField;
    // Whether the caller has a text of its own.
    bool m_ownText = false;
};

// The window the user works in: the active child of the main window's
// area, else the active top-level module window; nullptr when none.
TkxModuleForm* ActiveHelpWindow(TkxMainForm& frame);
// Opens the help window on a window's texts (nullptr: no window); the
// help window itself asks for nothing more.
TkxHelpForm* ShowHelpFor(TkxModuleForm* window);
// The main window's help command: "Ayuda" on its toolbar and F1 anywhere
// in the program open the help of the window the user works in.
QAction* InstallHelpCommand(TkxMainForm& frame);

inline const QString kHelpNoPermissionText = QStringLiteral(
    "No tiene permisos para realizar esta opción. Solo los usuarios con el permiso \"Acceso a areas restringidas\" "
    "podrán acceder a esta opción. (Ver Módulo: Lista de Usuarios)");

} // namespace app
