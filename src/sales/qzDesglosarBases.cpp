/*
 * Adds the totals of a sales document to a TTotalesFra, with one base per row of a totals view.
 * Two classes each set up a statement, one finding delivery notes by number, the other documents
 * by number and type. Their Execute binds the parameters, reruns the query and hands it to
 * totAnadirGrupos, which sums the rows and computes. Both statements must keep the same six
 * columns in the same order, because that shared function reads them by position.
 */
#include "sales/qzDesglosarBases.h"

#include "documents/kxTotalesFra.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "sales/salesRules_p.h"

namespace sales {

namespace {

// Adds each row of the open query (Importe, IVA, RE, Suplidos,
// ImporteConIVA, Coste) to the totals under its row number, then computes.
void totAnadirGrupos(TkxQuery& query, TTotalesFra& totales)
{
    const auto& f = query.Fields();
    int fila = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        const Money importe = f[0]->AsCurrency();
        const Money conIVA = f[4]->AsCurrency();
        // The sums add to what the caller passed in: rows of 100.00 (121.00 with VAT) and 50.00
        // (55.00) raise Importe by 150.00 and ImporteConIVA by 176.00.
        totales.Importe += importe;
        totales.ImporteConIVA += conIVA;
        totales.Suplidos += f[3]->AsCurrency();
        totales.Coste += f[5]->AsCurrency();
        // On cleared totals every key is new.
        totales.Bases.AddBase(QString::number(++fila), false, importe, f[1]->AsCurrency(), f[2]->AsCurrency(), conIVA);
    }
    // Called once, after the last row, so that it works on all the bases; it also runs when the
    // query gave no rows.
    totales.Calcular();
}

} // namespace

TqzDesglosarBasesAlbaran::TqzDesglosarBasesAlbaran(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(RuleConnection(connection, m_own));
    // The order by IVA and RE makes the row numbers used as keys follow the rates.
    m_query->SetSQL({QStringLiteral("SELECT Importe, IVA, RE, Suplidos, ImporteConIVA, Coste"),
                     QStringLiteral("FROM VistaAlbaranesVentasTotales"),
                     QStringLiteral("WHERE"),
                     QStringLiteral("    (Empresa = :PARAM_EMPRESA) AND"),
                     QStringLiteral("    (Numero = :PARAM_ALBARAN)"),
                     QStringLiteral("ORDER BY IVA, RE")});
}

TqzDesglosarBasesAlbaran::~TqzDesglosarBasesAlbaran()
{
    // This cannot wait for QObject's child deletion, which comes after m_own is gone.
    delete m_query; // before the connection it reads through
}

void TqzDesglosarBasesAlbaran::Execute(const QString& numero, TTotalesFra& totales)
{
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_ALBARAN")).SetAsString(numero);
    RerunQuery(*m_query);
    totAnadirGrupos(*m_query, totales);
}

TqzDesglosarBasesDocumentosVentas::TqzDesglosarBasesDocumentosVentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(RuleConnection(connection, m_own));
    m_query->SetSQL({QStringLiteral("SELECT Importe, IVA, RE, Suplidos, ImporteConIVA, Coste"),
                     QStringLiteral("FROM VistaDocumentosVentasTotales"),
                     QStringLiteral("WHERE"),
                     QStringLiteral("    (Empresa = :PARAM_EMPRESA) AND"),
                     QStringLiteral("    (Numero = :PARAM_DOC) AND"),
                     QStringLiteral("    (TipoDoc = :PARAM_TIPO)"),
                     QStringLiteral("ORDER BY IVA, RE")});
}

TqzDesglosarBasesDocumentosVentas::~TqzDesglosarBasesDocumentosVentas()
{
    delete m_query; // before the connection it reads through
}

void TqzDesglosarBasesDocumentosVentas::Execute(const QString& numero, int tipoDoc, TTotalesFra& totales)
{
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    m_query->ParamByName(QStringLiteral("PARAM_DOC")).SetAsString(numero);
    // Without the type, rows of another kind of document with the same number would be added in.
    m_query->ParamByName(QStringLiteral("PARAM_TIPO")).SetAsInteger(tipoDoc);
    RerunQuery(*m_query);
    totAnadirGrupos(*m_query, totales);
}

} // namespace sales
