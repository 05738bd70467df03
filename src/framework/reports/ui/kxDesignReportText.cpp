/*
 * Builds the text of a single label or data text by filling a fixed template, with lines ended by
 * CR LF and indented so that the piece nests inside a band.
 */
#include "framework/reports/ui/kxDesignReportText.h"

QString KxDesignLabel(const char* name, int left, int top, int width, const QString& caption, int height)
{
    QString c = caption;
    // A single quote would end the string early, so it is doubled: O'Neil is written as 'O''Neil'.
    c.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("      object %1: TkxQRLabel\r\n        Left = %2\r\n        Top = %3\r\n        Width = %4\r\n"
                          "        Height = %5\r\n        Caption = '%6'\r\n      end\r\n")
        .arg(QString::fromLatin1(name))
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(c);
}

QString KxDesignDBText(const char* name, int left, int top, int width, const char* dataSet, const char* field, int height)
{
    // The data set's name goes in twice: DataSet refers to the object, DataSetName keeps the name
    // as quoted text for binding again later.
    return QStringLiteral("      object %1: TkxQRDBText\r\n        Left = %2\r\n        Top = %3\r\n        Width = %4\r\n"
                          "        Height = %5\r\n        WordWrap = True\r\n        DataSet = %6\r\n        DataField = '%7'\r\n"
                          "        DataSetName = '%6'\r\n      end\r\n")
        .arg(QString::fromLatin1(name))
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height)
        .arg(QString::fromLatin1(dataSet), QString::fromLatin1(field));
}
