// The bill selection windows of a hand-typed entry: the pending bills of
// one account (the start value), by due date, among which the user ticks
// those the entry settles (a click toggles a row; with none ticked, the
// current row). "  OK  " settles them into the entry
// (TpuCancelarEfectosAsiento, one transaction) and closes with modal result
// 1. TqzCA642 lists the bills of both portfolios, TqzCA642C ("Seleccionar
// efectos a Cobrar") the bills to collect and TqzCA642P ("Seleccionar
// efectos a Pagar") the bills to pay.
#pragma once

#include "framework/windows/kxModulGrid.h"

namespace portfolio {
class TdcEfectos;
}

namespace accounting {

class TqzCA642 : public TkxModuleFormGrid {
    Q_OBJECT
public:
    using TkxModuleFormGrid::TkxModuleFormGrid;

    void mfOnCreate() override;
    void OpenData() override;
    void ReloadData() override { OpenData(); }
    // "  OK  ": the ticked bills settled into the entry.
    void OpenRecord() override;
    // A double click ticks or unticks the row.
    void GridDblClick() override;
    void AppendGridRecord() override {}

    // The entry the bills settle into, and the model of its line.
    int AsientoEjercicio = 0;
    int AsientoNumero = 0;
    int Modelo = 0;

    // The numbers of the bills ticked, in the list's order (the current
    // bill when none is ticked; none for an empty list).
    QList<int> EfectosElegidos();

    portfolio::TdcEfectos* dcEfectos = nullptr;

protected:
    // The portfolio listed: -1 both, 0 bills to collect, 1 bills to pay.
    virtual int Cartera() const { return -1; }
    virtual QString Titulo() const { return QStringLiteral("Seleccionar efectos"); }
};

class TqzCA642C : public TqzCA642 {
    Q_OBJECT
public:
    using TqzCA642::TqzCA642;

protected:
    int Cartera() const override { return 0; }
    QString Titulo() const override { return QStringLiteral("Seleccionar efectos a Cobrar"); }
};

class TqzCA642P : public TqzCA642 {
    Q_OBJECT
public:
    using TqzCA642::TqzCA642;

protected:
    int Cartera() const override { return 1; }
    QString Titulo() const override { return QStringLiteral("Seleccionar efectos a Pagar"); }
};

} // namespace accounting
