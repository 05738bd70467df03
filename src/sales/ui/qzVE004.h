// "Direcciones Envío" (VE004): the delivery addresses of one customer.
// The third phone's pop-up chooses its kind; the e-mails' pop-up writes to
// them; the town's pop-up searches it on a map; the EDI location codes ask
// when they are not EAN-13 codes; the postcode fills town, province and
// country from the postcodes table (or its finder, GN039B, when the code is
// there twice); an address without name asks; the first address of a
// customer of the card becomes its default.
#pragma once

#include "sales/ui/qzClientesDetalle.h"

#include <QList>

class QMenu;

namespace masters {
class TdcCodigosPostales;
}

namespace sales {

class TdcClientesDirEnvio;

// The texts of the thirteen phone kinds, by index.
const QStringList& TiposTelefonoDirEnvio();

class TqzVE004 : public TqzClienteDetalleGrid {
    Q_OBJECT
public:
    using TqzClienteDetalleGrid::TqzClienteDetalleGrid;
    void mfOnCreate() override;

    // "Enviar EMail...": to EMail1, and EMail2 after ";" when it has one.
    void EnviarEMail();
    // "Mostrar Mapa Población...".
    void MostrarMapa();
    // The postcode finder (the button of CPostal).
    void BuscarCodigoPostal();
    // The postcode's rules on the value now in CPostal.
    void ValidarCodigoPostal();

    TdcClientesDirEnvio* dcDirecciones = nullptr;
    QMenu* pmTelefono3 = nullptr;
    QList<QAction*> actTipos; // "T0" .. "T12"
    QAction* actEnviarEMail = nullptr;
    QAction* actMapa = nullptr;

private:
    void PrepararTelefono3();
    void TextoEDI(TField* field, const QString& text);
    void Aplicar(const Variant& values);
    masters::TdcCodigosPostales* m_postales = nullptr;
    bool m_suspendido = false;
};

} // namespace sales
