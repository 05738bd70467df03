/*
 * Prints delivery-note lines, one detail band per line, on a separate connection.
 * DisenoLineaAlbaranCompra lays out the page, and TqrReport creates the data components whose
 * names that layout refers to. The report takes its records from the lines table as [Numero,
 * Linea] keys, and AcceptRecord turns each key into a set of selected rows: line, analyses, note,
 * supplier, carrier, product and translation. TqzPV302DI opens the connection and attaches the
 * report.
 */
#include "purchases/ui/qzPV302DI.h"

#include "documents/ui/documentsPrint.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "masters/dmProyectos.h"
#include "masters/dmTransporte.h"
#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"

namespace purchases {

namespace {
const QString kLinPV302DI = QStringLiteral("AlbaranesComprasLin");
} // namespace

// One page per line: its note, date and supplier, the carrier, the
// product with its name in the supplier's language, the quantities, the
// humidity, impurities and acidity with their discounts, and one row per
// analysis.
QString DisenoLineaAlbaranCompra()
{
    // These names, like the literal ones further down, must match those given to the components in
    // the TqrReport constructor, since the layout refers to its data by name.
    const QString cab = QStringLiteral("dcAlbaranesComprasCab");
    const QString lin = QStringLiteral("dcAlbaranesComprasLin");
    const QString analisis = QStringLiteral("dcAlbaranesComprasLinAnalisis");
    documents::TDisenoInforme d(QStringLiteral("LineaAlbaranCompra_Form"));
    d.Detalle(QStringLiteral("Linea"), 230);
    d.Etiqueta(0, 0, 400, 28, QString::fromUtf8("LÍNEA DE ALBARÁN DE COMPRA"), true, 19);
    d.Etiqueta(0, 40, 100, 18, QString::fromUtf8("Albarán:"), true);
    d.Campo(100, 40, 140, 18, cab, QStringLiteral("Numero"));
    d.Etiqueta(260, 40, 60, 18, QStringLiteral("Fecha:"), true);
    d.Campo(320, 40, 100, 18, cab, QStringLiteral("Fecha"));
    d.Etiqueta(0, 58, 100, 18, QStringLiteral("Proveedor:"), true);
    d.Campo(100, 58, 60, 18, QStringLiteral("dcProveedores"), QStringLiteral("Codigo"));
    d.Campo(160, 58, 400, 18, QStringLiteral("dcProveedores"), QStringLiteral("Nombre"));
    d.Etiqueta(0, 76, 100, 18, QStringLiteral("Transportista:"), true);
    d.Campo(100, 76, 400, 18, QStringLiteral("dcTransportistas"), QStringLiteral("Descripcion"));
    d.Etiqueta(0, 104, 100, 18, QStringLiteral("Producto:"), true);
    d.Campo(100, 104, 120, 18, lin, QStringLiteral("Producto"));
    d.Campo(220, 104, 420, 18, lin, QStringLiteral("Descripcion"));
    d.Etiqueta(0, 122, 100, 18, QString::fromUtf8("Traducción:"), true);
    d.Campo(100, 122, 400, 18, QStringLiteral("dcProductosTraducciones"), QStringLiteral("Nombre"));
    // Each figure is a 110 wide label followed by a 90 wide value. Unidades at 220 therefore has
    // its value from 330 to 420, clear of the next column at 440.
    const struct {
        const char* Titulo;
        const char* Campo;
        int Left, Top;
    } cifras[] = {{"Cantidad:", "Cantidad", 0, 144},        {"Unidades:", "Unidades", 220, 144},
                  {"Cant. a Facturar:", "CantAFacturar", 440, 144}, {"% Humedad:", "Humeded", 0, 166},
                  {"% Impurezas:", "Impurezas", 220, 166},    {"% Dto.:", "PorcDtoHumedImpur", 440, 166},
                  {"% Acidez:", "Acidez", 0, 188},            {"% Dto. Acidez:", "PorcDtoAcidez", 220, 188}};
    for (const auto& c : cifras) {
        d.Etiqueta(c.Left, c.Top, 110, 18, QString::fromUtf8(c.Titulo), true);
        d.Campo(c.Left + 110, c.Top, 90, 18, lin, QString::fromLatin1(c.Campo), true);
    }
    // The analysis rows start at 210, just under the last figures, which end at 188 + 18 = 206. A
    // further row of figures would need this position and the band height of 230 moved down.
    d.ColumnasLineas(210, analisis, {{"Análisis", "Analisis", 0, 200, false}, {"Valor", "Valor", 200, 100, true}});
    return d.Texto();
}

namespace qzPV302DI {

TqrReport::TqrReport(QObject* owner, TkxConnection* connection)
    : TqrCopiasAlbaranCompra(owner, QString::fromUtf8("Imprimir Línea"), DisenoLineaAlbaranCompra())
{
    dcLineas = CreateDataComponent<TdcAlbaranesComprasLin>(this, connection, QStringLiteral("dcAlbaranesComprasLin"));
    dcAnalisis = CreateDataComponent<TdcAlbaranesComprasLinAnalisis>(this, connection, QStringLiteral("dcAlbaranesComprasLinAnalisis"));
    dcCabecera = CreateDataComponent<TdcAlbaranesComprasCab>(this, connection, QStringLiteral("dcAlbaranesComprasCab"));
    dcProveedores = CreateDataComponent<TdcProveedores>(this, connection, QStringLiteral("dcProveedores"));
    dcTransportistas = CreateDataComponent<masters::TdcTransportistas>(this, connection, QStringLiteral("dcTransportistas"));
    dcProductos = CreateDataComponent<products::TdcProductos>(this, connection, QStringLiteral("dcProductos"));
    dcTraducciones = CreateDataComponent<products::TdcProductosTraducciones>(this, connection, QStringLiteral("dcProductosTraducciones"));
    // Offered to the designs; the report selects no row in it.
    dcProyectosCompra = CreateDataComponent<masters::TdcProyectosCompra>(this, connection, QStringLiteral("dcProyectosCompra"));
    // Lines are the source of the report. Numero and Linea are added in this order because
    // AcceptRecord reads the key by position: number first, line second.
    GetSources().Add(dcLineas);
    for (const char* campo : {"Numero", "Linea"}) {
        GetResultFields().Add(kLinPV302DI, QString::fromLatin1(campo));
        GetOrder().Add(kLinPV302DI, QString::fromLatin1(campo));
    }
    // The list type is spelled out because the pointers are of different classes, from which no
    // common element type could be deduced.
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcLineas, dcAnalisis, dcCabecera, dcProveedores, dcTransportistas,
                                                                        dcProductos, dcTraducciones, dcProyectosCompra})
        DataSets.Add(dc->Query());
}

void TqrReport::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    skip = false;
    // Further copies of a line print from the rows selected for the first one. Clearing skip
    // before this check lets them through.
    if (currentCopy > 1) return;
    const VariantList clave = keyValues.Elements();
    // The tests run from left to right, so the key is indexed only once it is known to have two
    // values, and the database is asked only when the number is not null. A line that can no
    // longer be found is skipped.
    skip = clave.size() < 2 || clave[0].IsNull() ||
           !dcLineas->SelectByPK(VarArrayOf({Variant(clave[0].ToString()), Variant(clave[1].ToInt())}));
    if (skip) return;
    const auto texto = [](TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo))->AsString(); };
    const QString numero = texto(dcLineas, "Numero");
    dcAnalisis->SelectWhere({QStringLiteral("AlbaranNumero"), QStringLiteral("AlbaranLinea")}, 0, QStringLiteral("Analisis"),
                            VarArrayOf({Variant(numero), dcLineas->FieldByName(QStringLiteral("Linea"))->Value()}),
                            VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    // From here the order matters, as each select takes its key from a row read before: the line
    // gives the note, the note gives the supplier and carrier, and the supplier gives the
    // language.
    dcCabecera->SelectByPK(Variant(numero));
    const bool hayCabecera = !dcCabecera->DataSet()->IsEmpty();
    // With no note found, supplier and carrier are still selected, with an empty key. Leaving the
    // selects out would keep the rows of the line printed before.
    dcProveedores->SelectByPK(hayCabecera ? dcCabecera->FieldByName(QStringLiteral("ComProveedor"))->Value() : Variant());
    dcTransportistas->SelectByPK(Variant(hayCabecera ? texto(dcCabecera, "Transportista") : QString()));
    const QString producto = texto(dcLineas, "Producto");
    dcProductos->SelectByPK(Variant(producto));
    // The translation key is [product, language]; for product P1 and a supplier with language EN
    // it is [P1, EN]. Without a supplier the language is empty.
    const QString idioma = dcProveedores->DataSet()->IsEmpty() ? QString() : texto(dcProveedores, "Idioma");
    dcTraducciones->SelectByPK(VarArrayOf({Variant(producto), Variant(idioma)}));
}

} // namespace qzPV302DI

void TqzPV302DI::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Imprimir Línea"));
    // The connection is opened before the report is built, because the report's constructor hands
    // it to all its components.
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    report = new qzPV302DI::TqrReport(this, conexion);
    SetReport(report);
}

} // namespace purchases
