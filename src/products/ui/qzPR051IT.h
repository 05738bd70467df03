// "Imprimir Ficha Técnica" (PR051IT) and "Imprimir Ficha Comercial" (its
// commercial kind, a report window apart from the norms grid of the same
// code): a page report of technical sheets by CodProducto;Revision, whose
// design reads the sheet, its product, every section's lines, the norms
// with their catalogue text, the sheet's pictures and the text groups as
// one paragraph each. Options "Idioma", "Lote" (emptied whenever a view is
// loaded) and "Copias" (1 to 100, else 1); each sheet's data are loaded
// once, on its first copy. Texts of the lines print in the style of their
// EstiloTexto.
#pragma once

#include "framework/reports/ui/kxModulPageReport.h"
#include "framework/reports/ui/kxQueryPageReport.h"

class TkxDataComponent;
class TkxMemoryDataSet;

namespace products {

class TdcProductos;
class TdcProductosFichaTecnica;
class TdcProductosFichaTecnicaAnalisisNutricional;
class TdcFichaTecnicaNormas;
class TdcProductosFichaTecnicaNormas;

namespace qzPR051IT {

class TqrReport : public TkxQueryPageReport {
    Q_OBJECT
public:
    TqrReport(QObject* owner, TkxConnection* connection, bool comercial);

    void BeforeExecute() override;
    void BeforeOutput() override;
    void DefineVariables(TkxMemoryDataComponent* vars) override;
    void AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip) override;

    // Loads everything of the current sheet.
    void CargarDatos();
    // How many times the data were loaded (one per printed sheet).
    int CargasDatos = 0;
    // How many times the pictures were read.
    int LecturasImagenes = 0;

    TdcProductosFichaTecnica* dcProductosFichaTecnica = nullptr;
    TdcProductos* dcProductos = nullptr;
    QList<TkxDataComponent*> dcTextos;      // groups 0 to 4
    QList<TkxDataComponent*> dcCaracteres;  // groups 0 to 7
    TdcProductosFichaTecnicaAnalisisNutricional* dcAnalisisNutricional = nullptr;
    QList<TkxMemoryDataSet*> Normas;        // groups 0 to 2
    TkxMemoryDataSet* Imagenes = nullptr;
    TkxMemoryDataSet* TextosEnParrafos = nullptr;

private:
    void CargarNormas(int grupo, TkxMemoryDataSet* destino);
    QString Parrafo(int grupo);
    void AplicarEstilos();
    TdcFichaTecnicaNormas* m_catalogoNormas = nullptr;
    TdcProductosFichaTecnicaNormas* m_normas = nullptr;
    TkxDataComponent* m_textosParrafo = nullptr;
};

// The designs shipped with the program.
QString DisenoFichaTecnica();
QString DisenoFichaComercial();

} // namespace qzPR051IT

class TqzPR051IT : public TkxModulePageReport {
    Q_OBJECT
public:
    using TkxModulePageReport::TkxModulePageReport;
    void mfOnCreate() override;
    // The lot is asked anew for every view loaded.
    void AfterLoadView() override;
    qzPR051IT::TqrReport* report = nullptr;

protected:
    virtual bool Comercial() const { return false; }
};

// The commercial sheet (created by class, not registered: the name belongs
// to the norms grid).
namespace qzPR051IT {
class TqzPR051IC : public TqzPR051IT {
    Q_OBJECT
public:
    using TqzPR051IT::TqzPR051IT;

protected:
    bool Comercial() const override { return true; }
};
} // namespace qzPR051IT

// Prints the sheet (product, revision) of the open company as the sheet
// window's "Imprimir Ficha Técnica" (or, with comercial, "Imprimir Ficha
// Comercial") does: under the hourglass the print window is made (by class,
// it is not registered), takes the view the sheet's FormatoImpresion names
// (when the window class has it), filters on that one sheet and is shown
// modally; the user picks language, lot, copies and output there. The
// caller saves its pending changes first.
void ImprimirFichaTecnica(QObject* caller, const QString& producto, int revision, bool comercial);

} // namespace products
