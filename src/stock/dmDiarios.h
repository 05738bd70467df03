// The records of a stock journal: its header (DiarioMovProductosCab) and
// its lines (DiarioMovProductosLin), of one of two kinds (CodDiario 0
// entries and exits, 1 regularisations). Each line is an entry (Tipo 0) or
// an exit (Tipo 1) of its units in its warehouse; the database writes its
// movement (stockDiarios.h). The lines' amount and unit rules work on the
// current record, which must be in edit or insert state; none of them
// posts.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMoney.h"

namespace stock {

// The option texts of CodDiario: 0 "Ent/Sal", 1 "Regularización".
const QStringList& CodDiarioOptions();

// The header: a new journal is of series 1 ("A"), dated today and stamped
// FechaCreado (once); every post stamps FechaActualizado and Operador (the
// current user). Navigation (first, prior, next, last) keeps to the
// journals of the kind SetCodDiario gives (0 until set), by Numero.
class TdcDiarioMovProductosCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

    void SetCodDiario(int value) { m_codDiario = value; }
    int CodDiario() const { return m_codDiario; }

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void BeforePost() override;
    bool DoNavigate(int direction) override;

private:
    int m_codDiario = 0;
};

// A line: a new one is an entry (Tipo 0) of 1 per container. Before a post
// (unless NoValidar) the price may not be negative, the units must be those
// the quantity stands for and, on a journal of entries and exits
// (CodDiario 0), no counted stock may be given (it belongs to
// regularisations).
class TdcDiarioMovProductosLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    // Skips the record checks.
    bool NoValidar = false;

    // Importe and PrecioNeto (CalcImporteLinea).
    void CalcImporte();
    // The stock units Cantidad stands for (UnidadesEsperadasLinea).
    Money UnidadesEsperadas() const;
    // The quantity Unidades stands for (CantidadEsperadaLinea).
    Money CantidadEsperada() const;

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
    void Validate() override;
    // A line of entries and exits (CodDiario 0) of a batch is written in one
    // transaction with the batch's block read under lock: a blocked batch
    // is refused with the stock check's message, whatever posts the line,
    // and a block saved at the same time by another program waits for it
    // (NoValidar too).
    void AfterCreate() override;
};

// Registers the components of this unit by name.
void RegisterDiarios();

} // namespace stock
