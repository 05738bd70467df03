// Data sources and data links: how controls follow a dataset.
//
// A TDataSource stands between one dataset and the controls that show it
// (a window names its sources "DS" + the dataset's name). A control owns a
// TDataLink (or a subclass) on a source; the link turns what the dataset
// tells its listeners into the class library's data-link notifications:
// active changed, editing changed, record changed (for one field or all),
// data set changed, scrolled, update data (write pending input), focus
// control, and controls disabled or enabled again. Controls never listen to
// the dataset themselves.
#pragma once

#include "framework/data/kxDataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>

class TDataLink;

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    // Binds the source to another dataset (nullptr: none); every link hears
    // that its state may have changed.
    void SetDataSet(TDataSet* dataSet);
    // A disabled source shows its links an inactive dataset.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Whether a link's Edit may put a browsing dataset into edit mode.
    bool AutoEdit = true;
    // The dataset's state; Inactive without a dataset or while disabled.
    TDataSetState State() const;
    // Puts the dataset into edit mode when AutoEdit and it is browsing.
    void Edit();

    // The links on the source, in the order they were attached.
    const QList<TDataLink*>& Links() const { return m_links; }

private:
    friend class TDataLink;
    void AttachLink(TDataLink* link);
    void DetachLink(TDataLink* link);
    void DataEvent(TDataChange change, TField* field);
    void Listen();
    void StopListening();

    QPointer<TDataSet> m_dataSet;
    int m_listener = 0;
    bool m_enabled = true;
    QList<TDataLink*> m_links;
    QMetaObject::Connection m_destroyed;
};

class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return m_source; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The source is enabled and its dataset open.
    bool Active() const { return m_active; }
    // Active and the dataset in edit or insert mode.
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    // A link whose source is fixed (a control grid's) keeps it while a design loads.
    bool DataSourceFixed = false;

    // Asks the source to edit (unless read-only); true when now editing.
    virtual bool Edit();
    // Writes pending input through UpdateData (not re-entered).
    void UpdateRecord();

protected:
    // The notifications, as the class library's data link receives them.
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    // field: the changed field, or nullptr when the whole record changed.
    virtual void RecordChanged(TField* field) {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    // The dataset disabled its controls (disabled) or enabled them again.
    virtual void ControlsDisabledChanged(bool disabled) {}
    // True when the link's control took the focus for the field.
    virtual bool FocusControl(TField* field) { return false; }

private:
    friend class TDataSource;
    void UpdateState();
    // Returns true when a FocusControl request was taken.
    bool DataEvent(TDataChange change, TField* field);

    TDataSource* m_source = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};
