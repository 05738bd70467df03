// Unit kxModulFieldList: a read-only list of every visible field of a
// dataset as a property sheet (caption, value of the current record).
#pragma once

#include "framework/windows/kxModulsDB.h"

#include <QPointer>

class TDataSource;
class TkxDataSheet;

class TkxModuleFieldList : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxModuleFieldList(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFieldList() override;

    // Remembers the set (the list empties itself when the set is
    // destroyed), clears the sheet, binds dsPV and, with a set, builds the
    // rows.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* ShownDataSet() const { return m_dataSet; }
    // One string row per visible field in field order: caption = display
    // label, name = field name.
    void BuildFieldRows();

    TkxDataSheet* Sheet() const { return m_sheet; }
    TDataSource* DsPV() const { return m_source; }

    void PrepareShow() override;

private:
    QPointer<TDataSet> m_dataSet;
    QMetaObject::Connection m_destroyed;
    TDataSource* m_source = nullptr;
    TkxDataSheet* m_sheet = nullptr;
};
