/*
 * Turns styled text runs into HTML by inserting them one after another into a temporary
 * QTextDocument.
 */
#include "products/ui/kxFichaTecnicaParrafos.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace products {

QString FuenteParrafosFichaTecnica()
{
    return QStringLiteral("DejaVu Sans");
}

QString ParrafoRichText(const QList<TTramoParrafo>& tramos)
{
    // toHtml gives a full HTML skeleton even for an empty document, so the case without runs has
    // to return here to give an empty text.
    if (tramos.isEmpty()) return {};
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (const TTramoParrafo& tramo : tramos) {
        cursor.movePosition(QTextCursor::End);
        // A new format for each run keeps one run's style out of the next.
        QTextCharFormat format;
        format.setFontFamilies({FuenteParrafosFichaTecnica()});
        format.setFontPointSize(kTamanoFuenteParrafos);
        format.setFontWeight(tramo.Estilo.Negrita ? QFont::Bold : QFont::Normal);
        format.setFontItalic(tramo.Estilo.Cursiva);
        format.setFontUnderline(tramo.Estilo.Subrayado);
        cursor.insertText(tramo.Texto, format);
    }
    return doc.toHtml();
}

} // namespace products
