// The cash desk's bill selections: "Buscar Efectos" (TqzCA644, both
// portfolios), "Seleccionar efectos a Cobrar" (TqzCA644C) and "Seleccionar
// efectos a Pagar" (TqzCA644P), the selection windows of the entry editing
// (accounting::TqzSeleccionEfectos) that settle nothing: "Conforme" (F4)
// closes with OK, and the caller reads the bills ticked (EfectosElegidos,
// their numbers) and settles them itself.
#pragma once

#include "accounting/ui/qzCA642.h"

namespace treasury {

class TqzCA644 : public accounting::TqzSeleccionEfectos {
    Q_OBJECT
public:
    using accounting::TqzSeleccionEfectos::TqzSeleccionEfectos;

protected:
    void Conforme(const QList<int>& efectos) override;
};

class TqzCA644C : public TqzCA644 {
    Q_OBJECT
public:
    using TqzCA644::TqzCA644;

protected:
    int Cartera() const override { return 0; }
    QString Titulo() const override { return QStringLiteral("Seleccionar efectos a Cobrar"); }
};

class TqzCA644P : public TqzCA644 {
    Q_OBJECT
public:
    using TqzCA644::TqzCA644;

protected:
    int Cartera() const override { return 1; }
    QString Titulo() const override { return QStringLiteral("Seleccionar efectos a Pagar"); }
};

} // namespace treasury
