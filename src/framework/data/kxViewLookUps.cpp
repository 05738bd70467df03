/*
 * Feeds a lookup list with the rows of _Modules that match one window class and one view kind.
 * InitList must run first: it builds the connection and query and hands the query to the list base
 * class. RefreshList then binds the class and kind and reopens that query. The derived classes
 * differ only in the kind they pass to the constructor.
 */
#include "framework/data/kxViewLookUps.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"

namespace {

const QString kViewListParamClass = QStringLiteral("PARAM_ID");
const QString kViewListParamType = QStringLiteral("PARAM_TYPE");

} // namespace

// ------------------------------------------------------------ TluVistas

TluVistas::TluVistas(int viewType, QObject* owner) : TkxLookUpList(owner), m_viewType(viewType) {}

// m_ownConnection is destroyed only after this body ends, so deleting the query here settles the
// order.
TluVistas::~TluVistas()
{
    // The query reads through the connection: it goes first.
    delete m_query;
    m_query = nullptr;
}

std::function<QString()>& TluVistas::ActiveWindowClassHook()
{
    // One hook serves every list; as a function-local static it exists from the first call,
    // whatever the initialisation order of other files.
    static std::function<QString()> hook;
    return hook;
}

QString TluVistas::ListedClass() const
{
    // An explicit class wins; otherwise the hook is asked again at each refresh, so the list can
    // follow the active window.
    if (!m_windowClass.isEmpty()) return m_windowClass;
    return ActiveWindowClassHook() ? ActiveWindowClassHook()() : QString();
}

void TluVistas::InitList()
{
    TkxLookUpList::InitList();
    // Connection and query are made once for the list's life.
    if (!m_connection) {
        m_ownConnection = CreateFormsConnection();
        m_ownConnection->SetMode(1); // the list only reads
        m_ownConnection->Open();
        m_connection = m_ownConnection.get();
    }
    // The query takes its connection only here, so SetConnection must come before the first
    // InitList to have effect.
    if (!m_query) {
        m_query = new TkxQuery(this);
        m_query->SetName(QStringLiteral("qVistas"));
        m_query->SetConnection(m_connection);
        m_query->SetSQLText(QStringLiteral("SELECT ID, Name, Type, Description FROM _Modules "
                                           "WHERE ID = :PARAM_ID AND Type = :PARAM_TYPE ORDER BY Name"));
    }
    SetListDataSet(m_query);
    SetKeyFieldName(QStringLiteral("Name"));
    SetListFieldNames(QStringLiteral("Name"));
}

void TluVistas::RefreshList()
{
    if (!m_query) return;
    // The class and kind are bound as values: a class name never becomes SQL.
    m_query->Close();
    m_query->ParamByName(kViewListParamClass).SetValue(ListedClass());
    m_query->ParamByName(kViewListParamType).SetValue(m_viewType);
    m_query->Open();
}

// ------------------------------------------------------------ the three kinds

TluVistasQuery::TluVistasQuery(QObject* owner) : TluVistas(kxDesignQuery, owner) {}

TluVistasLineReport::TluVistasLineReport(QObject* owner) : TluVistas(kxDesignLineReport, owner) {}

TluVistasPageReport::TluVistasPageReport(QObject* owner) : TluVistas(kxDesignPageReport, owner) {}
