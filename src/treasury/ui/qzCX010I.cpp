/*
 * Prints cash movements on A4 from a design that is built here as text. The report's constructor
 * sets that design, creates the three data sets under the names the design refers to and registers
 * Numero as the key to run through. When it runs, BeforeExecute settles the number of copies, and
 * AcceptRecord then loads the movement, its documents and its money for the key it is given. A
 * data set renamed in one place has to be renamed in the design text too.
 */
#include "treasury/ui/qzCX010I.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/reports/ui/kxDesignReportText.h"
#include "portfolio/dmCajas.h"

namespace treasury {

namespace {

// TqzCX010 filters by this same table name when it prints one movement, so the two have to stay
// equal.
const QString kTablaMovimiento = QStringLiteral("CajasMovimientos");
const QString kCopiasMovimiento = QStringLiteral("Copias");

// A band of the design: the movement's (a detail band) or one over the
// rows of a data set (a sub-detail band), with its controls.
QString BandaMovimiento(const char* nombre, int alto, const char* datos, const QString& controles)
{
    // Without datos the band is the movement's own detail band and forces a new page, so each
    // movement starts on a fresh sheet. With datos it becomes a sub-detail bound to that data set.
    // The controls are nested before the closing end.
    QString t = QStringLiteral("    object %1: %2\r\n      Height = %3\r\n").arg(QString::fromLatin1(nombre)).arg(
        datos ? QStringLiteral("TkxQRSubDetail") : QStringLiteral("TkxQRBand")).arg(alto);
    if (datos)
        t += QStringLiteral("      DataSet = %1\r\n      DataSetName = '%1'\r\n").arg(QString::fromLatin1(datos));
    else
        t += QStringLiteral("      BandType = rbDetail\r\n      ForceNewPage = True\r\n");
    return t + controles + QStringLiteral("    end\r\n");
}

} // namespace

QString DisenoMovimientoCaja()
{
    const char* m = "dcMovimientos";
    QString cabecera;
    cabecera += KxDesignLabel("qrTitulo", 0, 0, 300, QStringLiteral("MOVIMIENTO DE CAJA"));
    cabecera += KxDesignLabel("qrNumeroT", 0, 26, 80, QStringLiteral("Número:"));
    cabecera += KxDesignDBText("qrNumero", 80, 26, 110, m, "Numero");
    cabecera += KxDesignDBText("qrTipo", 200, 26, 140, m, "TipoMovimiento");
    cabecera += KxDesignLabel("qrCajaT", 360, 26, 50, QStringLiteral("Caja:"));
    cabecera += KxDesignDBText("qrCaja", 410, 26, 120, m, "Caja");
    cabecera += KxDesignLabel("qrFechaT", 0, 48, 80, QStringLiteral("Fecha:"));
    cabecera += KxDesignDBText("qrFecha", 80, 48, 110, m, "Fecha");
    cabecera += KxDesignDBText("qrEstado", 410, 48, 120, m, "Estado");
    cabecera += KxDesignDBText("qrComentario", 0, 70, 640, m, "Comentario");
    // These labels are the column titles of the documents. They sit at 100 in a band 120 high,
    // just above the first row, and their left edges 0, 100, 190 and 500 repeat those of the
    // fields in the documents band, so both must move together.
    cabecera += KxDesignLabel("qrDocumentoT", 0, 100, 100, QStringLiteral("Documento"));
    cabecera += KxDesignLabel("qrCuentaT", 100, 100, 90, QStringLiteral("Cuenta"));
    cabecera += KxDesignLabel("qrNombreT", 190, 100, 300, QStringLiteral("Nombre / Concepto"));
    cabecera += KxDesignLabel("qrLiquidarT", 500, 100, 140, QStringLiteral("Importe a Liquidar"));
    QString documentos;
    documentos += KxDesignDBText("qrDocumento", 0, 0, 100, "dcDocumentos", "Documento");
    documentos += KxDesignDBText("qrCuenta", 100, 0, 90, "dcDocumentos", "Cuenta");
    documentos += KxDesignDBText("qrNombre", 190, 0, 300, "dcDocumentos", "Nombre");
    documentos += KxDesignDBText("qrLiquidar", 500, 0, 140, "dcDocumentos", "ImporteALiquidar");
    QString titulosDinero;
    titulosDinero += KxDesignLabel("qrFormaPagoT", 0, 8, 190, QStringLiteral("Forma Pago"));
    titulosDinero += KxDesignLabel("qrImporteT", 500, 8, 140, QStringLiteral("Importe"));
    QString dinero;
    dinero += KxDesignDBText("qrFormaPago", 0, 0, 190, "dcFormasPago", "FormaPago");
    dinero += KxDesignDBText("qrCuentaPago", 190, 0, 120, "dcFormasPago", "Cuenta");
    dinero += KxDesignDBText("qrImporte", 500, 0, 140, "dcFormasPago", "Importe");
    QString t = QStringLiteral("object MovimientoCaja_Form: TkxDesignReport\r\n  object Report: TkxQuickReport\r\n"
                               "    Page.PaperSize = A4\r\n    Page.LeftMargin = 20\r\n    Page.TopMargin = 20\r\n"
                               "    Page.RightMargin = 20\r\n    Page.BottomMargin = 20\r\n");
    t += BandaMovimiento("Cabecera", 120, nullptr, cabecera);
    t += BandaMovimiento("Documentos", 18, "dcDocumentos", documentos);
    // Bound to the movement's data set, which holds the single record selected by key, so the
    // heading over the money is printed once and not for every payment.
    t += BandaMovimiento("TitulosDinero", 28, "dcMovimientos", titulosDinero);
    t += BandaMovimiento("Dinero", 18, "dcFormasPago", dinero);
    t += QStringLiteral("  end\r\n");
    // The bands name their data sets, and these closing objects declare the same three names
    // outside the report object.
    for (const char* ds : {"dcMovimientos", "dcDocumentos", "dcFormasPago"})
        t += QStringLiteral("  object %1: TkxDesignDataSet\r\n  end\r\n").arg(QString::fromLatin1(ds));
    return t + QStringLiteral("end\r\n");
}

TqrMovimientoCaja::TqrMovimientoCaja(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Movimiento Caja");
    DesignAllowed = true;
    Layout = DisenoMovimientoCaja();
    dcMovimientos = CreateDataComponent<portfolio::TdcCajasMovimientos>(this, connection, QStringLiteral("dcMovimientos"));
    dcDocumentos = CreateDataComponent<portfolio::TdcCajasMovimientosDocumentos>(this, connection, QStringLiteral("dcDocumentos"));
    dcFormasPago = CreateDataComponent<portfolio::TdcCajasMovimientosFormasPago>(this, connection, QStringLiteral("dcFormasPago"));
    // Only the movement is a source of the report. Documents and money are not joined to it;
    // AcceptRecord selects them for each movement.
    GetSources().Add(dcMovimientos);
    GetResultFields().Add(kTablaMovimiento, QStringLiteral("Numero"));
    GetOrder().Add(kTablaMovimiento, QStringLiteral("Numero"));
    // The casts give the list one common element type, which the three different classes do not
    // have by themselves.
    for (TkxDataComponent* dc : {static_cast<TkxDataComponent*>(dcMovimientos), static_cast<TkxDataComponent*>(dcDocumentos),
                                 static_cast<TkxDataComponent*>(dcFormasPago)})
        DataSets.Add(dc->DataSet());
    // BeforeExecute looks this option up by name and uses it without a test, so it has to be added
    // here.
    Options.Add(kCopiasMovimiento, kCopiasMovimiento, ifInteger)->SetValue(Variant(1));
}

void TqrMovimientoCaja::BeforeExecute()
{
    TkxInputField* option = Options.FindByName(kCopiasMovimiento);
    int copias = option->GetValue().IsNull() ? 1 : option->GetValue().ToInt();
    // Anything outside 1 to 100 falls back to a single copy and is not cut to the nearest limit:
    // 100 stays 100, while 0 and 101 both become 1. The result is written back so that the option
    // shows what is really printed.
    if (copias < 1 || copias > 100) copias = 1;
    option->SetValue(Variant(copias));
    SetCopies(copias);
}

void TqrMovimientoCaja::AcceptRecord(const Variant& keyValues, int currentCopy, int&, bool& skip)
{
    // Later copies leave the data sets as the first one loaded them, and skip is not touched.
    if (currentCopy != 1) return;
    // The key may come as an array, whose first element is the number, or as the bare value.
    const Variant numero = keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues;
    // A missing key or a number that finds no movement skips the record, and the rows below are
    // then not selected.
    skip = numero.IsNull() || !dcMovimientos->SelectByPK(numero);
    if (skip) return;
    // Same selection and order as in the docked lists, by Linea here and by FormaPago for the
    // money, so the paper follows the order of the screen.
    dcDocumentos->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), numero, Variant(QStringLiteral("=")));
    dcFormasPago->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("FormaPago"), numero, Variant(QStringLiteral("=")));
}

void TqzCX010I::mfOnCreate()
{
    SetTitle(QStringLiteral("Imprimir Movimiento Caja"));
    // The report has the window as its owner and reads through the window's connection.
    report = new TqrMovimientoCaja(this, Connection());
    SetReport(report);
}

} // namespace treasury
