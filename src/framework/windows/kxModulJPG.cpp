/*
 * Shows one picture file and lets the user save, copy, paste or delete it. The form holds a file
 * name and a decoded picture, and either can be set while the other is empty. ShowImage, or
 * ShowLinkedImage in the descendant, sets the name first and then calls LoadPicture, which decodes
 * the file. The menu actions work on the picture in memory, and what they write goes out as JPEG
 * through WriteJpeg. PictureDoubleClicked is the hook through which the linked form opens its
 * file.
 */
#include "framework/windows/kxModulJPG.h"

#include "framework/data/kxExecut.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulVinculoJPG.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

TkxFormJPG::TkxFormJPG(QObject* caller, bool embedded) : TkxModuleDBForm(caller, embedded)
{
    SetTitle(QStringLiteral("Imagen"));
    BottomBar()->show();
    SetReadOnly(1);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panError = new QWidget(ClientArea());
    m_panError->setObjectName(QStringLiteral("panError"));
    m_panError->setAutoFillBackground(true);
    QPalette errorPalette = m_panError->palette();
    errorPalette.setColor(QPalette::Window, QColor(0xFF, 0xD5, 0xD5));  // $D5D5FF
    m_panError->setPalette(errorPalette);
    auto* errorLayout = new QVBoxLayout(m_panError);
    m_lblError = new QLabel(m_panError);
    m_lblError->setObjectName(QStringLiteral("lblError"));
    m_lblError->setAlignment(Qt::AlignCenter);
    m_lblError->setWordWrap(true);
    // Plain text keeps a message containing characters such as "<" from being rendered as rich
    // text.
    m_lblError->setTextFormat(Qt::PlainText);
    errorLayout->addWidget(m_lblError);
    m_panError->hide();
    layout->addWidget(m_panError);

    m_image = new QLabel(ClientArea());
    m_image->setObjectName(QStringLiteral("imgImagen"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setAutoFillBackground(true);
    QPalette imagePalette = m_image->palette();
    imagePalette.setColor(QPalette::Window, Qt::white);
    m_image->setPalette(imagePalette);
    // An explicit minimum overrides the label's size hint, which follows its pixmap; otherwise a
    // large picture would keep the window from being made smaller.
    m_image->setMinimumSize(1, 1);
    m_image->installEventFilter(this);
    layout->addWidget(m_image, 1);

    // The shortcuts are not assigned when the window is embedded.
    const QString copyKey = embedded ? QString() : QStringLiteral("Ctrl+C");
    const QString pasteKey = embedded ? QString() : QStringLiteral("Ctrl+V");
    QMenu* menu = AddMenu(QStringLiteral("&Imagen"), QStringLiteral("mnuImagen"));
    AddAction(QStringLiteral("Guardar..."), menu, 0, QStringLiteral("actGuardarImagen"), QString(), [this] { SaveAs(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Copiar"), menu, 0, QStringLiteral("actCopiar"), copyKey, [this] { CopyPicture(); });
    AddAction(QStringLiteral("Pegar"), menu, 0, QStringLiteral("actPegar"), pasteKey, [this] { PastePicture(); });
    AddMenuSeparator(menu);
    AddAction(QStringLiteral("Borrar"), menu, 0, QStringLiteral("actBorrar"), QString(), [this] { DeletePicture(); });
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupImagen"));
    // The popup holds the same QAction objects as the menu, so both run the same handlers and
    // share one enabled state.
    for (QAction* a : menu->actions()) m_popup->addAction(a);
}

TkxFormJPG::~TkxFormJPG() = default;

void TkxFormJPG::ClearPicture()
{
    m_picture = QImage();
    m_image->clear();
}

void TkxFormJPG::SetPicture(const QImage& image)
{
    m_picture = image;
    if (image.isNull())
        m_image->clear();
    else
        m_image->setPixmap(QPixmap::fromImage(image));
}

void TkxFormJPG::ShowError(const QString& text)
{
    m_lblError->setText(text);
    m_panError->show();
}

void TkxFormJPG::LoadPicture()
{
    m_panError->hide();
    ClearPicture();
    // A file that does not exist is not an error: the strip stays hidden and m_fileName is kept,
    // so that PastePicture can create the file.
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImageReader reader(m_fileName);
    // Applies the orientation stored in the file's metadata, so that a photograph taken sideways
    // is shown upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QApplication::restoreOverrideCursor();
    if (image.isNull()) {
        ShowError(reader.errorString());
        return;
    }
    SetPicture(image);
}

void TkxFormJPG::ShowImage(const QString& name)
{
    ClearPicture();
    m_panError->hide();
    // Cleared ahead of the early returns, so that after a blank name or folder PastePicture has no
    // earlier file to write over.
    m_fileName.clear();
    if (name.trimmed().isEmpty()) return;
    const QString folder = CompanyOptions().CarpetaImagenesProductos;
    if (folder.trimmed().isEmpty()) {
        ShowError(ImagesFolderMissingMessage());
        return;
    }
    m_fileName = ProductImagePath(folder, name);
    LoadPicture();
}

bool TkxFormJPG::AskFileName(QString& fileName)
{
    // The name goes in as the suggestion and comes out as the choice. When the Qt dialog is
    // cancelled it is left as it was and false is returned.
    if (RunSaveDialog) return RunSaveDialog(fileName);
    QFileDialog dialog(this, QString(), fileName, QStringLiteral("JPG (*.JPG *.jpg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("JPG"));
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

namespace {

// As a free function it calls the ShowError found at namespace scope, not the form's method of
// that name, so a failed write does not appear in the error strip.
void WriteJpeg(const QImage& image, const QString& fileName)
{
    QImageWriter writer(fileName, "jpeg");
    if (!writer.write(image))
        ShowError(QStringLiteral("No se pudo guardar la imagen en ") + fileName + QStringLiteral(": ") + writer.errorString());
}

}  // namespace

void TkxFormJPG::SaveAs()
{
    if (m_picture.isNull()) return;
    // Works on a copy of the name: after saving elsewhere the form still refers to the file it
    // loaded.
    QString target = m_fileName;
    if (!AskFileName(target)) return;
    WriteJpeg(m_picture, target);
}

void TkxFormJPG::CopyPicture()
{
    if (m_picture.isNull()) return;
    QApplication::clipboard()->setImage(m_picture);
}

void TkxFormJPG::PastePicture()
{
    if (!CanReplaceImage()) return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return;
    // The cast gives a null image when the clipboard data cannot be converted, hence the second
    // test.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return;
    SetPicture(image);
    if (!m_fileName.isEmpty()) {
        // An existing file is written only after the dialog, which starts with its own name and
        // may return another; a file that does not exist yet is created without asking. With no
        // file name at all the picture is only shown.
        if (QFileInfo::exists(m_fileName)) {
            QString target = m_fileName;
            if (AskFileName(target)) WriteJpeg(image, target);
        } else {
            WriteJpeg(image, m_fileName);
        }
    }
    m_panError->hide();
}

void TkxFormJPG::DeletePicture()
{
    if (!CanDeleteImage()) return;
    if (m_picture.isNull()) return;
    if (!ConfirmYesNo(QStringLiteral("¿Borrar Imagen?"))) return;
    // On the clipboard first, so that it can be pasted back.
    QApplication::clipboard()->setImage(m_picture);
    // The picture leaves the window only once its file is gone; if the removal fails it stays in
    // view.
    if (QFile::remove(m_fileName)) ClearPicture();
}

bool TkxFormJPG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_image) {
        if (event->type() == QEvent::ContextMenu) {
            m_popup->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            PictureDoubleClicked();
            return true;
        }
    }
    return TkxModuleDBForm::eventFilter(watched, event);
}

// ------------------------------------------------------------ linked picture

TkxFormVinculoJPG::TkxFormVinculoJPG(QObject* caller, bool embedded) : TkxFormJPG(caller, embedded) {}

void TkxFormVinculoJPG::ShowLinkedImage(const QString& relativeFolder)
{
    const QString folder = LinkedFolderPath(relativeFolder);
    const QString file = LinkedFilePath(relativeFolder, ImageFileName());
    // The folder is created even when there is no picture yet, because writing a pasted image does
    // not create missing folders.
    QDir().mkpath(folder);
    SetFileName(file);
    LoadPicture();
}

void TkxFormVinculoJPG::PictureDoubleClicked()
{
    // The name may be set while the file does not exist, as LoadPicture keeps it, so existence is
    // tested before the link is run.
    if (!FileName().isEmpty() && QFileInfo::exists(FileName()))
        ExecuteLink(int(TkxLinkKind::lkDocument), FileName());
}
