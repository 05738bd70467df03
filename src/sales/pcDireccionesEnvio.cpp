/*
 * Adds to a query maker the filters that search the ship-to addresses. FiltrarDireccionesEnvio
 * chooses a filter by the kind of text, then calls FiltrarClienteDireccionesEnvio, so the
 * customer's restriction is added in every case.
 */
#include "sales/pcDireccionesEnvio.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxQuery.h"

#include <QRegularExpression>

namespace sales {

namespace {

const QString kDenvTabla = QStringLiteral("ClientesDirEnvio");
const QString kDenvPatron = QStringLiteral("direnviopatron");

} // namespace

const QStringList& DireccionesEnvioColumnasBusqueda()
{
    static const QStringList columnas{QStringLiteral("Codigo"),         QStringLiteral("Nombre"),
                                      QStringLiteral("Responsable"),    QStringLiteral("Poblacion"),
                                      QStringLiteral("Transportista"),  QStringLiteral("HorarioReparto"),
                                      QStringLiteral("Comentario"),     QStringLiteral("Direccion1"),
                                      QStringLiteral("Direccion2")};
    return columnas;
}

QString DireccionesEnvioPatron(const QString& texto)
{
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    QStringList palabras = texto.trimmed().split(blancos, Qt::SkipEmptyParts);
    // The backslash goes first; replaced later, it would double the ones added for "%" and "_".
    // The word "50%" becomes "50\%" and the whole pattern "%50\%%".
    for (QString& p : palabras) {
        p.replace(u'\\', QStringLiteral("\\\\"));
        p.replace(u'%', QStringLiteral("\\%"));
        p.replace(u'_', QStringLiteral("\\_"));
    }
    return u'%' + palabras.join(u'%') + u'%';
}

void FiltrarClienteDireccionesEnvio(TkxQueryMaker& q, int cliente)
{
    q.Filters.Add(kDenvTabla, QStringLiteral("Cliente"))->Expression = QString::number(cliente);
}

void FiltrarDireccionesEnvio(TkxQueryMaker& q, int cliente, const QString& texto)
{
    const QString t = texto.trimmed();
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    // "12" becomes the code filter "12*". "12 3" holds a space, so it is searched as two words
    // instead.
    if (digitos.match(t).hasMatch()) {
        q.Filters.Add(kDenvTabla, QStringLiteral("Codigo"))->Expression = t + u'*';
    } else if (!t.isEmpty()) {
        const TkxDialect& dialect = q.Dialect();
        QStringList partes;
        // The columns share one bound parameter, and each LIKE needs its own ESCAPE. The whole
        // pattern must match within a single column, so one word in Nombre and the next in
        // Poblacion do not make a match.
        for (const QString& campo : DireccionesEnvioColumnasBusqueda())
            partes << dialect.LikeCI(kDenvTabla + u'.' + campo, u':' + kDenvPatron) + QStringLiteral(" ESCAPE '\\'");
        q.SQLParams.append({kDenvPatron, Variant(DireccionesEnvioPatron(t))});
        TkxQueryFilter* f = q.Filters.Add(QString(), QString());
        f->ExpressionIsSQL = true;
        f->Expression = partes.join(QStringLiteral(" OR "));
    }
    FiltrarClienteDireccionesEnvio(q, cliente);
}

} // namespace sales
