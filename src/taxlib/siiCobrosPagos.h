// The other books: the yearly cash receipts from one counterpart
// (SuministroOpTrascendTribu), and under the cash criterion the payments of
// received invoices and the collections of issued ones.
#pragma once

#include "taxlib/records/dmSII.h"
#include "taxlib/siiWebService.h"

#include <memory>

namespace taxlib {

class TSII_CobrosMetalico : public TSIILibro<TdmCobrosSII> {
public:
    TSII_CobrosMetalico();

    TSII_WebServiceEstadoEnvio Suministro(TSII_FrasTipoComunicacion tipo);
    TSII_WebServiceEstadoEnvio Anulacion();
    int Consulta(int ejercicio);

    QByteArray BuildSuministro(TSII_FrasTipoComunicacion tipo);
    QByteArray BuildAnulacion();
    TSII_WebServiceEstadoEnvio ApplyAnswer(const TXmlNode& body);
};

// "01" to "05" (upper-cased first); another code raises
// "Medio de pago desconocido: " + the code + the record's identification.
QString ToSIIMedioPago(const QString& text, const QString& id);

// Payments of received invoices (Tipo "Pago") and collections of issued
// invoices (Tipo "Cobro"): one entry per record, several of one invoice
// answered in record order.
class TSII_PagosCobrosBase : public TSIILibro<TdmPagosCobrosSII, TSIIWebServiceBaseCobrosPagos> {
public:
    TSII_WebServiceEstadoEnvio Suministro(TSII_FrasTipoComunicacion tipo);
    // Only submissions exist for these books.
    TSII_WebServiceEstadoEnvio Anulacion();
    // The payments (collections) the agency holds of one invoice, written
    // afresh into the file; their number. The issuer is given for payments;
    // for collections it is the holder.
    int Consulta(const QString& numFactura, const QDate& fechaEmision, const QString& nif = QString(),
                 const QString& nombre = QString(), const QString& pais = QString(), const QString& tipoID = QString(),
                 const QString& id = QString());

    QByteArray BuildSuministro();
    TSII_WebServiceEstadoEnvio ApplyAnswer(const TXmlNode& body);

protected:
    TSII_PagosCobrosBase(const QString& path, const QString& port, const QString& tipo);
    bool Pagos() const { return Tipo == u"Pago"; }
};

class TSII_FactRecibidasPagos : public TSII_PagosCobrosBase {
public:
    TSII_FactRecibidasPagos();
};

class TSII_FactEmitidasCobros : public TSII_PagosCobrosBase {
public:
    TSII_FactEmitidasCobros();
};

} // namespace taxlib
