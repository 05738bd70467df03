// Stored window designs (_Modules) and window variables (_ModulesUser):
// the components that read and write them, the copy of the model user's
// variables and the reader of a window class's all-users parameters.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxVariant.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class TkxConnection;

// Kinds of stored design (column Type of _Modules).
enum : int { kxDesignNone = 0, kxDesignForm = 1, kxDesignQuery = 2, kxDesignLineReport = 3, kxDesignPageReport = 4 };

// The designs of _Modules, shared by all companies; the key is (ID, Name,
// Type). A data component: a grid shows its rows (the model list), its
// changes are audited with the design's Type, and every post stamps
// Created (once) and Modified.
class TkxDCFormStore : public TkxDataComponent {
public:
    explicit TkxDCFormStore(TkxConnection* connection, QObject* owner = nullptr);

    struct Design {
        QString ID, Name, Description, Object;
        int Type = 0;
    };

    // Replaces the Object of an existing (ID, Name, Type) or appends a new
    // design; Created is set on new rows, Modified always. Errors are not
    // thrown: false is returned and LastError tells why.
    bool WriteDesign(const QString& id, const QString& name, const QString& object, int type);
    const QString& LastError() const { return m_lastError; }
    // The one design of the key; false when it does not exist.
    bool ReadDesign(const QString& id, const QString& name, int type, Design& design);
    // Every design of a class and kind, by name.
    QList<Design> Designs(const QString& id, int type);
    QList<Design> AllDesigns();

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;

private:
    QList<Design> CurrentDesigns();
    QString m_lastError;
};

// The option texts of _Modules.Type (0 to 4).
const QStringList& DesignTypeNames();

// The window variables of one window class for one user (-1: all users,
// 0: the model user) in one company, loaded once and written at once. A data
// component over _ModulesUser (not audited: the variables are the window's
// own state); every post stamps Created (once) and Modified.
class TdcFormsUser : public TkxDataComponent {
public:
    explicit TdcFormsUser(TkxConnection* connection, QObject* owner = nullptr);

    struct Row {
        QString VarName;
        Variant V_String, V_Integer, V_Object;
    };
    // Loads the rows of the class and user in the current company.
    void Select(const QString& classId, int usr);
    void SelectForCompany(int company, const QString& classId, int usr);
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // The loaded rows (kept beside the dataset, so that reads need no
    // scrolling).
    const QList<Row>& Rows() const { return m_rows; }
    // The row of a variable (name compared ignoring case), or nullptr.
    const Row* Locate(const QString& varName) const;

    QString ReadString(const QString& name, const QString& def) const;
    int ReadInteger(const QString& name, int def) const;
    bool ReadBool(const QString& name, bool def) const;
    QString ReadMemo(const QString& name, const QString& def) const;

    // Writes a variable: an existing row is updated, a missing one added.
    // With compareFirst an unchanged text writes nothing. Errors are
    // swallowed (false is returned and nothing changes in the loaded rows).
    bool WriteString(const QString& name, const QString& value, bool compareFirst = true);
    bool WriteInteger(const QString& name, int value);
    bool WriteBool(const QString& name, bool value) { return WriteInteger(name, value ? 1 : 0); }
    bool WriteMemo(const QString& name, const QString& text, bool compareFirst = true);

    // --- component variables: a component's stored properties as its
    // object text in V_Object.
    // Reads the text into the component when the variable exists and is not
    // empty; a text that cannot be read leaves the component as it was
    // (false is returned, nothing is thrown).
    bool ReadObject(const QString& name, QObject* component) const;
    // Writes the component's object text; an unchanged text writes nothing.
    bool WriteObject(const QString& name, const QObject* component);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void BeforePost() override;

private:
    bool Write(const QString& name, const QString& column, const Variant& value);
    // Moves the dataset to the variable's row; false when it has none.
    bool LocateVariable(const QString& name);

    QString m_classId;
    int m_usr = 0;
    int m_company = 0;
    QList<Row> m_rows;
};

// A connection for the windows that browse designs, on the program's database.
std::unique_ptr<TkxConnection> CreateFormsConnection(QObject* owner = nullptr);

// Runs UsuarioCopiarParamsModelo: copies the _ModulesUser rows of one
// company, user and window class to another company and user.
class TspUsuarioCopiarParamsModelo : public QObject {
public:
    explicit TspUsuarioCopiarParamsModelo(TkxConnection* connection = nullptr, QObject* owner = nullptr);
    ~TspUsuarioCopiarParamsModelo() override;
    QString ModuloID;
    int EmpresaOrigen = 0, UsuarioOrigen = 0, EmpresaDestino = 0, UsuarioDestino = 0;
    // Always true: an error of the procedure is ignored.
    bool Execute();

private:
    TkxConnection* m_connection;
    std::unique_ptr<TkxConnection> m_own;
};

// Registers the framework's procedures (UsuarioCopiarParamsModelo) with
// TkxDBStoredProc; calling it again does no harm.
void RegisterFormsProcedures();

// The all-users parameters of a window class, for code that needs them
// without opening the window.
class TkxManageModuleParam : public QObject {
public:
    TkxManageModuleParam(QObject* owner, const QString& className, TkxConnection* connection = nullptr);
    ~TkxManageModuleParam() override;
    int ReadInteger(const QString& name, int def) const;
    QString ReadString(const QString& name, const QString& def) const;

private:
    std::unique_ptr<TkxConnection> m_own;
    std::unique_ptr<TdcFormsUser> m_vars;
};
