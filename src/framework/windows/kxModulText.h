// Unit kxModulText: the text window, a small module window
// that shows one text field of a record in a large multi-line edit so that
// the user can read and edit a long text. The data edits open it for their
// field (EditLongText), as do the grid cell editor and the text-editing
// windows.
#pragma once

#include "framework/windows/kxModulsStore.h"

class QFrame;
class QWidget;
class TDataSet;
class TDataSource;
class TkxDBEdit;

class TField;

// Edits the field's text in a text window shown modally from the control
// (Enter makes a new line there); afterwards the window is freed and the
// control has the focus again.
void ShowLongTextWindow(QWidget* control, TField* field);

class TkxModuleFormText : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleFormText(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFormText() override;

    // The dataset of dsDetail.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* GetDataSet() const;
    // Binds the edit to the field; the caption becomes the field's display
    // label (empty when the dataset has no such field).
    void SetDataField(const QString& fieldName);
    // Whether Enter inserts a line break.
    void SetWantReturns(bool wantReturns);

    TkxDBEdit* Edit() const { return m_edit; }
    TDataSource* DsDetail() const { return m_source; }
    QWidget* Panel1() const { return m_panel; }
    QFrame* Shape1() const { return m_shape; }
    QFrame* Bevel1() const { return m_bevel; }

    void PrepareShow() override;
    void ExecuteCommand(uint8_t kind) override;

    // The question asked by Escape over a changed text.
    static const QString& SaveQuestion();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EscapePressed();
    void PostClose();
    void WriteText();

    TDataSource* m_source = nullptr;
    QWidget* m_panel = nullptr;
    QFrame* m_shape = nullptr;
    QFrame* m_bevel = nullptr;
    TkxDBEdit* m_edit = nullptr;
    bool m_closing = false;
};
