// "Listado Entradas/Salidas" (PR312): the list report of the journals of
// entries and exits with their lines and products (TqrDiarioMovProductos),
// every column, filter, grouping and total the user's; the line's Unidades
// is always read; "Solo Totales" prints the summary lines only; a row
// drills down into its journal window. "Imprimir" (TqzPR310I) is the same
// report kept to one journal's Numero, opened by the journal window. The
// report works on its own connection.
#pragma once

#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"

namespace products {
class TdcProductos;
}

namespace stock {

class TdcDiarioMovProductosCab;
class TdcDiarioMovProductosLin;

class TqrDiarioMovProductos : public TkxQueryLineReport {
    Q_OBJECT
public:
    // The journals of one kind (0 entries and exits, 1 regularisations); a
    // drill-down opens `ventana` on the row's journal.
    TqrDiarioMovProductos(QObject* owner, int codDiario, const QString& ventana);

    void DefineQuery(TkxQueryMaker* maker) override;
    void DrillDown(const QString& key) override;

    TdcDiarioMovProductosCab* dcCabecera = nullptr;
    TdcDiarioMovProductosLin* dcLineas = nullptr;
    products::TdcProductos* dcProductos = nullptr;

private:
    int m_codDiario;
    QString m_ventana;
};

// What the listing and the print window of a kind share: the window's
// title and its report; the print window adds the journal's number.
class TqzListadoDiarios : public TkxModuleLinesReport {
    Q_OBJECT
public:
    using TkxModuleLinesReport::TkxModuleLinesReport;
    // The print window's journal (a field filter on the header's Numero).
    void SetNumero(const QString& numero);
    TqrDiarioMovProductos* report = nullptr;

protected:
    void Preparar(const QString& titulo, int codDiario, const QString& ventana);
};

class TqzPR312 : public TqzListadoDiarios {
    Q_OBJECT
public:
    using TqzListadoDiarios::TqzListadoDiarios;
    void mfOnCreate() override;
};

class TqzPR310I : public TqzListadoDiarios {
    Q_OBJECT
public:
    using TqzListadoDiarios::TqzListadoDiarios;
    void mfOnCreate() override;
};

} // namespace stock
