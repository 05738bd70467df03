// The received-invoices book: registration, modification and cancellation
// of the records of a record-set file, and the query of what the agency holds.
#pragma once

#include "taxlib/records/dmSII.h"
#include "taxlib/siiWebService.h"

#include <memory>

namespace taxlib {

struct TPageKey;

class TSII_FactRecibidas : public TSIILibro<TdmFrasRecibidaSII> {
public:
    TSII_FactRecibidas();

    TSII_WebServiceEstadoEnvio Suministro(TSII_FrasTipoComunicacion tipo);
    TSII_WebServiceEstadoEnvio Anulacion();
    int Consulta(int ejercicio, int periodo);

    // The steps, for the tests and the benchmark.
    QByteArray BuildSuministro(TSII_FrasTipoComunicacion tipo);
    QByteArray BuildAnulacion();
    TSII_WebServiceEstadoEnvio ApplyAnswer(const TXmlNode& body);
    QByteArray BuildConsulta(int ejercicio, int periodo, const TPageKey* key);
};

} // namespace taxlib
