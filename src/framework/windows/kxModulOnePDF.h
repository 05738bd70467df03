// Unit kxModulOnePDF: the window of one linked PDF of a record ("PDF
// Vinculado"). A descendant calls OpenPDF with the record's folder and file
// name on every record change; the file lives in the record's folder of
// linked files.
#pragma once

#include "framework/windows/kxModulsDB.h"

#include <functional>

class QLabel;

class TkxFormOnePDF : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxFormOnePDF(QObject* caller = nullptr, bool embedded = false);
    ~TkxFormOnePDF() override;

    // folder = root + "/" + relative folder, file = folder + "/" + name +
    // ".pdf"; refreshes the display; an existing file is opened at once,
    // otherwise the attach dialog opens. Raises EStop for unsafe names.
    void OpenPDF(const QString& relativeFolder, const QString& fileName);

    const QString& FolderName() const { return m_folder; }
    const QString& FileName() const { return m_file; }
    QLabel* LabelDoc() const { return m_lblPDFDoc; }
    QLabel* IconPDF() const { return m_imgPDF; }
    QLabel* IconPDFBW() const { return m_imgPDFBW; }
    QAction* actAbrir = nullptr;

    // The menu entries.
    void RefreshDisplay();
    void OpenFile();     // "Abrir"
    void Attach();       // "Adjuntar..."
    void DeleteFile();   // "Eliminar..."
    void OpenFolder();   // "Abrir Carpeta"

    // The open dialog of "Adjuntar...": starts in the folder and returns the
    // chosen file (empty: cancelled); tests answer it here. Empty: the file
    // dialog titled "Adjuntar Archivo PDF", filter "pdf|*.pdf".
    std::function<QString(const QString& startFolder)> RunOpenDialog;

    // The per-user key and value of the folder of the last PDF attached.
    static const QString& OriginKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_folder;
    QString m_file;
    QWidget* m_panel = nullptr;
    QLabel* m_imgPDF = nullptr;
    QLabel* m_imgPDFBW = nullptr;
    QLabel* m_lblPDFDoc = nullptr;
};
