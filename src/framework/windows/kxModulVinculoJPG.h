// Unit kxModulVinculoJPG: the picture kept in a record's folder of linked
// files ("Imagen.jpg" unless a descendant names another file).
#pragma once

#include "framework/windows/kxModulJPG.h"

class TkxFormVinculoJPG : public TkxFormJPG {
    Q_OBJECT
public:
    explicit TkxFormVinculoJPG(QObject* caller = nullptr, bool embedded = false);

    // The record's folder is created at once (with its parents); the
    // picture root + "/" + folder + "/" + ImageFileName() is loaded.
    // Raises EStop for a folder that is not a safe relative folder.
    void ShowLinkedImage(const QString& relativeFolder);
    virtual QString ImageFileName() const { return QStringLiteral("Imagen.jpg"); }

protected:
    // Opens the file with its program when it exists.
    void PictureDoubleClicked() override;
};
