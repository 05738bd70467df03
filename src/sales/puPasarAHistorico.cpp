/*
 * Sets delivery notes to the history state in batches, reporting progress through optional
 * callbacks. Ejecutar cuts the list into ranges and counts what is done, while PasarLote writes
 * one range in one transaction. The run does not look at a note's current state, so callers are
 * expected to ask ConfirmarNoFacturados first.
 */
#include "sales/puPasarAHistorico.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "sales/dmAlbaranesVentas.h"

#include <algorithm>

namespace sales {

const QString kHistoricoNoFacturados =
    QStringLiteral("ATENCIÓN: Ha seleccionado albaranes que no estan facturados!\r\n¿Confirma que desea Continuar?");
const QString kHistoricoResultado = QStringLiteral("Pasados a Histórico: %1 de %2 albaranes. Los demás conservan su estado.");

namespace {

constexpr int kPhFacturado = 2;
constexpr int kPhHistorico = 3;

} // namespace

bool HayNoFacturados(const QList<int>& estados)
{
    // An empty list gives false, so ConfirmarNoFacturados then goes on without asking.
    return std::any_of(estados.begin(), estados.end(), [](int estado) { return estado < kPhFacturado; });
}

bool ConfirmarNoFacturados(const QList<int>& estados)
{
    // No, the second button, is the default.
    return !HayNoFacturados(estados) || WarningYesNo(kHistoricoNoFacturados, QString(), 2);
}

TpuPasarAHistorico::TpuPasarAHistorico(QObject* owner, TkxConnection* connection) : QObject(owner), m_connection(connection)
{
    m_albaranes = CreateDataComponent<TdcAlbaranesVentasCab>(this, connection);
    // History leaves the note's last change as it was.
    m_albaranes->StampOnPost = false;
}

TpuPasarAHistorico::~TpuPasarAHistorico() = default;

int TpuPasarAHistorico::Ejecutar(const QStringList& numeros)
{
    m_movidos = 0;
    const qsizetype total = numeros.size();
    if (Progreso.Inicio) Progreso.Inicio(int(total));
    // The destructor calls Fin on every way out, exceptions included. It is set up after Inicio,
    // so an Inicio that throws gets no Fin.
    struct TFin {
        const std::function<void()>& fin;
        ~TFin()
        {
            if (fin) fin();
        }
    } fin{Progreso.Fin};

    // A size of zero or less would keep the loop from advancing, so it counts as 1. With 1200
    // notes and 500 per batch, the ranges are 0-500, 500-1000 and 1000-1200, the end excluded.
    const qsizetype lote = std::max(1, TamanoLote);
    for (qsizetype desde = 0; desde < total; desde += lote) {
        const qsizetype hasta = std::min(total, desde + lote);
        try {
            PasarLote(numeros, desde, hasta);
        } catch (const EAbort&) {
            // An abort goes on as it is, without the line of counts.
            throw;
        } catch (const std::exception& e) {
            throw EStop(KxExceptionMessage(e) + QStringLiteral("\r\n") + kHistoricoResultado.arg(m_movidos).arg(total));
        }
        // Counted only once the batch's transaction has ended: if the third batch of those 1200
        // notes fails, the message says 1000 of 1200.
        m_movidos += int(hasta - desde);
    }
    return m_movidos;
}

void TpuPasarAHistorico::PasarLote(const QStringList& numeros, qsizetype desde, qsizetype hasta)
{
    try {
        RunInTransaction(*m_connection, [&] {
            for (qsizetype i = desde; i < hasta; ++i) {
                if (Progreso.Albaran) Progreso.Albaran(numeros.at(i));
                // A note that cannot be found raises here, which undoes the notes of this batch
                // already posted.
                m_albaranes->SelectByPKOrRaise(Variant(numeros.at(i)));
                m_albaranes->Edit();
                m_albaranes->FieldByName(QStringLiteral("Estado"))->SetAsInteger(kPhHistorico);
                m_albaranes->Post();
                if (Progreso.Paso) Progreso.Paso();
            }
        });
    } catch (...) {
        // The same component serves every batch and run, so an edit left open by the failure is
        // cancelled before the error goes on.
        if (m_albaranes->GetActive() && m_albaranes->GetState() != TDataSetState::Browse) m_albaranes->Cancel();
        throw;
    }
}

} // namespace sales
