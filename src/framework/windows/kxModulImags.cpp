/*
 * Shows the picture held in one field of a record and lets the user import, export, cut, copy and
 * paste it. TkxDBImage listens to its data source through Link: changes of the data reload the
 * picture, while a picture set by the user waits in m_picture, marked by m_modified, until
 * UpdateRecord writes it into the field. The window puts the control under a menu and calls
 * UpdateRecord before posting and before closing, so that a waiting picture is part of the record
 * by then.
 */
#include "framework/windows/kxModulImags.h"

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxMessages.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

bool ImageEditing(const TDataSet* ds)
{
    // Only in these two states does UpdateRecord write to the field.
    return ds && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

const QString kBitmapFilter = QStringLiteral("Bitmaps (*.bmp);;Imágenes (*.bmp *.jpg *.jpeg *.png)");

} // namespace

class TkxDBImage::Link : public TDataLink {
public:
    explicit Link(TkxDBImage* owner) : m_owner(owner) {}

protected:
    void ActiveChanged() override { m_owner->LoadPicture(); }
    void RecordChanged(TField* field) override
    {
        // A null field is taken as a change of the whole record. Changes to other fields are
        // ignored, which saves decoding the picture again.
        if (!field || field == m_owner->Field()) m_owner->LoadPicture();
    }
    void UpdateData() override { m_owner->UpdateRecord(); }

private:
    TkxDBImage* m_owner;
};

TkxDBImage::TkxDBImage(QWidget* parent) : QLabel(parent), m_link(std::make_unique<Link>(this))
{
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // A label showing a pixmap otherwise asks for at least the pixmap's size, and a large picture
    // would keep the window from shrinking.
    setMinimumSize(1, 1);
}

// Defined here, where Link is a complete type, as the unique_ptr needs for deleting it.
TkxDBImage::~TkxDBImage() = default;

void TkxDBImage::SetDataSource(TDataSource* source)
{
    m_link->SetDataSource(source);
    LoadPicture();
}

void TkxDBImage::SetDataField(const QString& name)
{
    m_fieldName = name;
    LoadPicture();
}

TField* TkxDBImage::Field() const
{
    TDataSet* ds = m_link->DataSet();
    // Looked up by name at each call, so no field pointer is kept that could outlive a change of
    // data set.
    return ds && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

void TkxDBImage::LoadPicture()
{
    if (m_modified && m_link->Editing()) return;  // the user's picture stays until posted
    // If the flag is still set here, editing has ended without the picture being written, for
    // example by a cancel; the field's content is shown again.
    m_modified = false;
    m_picture = QImage();
    TField* f = Field();
    // Bytes that Qt cannot read as an image give a null picture, so the label is cleared just as
    // for an empty field.
    if (f && m_link->Active() && !f->IsNull()) m_picture = QImage::fromData(f->Value().ToBlob());
    if (m_picture.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(m_picture));
}

void TkxDBImage::SetPicture(const QImage& image)
{
    // Editing has to start before the new picture is stored: a reload caused by the change of
    // state would replace it while m_modified is still false. If Edit() is refused, the old
    // picture stays.
    if (!m_link->Edit()) return;
    m_picture = image;
    m_modified = true;
    if (image.isNull())
        clear();
    else
        setPixmap(QPixmap::fromImage(image));
}

void TkxDBImage::UpdateRecord()
{
    TField* f = Field();
    // Without m_modified an untouched picture would be encoded and written again at each post or
    // close.
    if (!m_modified || !f || !ImageEditing(m_link->DataSet())) return;
    if (m_picture.isNull()) {
        // A null picture, as left by CutToClipboard, empties the field instead of storing zero
        // bytes.
        f->Clear();
    } else {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The field receives BMP data whatever the source was, so an imported JPEG is stored as a
        // bitmap.
        m_picture.save(&buffer, "BMP");
        f->SetValue(Variant(bytes));
    }
    // Reset only after the write: while the flag is set, a reload triggered by SetValue returns
    // early in LoadPicture.
    m_modified = false;
}

void TkxDBImage::CopyToClipboard()
{
    if (!m_picture.isNull()) QApplication::clipboard()->setImage(m_picture);
}

void TkxDBImage::PasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull()) SetPicture(image);
}

void TkxDBImage::CutToClipboard()
{
    if (m_picture.isNull()) return;
    // Copying comes first because SetPicture drops the picture. If the record cannot be edited,
    // the cut ends as a plain copy.
    CopyToClipboard();
    SetPicture(QImage());
}

// ------------------------------------------------------------ window

TkxModuleFormImages::TkxModuleFormImages(QObject* caller, bool embedded)
    : TkxModuleDBForm(caller, embedded), m_source(new TDataSource(this))
{
    BottomBar()->show();
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    m_image = new TkxDBImage(ClientArea());
    m_image->setObjectName(QStringLiteral("DBImage"));
    m_image->SetDataSource(m_source);
    layout->addWidget(m_image);
    QMenu* menu = AddMenu(QStringLiteral("&Imagen"), QStringLiteral("mnuImagen"));
    AddAction(QStringLiteral("Importar..."), menu, 0, QStringLiteral("actImportar"), QString(), [this] { ImportPicture(); });
    AddAction(QStringLiteral("Exportar..."), menu, 0, QStringLiteral("actExportar"), QString(), [this] { ExportPicture(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Pegar del Portapapeles"), menu, 0, QStringLiteral("actPegar"), QStringLiteral("Ctrl+V"),
              [this] { m_image->PasteFromClipboard(); });
    AddAction(QStringLiteral("Copiar al Portapapeles"), menu, 0, QStringLiteral("actCopiar"), QStringLiteral("Ctrl+C"),
              [this] { m_image->CopyToClipboard(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Cortar"), menu, 0, QStringLiteral("actCortar"), QStringLiteral("Ctrl+X"),
              [this] { m_image->CutToClipboard(); });
}

TkxModuleFormImages::~TkxModuleFormImages() = default;

void TkxModuleFormImages::SetImageDataSet(TDataSet* dataSet)
{
    m_source->SetDataSet(dataSet);
    if (!dataSet) return;
    // The data set is registered once only, even if it is set again. A null data set just empties
    // the source and leaves the registered ones alone.
    for (int i = 0; i < DataSets().Count(); ++i)
        if (DataSets().GetItem(i)->Component() == dataSet) return;
    DataSets().Add(dataSet);
}

void TkxModuleFormImages::SetImageField(const QString& fieldName)
{
    m_image->SetDataField(fieldName);
}

void TkxModuleFormImages::PrepareShow()
{
    // The base class goes first, so the action states set below are the ones that last.
    TkxModuleDBForm::PrepareShow();
    if (actNew) actNew->setEnabled(false);
    for (QAction* a : {actSave, actSaveAndClose, actZoom, actRefresh, actDelete})
        if (a) a->setEnabled(true);
    TDataSet* ds = m_source->DataSet();
    if (ds && !ds->CanModify() && actDelete) actDelete->setEnabled(false);
}

void TkxModuleFormImages::ImportPicture()
{
    // A RunOpenDialog function, when set, takes the place of the file dialog; an empty name means
    // cancelled in both cases. ExportPicture treats RunSaveDialog the same way.
    const QString file =
        RunOpenDialog ? RunOpenDialog() : QFileDialog::getOpenFileName(this, QString(), QString(), kBitmapFilter);
    if (file.isEmpty()) return;
    const QImage image(file);
    if (image.isNull()) {
        ShowError(QStringLiteral("No se pudo leer la imagen ") + file);
        return;
    }
    m_image->SetPicture(image);
}

void TkxModuleFormImages::ExportPicture()
{
    if (m_image->Picture().isNull()) return;
    QString file = RunSaveDialog ? RunSaveDialog() : QFileDialog::getSaveFileName(this, QString(), QString(), kBitmapFilter);
    if (file.isEmpty()) return;
    // QImageWriter takes the format from the suffix, so a name without one would fail; "photo"
    // becomes "photo.bmp".
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".bmp");
    QImageWriter writer(file);
    if (!writer.write(m_image->Picture())) ShowError(QStringLiteral("No se pudo guardar la imagen en ") + file);
}

void TkxModuleFormImages::PostPendingChanges()
{
    // Has to come before the base class posts, or the record would be saved without the new
    // picture. With no waiting picture it does nothing.
    m_image->UpdateRecord();
    TkxModuleDBForm::PostPendingChanges();
}

bool TkxModuleFormImages::CloseQuery()
{
    // The control's picture goes into the record before the usual question.
    m_image->UpdateRecord();
    return TkxModuleDBForm::CloseQuery();
}
