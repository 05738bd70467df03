// "Modules" (module GN099): every stored design of _Modules in a grid, its
// text in a plain editor (GN099A), one design loaded from or saved to a
// ".fmt" file, and all designs, or those of a group of windows, exchanged as
// the designs XML file.
#pragma once

#include "framework/data/kxDCForms.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModulNotes.h"

#include <QString>

#include <functional>
#include <memory>


namespace app {

// One file dialog of the window; the answer is the chosen file, empty when
// cancelled.
struct TkxDesignFileRequest {
    bool Save = false;
    QString Folder;
    QString FileName;
    QString DefaultExt;
    QString Filter; // "Modulos (*.xml)|*.XML"
    bool AskOverwrite = false;
};

// "ATENCION: Todos los Formatos actuales seran sustituidos por estos nuevos ¿Esta Seguro?"
extern const QString kReplaceAllDesignsQuestion;
// "ATENCION: Toda la ayuda actual sera sustiuida por esta nueva ¿Esta Seguro?"
extern const QString kReplaceAllHelpQuestion;
// " Modulos Importados"
extern const QString kDesignsImported;

class TqzGN099 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;
    ~TqzGN099() override;

    void mfOnCreate() override;
    void OpenData() override;

    // "Texto": the design's text in its own window (GN099A).
    TkxModuleForm* EditDesignText();
    void LoadDesignFile();
    void SaveDesignFile();
    void ExportAllDesigns();
    void ImportAllDesigns();
    // Returns the number of designs imported (0 when cancelled before).
    int ImportDesignGroup();
    // "&Ayuda": the help texts to and from their XML file.
    void ExportHelpTexts();
    void ImportHelpTexts();

    TkxDCFormStore* Store() const { return m_store.get(); }

    // The file dialogs (tests answer them here); empty: the real dialog.
    std::function<QString(const TkxDesignFileRequest&)> FileDialog;
    // The prefix box (tests answer it here); empty: the real box. False:
    // cancelled.
    std::function<bool(const QString& caption, const QString& prompt, QString& text)> InputBox;

private:
    QString AskFile(TkxDesignFileRequest request);
    std::unique_ptr<TkxDCFormStore> m_store;
};

// The text of one design in a memo; on the caller's data set when it is
// given one, else on its own, selected by the key of the link.
class TqzGN099A : public TkxModuleFormNotes {
    Q_OBJECT
public:
    using TkxModuleFormNotes::TkxModuleFormNotes;
    ~TqzGN099A() override;

    void mfOnCreate() override;
    void OpenData() override;

    TkxDCFormStore* Store() const { return m_store.get(); }

private:
    std::unique_ptr<TkxDCFormStore> m_store;
};

} // namespace app
