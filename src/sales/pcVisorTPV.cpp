/*
 * Reads a user's point-of-sale settings and drives the customer display. SetActivo,
 * MostrarMensaje, MostrarTotal and MostrarLinea all end in Mostrar, the one place that calls
 * Enviar, so the on/off state and driver errors are handled there.
 */
#include "sales/pcVisorTPV.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"

namespace sales {

const QString kClaseOpcionesTPV = QStringLiteral("TVE302E");

TOpcionesTPV TOpcionesTPV::Leer(TkxConnection* connection)
{
    TOpcionesTPV o;
    TdcFormsUser variables(connection ? connection : MainConnection());
    variables.Select(kClaseOpcionesTPV, CurrentUserNumber());
    o.VendedorObligatorio = variables.ReadBool(QStringLiteral("VendedorObligatorio"), false);
    o.Caja = variables.ReadString(QStringLiteral("Caja"), QString());
    o.ModoRapido = variables.ReadBool(QStringLiteral("ModoRapido"), false);
    o.ImpresoraTickets = variables.ReadString(QStringLiteral("ImpresoraTickets"), QString());
    // Stored as an integer, unlike the other switches: any value but 0 means on.
    o.VisorActivo = variables.ReadInteger(QStringLiteral("VisorActivo"), 0) != 0;
    o.ConfirmarImpresion = variables.ReadBool(QStringLiteral("ConfirmarImpresion"), false);
    o.MensajeVisor = variables.ReadString(QStringLiteral("MensajeVisor"), QString());
    return o;
}

QString CentrarVisor(const QString& texto)
{
    constexpr int kAncho = 20;
    if (texto.size() >= kAncho) return texto;
    // The division rounds down and the odd blank goes to the right: 9 characters leave 11 blanks,
    // 5 before and 6 after.
    const qsizetype izquierda = (kAncho - texto.size()) / 2;
    return (QString(izquierda, u' ') + texto).leftJustified(kAncho, u' ');
}

void TVE302Visor::SetActivo(bool activo)
{
    m_activo = activo;
    // m_activo must be set before this call, because MostrarMensaje returns at once while it is
    // false.
    if (m_activo) MostrarMensaje();
}

void TVE302Visor::MostrarMensaje()
{
    if (!m_activo) return;
    try {
        m_mensaje = TOpcionesTPV::Leer(m_connection).MensajeVisor;
    } catch (...) {
        // If the settings cannot be read, the display keeps what it shows.
        return;
    }
    MostrarLinea(m_mensaje, QString());
}

void TVE302Visor::MostrarTotal(Money importe)
{
    Mostrar(QStringLiteral("T O T A L"),
            FormatCurr(masters::RegistroEmpresaActiva().FmtMoneda, importe));
}

void TVE302Visor::MostrarLinea(const QString& texto1, const QString& texto2)
{
    Mostrar(CentrarVisor(texto1), CentrarVisor(texto2));
}

void TVE302Visor::Mostrar(const QString& linea1, const QString& linea2)
{
    // A display without a driver is treated like one switched off.
    if (!m_activo || !Enviar) return;
    try {
        Enviar(linea1, linea2);
    } catch (...) {
    }
}

} // namespace sales
