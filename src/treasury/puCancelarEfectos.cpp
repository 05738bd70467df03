/*
 * Cancels or deletes a list of bills one at a time through a single TdcEfectos component. The two
 * public functions differ in the right asked, the texts shown and the work done on a bill.
 * Recorrer does the rest: it stops an unconfirmed run, checks the right, looks up each number and
 * hands the component, standing on that bill, to the work function. An error in that work leaves
 * through Recorrer, so the caller gets the exception and no count.
 */
#include "treasury/puCancelarEfectos.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"
#include "portfolio/dmEfectos.h"

#include <memory>

namespace treasury {

const QString kCancelando = QStringLiteral("Cancelando...");
const QString kCancelandoEfecto = QStringLiteral("Cancelando Efecto Número: ");
const QString kEfectosCancelados = QStringLiteral(" Efectos Cancelados");
const QString kBorrando = QStringLiteral("Borrando...");
const QString kBorrandoEfecto = QStringLiteral("Borrando Efecto Número: ");
const QString kEfectosBorrados = QStringLiteral(" Efectos Borrados");

namespace {

// The run shared by both: the right, the first text, then each bill found
// shown and worked on.
int Recorrer(TkxConnection& connection, bool confirma, const QList<int>& numeros, const TProgresoEfectos& progreso,
             TkxDataAction derecho, const QString& inicio, const QString& porEfecto,
             const std::function<void(portfolio::TdcEfectos&)>& trabajo)
{
    // Tested before the component exists, so an unconfirmed run reads nothing.
    if (!confirma) return 0;
    std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, &connection));
    CheckDataAction(derecho, efectos->DataSet(), CurrentCompany());
    if (progreso.Estado) progreso.Estado(inicio);
    int hechos = 0;
    for (const int numero : numeros) {
        // Moves the component to the bill. A number without a row is neither shown nor counted: of
        // 7, 8 and 9 with 8 gone, the result is 2.
        if (!efectos->SelectByPK(Variant(numero))) continue;
        if (progreso.Estado) progreso.Estado(porEfecto + QString::number(numero));
        ++hechos;
        trabajo(*efectos);
    }
    return hechos;
}

} // namespace

int CancelarEfectos(TkxConnection& connection, bool confirma, const QList<int>& numeros, const TProgresoEfectos& progreso)
{
    return Recorrer(connection, confirma, numeros, progreso, TkxDataAction::Edit, kCancelando, kCancelandoEfecto,
                    [](portfolio::TdcEfectos& efectos) {
                        efectos.Edit();
                        try {
                            efectos.FieldByName(QStringLiteral("Cancelado"))->SetAsInteger(1);
                            efectos.Post();
                        } catch (...) {
                            // A failed Post can leave the component in edit state, so the pending
                            // change is dropped before the error goes on. The state is tested
                            // because the failure may already have ended the edit.
                            if (efectos.GetState() == TDataSetState::Edit) efectos.Cancel();
                            throw;
                        }
                    });
}

int BorrarEfectosCancelados(TkxConnection& connection, bool confirma, const QList<int>& numeros,
                            const TProgresoEfectos& progreso)
{
    return Recorrer(connection, confirma, numeros, progreso, TkxDataAction::Delete, kBorrando, kBorrandoEfecto,
                    [](portfolio::TdcEfectos& efectos) { efectos.Delete(); });
}

} // namespace treasury
