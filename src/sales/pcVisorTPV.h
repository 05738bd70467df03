// The point-of-sale settings of a workstation user (the variables of the
// window class "TVE302E") and the customer pole display. The display is off
// by default; off means nothing is sent.
#pragma once

#include "framework/data/kxMoney.h"

#include <QObject>
#include <QString>
#include <functional>

class TkxConnection;

namespace sales {

// The window class whose user variables hold the point-of-sale settings.
extern const QString kClaseOpcionesTPV;

// The point-of-sale settings of the current user in the current company.
struct TOpcionesTPV {
    bool VendedorObligatorio = false;
    QString Caja;
    bool ModoRapido = false;
    QString ImpresoraTickets;
    bool VisorActivo = false;
    bool ConfirmarImpresion = false;
    QString MensajeVisor;

    // Reads the user's variables of kClaseOpcionesTPV; missing ones keep
    // their defaults.
    static TOpcionesTPV Leer(TkxConnection* connection);
};

// The customer pole display: two lines of 20 characters sent through the
// printer driver the screen installs (Enviar). Every error of the driver is
// swallowed; nothing is sent while the display is off.
class TVE302Visor : public QObject {
public:
    explicit TVE302Visor(QObject* owner = nullptr, TkxConnection* connection = nullptr)
        : QObject(owner), m_connection(connection)
    {
    }

    // The driver: the two lines to show.
    std::function<void(const QString& linea1, const QString& linea2)> Enviar;

    // On: reads the settings again and shows the idle message; off: silent.
    void SetActivo(bool activo);
    bool Activo() const { return m_activo; }
    // Reads the settings again and shows the idle message.
    void MostrarMensaje();
    // "T O T A L" and the amount.
    void MostrarTotal(Money importe);
    // The two texts, each centred in 20 characters.
    void MostrarLinea(const QString& texto1, const QString& texto2);

private:
    void Mostrar(const QString& linea1, const QString& linea2);

    TkxConnection* m_connection = nullptr;
    bool m_activo = false;
    QString m_mensaje;
};

// A text centred in 20 characters (20 or more: as it is).
QString CentrarVisor(const QString& texto);

} // namespace sales
