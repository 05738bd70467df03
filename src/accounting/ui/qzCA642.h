// The bill selections: find windows over the bills still to settle (neither
// remitted nor accounted, outside any remittance, not settled), by due date
// and document, whose rows the user ticks (a click toggles a row) and hands
// on with "Conforme" (F4); Enter or a double click on a row does nothing by
// itself, and "Conforme" with no row ticked does nothing. A value the caller
// hands in through the link is an account: only its bills are listed;
// without one the simple search (the bills' own, portfolio/qzBuscarEfectos.h)
// or the advanced filters choose them. The variants "C" list the bills to
// collect, "P" the bills to pay, the plain class both.
//
// TqzCA642 ("Buscar Efectos", with TqzCA642C "Seleccionar efectos a Cobrar"
// and TqzCA642P "Seleccionar efectos a Pagar"), called by the entry
// editing: "Conforme" settles the ticked bills into the entry
// (TpuCancelarEfectosAsiento, one transaction) and closes with OK. The
// cash desk's selections (TqzCA644, in treasury's windows) share this base.
#pragma once

#include "framework/windows/kxModulFind.h"

class QAction;

namespace portfolio {
class TdcEfectos;
}

namespace accounting {

class TqzSeleccionEfectos : public TkxModuleFind {
    Q_OBJECT
public:
    using TkxModuleFind::TkxModuleFind;

    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    // Choosing a row does nothing: only "Conforme" acts.
    void SelectRecord() override {}

    // The numbers of the bills ticked, in the grid's selection order (none
    // when no row is ticked).
    QList<int> EfectosElegidos();

    portfolio::TdcEfectos* dcEfectos = nullptr;
    QAction* actConforme = nullptr;

protected:
    // The portfolio listed: -1 both, 0 bills to collect, 1 bills to pay.
    virtual int Cartera() const { return -1; }
    virtual QString Titulo() const { return QStringLiteral("Buscar Efectos"); }
    // What "Conforme" does with the bills ticked (never called without).
    virtual void Conforme(const QList<int>& efectos) = 0;
};

class TqzCA642 : public TqzSeleccionEfectos {
    Q_OBJECT
public:
    using TqzSeleccionEfectos::TqzSeleccionEfectos;

    // The entry the bills settle into, and the model of its line.
    int AsientoEjercicio = 0;
    int AsientoNumero = 0;
    int Modelo = 0;

protected:
    void Conforme(const QList<int>& efectos) override;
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
