// The page report of one sales delivery note (TqrAlbaranesVentas): the
// header with the customer and the ship-to address, the lines and, when the
// note is valued (ValorarAlbaran), the prices, amounts and the note's
// totals: "TotalesAlbaran", one record with "SumaImportes", "ImporteDtos"
// and "SumaSuplidos" (both empty when zero), "ImporteIVA" and "TotalConIVA"
// (no record for a note not valued); "DesgloseIVA" one
// record per VAT group (Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE, the
// surcharge empty when there is none); "LineasAlbaran" the lines with
// PrecioVenta, DtoLinea1 and Importe left empty on a note not valued.
//
// The option "Formato" (default "Estandard") chooses the design: the
// report's stored design of that name (the program ships "Estandard" in
// data/designs), else the design of that document format for delivery
// notes, else the program's own. Printing a note (Imprimir) runs the report
// on that note alone; on the printer or to a PDF, a note still in edition
// (Estado 0) becomes printed (Estado 1).
#pragma once

#include "framework/reports/ui/kxQueryPageReport.h"

#include <memory>

class TkxConnection;
class TkxMemoryDataComponent;

namespace documents {
class TTotalesFra;
}
namespace sales {

class TdcAlbaranesVentasCab;
using documents::TTotalesFra;
class TqzDesglosarBasesAlbaran;

class TqrAlbaranesVentas : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrAlbaranesVentas(QObject* owner, TkxConnection* connection);
    ~TqrAlbaranesVentas() override;

    // The note to print.
    QString Numero;
    // Clears the filters, keeps the one note and runs the report with the
    // current output and copies.
    void Imprimir(const QString& numero);

    void BeforeExecute() override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcAlbaranesVentasCab* dcCab = nullptr;

private:
    void LeerLineas(bool valorado);
    void CalcularTotales(bool valorado);

    TkxConnection* m_connection;
    TkxMemoryDataComponent* m_lineas = nullptr;
    TkxMemoryDataComponent* m_desglose = nullptr;
    TkxMemoryDataComponent* m_cifras = nullptr;
    std::unique_ptr<TTotalesFra> m_totales;
    TqzDesglosarBasesAlbaran* m_desglosar = nullptr;
};

// The program's design of a delivery note.
QString DisenoAlbaranVenta();

} // namespace sales
