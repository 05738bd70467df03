/*
 * Shows the invoicing options of a deposit as a sheet of named nodes and turns them back into a
 * TFacturacionDeposito. The caller creates the dialog, passes its proposal to Proponer, shows the
 * dialog and reads Datos after OK. Proponer mixes two sources: dates, quantities and the two
 * switches come from the proposal, while series, products and prices come from the values kept by
 * the last accepted dialog. Execute writes those kept values and closes with OK, so leaving the
 * dialog another way stores nothing.
 */
#include "customs/ui/qzPR601A.h"

#include "framework/data/kxUtilsCompany.h"
#include "framework/windows/kxDSheet.h"

#include <QDateTime>

namespace customs {

namespace {

// Each name identifies a node of the sheet, and for the series, products and prices it is also the
// key of the kept value. Renaming one would lose the value already stored under it.
const QString kSerie = QStringLiteral("Serie");
const QString kFecha = QStringLiteral("Fecha");
const QString kFacturarGastos = QStringLiteral("FacturarGastos");
const QString kDepositoCodigo = QStringLiteral("DepositoCodigo");
const QString kDepositoCodigo2 = QStringLiteral("DepositoCodigo2");
const QString kDepositoCant = QStringLiteral("DepositoCant");
const QString kDepositoPrecio = QStringLiteral("DepositoPrecio");
const QString kFacturarAlmacenaje = QStringLiteral("FacturarAlmacenaje");
const QString kAlmacenajeCodigo = QStringLiteral("AlmacenajeCodigo");
const QString kDesde = QStringLiteral("Desde");
const QString kHasta = QStringLiteral("Hasta");
const QString kAlmacenajeCant = QStringLiteral("AlmacenajeCant");
const QString kAlmacenajeQuincenas = QStringLiteral("AlmacenajeQuincenas");
const QString kAlmacenajePrecio = QStringLiteral("AlmacenajePrecio");

// An invalid date becomes an empty Variant, so the field shows no date; a valid one is taken at
// midnight. Datos turns an empty field back into an invalid QDate.
Variant Dia(const QDate& d) { return d.isValid() ? Variant(QDateTime(d, QTime(0, 0))) : Variant(); }

// A field left empty counts as zero.
Money Importe(const Variant& v) { return v.IsEmpty() || v.IsNull() ? Money() : v.ToMoney(); }

} // namespace

void TqzPR601A::mfOnCreate()
{
    // The base step comes first, before the sheet is filled.
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Facturar Deposito"));
    resize(460, 420);
    TkxDataSheetNode* serie = OptionSheet->Add(QString::fromUtf8("Série"), kSerie, ntList);
    FillSeriesLetters(&serie->Items());
    OptionSheet->Add(QStringLiteral("Fecha"), kFecha, ntDate);
    TkxDataSheetNode* gastos = OptionSheet->Add(QStringLiteral("Gastos Deposito"), QStringLiteral("GastosDeposito"), ntGroup);
    // Both groups have children labelled "Facturar" and "Código Producto". The node name tells
    // them apart, so it has to be unique in the whole sheet.
    OptionSheet->AddChild(gastos, QStringLiteral("Facturar"), ntBoolean, kFacturarGastos);
    OptionSheet->AddChild(gastos, QString::fromUtf8("Código Producto"), ntString, kDepositoCodigo)->LookupModule =
        QStringLiteral("TqzPR010");
    OptionSheet->AddChild(gastos, QString::fromUtf8("Código Producto 2"), ntString, kDepositoCodigo2)->LookupModule =
        QStringLiteral("TqzPR010");
    OptionSheet->AddChild(gastos, QStringLiteral("Cantidad"), ntCurrency, kDepositoCant);
    OptionSheet->AddChild(gastos, QStringLiteral("Precio"), ntCurrency, kDepositoPrecio);
    TkxDataSheetNode* almacenaje = OptionSheet->Add(QStringLiteral("Gastos Almacenaje"), QStringLiteral("GastosAlmacenaje"), ntGroup);
    OptionSheet->AddChild(almacenaje, QStringLiteral("Facturar"), ntBoolean, kFacturarAlmacenaje);
    OptionSheet->AddChild(almacenaje, QString::fromUtf8("Código Producto"), ntString, kAlmacenajeCodigo)->LookupModule =
        QStringLiteral("TqzPR010");
    OptionSheet->AddChild(almacenaje, QStringLiteral("Desde"), ntDate, kDesde);
    OptionSheet->AddChild(almacenaje, QStringLiteral("Hasta"), ntDate, kHasta);
    OptionSheet->AddChild(almacenaje, QStringLiteral("Unidades"), ntCurrency, kAlmacenajeCant);
    OptionSheet->AddChild(almacenaje, QStringLiteral("Quincenas"), ntCurrency, kAlmacenajeQuincenas);
    OptionSheet->AddChild(almacenaje, QStringLiteral("Precio Quincena"), ntCurrency, kAlmacenajePrecio);
}

// Needs the nodes that mfOnCreate adds, since it finds each one by name and sets it directly.
void TqzPR601A::Proponer(const TFacturacionDeposito& datos)
{
    const auto fijar = [this](const QString& nombre, const Variant& valor) { OptionSheet->NodeByName(nombre)->SetValue(valor); };
    const auto importe = [this](const QString& nombre, const QString& guardado) {
        // Prices are kept as text. When none is kept, the default text given is parsed, such as
        // "2,7" for the fortnight's price; text that cannot be parsed gives zero.
        return Variant(Money::Parse(ReadCommonString(nombre, guardado)).value_or(Money()));
    };
    // The series, products and prices in the proposal are not used: what was kept from the last
    // accepted dialog replaces them.
    fijar(kSerie, Variant(ReadCommonInteger(kSerie, 1)));
    fijar(kFecha, Dia(datos.Fecha));
    fijar(kFacturarGastos, Variant(datos.FacturarGastos));
    fijar(kDepositoCodigo, Variant(ReadCommonString(kDepositoCodigo, QString())));
    fijar(kDepositoCodigo2, Variant(ReadCommonString(kDepositoCodigo2, QString())));
    fijar(kDepositoCant, Variant(datos.DepositoCant));
    fijar(kDepositoPrecio, importe(kDepositoPrecio, QStringLiteral("0,01")));
    fijar(kFacturarAlmacenaje, Variant(datos.FacturarAlmacenaje));
    fijar(kAlmacenajeCodigo, Variant(ReadCommonString(kAlmacenajeCodigo, QString())));
    fijar(kDesde, Dia(datos.Desde));
    fijar(kHasta, Dia(datos.Hasta));
    fijar(kAlmacenajeCant, Variant(datos.AlmacenajeCant));
    fijar(kAlmacenajeQuincenas, Variant(datos.AlmacenajeQuincenas));
    fijar(kAlmacenajePrecio, importe(kAlmacenajePrecio, QStringLiteral("2,7")));
}

TFacturacionDeposito TqzPR601A::Datos() const
{
    const auto valor = [this](const QString& nombre) { return OptionSheet->NodeByName(nombre)->GetValue(); };
    const auto fecha = [&](const QString& nombre) {
        const Variant v = valor(nombre);
        return v.IsEmpty() || v.IsNull() ? QDate() : v.ToDateTime().date();
    };
    TFacturacionDeposito d;
    d.Serie = valor(kSerie).ToInt();
    d.Fecha = fecha(kFecha);
    d.FacturarGastos = valor(kFacturarGastos).ToBool();
    // Codes are trimmed, so a code typed as spaces comes back as an empty string and is also kept
    // that way by Execute.
    d.DepositoCodigo = valor(kDepositoCodigo).ToString().trimmed();
    d.DepositoCodigo2 = valor(kDepositoCodigo2).ToString().trimmed();
    d.DepositoCant = Importe(valor(kDepositoCant));
    d.DepositoPrecio = Importe(valor(kDepositoPrecio));
    d.FacturarAlmacenaje = valor(kFacturarAlmacenaje).ToBool();
    d.AlmacenajeCodigo = valor(kAlmacenajeCodigo).ToString().trimmed();
    d.Desde = fecha(kDesde);
    d.Hasta = fecha(kHasta);
    d.AlmacenajeCant = Importe(valor(kAlmacenajeCant));
    d.AlmacenajeQuincenas = Importe(valor(kAlmacenajeQuincenas));
    d.AlmacenajePrecio = Importe(valor(kAlmacenajePrecio));
    return d;
}

void TqzPR601A::Execute()
{
    // The values are read once through Datos, so what is kept is the same trimmed and converted
    // data the caller gets. Dates, quantities and the two switches are left out, because they
    // belong to the deposit being invoiced.
    const TFacturacionDeposito d = Datos();
    WriteCommonInteger(kSerie, d.Serie);
    WriteCommonString(kDepositoCodigo, d.DepositoCodigo);
    WriteCommonString(kDepositoCodigo2, d.DepositoCodigo2);
    // Written as text under the key that Proponer parses the next time the dialog opens.
    WriteCommonString(kDepositoPrecio, d.DepositoPrecio.Format(4, false));
    WriteCommonString(kAlmacenajeCodigo, d.AlmacenajeCodigo);
    WriteCommonString(kAlmacenajePrecio, d.AlmacenajePrecio.Format(4, false));
    SetModalResult(mrOk);
}

} // namespace customs
