// Unit kxDlgGoto: the "Ir al Registro" box of the record windows' "Ir a..."
// command. It opens with the current key selected, so that typing replaces
// it; Enter accepts and Escape cancels; the key comes back trimmed.
#pragma once

#include "framework/windows/kxModulsStore.h"

class QLineEdit;
class QPushButton;

class TkxFormGotoRecord : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxFormGotoRecord(QObject* caller = nullptr, bool embedded = false);

    QLineEdit* edtRecordID = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    QString GetRecordID() const;
    void SetRecordID(const QString& text);

    void BeforeShowModule() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
