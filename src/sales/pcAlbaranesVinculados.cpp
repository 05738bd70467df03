/*
 * Asks the user before a linked note or line is deleted or changed. The predicates read
 * VinculoOrigen, the Confirm functions put the question, and the Check functions join both and
 * throw EAbort on a No. Callers must therefore run a Check before the operation; a normal return
 * means it may go on.
 */
#include "sales/pcAlbaranesVinculados.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "sales/dmAlbaranesVentas.h"

namespace sales {

const QString kAvisoVinculoAlquiler = QString::fromUtf8(
    "Los cambios que se realizan en un albarán vinculado con un Contrato de Alquiler se deberán realizar manualmente "
    "en el Contrato de Alquiler");

namespace {

int albvinOrigen(const TkxDataComponent& dc) { return dc.FieldByName(QStringLiteral("VinculoOrigen"))->AsInteger(); }

// No is the second button of a Yes/No box.
constexpr int kAlbvinPorDefectoNo = 2;

} // namespace

bool IsAlbaranVinculadoOT(const TdcAlbaranesVentasCab& cab) { return albvinOrigen(cab) == 1; }
bool IsAlbaranVinculadoAlquiler(const TdcAlbaranesVentasCab& cab) { return albvinOrigen(cab) == 2; }
bool IsAlbaranVinculadoGDA(const TdcAlbaranesVentasCab& cab) { return albvinOrigen(cab) == 3; }
// The codes differ between header and line: a rental contract is 2 on the header but 3 on the
// line, while 3 on the header is a GDA file. The two must not be exchanged.
bool IsLineaVinculadaAlquiler(const TdcAlbaranesVentasLin& lin) { return albvinOrigen(lin) == 3; }

bool ConfirmVinculo(const QString& mensaje) { return ConfirmYesNo(mensaje, QString(), kAlbvinPorDefectoNo); }

bool ConfirmVinculoAlquiler(const QString& mensaje)
{
    const bool si = ConfirmVinculo(mensaje);
    // Only informs; the answer is already given and the notice does not change it.
    if (si) ShowWarning(kAvisoVinculoAlquiler);
    return si;
}

void CheckDeleteAlbaranVinculado(const TdcAlbaranesVentasCab& cab)
{
    // A note with none of the three origins asks nothing and goes through.
    bool si = true;
    if (IsAlbaranVinculadoAlquiler(cab))
        si = ConfirmVinculoAlquiler(QString::fromUtf8("Este albarán esta vinculado a un Contrato de Alquiler. ¿Confirma el Borrado?"));
    else if (IsAlbaranVinculadoOT(cab))
        si = ConfirmVinculo(QString::fromUtf8("Este albarán esta vinculado a una OT. ¿Confirma el Borrado?"));
    else if (IsAlbaranVinculadoGDA(cab))
        si = ConfirmVinculo(QString::fromUtf8("Este albarán esta vinculado a un Expediente del GDA. ¿Confirma el Borrado?"));
    // The empty text goes with a stop that has no message for the user.
    if (!si) throw EAbort(QString());
}

void CheckDeleteLineaVinculada(const TdcAlbaranesVentasCab& cab, const TdcAlbaranesVentasLin& lin)
{
    // Both conditions are needed, since code 3 on a line is taken as a rental only under a header
    // of code 2. Other lines pass without a question.
    if (!IsAlbaranVinculadoAlquiler(cab) || !IsLineaVinculadaAlquiler(lin)) return;
    if (!ConfirmVinculoAlquiler(QString::fromUtf8("Este línea esta vinculada a un Contrato de Alquiler. ¿Confirma el Borrado?")))
        throw EAbort(QString());
}

void CheckChangeLineaVinculada(const TdcAlbaranesVentasCab& cab, const TdcAlbaranesVentasLin& lin)
{
    // Same condition as for a deletion; only the question differs.
    if (!IsAlbaranVinculadoAlquiler(cab) || !IsLineaVinculadaAlquiler(lin)) return;
    if (!ConfirmVinculoAlquiler(QString::fromUtf8("Este línea esta vinculada a un Contrato de Alquiler. ¿Desea continuar?")))
        throw EAbort(QString());
}

} // namespace sales
