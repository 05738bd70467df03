// The issued-invoices book: registration, modification and cancellation of
// the records of a record-set file, and the query of what the agency holds.
#pragma once

#include "taxlib/records/dmSII.h"
#include "taxlib/siiWebService.h"

#include <memory>

namespace taxlib {

class TSII_FactEmitidas : public TSIILibro<TdmFrasEmitidasSII> {
public:
    TSII_FactEmitidas();

    TSII_WebServiceEstadoEnvio Suministro(TSII_FrasTipoComunicacion tipo);
    TSII_WebServiceEstadoEnvio Anulacion();
    // The agency's records of the year and month (0: the whole year)
    // written afresh into the file; their number.
    int Consulta(int ejercicio, int periodo);

    // The steps of a submission, for the tests and the benchmark: the
    // record set loaded (answer fields emptied), the whole request, the
    // answer written into the records.
    QByteArray BuildSuministro(TSII_FrasTipoComunicacion tipo);
    QByteArray BuildAnulacion();
    TSII_WebServiceEstadoEnvio ApplyAnswer(const TXmlNode& body);
    QByteArray BuildConsulta(int ejercicio, int periodo, const QString& numPagina, const QString& fechaPagina);
};

} // namespace taxlib
