/*
 * Appends the lines of one delivery note to another, row by row, inside a single transaction. The
 * header component decides whether the target may receive lines, a second component walks the
 * source, and a third adds each copy, which must pass the stock checker before it is posted.
 * Warnings gather in a local list and reach Avisos only once the transaction has ended well, so
 * after a failure Avisos is empty.
 */
#include "sales/puImportarLineasAlbaran.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "sales/dmAlbaranesVentas.h"
#include "stock/qzStock.h"

namespace sales {

namespace {

const QString kNumero = QStringLiteral("Numero");
const QString kLinea = QStringLiteral("Linea");

} // namespace

TpuImportarLineasAlbaran::TpuImportarLineasAlbaran(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(connection ? connection : MainConnection())
{
    // All four helpers work on the same connection, which keeps the state check, the stock check
    // and the posts within the one transaction. Source and target have a component each, so
    // appending does not move the source cursor, even when both are the same note.
    m_cab = CreateDataComponent<TdcAlbaranesVentasCab>(this, m_connection);
    m_origen = CreateDataComponent<TdcAlbaranesVentasLin>(this, m_connection);
    m_destino = CreateDataComponent<TdcAlbaranesVentasLin>(this, m_connection);
    m_stock = new stock::TqzStock(this, m_connection);
}

TpuImportarLineasAlbaran::~TpuImportarLineasAlbaran() = default;

bool TpuImportarLineasAlbaran::ImportarLineas(const QString& origen)
{
    Avisos.clear();
    QStringList avisos;
    bool importadas = false;
    int lineaOrigen = 0;
    bool enLinea = false;
    const auto campo = [this](const char* nombre) { return m_destino->FieldByName(QString::fromLatin1(nombre)); };
    try {
        RunInTransaction(*m_connection, [&] {
            // Returning here only leaves the lambda: nothing has been written and importadas is
            // still false, which becomes the result.
            if (!m_cab->SelectByPK(NumeroDestino) || m_cab->FieldByName(QStringLiteral("Estado"))->AsInteger() != 0) return;
            const QDate fecha = m_cab->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date();
            m_origen->SelectWhere({kNumero}, 0, kLinea, Variant(origen), Variant(QStringLiteral("=")));
            m_destino->SelectWhere({kNumero}, 0, kLinea, Variant(NumeroDestino), Variant(QStringLiteral("=")));
            int linea = 0;
            if (!m_destino->IsEmpty()) {
                // Rows are sorted by Linea, so the last one holds the highest number. With 30000
                // there, the copies get 40000, 50000 and so on; an empty target starts at 10000.
                m_destino->Last();
                linea = m_destino->FieldByName(kLinea)->AsInteger();
            }
            for (m_origen->First(); !m_origen->Eof(); m_origen->Next()) {
                lineaOrigen = m_origen->FieldByName(kLinea)->AsInteger();
                enLinea = true;
                m_destino->Append();
                CopyRecordFields(m_origen->DataSet(), m_destino->DataSet(),
                                 {kNumero, kLinea, QStringLiteral("UnidadesPdtes"), QStringLiteral("CantPdte")}, true);
                linea += 10000;
                campo("Numero")->SetAsString(NumeroDestino);
                campo("Linea")->SetAsInteger(linea);
                const Money unidades = campo("Unidades")->AsCurrency();
                // For example, 12 units with 0 packages become 12 packages of 1 unit.
                if (campo("Envases")->AsFloat() == 0 && !unidades.IsZero()) {
                    campo("Envases")->SetAsFloat(unidades.ToDouble());
                    campo("CantPorEnvase")->SetAsFloat(1);
                }
                // With the report on, a refusal raises its message. Inside
                // the transaction a warning raises too: it is kept for the
                // user and the line goes in.
                bool admitido = true;
                try {
                    // A line without a product moves nothing.
                    stock::TMovimientoStock movimiento = stock::MovimientoDeLinea(*m_destino);
                    movimiento.Fecha = QDateTime(fecha, QTime(0, 0));
                    movimiento.Informar = true;
                    movimiento.ComprobarStock = true;
                    if (!movimiento.Producto.trimmed().isEmpty()) admitido = m_stock->CheckMovimiento(movimiento);
                } catch (const EStop&) {
                    // Only a stop that left a message and is not a refusal counts as a warning;
                    // anything else goes on and rolls the import back.
                    if (m_stock->Mensajes().isEmpty() || m_stock->Rechazado()) throw;
                    avisos << QStringLiteral("Línea %1 del Albarán %2:\r\n%3").arg(lineaOrigen).arg(origen, m_stock->Mensajes());
                }
                if (!admitido) throw EStop(m_stock->Mensajes());
                m_destino->Post();
                importadas = true;
            }
        });
    } catch (const std::exception& e) {
        // Drops the half-filled row, so that the component is back in browse state for the next
        // import.
        if (m_destino->GetState() != TDataSetState::Browse) m_destino->Cancel();
        // Before the first source line there is no line number to name, so the error goes on
        // unchanged.
        if (!enLinea) throw;
        throw EStop(QStringLiteral("Línea %1 del Albarán %2:\r\n\r\n%3").arg(lineaOrigen).arg(origen, KxExceptionMessage(e)));
    }
    Avisos = avisos;
    return importadas;
}

} // namespace sales
