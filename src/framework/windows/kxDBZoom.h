// Unit kxDBZoom: the zoom window, which shows the current record of any
// dataset as a two-column sheet (caption, value), read-only.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <QPointer>

class QWidget;
class TDataSet;
class TDataSource;
class TkxDataSheet;

class TkxDBZoomForm : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxDBZoomForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxDBZoomForm() override;

    TkxDataSheet* Sheet() const { return m_sheet; }
    TDataSet* ZoomedDataSet() const { return m_dataSet; }
    // Shows the dataset's fields, one row each; nullptr clears the sheet.
    void SetZoomedDataSet(TDataSet* dataSet);

    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;

private:
    QWidget* Panel1 = nullptr;
    QWidget* panStatus = nullptr;
    TDataSource* dsPV = nullptr;
    TkxDataSheet* m_sheet = nullptr;
    QPointer<TDataSet> m_dataSet;
    QMetaObject::Connection m_destroyed;
};
