// Copying another company's sales delivery notes as purchase delivery notes
// of the current company (TpuCopiarAlbaran, "Importar Albaranes Venta"):
// when two companies of the database trade with each other, the buyer
// takes the seller's notes instead of typing them. One step copies the
// sales note NumAlbaranVenta of EmpresaOrigen into a new purchase note of
// supplier ProveedorDestino, numbered by counter 5 of SerieDestino on the
// sales note's date, its ProvAlbaran the sales number; each line with a
// product first makes that product available in the current company
// (stock's product copy, on the run's connection). Every note of a run is
// written in the run's one transaction: a refused step (no such company,
// note or supplier, a company the user's group may not work in, the
// protected stock period, the counter's chronology, a product copy that
// fails) is an error incidence and the whole run is rolled back.
#pragma once

#include "framework/data/kxProcessUnit.h"

#include <QString>
#include <QStringList>

class TkxConnection;

namespace sales {

// "No Tiene permisos para acceder a esta empresa"
extern const QString kCopiarAlbaranEmpresaSinPermiso;

// Refuses (EkxException kCopiarAlbaranEmpresaSinPermiso) reading the notes
// of a company other than the current one that the user's group may not
// work in; the current company always passes.
void CheckEmpresaOrigen(int empresa);

class TpuCopiarAlbaran : public TkxProcessUnit {
public:
    // On a connection of its own, made like `como` when one is given, else
    // like the program's shared one.
    explicit TpuCopiarAlbaran(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuCopiarAlbaran() override;

    // In, for the whole run.
    int EmpresaOrigen = 0;             // 0: the current company
    int ProveedorDestino = 0;          // the supplier of every purchase note
    int SerieDestino = 1;              // the series of their counter
    bool SincronizarProductos = false; // the product records copied over the destination's

    // In, per step: the sales note of the origin company.
    QString NumAlbaranVenta;
    // Out, read by the progress event after each note: the purchase note.
    QString NumAlbaranCompra;

    // The origin company as the run reads it.
    int Origen() const;

protected:
    void BeforeProcess() override;
    void BeforeCommit() override;
    void AfterProcess() override;
    // A step's refusal becomes an error incidence; once the run holds one,
    // the following steps do nothing (its transaction is rolled back).
    void ProcessStep() override;

private:
    void CopiarAlbaran();
    void CrearCabecera();
    void CopiarLinea(int linea);
    void CopiarProducto(const QString& producto);

    struct TPrivado;
    TPrivado* d = nullptr;
};

// The run's next-item event over a list of sales notes (copied): each step
// takes the next one, and the run is done after the last; set it again
// before a run that another stopped half way.
void RecorrerAlbaranes(TpuCopiarAlbaran& proceso, const QStringList& albaranes);

} // namespace sales
