// The VAT bases of a book invoice: "Bases Factura Recibida" (TqzZEV561LR)
// and "Bases Factura Emitida" (TqzZEV561LE), both from "Bases Factura"
// (TqzZEV561L), docked in the invoice's record window on its header; opened
// alone each keeps a header of its own. A line is numbered after the
// current one in steps of 10000; adding, changing or deleting a line first
// saves the header (a new header gets its number and the header's rules
// run first). Typing the base or a rate works out the quotas and the
// deductible quota; the deductible quota and its share follow each other.
// With fewer than two lines, a rate typed on an invoice made from an entry
// line (not an intra-community acquisition) works the base back from the
// line's amount. The deductible quota shows red when it is not the whole
// quota, its share when it is not 100.
#pragma once

#include "framework/data/kxMoney.h"
#include "framework/windows/kxModulGrid.h"

#include <functional>

namespace accounting {
class TdcZEVFacturasCab;
class TdcZEVFacturasIVA;
} // namespace accounting

namespace tax {

class TqzZEV561L : public TkxModuleFormGrid {
    Q_OBJECT
public:
    explicit TqzZEV561L(QObject* caller = nullptr, bool embedded = false);
    ~TqzZEV561L() override;

    void mfOnCreate() override;
    void OpenData() override;
    void Navigate(int kind) override;

    // The amount the header has to distribute: the entry line's, when the
    // invoice's window was opened from one, else 0.
    Money ImporteADistribuir() const;

    accounting::TdcZEVFacturasCab* dcCab = nullptr;
    accounting::TdcZEVFacturasIVA* dcIVA = nullptr;

protected:
    virtual QString Titulo() const { return QStringLiteral("Bases Factura"); }
    virtual QString Columnas() const { return QStringLiteral("PorcIVA;Base;CuotaIVA;PorcRE;CuotaRE"); }

private:
    void CargarLineas();
    void GrabarCabecera();
    void EnlazarCampos();
    void PintarDeducible();
    // Runs a rule of a field's change unless another rule or the loading
    // of the lines is writing the fields.
    void Regla(const std::function<void()>& calculo);

    bool m_propia = false;
    bool m_cargando = false;
    bool m_calculando = false;
    int m_siguienteLin = 0;
};

class TqzZEV561LR : public TqzZEV561L {
    Q_OBJECT
public:
    using TqzZEV561L::TqzZEV561L;

protected:
    QString Titulo() const override { return QStringLiteral("Bases Factura Recibida"); }
    QString Columnas() const override { return QStringLiteral("PorcIVA;Base;CuotaIVA;CuotaDeducible;PorcDeducible;"); }
};

class TqzZEV561LE : public TqzZEV561L {
    Q_OBJECT
public:
    using TqzZEV561L::TqzZEV561L;
    void LoadUserSettings() override;

protected:
    QString Titulo() const override { return QStringLiteral("Bases Factura Emitida"); }
    QString Columnas() const override { return QStringLiteral("PorcIVA;Base;CuotaIVA;PorcRE;CuotaRE;TipoBase;"); }
};

} // namespace tax
