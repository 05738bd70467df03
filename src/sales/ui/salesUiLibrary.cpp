#include "sales/ui/salesUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "sales/salesLibrary.h"
#include "sales/ui/qzGN040.h"
#include "sales/ui/qzGN045.h"
#include "sales/qmVentasBuscarPrecio.h"
#include "sales/ui/qzVE080.h"
#include "sales/ui/qzVE081.h"
#include "sales/ui/qzVE082.h"
#include "sales/ui/qzVE083.h"
#include "sales/ui/qzVE084.h"
#include "sales/ui/qzVE085.h"
#include "sales/ui/qzVE086.h"

#include <QApplication>
#include <QInputDialog>

namespace sales {

namespace {

// The promotion's units asked in an input box.
std::optional<QString> AskUnidadesPromocion(const TPreguntaUnidadesPromocion& pregunta)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), pregunta.Caption, pregunta.Prompt,
                                               QLineEdit::Normal, pregunta.Propuesta, &ok);
    if (!ok) return std::nullopt;
    return text;
}

void Register()
{
    RegisterModuleClass<TqzGN040>();
    RegisterModuleClass<TqzGN045>();
    RegisterModuleClass<TqzVE080>();
    RegisterModuleClass<TqzVE081>();
    RegisterModuleClass<TqzVE082>();
    RegisterModuleClass<TqzVE083>();
    RegisterModuleClass<TqzVE084>();
    RegisterModuleClass<TqzVE085>();
    RegisterModuleClass<TqzVE086>();
    SetPreguntaUnidadesPresenter(&AskUnidadesPromocion);
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("sales_ui"), nullptr, &Register,
                                    {&Library(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace sales
