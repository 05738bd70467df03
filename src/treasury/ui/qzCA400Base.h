// The bill finders: "Buscar Efectos a Pagar" (CA402) and "Buscar Efectos a
// Cobrar" (CA602) on their common base, each kept to its portfolio whatever
// its filter rows say. The simple search is the bills' own
// (portfolio/qzBuscarEfectos.h): the words in their order over name,
// document and account, a number also as the pending amount. Choosing a row
// (Enter, double click, F4) opens the bill window on it (TqzCA401 or
// TqzCA601, by class name) and leaves the finder open; in LOOKUP mode the
// finder closes and hands back the bill's number.
#pragma once

#include "framework/windows/kxModulFind.h"

namespace portfolio {
class TdcEfectos;
}

namespace treasury {

class TqzCA400Base : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    void mfOnCreate() override;
    void DefineDefaultView() override;
    void BuildQuery() override;
    void SelectRecord() override;

    portfolio::TdcEfectos* dcEfectos = nullptr;

protected:
    // 0 bills to collect, 1 bills to pay.
    virtual int Cartera() const = 0;
    virtual QString Titulo() const = 0;
    // The bill window opened on the chosen row.
    virtual QString ModuloEfecto() const = 0;
};

class TqzCA402 : public TqzCA400Base {
public:
    using TqzCA400Base::TqzCA400Base;

protected:
    int Cartera() const override { return 1; }
    QString Titulo() const override { return QStringLiteral("Buscar Efectos a Pagar"); }
    QString ModuloEfecto() const override { return QStringLiteral("TqzCA401"); }
};

class TqzCA602 : public TqzCA400Base {
public:
    using TqzCA400Base::TqzCA400Base;

protected:
    int Cartera() const override { return 0; }
    QString Titulo() const override { return QStringLiteral("Buscar Efectos a Cobrar"); }
    QString ModuloEfecto() const override { return QStringLiteral("TqzCA601"); }
};

} // namespace treasury
