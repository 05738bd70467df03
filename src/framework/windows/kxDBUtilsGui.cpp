/*
 * Turns a JPEG file into BMP bytes held in memory and puts them in a blob field that is emptied
 * beforehand.
 */
#include "framework/windows/kxDBUtilsGui.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

void LoadJpegToBlobField(const QString& fileName, TBlobField* blobField)
{
    blobField->Clear();
    if (!QFileInfo::exists(fileName)) return;
    QImageReader reader(fileName, "jpeg");
    const QImage picture = reader.read();
    if (picture.isNull())
        throw EkxException(QStringLiteral("No se puede leer la imagen JPEG \"%1\": %2").arg(fileName, reader.errorString()));
    // The buffer writes into this array, and the field receives the finished bytes in one step,
    // after everything that can throw.
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP"))
        throw EkxException(QStringLiteral("No se puede convertir la imagen \"%1\" a mapa de bits").arg(fileName));
    blobField->SetValue(bitmap);
}
