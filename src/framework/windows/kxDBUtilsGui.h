// Dataset routines that need the picture codecs of the drawing layer.
#pragma once

#include <QString>

class TBlobField;

// Clears the blob field; when the file exists, reads it as a JPEG picture and
// stores it in the field as a bitmap (BMP file format). A file that is not a
// readable JPEG picture throws EkxException (the field stays cleared).
void LoadJpegToBlobField(const QString& fileName, TBlobField* blobField);
