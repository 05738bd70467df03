// The centre finder (menu code GN041): a search text and the company's
// centres that match it, with the option "Nº Máx.de Filas en Resultado" and
// the "   OK   " item (F4). A text that starts with a digit lists the centres
// whose code is that text or after it; any other text lists those whose
// description contains it. Opened without a value it lists every centre at
// once. Accepting hands back the chosen centre's code as "PK" result.
#pragma once

#include "framework/windows/kxLocateForm.h"

class TkxQueryMaker;

namespace masters {

class TdcCentros;

class TqzGN041 : public TkxLocateForm {
public:
    using TkxLocateForm::TkxLocateForm;

    void mfOnCreate() override;
    void BeforeShowModule() override;
    void RunSearch(const QString& text) override;
    void AcceptRecord() override;

    TdcCentros* dcCentros = nullptr;
    TkxQueryMaker* QueryMaker() const { return m_maker; }

private:
    TkxQueryMaker* m_maker = nullptr;
};

} // namespace masters
