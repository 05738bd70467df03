// Unit kxModulNotes: the notes window of a record, a memo bound to the
// record's notes field ("Notas" unless set otherwise).
#pragma once

#include "framework/windows/kxModulsDB.h"

class QFrame;
class TDataSource;
class TkxDBEdit;

class TkxModuleFormNotes : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxModuleFormNotes(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFormNotes() override;

    void SetNotesField(const QString& fieldName);
    // The dataset of dsDetail (also one of the window's datasets, so that
    // "Guardar" posts it).
    void SetNotesDataSet(TDataSet* dataSet);
    TDataSet* GetNotesDataSet() const;

    TkxDBEdit* DBMemo() const { return m_memo; }
    TDataSource* DsDetail() const { return m_source; }
    QFrame* Shape1() const { return m_shape; }
    QFrame* Bevel1() const { return m_bevel; }

    void PrepareShow() override;
    bool CloseQuery() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteMemo();

    TDataSource* m_source = nullptr;
    QWidget* m_panel = nullptr;
    QFrame* m_shape = nullptr;
    QFrame* m_bevel = nullptr;
    TkxDBEdit* m_memo = nullptr;
};
