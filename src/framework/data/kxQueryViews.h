// Saved views of the find and query windows: named designs (columns, filter
// rows, order) of what a window lists, stored per window class in _Modules
// (Type 2) so that every user of the database sees them, and the values a
// user typed into the filter rows, stored per user and per view as the
// window variable "UserData." + view name.
//
// A view is kept as the object text of a view record (TkxModuleQueryStore)
// bound to the window's design query maker. Reading a view resolves every
// table and field name it holds against the maker's sources (the data
// components' declared fields) and its catalogue of calculated columns; a
// name that is neither refuses the whole view. A view therefore carries
// names and the user's filter texts only, never SQL: the names are quoted
// by the maker and the texts go through the filter parser as bound values.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TkxCustomQueryMaker;
class TkxDCFormStore;
class TkxInputFields;
class TkxQueryFilters;

// Design type of the query views in _Modules.
constexpr int kQueryViewType = 2;

namespace kxQueryViews {
extern const QString DefaultView;       // "Estandard"
extern const QString ActiveModelVar;    // "ActiveModel"
extern const QString UserDataPrefix;    // "UserData."
extern const QString GridPrefix;        // "Grid."
extern const QString ReadingData;       // "Leyendo Datos..."
extern const QString DeleteQuestion;    // "¿Esta seguro que desea borrar la Vista: "
extern const QString NameExists;        // "Ya existe otra vista con este nombre"
extern const QString SelectViewFirst;   // "Seleccione la vista a Modificar"
} // namespace kxQueryViews

// The view record: streamed only, its Columns, Filters and Order bound to a
// design query maker before writing or reading.
class TkxModuleQueryStore : public QObject {
    Q_OBJECT
public:
    explicit TkxModuleQueryStore(TkxCustomQueryMaker* maker = nullptr, QObject* parent = nullptr)
        : QObject(parent), Maker(maker)
    {
        setObjectName(QStringLiteral("ModuleQueryStore"));
    }
    TkxCustomQueryMaker* Maker;
};

// A user's values of one view: the filter rows with the texts typed and the
// selected row of the filter sheet.
class TkxModuleQueryUserStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int CurrentNode READ CurrentNode WRITE SetCurrentNode)
public:
    explicit TkxModuleQueryUserStore(QObject* parent = nullptr) : QObject(parent)
    {
        setObjectName(QStringLiteral("ModuleQueryUserStore"));
    }
    struct Filter {
        QString TableName, FieldName, Expression;
    };
    QList<Filter> Filters;
    // The option fields' values by name (as text).
    QList<QPair<QString, QString>> Options;
    int CurrentNode() const { return m_currentNode; }
    void SetCurrentNode(int node) { m_currentNode = node; }

    // Takes the filter rows (with their texts) of a maker's filters.
    void TakeFilters(const TkxQueryFilters& filters);
    // Design filters take the stored texts by position: filter i takes the
    // text of stored filter i while both name the same table and field
    // (letter case ignored); the first mismatch ends the copy. Every design
    // text is emptied first.
    void ApplyTo(TkxQueryFilters& filters) const;
    // Takes the values of the option fields.
    void TakeOptions(const TkxInputFields& options);
    // Each stored option whose name (letter case ignored) is a field of the
    // options gives that field its value; a value the field refuses is
    // skipped.
    void ApplyOptionsTo(TkxInputFields& options) const;

private:
    int m_currentNode = -1;
};

// Registers the two stores for the object text (done once; every function
// below calls it).
void RegisterQueryViewClasses();

// The views of one window class over its view store: the query views
// (Type 2) by default, or those of another design type (the report
// windows' views, whose design is not a query maker's: they use the names,
// existence and deletion only).
class TkxQueryViews {
public:
    TkxQueryViews(TkxDCFormStore* store, const QString& classId, TkxCustomQueryMaker* design,
                  int viewType = kQueryViewType);

    TkxDCFormStore* Store() const { return m_store; }
    const QString& ClassId() const { return m_classId; }
    void SetClassId(const QString& classId) { m_classId = classId; }
    TkxCustomQueryMaker* Design() const { return m_design; }
    int ViewType() const { return m_viewType; }

    // Imports the class's views from the default design file (set by the
    // window; empty: nothing to import). True when something was stored.
    std::function<bool()> ImportDefaultViews;

    // The first view name (in name order) of the class; when there is none
    // the default views are imported and the lookup repeated. Empty: none.
    QString GetDefaultViewName();
    // The names of the class's views, in name order.
    QStringList ViewNames();
    bool ViewExists(const QString& name);
    // Reads the stored view into the design maker (columns, filters and
    // order replaced). False when the view does not exist; a view that
    // cannot be read, or that names a table or field the maker does not
    // know, raises EkxException and leaves the design as it was.
    bool LoadView(const QString& name);
    // Stores the design maker's columns, filters and order as the view
    // (appended when absent). Nothing for an empty name.
    void SaveView(const QString& name);
    // Inserts a new view with the given design text; false when the name exists.
    bool InsertView(const QString& name, const QString& objectText);
    // Deletes the view row; false when it did not exist.
    bool DeleteView(const QString& name);
    // Deletes every user's "Grid." and "UserData." variables of the view
    // (the view designer's delete).
    void DeleteViewUserVariables(const QString& name);
    // Renames a view; false when the old one does not exist or the new name does.
    bool RenameView(const QString& oldName, const QString& newName);

    // The object text of a view record bound to a maker, and its reading.
    static QString ViewText(TkxCustomQueryMaker* maker);
    static void ReadViewText(const QString& text, TkxCustomQueryMaker* maker);

private:
    TkxDCFormStore* m_store;
    QString m_classId;
    TkxCustomQueryMaker* m_design;
    int m_viewType;
};
