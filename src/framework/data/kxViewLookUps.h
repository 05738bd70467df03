// Lookup lists of the saved views of a window: the query and find views,
// the line-report views and the page-report views that _Modules keeps for
// a window class.
#pragma once

#include "framework/data/kxDBLookUp.h"

#include <functional>
#include <memory>

class TkxConnection;
class TkxQuery;

// The views of one kind (Type of _Modules) of one window class, by Name;
// key and list field Name.
class TluVistas : public TkxLookUpList {
public:
    TluVistas(int viewType, QObject* owner = nullptr);
    ~TluVistas() override;

    void InitList() override;
    void RefreshList() override;

    int ViewType() const { return m_viewType; }
    // The window class whose views are listed; empty (the default): the
    // class of the module window active in the main window, through
    // ActiveWindowClassHook.
    const QString& WindowClass() const { return m_windowClass; }
    void SetWindowClass(const QString& className) { m_windowClass = className; }
    // The connection the list reads; none (the default): one of its own on
    // the program's database, made the first time the list is prepared.
    void SetConnection(TkxConnection* connection) { m_connection = connection; }
    TkxConnection* Connection() const { return m_connection; }
    TkxQuery* ListQuery() const { return m_query; }

    // The class name of the active module window; installed by the windows
    // library. Not installed, or no active window: empty (no views listed).
    static std::function<QString()>& ActiveWindowClassHook();

private:
    QString ListedClass() const;

    int m_viewType;
    QString m_windowClass;
    TkxConnection* m_connection = nullptr;
    std::unique_ptr<TkxConnection> m_ownConnection;
    TkxQuery* m_query = nullptr;
};

// Query and find views (Type 2).
class TluVistasQuery : public TluVistas {
public:
    explicit TluVistasQuery(QObject* owner = nullptr);
};

// Line-report views (Type 3).
class TluVistasLineReport : public TluVistas {
public:
    explicit TluVistasLineReport(QObject* owner = nullptr);
};

// Page-report views (Type 4).
class TluVistasPageReport : public TluVistas {
public:
    explicit TluVistasPageReport(QObject* owner = nullptr);
};
