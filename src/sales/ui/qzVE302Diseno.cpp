/*
 * Builds the text of the delivery-note window's default layout from two tables of fields and a
 * column list. FilasVE302 turns each table into rows with captions and measured label widths,
 * DisenoVE302 places them in panels around the lines' grid, and AsegurarDisenoVE302 offers the
 * result for storage. The data sets are used for the captions, so a changed display label changes
 * the text produced.
 */
#include "sales/ui/qzVE302Diseno.h"

#include "accounting/ui/zevDisenos_p.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>

namespace sales {

namespace {

namespace disenos = accounting::disenos;

// A labelled edit: the field and the edit's width.
struct TCampoVE302 {
    // Has to match the field's name in the data set, as it goes into the design unchanged and is
    // the key for finding the caption. It is read as Latin-1.
    const char* Campo;
    int Ancho;
};
using TFilasVE302 = QList<QList<TCampoVE302>>;

// The header, four rows; the last one the invoice a note of the
// credit-note series returns.
const TFilasVE302 kCabeceraVE302 = {
    {{"Serie", 45}, {"Numero", 80}, {"Fecha", 90}, {"Estado", 90}, {"Centro", 90}, {"Almacen", 90}},
    {{"VenCliente", 70}, {"VenNombre", 230}, {"NIF", 100}, {"FormaPago", 100}, {"Tarifa", 60}},
    {{"EnvCodigo", 60}, {"EnvNombre", 230}, {"Vendedor", 60}, {"RegimenIVA", 110}, {"DtoCliente", 50}},
    {{"AbonoDeFactura", 90}, {"AbonoFechaFra", 90}},
};

// The totals below the lines, two rows.
const TFilasVE302 kTotalesVE302 = {
    {{"SumaImportes", 100}, {"SumaSuplidos", 100}, {"ImporteIVA", 100}, {"TotalAlbaranConIVA", 110}},
    {{"CosteTotal", 100}, {"MargenTotal", 100}, {"BeneficioTotal", 100}},
};

// Captions for the totals, looked up by field name before the data set's own label. They are
// decoded as UTF-8 because of accented text such as "Total Albarán Con IVA".
const char* const kEtiquetasTotalesVE302[][2] = {
    {"SumaImportes", "Suma Importes"},  {"SumaSuplidos", "Suma Suplidos"}, {"ImporteIVA", "Importe IVA"},
    {"TotalAlbaranConIVA", "Total Albarán Con IVA"}, {"CosteTotal", "Coste Total"}, {"MargenTotal", "Margen Total"},
    {"BeneficioTotal", "Beneficio Total"},
};

// Tries the totals table when asked to, then the field's display label, then the bare field name.
// An unknown field therefore still gets a caption instead of failing.
QString EtiquetaVE302(TDataSet* ds, const char* campo, bool totales)
{
    if (totales)
        for (const auto& e : kEtiquetasTotalesVE302)
            if (qstrcmp(e[0], campo) == 0) return QString::fromUtf8(e[1]);
    const TField* f = ds->FindField(QString::fromLatin1(campo));
    return f ? f->DisplayLabel() : QString::fromLatin1(campo);
}

disenos::TFilas FilasVE302(TDataSet* ds, const TFilasVE302& filas, bool totales)
{
    // Each label as wide as its caption in the window's font (Verdana 11 px).
    QFont fuente(QStringLiteral("Verdana"));
    fuente.setPixelSize(11);
    const QFontMetrics medidas(fuente);
    disenos::TFilas r;
    for (const auto& fila : filas) {
        QList<disenos::TCampoFila> campos;
        for (const TCampoVE302& c : fila) {
            const QString etiqueta = EtiquetaVE302(ds, c.Campo, totales);
            // The colon is measured with the caption and 4 pixels are added as a gap: a caption
            // that takes 60 pixels with its colon gets a label of 64.
            campos << disenos::TCampoFila{QString::fromLatin1(c.Campo), etiqueta, c.Ancho,
                                          medidas.horizontalAdvance(etiqueta + u':') + 4};
        }
        r << campos;
    }
    return r;
}

} // namespace

QString ColumnasLineasVE302()
{
    return QStringLiteral("Producto;Descripcion;Atributo1;Cantidad;Unidades;PrecioVenta;DtoLinea1;DtoLinea2;Importe;TipoIVA;Almacen");
}

QString DisenoVE302(TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    disenos::TTextoDiseno t;
    int orden = 0;
    t.Inicio(QStringLiteral("TqzVE302"), 1000, 560);
    disenos::PanelFilas(t, QStringLiteral("PanelCabecera"), QStringLiteral("alTop"), 1000, 114, cabecera,
                        FilasVE302(cabecera, kCabeceraVE302, false), QString(), orden);
    disenos::PanelFilas(t, QStringLiteral("PanelTotales"), QStringLiteral("alBottom"), 1000, 62, variables,
                        FilasVE302(variables, kTotalesVE302, true), QStringLiteral("Var"), orden);
    // The three heights fill the form: the grid starts at 114 under the header, is 384 high and
    // ends at 498, where the 62 of the totals reach 560. A row added to either table needs its
    // panel's height and these figures changed together.
    disenos::PanelRejilla(t, 114, 1000, 384, orden++, ColumnasLineasVE302(), lineas);
    t.Fin();
    return t.Texto();
}

void AsegurarDisenoVE302(TkxConnection* connection, TDataSet* cabecera, TDataSet* lineas, TDataSet* variables)
{
    // The text is built inside a callback, so its cost falls only where the callback is run. It
    // captures the parameters by reference and must not be kept beyond this call.
    disenos::AsegurarDiseno(connection, QStringLiteral("TqzVE302"), [&] { return DisenoVE302(cabecera, lineas, variables); });
}

} // namespace sales
