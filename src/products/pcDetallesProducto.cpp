/*
 * Completes and checks barcodes, derives a sub-category code, supplies a company's default seasons
 * and converts an amount by an exchange rate. For barcodes, one function stores the typed text and
 * the other judges what the field then holds. The season list is built once in memory and written
 * only when the company has no seasons.
 */
#include "products/pcDetallesProducto.h"

#include "framework/data/kxCCC.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "products/dmProductosDescriptivos.h"

namespace products {

const QString kCalcularDigitoControl = QStringLiteral("¿Calcular Dígito de Control?");
const QString kValorIncorrecto = QStringLiteral("Valor Incorrecto");

void EntradaEANUnidad(TField* ean, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        ean->Clear();
        return;
    }
    QString value = text;
    // The length is that of the text as typed, spaces included, since trimming serves only the
    // blank test. 123456789012 has the check digit 8, so a Yes stores 1234567890128.
    if (value.length() == 12 && ConfirmYesNo(kCalcularDigitoControl, QString(), 1))
        value += EAN13CheckDigit(value.left(12));
    ean->SetAsString(value);
}

void ValidarEANUnidad(TField* ean)
{
    const QString value = ean->AsString();
    if (!value.isEmpty() && !IsValidEAN13(value)) ConfirmFieldWarning(ean, kValorIncorrecto, 0);
}

QString CodigoSubCategoria(const QString& codigo) { return codigo + QStringLiteral(":001"); }

const QList<TTemporadaDefecto>& TemporadasPorDefecto()
{
    static const QList<TTemporadaDefecto> temporadas = [] {
        QList<TTemporadaDefecto> list;
        const auto add = [&list](const QString& codigo, const char* inicio, const char* fin) {
            list << TTemporadaDefecto{codigo, QStringLiteral("Temporada de ") + codigo, QString::fromLatin1(inicio),
                                      QString::fromLatin1(fin)};
        };
        // Winter runs from 1 December to 28 February, across the year end, so a start can be later
        // in the calendar than its end.
        add(QStringLiteral("Invierno"), "0112", "2802");
        add(QStringLiteral("Otoño"), "0109", "3011");
        add(QStringLiteral("Primavera"), "0103", "3105");
        add(QStringLiteral("Verano"), "0106", "3108");
        return list;
    }();
    return temporadas;
}

bool AbrirTemporadas(TdcProductosTemporadas& temporadas)
{
    const QString orden = QStringLiteral("Codigo");
    if (temporadas.SelectAll(orden)) return false;
    temporadas.DisableControls();
    // The destructor turns the controls back on at every way out, an exception while posting a
    // season included.
    struct Enable {
        TdcProductosTemporadas& dc;
        ~Enable() { dc.EnableControls(); }
    } enable{temporadas};
    for (const TTemporadaDefecto& t : TemporadasPorDefecto()) {
        temporadas.AppendRecord();
        temporadas.FieldByName(QStringLiteral("Codigo"))->SetAsString(t.Codigo);
        temporadas.FieldByName(QStringLiteral("Descripcion"))->SetAsString(t.Descripcion);
        temporadas.FieldByName(QStringLiteral("DiaMesInicio"))->SetAsString(t.DiaMesInicio);
        temporadas.FieldByName(QStringLiteral("DiaMesFin"))->SetAsString(t.DiaMesFin);
        temporadas.Post();
    }
    temporadas.SelectAll(orden);
    return true;
}

Money ImporteMonedaLocal(Money importe, double cotizacion) { return Money::FromDouble(importe.ToDouble() * cotizacion); }

} // namespace products
