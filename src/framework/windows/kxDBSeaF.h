// The search dialog that every dataset search of the process shares.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TkxDBSearch;

// Where the dialog opens beside a window whose client area starts at
// ownerOrigin (screen coordinates), on a screen of the given rectangle.
QPoint kxSearchFormPosition(QPoint ownerOrigin, QSize dialogSize, const QRect& screen);

class TkxDBSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TkxDBSearchForm(QWidget* parent = nullptr);

    // Takes the settings of the search and acts for it from now on.
    void Bind(TkxDBSearch* search);
    TkxDBSearch* Search() const { return m_search; }
    QStringList History() const;

    QWidget* panTop;
    QWidget* panBottom;
    QLabel* ImgSearch;
    QLabel* Label2;
    QLineEdit* edtText;
    QComboBox* cmbText;
    QPushButton* btnOk;
    QPushButton* btnNext;
    QPushButton* Button1;
    QLabel* Label1;
    QComboBox* cmbFields;
    QGroupBox* gbxWatch;
    QRadioButton* rbtBeginning;
    QRadioButton* rbtAnywhere;
    QRadioButton* rbtExact;
    QCheckBox* chkCaseInsensitive;
    QLabel* Label3;
    QPushButton* btnCancel;

    void btnOkClick();
    void btnNextClick();
    void btnCancelClick();
    void edtTextChange();
    void cmbTextChange(int index);

    // Showing gives the text box the focus: a one-character text gets the
    // caret after it, a longer one is selected.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void AddToHistory();
    void SettingsFromDialog(QString& fieldName, QString& text, bool& ignoreCase, int& mode) const;
    void SetDefaultButton(QPushButton* button);
    void FocusText();

    QPointer<TkxDBSearch> m_search;
};

// The shared dialog, created on first use.
TkxDBSearchForm* SearchForm();
// The shared dialog when it exists (nullptr otherwise).
TkxDBSearchForm* ExistingSearchForm();
// Closes the shared dialog when it is open.
void CloseSearchForm();
