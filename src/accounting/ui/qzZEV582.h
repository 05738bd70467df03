// "Buscar Centro": the finder of the analytic centres. It lists every
// centre of the chosen "Estatus" at first and stands on the code passed
// in; later a text that begins with a digit finds the centres whose code
// begins with it, any other text those whose description does (through
// the filter syntax, whose values are bound). Accepting hands the centre's
// code back ("PK"); "  Crear  " opens the centres window on the current one.
#pragma once

#include "framework/windows/kxLocateForm.h"

class TkxQueryMaker;

namespace accounting {

class TdcZEVCentros;

class TqzZEV582 : public TkxLocateForm {
    Q_OBJECT
public:
    using TkxLocateForm::TkxLocateForm;

    void mfOnCreate() override;
    void RunSearch(const QString& text) override;
    void AcceptRecord() override;
    // "  Crear  ": the centres window on the current row's code.
    void Crear();

    TkxQueryMaker* QueryMaker() const { return m_maker; }
    TdcZEVCentros* dcCentros = nullptr;
    QAction* actCrear = nullptr;

private:
    TkxQueryMaker* m_maker = nullptr;
    bool m_primera = true;
};

} // namespace accounting
