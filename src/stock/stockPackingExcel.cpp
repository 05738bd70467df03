/*
 * Turns the package contents of one transfer into spreadsheet rows and writes them to a workbook.
 * EscribirPackingListExcel takes the rows from FilasPackingListExcel, which gets them from a
 * single joined query, and puts the titles above them. Titles, selected fields and row values are
 * matched by position alone, so the three lists must change together.
 */
#include "stock/stockPackingExcel.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxHojaCalculo.h"

namespace stock {

// Eighteen titles, matched by the eighteen values of each row built in FilasPackingListExcel; a
// title added or moved here needs the same change there.
const QStringList kColumnasPackingListExcel = {
    QStringLiteral("Cliente"),  QStringLiteral("Fecha"),    QStringLiteral("Matricula"), QString::fromUtf8("Almacén"),
    QString::fromUtf8("Artículo"), QStringLiteral("Palets"), QStringLiteral("Cajas"),    QStringLiteral("Unid"),
    QStringLiteral("Hora"),     QStringLiteral("SSCC"),     QStringLiteral("Lote"),      QStringLiteral("FechaCad"),
    QStringLiteral("DescParte"), QStringLiteral("NumParte"), QStringLiteral("DescArt"),  QStringLiteral("CodPalProv"),
    QStringLiteral("CodBarras"), QStringLiteral("CodPalet")};

const QString kEnviarPackingListEmail = QStringLiteral("¿Enviar por EMail?");

QString NombrePackingListExcel(const QString& numero) { return numero.trimmed() + QStringLiteral(".xlsx"); }

QList<QList<Variant>> FilasPackingListExcel(TkxConnection* connection, const QString& numero)
{
    TkxQuery q;
    q.SetConnection(connection);
    // The inner joins leave out a package without contents, while the left joins keep a content
    // row whose company or unit of measure has no record. The fields are read below by their place
    // in this SELECT, counted from 0: K.Cantidad is 5 and CodBarras is 12.
    q.SetSQLText(QStringLiteral(
        "SELECT E.Nombre, C.Fecha, C.TransMatricula, C.AlmacenDestino, L.Producto, K.Cantidad, L.CantPorEnvase, P.EAN, "
        "L.NumeroSerie, L.FechaCaducidad, C.Numero, L.Descripcion, U.EAN AS CodBarras "
        "FROM TraspasosProductosEmbalajes P "
        "JOIN TraspasosProductosEmbalajesContenido K ON K.Empresa = P.Empresa AND K.Numero = P.Numero AND K.Pos = P.Pos "
        "JOIN TraspasosProductosLin L ON L.Empresa = K.Empresa AND L.Numero = K.Numero AND L.Linea = K.Linea "
        "JOIN TraspasosProductosCab C ON C.Empresa = P.Empresa AND C.Numero = P.Numero "
        "LEFT JOIN Empresa E ON E.ID = P.Empresa "
        "LEFT JOIN ProductosUnidadesMed U ON U.Empresa = L.Empresa AND U.Producto = L.Producto AND U.UnidadMedida = L.UnidadMedida "
        "WHERE P.Empresa = :PEMPRESA AND P.Numero = :PNUMERO "
        "ORDER BY P.Pos, K.Linea"));
    q.ParamByName(QStringLiteral("PEMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PNUMERO")).SetAsString(numero);
    q.Open();
    const auto campo = [&](int n) { return q.Fields()[n]; };
    const auto texto = [&](int n) { return Variant(campo(n)->AsString()); };
    QList<QList<Variant>> filas;
    for (; !q.Eof(); q.Next()) {
        const Money cajas = campo(5)->AsCurrency();
        // Units of this package's content, not of the whole transfer line: 5 containers of 12
        // units give 60, even if other packages hold more of the same line.
        const Money unidades = Money::FromDouble(campo(6)->AsFloat()) * cajas;
        filas << QList<Variant>{texto(0),  Variant(campo(1)->AsDateTime()), texto(2), texto(3),  texto(4),
                                Variant(0), Variant(cajas),                 Variant(unidades),   Variant(0), texto(7),
                                texto(8),  Variant(campo(9)->AsDateTime()), Variant(QString()), texto(10), texto(11),
                                Variant(QString()), texto(12),              Variant(QString())};
    }
    q.Close();
    return filas;
}

void EscribirPackingListExcel(TkxConnection* connection, const QString& numero, const QString& fichero)
{
    // The rows are read before the sheet object exists, so a query that throws never gets as far
    // as the file.
    const QList<QList<Variant>> filas = FilasPackingListExcel(connection, numero);
    TkxHojaCalculo hoja(fichero);
    QList<Variant> titulos;
    for (const QString& t : kColumnasPackingListExcel) titulos << Variant(t);
    hoja.AddRow(titulos);
    for (const QList<Variant>& fila : filas) hoja.AddRow(fila);
    hoja.Close();
}

} // namespace stock
