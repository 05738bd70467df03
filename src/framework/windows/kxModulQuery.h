// Unit kxModulQuery: the query window. A definition query maker says what
// the window lists (sources, filters, columns, order); building the query
// copies it into the running query maker, whose rows the window's grid
// shows. The refresh command builds and opens the query again; Enter or a
// double click on a row runs OpenSelectedRow.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <memory>

class TDataSource;
class TkxDBGrid;
class TkxQueryMaker;

class TkxModuleQuery : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleQuery(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleQuery() override;

    // What the window lists, and the query built from it. Both work on the
    // window's connection unless a subclass sets another.
    TkxQueryMaker* DefQueryMaker() const;
    TkxQueryMaker* QueryMaker() const;
    TkxDBGrid* Grid() const;
    TDataSource* GridDataSource() const;

    // Closes the running query, copies the definition into it (sources,
    // filters, columns, order, row limit), prepares and opens it.
    virtual void BuildQuery();
    // Enter or a double click on a result row (nothing here).
    virtual void OpenSelectedRow() {}

    void ExecuteCommand(uint8_t kind) override;
    void BeforeShowModule() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The definition copied into the running maker (its previous content dropped).
    void CopyDefinition();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
