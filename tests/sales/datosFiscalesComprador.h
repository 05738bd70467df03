// The fiscal data a buyer gives for his invoice, every row filled: the
// company "Ferretería Ruiz SL" of Valencia with the Spanish tax number
// B12345674 (valid for python-stdnum's stdnum.es.nif).
#pragma once

#include "sales/pcDatosFiscalesFactura.h"

inline sales::TDatosFiscalesFactura DatosFiscalesComprador()
{
    sales::TDatosFiscalesFactura d;
    d.NombreFiscal = QStringLiteral("Ferretería Ruiz SL");
    d.Direccion = QStringLiteral("Calle Mayor 3");
    d.Direccion2 = QStringLiteral("Bajo");
    d.CPostal = QStringLiteral("46001");
    d.Poblacion = QStringLiteral("Valencia");
    d.Provincia = QStringLiteral("Valencia");
    d.Pais = QStringLiteral("ES");
    d.TipoNIF = 1;
    d.NIF = QStringLiteral("B12345674");
    return d;
}
