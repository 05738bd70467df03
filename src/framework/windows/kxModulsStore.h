// The module window that remembers things per user: its variables in
// _ModulesUser (a first-time user gets the model user's), its placement on
// the main window, and the import and export of its stored designs.
#pragma once

#include "framework/windows/kxModuls.h"

#include <QRect>
#include <memory>

class TkxConnection;
class TdcFormsUser;

class TkxModuleStoreForm : public TkxModuleForm {
    Q_OBJECT
public:
    explicit TkxModuleStoreForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleStoreForm() override;

    TkxConnection* Connection() const;
    // The class name of the window: ID of every variable row.
    QString SettingsKey() const { return ClassName(); }

    // Variables of the current user (names compared ignoring case); a read
    // gives the default when the variable is absent. Errors never escape.
    QString ReadUserString(const QString& name, const QString& def);
    void WriteUserString(const QString& name, const QString& value);
    int ReadUserInteger(const QString& name, int def);
    void WriteUserInteger(const QString& name, int value);
    bool ReadUserBool(const QString& name, bool def);
    void WriteUserBool(const QString& name, bool value);
    QString ReadUserMemo(const QString& name, const QString& def);
    void WriteUserMemo(const QString& name, const QString& text);
    // A component's stored properties as its object text (V_Object). A
    // text that cannot be read leaves the component as it was; an unchanged
    // text is not written again.
    void ReadUserObject(const QString& name, QObject* component);
    void WriteUserObject(const QString& name, const QObject* component);
    // Variables of all users (Usr = -1).
    QString ReadCommonString(const QString& name, const QString& def);
    void WriteCommonString(const QString& name, const QString& value);
    int ReadCommonInteger(const QString& name, int def);
    void WriteCommonInteger(const QString& name, int value);
    bool ReadCommonBool(const QString& name, bool def);
    void WriteCommonBool(const QString& name, bool value);

    // The user's design right.
    static bool CanDesign();
    // Raises EkxException "No tiene permisos para realizar esta acción." without it.
    static void CheckDesignRight();
    void ImportDesign(const QString& name, int type);
    void ExportDesign(const QString& name, int type);

    // Whether the cascade rule moved the window (it then keeps no position).
    bool Cascaded() const;

    // Loads this user's variables of the class (copying the model user's
    // when he has none).
    void LoadUserVariables();
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void AfterShowModule() override;

protected:
    // Asks for the design file (the open or the save dialog); false when cancelled.
    virtual bool AskDesignFileName(bool forSaving, QString& fileName);
    // Places the window by its stored "Position" or the quarter rule, then cascades.
    void PlaceWindow();

private:
    QRect Bounds() const;
    void SetBounds(const QRect& bounds);
    TdcFormsUser& CommonVariables();

    struct Private;
    std::unique_ptr<Private> d;
};
