/*
 * Builds a small utilities window whose one menu action asks for a class name and hands it to
 * TResetearModulos together with the design file name. The prompt is a separate virtual method, so
 * a subclass can supply the name without a dialog.
 */
#include "framework/windows/qzGN101.h"

#include "framework/data/kxResetearModulos.h"

#include <QInputDialog>
#include <QMenu>

TqzGN101::TqzGN101(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded) {}

TqzGN101::~TqzGN101() = default;

void TqzGN101::mfOnCreate()
{
    SetTitle(QStringLiteral("Utilidaddes"));
    QMenu* actions = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Resetear Modulo"), actions, 0, QStringLiteral("actResetearModulo"), QString(),
              [this] { ResetModuleAction(); });
    resize(360, 160);
}

void TqzGN101::ResetModuleAction()
{
    QString name = QStringLiteral("TqzZEV568L");
    if (!AskClassName(name)) return;
    TResetearModulos reset;
    reset.SetFileName(DesignFileName);
    reset.ResetModule(name);
}

bool TqzGN101::AskClassName(QString& name)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("Formulario"), QStringLiteral("Formulario"),
                                                 QLineEdit::Normal, name, &ok);
    // Written back only on OK, so a cancel leaves the proposed name untouched.
    if (ok) name = answer;
    return ok;
}
