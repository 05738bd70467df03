// "Etiquetas Embalajes": one label per package of a delivery note, opened
// from the packages window with the packages filtered by the note's number.
// Each label prints the package's code (an SSCC as a GS1-128 barcode of
// application identifier 00 with its text "(00)..." under it, an EAN-13 as
// that EAN-13, a code that fails its check as the error's text and no
// barcode), "Bulto n de N", the containers it holds, the ship-to address
// with the country's code and the carrier. Printing a label marks the note's
// packing list printed. "Copias" outside 1 to 100 prints one copy. The
// standard design ships in data/designs/VE303E.xml.
#pragma once

#include "framework/data/kxMemData.h"
#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

namespace masters {
class TdcTransportistas;
}

namespace sales {

class TdcAlbaranesVentasCab;
class TdcAlbaranesVentasEmbalajes;
class TdcAlbaranesVentasEmbalajesContenido;

namespace qzVE303E {

// The copies printed for the "Copias" typed: 1 outside 1 to 100.
int CopiasEtiquetasEmbalajes(int copias);

// The ship-to block of a note, lines joined by CR LF: the name, each
// address line that is not blank, the postal code and town with the
// state in parentheses when there is one, and the country's code.
struct TDireccionEnvio {
    QString Nombre, Direc1, Direc2, CPostal, Poblacion, Estado, Pais;
};
QString DireccionEnvio(const TDireccionEnvio& d);

// The label design the window ships.
QString DisenoEtiquetasEmbalajes();

// "Calculados": the values of the package being printed.
class TdmCalculadosEmbalaje : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override;
};

class TqrEmbalajesEtiquetas : public TkxQueryPageReport {
    Q_OBJECT
public:
    // Without a connection the report opens (and owns) its own.
    explicit TqrEmbalajesEtiquetas(QObject* owner, TkxConnection* connection = nullptr);

    void PrepareOutput() override;
    void AfterOpenQuery(TkxQueryMaker* maker) override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    TdcAlbaranesVentasCab* dcCabecera = nullptr;
    TdcAlbaranesVentasEmbalajes* dcEmbalajes = nullptr;
    TdcAlbaranesVentasEmbalajesContenido* dcContenido = nullptr;
    masters::TdcTransportistas* dcTransportistas = nullptr;
    TdmCalculadosEmbalaje* dcCalculados = nullptr;

    int TotalBultos() const { return m_totalBultos; }
    int NumeroBulto() const { return m_numeroBulto; }

private:
    int m_totalBultos = 0;
    int m_numeroBulto = 0;
};

} // namespace qzVE303E

class TqzVE303E : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    qzVE303E::TqrEmbalajesEtiquetas* report = nullptr;
};

} // namespace sales
