// Unit kxModulEditText: the plain-text memo window, opened modally for one
// text (EditTextDialog), and ShowTextForm, which opens the text window on
// one field of a record.
#pragma once

#include "framework/windows/kxModulsStore.h"

class QFrame;
class QPlainTextEdit;
class TDataSet;

class TkxModuleFormEditText : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleFormEditText(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFormEditText() override;

    // Whether Enter inserts a line break in the memo.
    void SetWantReturns(bool wantReturns);
    bool WantReturns() const { return m_wantReturns; }
    // Modal result OK and close.
    void Accept();

    QPlainTextEdit* Memo() const { return m_memo; }
    QWidget* Panel1() const { return m_panel; }
    QFrame* Shape1() const { return m_shape; }
    QFrame* Bevel1() const { return m_bevel; }

    void PrepareShow() override;
    // 1 (Save, Ctrl+G) accepts; other commands go to the inherited one.
    void ExecuteCommand(uint8_t kind) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel = nullptr;
    QFrame* m_shape = nullptr;
    QFrame* m_bevel = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    bool m_wantReturns = true;
};

// Opens the memo window modally with the caption and the text. newText is
// emptied first and, when the user accepts, receives the memo's text. True
// when the accepted text differs from the old one. A change of letter case
// alone is a change (it is kept).
bool EditTextDialog(const QString& caption, const QString& text, QString& newText, bool wantReturns);

// Opens the text window on the field of the current record, modally, and
// frees it afterwards.
void ShowTextForm(TDataSet* dataSet, const QString& fieldName, bool wantReturns);
