/*
 * Four option rows hold the values for the copy of an entry, each reached by the field name it was
 * added under. Cargar lets the duplicator read the entry and fills the rows from it; Duplicar
 * takes the rows back into the same duplicator and makes the copy. Execute does the latter and
 * closes the form. The accessors look the rows up by name, so mfOnCreate must have added them
 * first.
 */
#include "accounting/ui/qzZEV521D.h"

#include "accounting/qzDuplicarAsiento.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"

namespace accounting {

namespace {

const QString kFechaZEV521D = QStringLiteral("NuevaFecha");
const QString kConceptoZEV521D = QStringLiteral("NuevoConcepto");
const QString kDocumentoZEV521D = QStringLiteral("NuevoDocumento");
const QString kImporteZEV521D = QStringLiteral("NuevoImporte");

} // namespace

void TqzZEV521D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Duplicar Asiento"));
    OptionSheet->Add(QStringLiteral("Nueva Fecha"), kFechaZEV521D, ntDate);
    OptionSheet->Add(QStringLiteral("Nuevo Concepto"), kConceptoZEV521D, ntString);
    OptionSheet->Add(QStringLiteral("Nuevo Documento"), kDocumentoZEV521D, ntString);
    // At least two decimals and at most four are shown: 12.5 appears with 50 after the separator,
    // 12.3456 with all four.
    OptionSheet->Add(QStringLiteral("Nuevo Importe"), kImporteZEV521D, ntCurrency)->DisplayFormat = QStringLiteral("#,##0.00##");
}

TpcDuplicarAsiento& TqzZEV521D::Duplicador()
{
    if (!m_duplicador) m_duplicador = new TpcDuplicarAsiento(this);
    return *m_duplicador;
}

void TqzZEV521D::Cargar(const Variant& key)
{
    TpcDuplicarAsiento& d = Duplicador();
    d.Cargar(key);
    SetNuevaFecha(d.NuevaFecha);
    SetNuevoConcepto(d.NuevoConcepto);
    SetNuevoDocumento(d.NuevoDocumento);
    SetNuevoImporte(d.NuevoImporte);
}

// Tests the pointer instead of calling Duplicador, so before the first use it answers false and
// creates nothing.
bool TqzZEV521D::TieneLineas() const { return m_duplicador && m_duplicador->TieneLineas(); }

void TqzZEV521D::Duplicar(Variant& newKey)
{
    TpcDuplicarAsiento& d = Duplicador();
    d.NuevaFecha = NuevaFecha();
    d.NuevoConcepto = NuevoConcepto();
    d.NuevoDocumento = NuevoDocumento();
    d.NuevoImporte = NuevoImporte();
    d.Duplicar(newKey);
}

void TqzZEV521D::CrearAsiento(const QString& cuenta, const QString& concepto, Variant& newKey, Money importe,
                              const QString& signo, const QString& documento, const QString& centro, const QDate& fecha)
{
    Duplicador().CrearAsiento(cuenta, concepto, newKey, importe, signo, documento, centro, fecha);
}

void TqzZEV521D::Execute()
{
    // The key is stored only once Duplicar has returned; if that throws, m_newKey keeps its value
    // and OK is not set.
    Variant key;
    Duplicar(key);
    m_newKey = key;
    SetModalResult(mrOk);
}

QDate TqzZEV521D::NuevaFecha() const
{
    const Variant v = OptionSheet->NodeByName(kFechaZEV521D)->GetValue();
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

void TqzZEV521D::SetNuevaFecha(const QDate& value)
{
    // An invalid date empties the row, which NuevaFecha reads back as a null QDate; a valid one is
    // stored at midnight.
    OptionSheet->NodeByName(kFechaZEV521D)->SetValue(value.isValid() ? Variant(QDateTime(value, QTime(0, 0))) : Variant());
}

QString TqzZEV521D::NuevoConcepto() const { return OptionSheet->NodeByName(kConceptoZEV521D)->GetValue().ToString(); }

void TqzZEV521D::SetNuevoConcepto(const QString& value) { OptionSheet->NodeByName(kConceptoZEV521D)->SetValue(Variant(value)); }

QString TqzZEV521D::NuevoDocumento() const { return OptionSheet->NodeByName(kDocumentoZEV521D)->GetValue().ToString(); }

void TqzZEV521D::SetNuevoDocumento(const QString& value) { OptionSheet->NodeByName(kDocumentoZEV521D)->SetValue(Variant(value)); }

Money TqzZEV521D::NuevoImporte() const
{
    const Variant v = OptionSheet->NodeByName(kImporteZEV521D)->GetValue();
    return v.IsEmpty() ? Money() : v.ToMoney();
}

void TqzZEV521D::SetNuevoImporte(Money value) { OptionSheet->NodeByName(kImporteZEV521D)->SetValue(Variant(value)); }

} // namespace accounting
