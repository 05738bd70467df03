// Units kxModulJPG and kxModulVinculoJPG: the picture windows. TkxFormJPG
// shows the product picture of a name from the product-images folder;
// TkxFormVinculoJPG (kxModulVinculoJPG.h) the picture kept in a record's
// folder of linked files. Both are read-only record windows with the menu
// "&Imagen": save, copy, paste and delete of the picture file (JPEG).
#pragma once

#include "framework/windows/kxModulsDB.h"

#include <QImage>
#include <functional>

class QLabel;
class QMenu;

class TkxFormJPG : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxFormJPG(QObject* caller = nullptr, bool embedded = false);
    ~TkxFormJPG() override;

    // The picture of the name: "/" and "\" in it become "_"; the images
    // folder + "/" + name + ".jpg". A blank name shows nothing; a blank
    // images folder shows the message in the error strip.
    void ShowImage(const QString& name);

    // The file shown (empty: none) and the picture (null: none).
    const QString& FileName() const { return m_fileName; }
    const QImage& Picture() const { return m_picture; }
    QLabel* Image() const { return m_image; }
    QWidget* ErrorStrip() const { return m_panError; }
    QLabel* ErrorLabel() const { return m_lblError; }
    QMenu* PopupMenu() const { return m_popup; }

    // The menu entries.
    void SaveAs();        // "Guardar..."
    void CopyPicture();   // "Copiar"
    void PastePicture();  // "Pegar"
    void DeletePicture(); // "Borrar"

    // Whether "Borrar" may delete the picture (true here).
    virtual bool CanDeleteImage() { return true; }
    // Whether "Pegar" may write a picture into the file (true here);
    // "Guardar..." and "Copiar" only copy it out and stay free.
    virtual bool CanReplaceImage() { return true; }

    // The save dialog: starts with the name and replaces it on OK (tests
    // answer it here); empty: the file dialog (filter "JPG|*.JPG", default
    // extension JPG, asking before overwriting).
    std::function<bool(QString& fileName)> RunSaveDialog;

protected:
    // Loads the file: hides the error strip, clears the picture and reads
    // the file when it exists; a read error goes to the error strip.
    void LoadPicture();
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    void ShowError(const QString& text);
    void ClearPicture();
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void PictureDoubleClicked() {}

private:
    void SetPicture(const QImage& image);
    bool AskFileName(QString& fileName);

    QString m_fileName;
    QImage m_picture;
    QLabel* m_image = nullptr;
    QWidget* m_panError = nullptr;
    QLabel* m_lblError = nullptr;
    QMenu* m_popup = nullptr;
};
