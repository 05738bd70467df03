// Unit kxModulImags: a picture stored in a blob field of a record, shown by
// a data-aware image control. Pictures are read in any format QImage reads
// and written into the field as bitmaps (BMP).
#pragma once

#include "framework/windows/kxModulsDB.h"

#include <QImage>
#include <QLabel>
#include <functional>
#include <memory>


class TDataSource;

// The data-aware image control: it shows the picture of its field and
// writes its own picture back (UpdateData) while the record is edited.
class TkxDBImage : public QLabel {
    Q_OBJECT
public:
    explicit TkxDBImage(QWidget* parent = nullptr);
    ~TkxDBImage() override;
    void SetDataSource(TDataSource* source);
    void SetDataField(const QString& name);
    TField* Field() const;
    const QImage& Picture() const { return m_picture; }
    // A new picture: the record goes to edit state and the picture is
    // written into it by the next post.
    void SetPicture(const QImage& image);
    bool Modified() const { return m_modified; }
    void CopyToClipboard();
    void PasteFromClipboard();
    void CutToClipboard();
    // Writes the picture into the field when changed.
    void UpdateRecord();
    // Reads the picture from the field.
    void LoadPicture();

private:
    class Link;
    std::unique_ptr<Link> m_link;
    QString m_fieldName;
    QImage m_picture;
    bool m_modified = false;
};

class TkxModuleFormImages : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxModuleFormImages(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFormImages() override;

    void SetImageDataSet(TDataSet* dataSet);
    void SetImageField(const QString& fieldName);
    TkxDBImage* Image() const { return m_image; }

    void ImportPicture();   // "Importar..."
    void ExportPicture();   // "Exportar..."

    // The open and save dialogs (tests answer them): the chosen file, empty
    // when cancelled. Empty functions: the file dialogs with the bitmap filter.
    std::function<QString()> RunOpenDialog;
    std::function<QString()> RunSaveDialog;

    void PrepareShow() override;
    void PostPendingChanges() override;
    bool CloseQuery() override;

private:
    TDataSource* m_source = nullptr;
    TkxDBImage* m_image = nullptr;
};
