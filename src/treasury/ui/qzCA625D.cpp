/*
 * Lists the bills of one portfolio. Each window builds the report, picks the portfolio and then
 * attaches it. The constructor lays out sources, columns and due-date order for collections, and
 * SetCartera can switch the sources afterwards. The same portfolio number then filters the query
 * and decides which kind of bill a line opens.
 */
#include "treasury/ui/qzCA625D.h"

#include "framework/data/kxProcess.h"
#include "portfolio/dmEfectos.h"
#include "treasury/ui/qrEfectosComun.h"

namespace treasury {

namespace qzCA625D {

namespace {
const QString kEfectos = QStringLiteral("Efectos");
const QString kSoloTotales = QStringLiteral("SoloTotales");
} // namespace

TqrEfectos::TqrEfectos(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner), m_connection(connection)
{
    dcEfectos = AnadirFuentesEfectos(this, connection, portfolio::TCartera::Cobro);
    GetResultFields().Add(kEfectos, QStringLiteral("Numero"));
    // The drill-down key is the bill's Numero, which DrillDown turns back into an integer.
    DrillDownFields.Add(kEfectos, QStringLiteral("Numero"));
    Options.Add(QStringLiteral("Solo Totales"), kSoloTotales, ifBoolean)->SetValue(Variant(false));
    for (const char* campo : {"Numero", "Documento", "Cuenta", "Nombre", "FechaVto", "ImportePdte"})
        DesignColumns.Add(QString::fromLatin1(campo), kEfectos)->Width = 100;
    GetOrder().Add(kEfectos, QStringLiteral("FechaVto"));
}

void TqrEfectos::SetCartera(int cartera)
{
    // Number and sources change together: DefineQuery filters by the number and DrillDown opens by
    // it, so changing one alone would mix the two portfolios.
    m_cartera = cartera;
    CambiarCarteraFuentes(this, dcEfectos, m_connection, static_cast<portfolio::TCartera>(cartera));
}

void TqrEfectos::DefineQuery(TkxQueryMaker* maker)
{
    UnirFuentesEfectos(maker);
    maker->Filters.Add(kEfectos, QStringLiteral("Cartera"))->Expression = QString::number(m_cartera);
}

void TqrEfectos::BeforeGenerate(TLineReport* /*engine*/) { SetOnlyTotals(OpcionActiva(this, kSoloTotales)); }

void TqrEfectos::DrillDown(const QString& key) { AbrirEfecto(static_cast<portfolio::TCartera>(m_cartera), key.toInt()); }

} // namespace qzCA625D

void TqzCA625D::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Cartera Cobros"));
    report = new qzCA625D::TqrEfectos(this, Connection());
    report->SetCartera(0);
    SetReport(report);
}

void TqzCA425D::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Cartera Pagos"));
    report = new qzCA625D::TqrEfectos(this, Connection());
    report->SetCartera(1);
    SetReport(report);
}

} // namespace treasury
