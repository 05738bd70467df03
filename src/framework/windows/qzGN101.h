// The utilities window (module code GN101, "Utilidaddes"): its menu
// "Acciones" holds "Resetear Modulo", which asks for a window class name and
// resets that class's designs and every user's stored variables of it.
#pragma once

#include "framework/windows/kxModuls.h"

class TqzGN101 : public TkxModuleForm {
    Q_OBJECT
public:
    explicit TqzGN101(QObject* caller = nullptr, bool embedded = false);
    ~TqzGN101() override;

    void mfOnCreate() override;

    // "Resetear Modulo": asks for the class name ("Formulario", default
    // "TqzZEV568L") and resets it (TResetearModulos::ResetModule, on the
    // shared connection). Cancelling does nothing; errors propagate to the
    // application's handler.
    void ResetModuleAction();

    // The design file the reset imports from; empty: the default
    // module-design file beside the program.
    QString DesignFileName;

protected:
    // The input box; false when cancelled.
    virtual bool AskClassName(QString& name);
};
