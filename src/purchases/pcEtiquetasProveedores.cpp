/*
 * Reads one supplier of the current company and lays out its label as text lines, leaving out most
 * blank parts, with a second query to turn the country code into its description.
 */
#include "purchases/pcEtiquetasProveedores.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

#include <QStringList>

namespace purchases {

QString TextoEtiquetaProveedor(TkxConnection* connection, int proveedor)
{
    TkxQuery q;
    if (connection) q.SetConnection(connection);
    q.SetSQL({QStringLiteral("SELECT Nombre, NombreFiscal, DirFiscal1, DirFiscal2, CPostal, Poblacion, Estado, Pais, "
                             "Responsable, Telefono1 FROM Proveedores WHERE Empresa = :E AND Codigo = :C")});
    q.ParamByName(QStringLiteral("E")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("C")).SetAsInteger(proveedor);
    q.Open();
    if (q.IsEmpty()) return QString();
    const auto v = [&q](const char* name) { return q.FieldByName(QString::fromLatin1(name))->AsString(); };
    const QString nombre = v("Nombre");
    // The name is the first line even when it is blank.
    QStringList lines{nombre};
    const QString fiscal = v("NombreFiscal");
    if (!fiscal.trimmed().isEmpty() && fiscal.trimmed().compare(nombre.trimmed(), Qt::CaseInsensitive) != 0) lines << fiscal;
    for (const char* name : {"DirFiscal1", "DirFiscal2"})
        if (!v(name).trimmed().isEmpty()) lines << v(name);
    // This line is added whatever the fields hold; "28001", "Getafe" and "Madrid" give "28001
    // Getafe (Madrid)".
    QString poblacion = v("CPostal").trimmed() + u' ' + v("Poblacion");
    if (!v("Estado").trimmed().isEmpty()) poblacion += QStringLiteral(" (") + v("Estado") + u')';
    lines << poblacion;
    const QString pais = v("Pais");
    if (!pais.trimmed().isEmpty()) {
        // A separate query is needed because `q` must stay on the supplier's row: the telephone
        // and the contact are still read from it below.
        TkxQuery paises;
        if (connection) paises.SetConnection(connection);
        paises.SetSQL({QStringLiteral("SELECT Descripcion FROM Paises WHERE Codigo = :P")});
        paises.ParamByName(QStringLiteral("P")).SetAsString(pais);
        paises.Open();
        const QString descripcion = paises.IsEmpty() ? QString() : paises.Fields()[0]->AsString();
        lines << (descripcion.isEmpty() ? pais : descripcion);
    }
    // The plus binds tighter than the stream operator, so the prefix and number form one line
    // after the empty one.
    if (!v("Telefono1").trimmed().isEmpty()) lines << QString() << QStringLiteral("Tel.: ") + v("Telefono1");
    if (!v("Responsable").trimmed().isEmpty()) lines << QString() << QStringLiteral("A.A.: ") + v("Responsable");
    return lines.join(u'\n');
}

} // namespace purchases
