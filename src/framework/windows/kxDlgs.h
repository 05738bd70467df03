// The message form through which the program shows messages and asks
// questions, and the small option and input dialogs built on the same look.
//
// The wrappers that callers use (ShowWarning, ConfirmYesNo ...) and the stop
// exception live in framework_data (kxMessages.h, kxStop.h) so that business
// code needs no widgets; InstallWidgetMessagePresenter makes those wrappers
// show the form below.
#pragma once

#include "framework/data/kxMessages.h"

#include <QDialog>
#include <QObject>
#include <QStringList>

#include <memory>

class QKeyEvent;
class QPushButton;

// The message form, built in code each time (CreateMessageForm).
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);
    ~TMessageForm() override;

    TMsgDlgType Kind() const;
    // The buttons in button order; a button of the form by kind (nullptr when
    // it is not in the set); the button that Esc presses (nullptr: none).
    QList<QPushButton*> Buttons() const;
    QPushButton* Button(TMsgDlgBtn button) const;
    QPushButton* CancelButton() const;

    int HelpContext() const;
    void SetHelpContext(int helpContext);
    QString HelpFile() const;
    void SetHelpFile(const QString& helpFile);

    // Applies a default button number: 1 keeps the form's default button;
    // n >= 2 focuses the n-th button (Enter presses it) and marks none
    // default; 0 marks none default and focuses an invisible read-only edit
    // whose key handler swallows every key but Esc (see TKeyDownHandler).
    void SetDefaultButtonNumber(int number);

signals:
    // The Help button was pressed; the form stays open.
    void helpRequested(int helpContext);

public slots:
    // Closing with the title-bar button answers Cancel.
    void reject() override;

protected:
    // Esc presses the cancel button, and does nothing without one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend TMessageForm* CreateMessageForm(const QString&, TMsgDlgType, TMsgDlgButtons);
    struct Private;
    std::unique_ptr<Private> d;
};

// Key-down handler of a form shown with default button 0: every key-down but
// Esc is cancelled, with a warning beep unless the key is a letter, Alt,
// F1-F11, a numeric keypad key or a system key (those stay silent; Alt with
// a letter still presses the button of that accelerator). Owned by the form
// it serves.
class TKeyDownHandler : public QObject {
    Q_OBJECT
public:
    explicit TKeyDownHandler(QObject* owner);
    static bool Beeps(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Builds the message form, not yet shown; the caller frees it. Caption: the
// kind's caption (MessageKindCaption).
TMessageForm* CreateMessageForm(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons);

// Makes every message box of the program show the form modally, and every
// options question (AskOptions) the options dialog below.
void InstallWidgetMessagePresenter();

enum class TkxKindDialog : uint8_t { kxKdNormal, kxKdExpert };

// A choice among options shown as radio buttons ("rbt0", "rbt1" ...).
class TkxOptionsDialog : public QObject {
    Q_OBJECT
public:
    explicit TkxOptionsDialog(QObject* owner = nullptr);
    ~TkxOptionsDialog() override;

    // Empty: the application title.
    QString Caption() const;
    void SetCaption(const QString& caption);
    // A text of 256 characters or more is cut to its first 252 and "...".
    QString Message() const;
    void SetMessage(const QString& message);
    // One line per option; a line starting with "!" is a disabled option.
    QStringList Options() const;
    void SetOptions(const QStringList& options);
    // Optional description of each option, same index.
    QStringList OptionsDesc() const;
    void SetOptionsDesc(const QStringList& descriptions);
    // In: the option checked at start (beyond the last: the last). Out: the
    // chosen option; the number of options when none was checked.
    int OptionIndex() const;
    void SetOptionIndex(int index);
    // Kept for callers; the dialog does not depend on it.
    TkxKindDialog Kind() const;
    void SetKind(TkxKindDialog kind);
    TMsgDlgType DlgType() const;
    void SetDlgType(TMsgDlgType type);
    // 1 or more adds a Help button.
    int HelpContext() const;
    void SetHelpContext(int helpContext);
    // -1 = centred.
    int LeftDialog() const;
    void SetLeftDialog(int left);
    int TopDialog() const;
    void SetTopDialog(int top);

    // Shows the dialog modally; true when accepted with OK.
    bool Execute();
    // The form being shown while Execute runs; nullptr otherwise.
    QDialog* Form() const;
    // Builds the form, not shown.
    std::unique_ptr<QDialog> CreateForm() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Asks for a text (at most 255 characters). On OK `text` receives the typed
// text and the result is true; otherwise `text` stays as it was.
bool InputTextDialog(const QString& caption, const QString& prompt, QString& text);
// `path` receives the initial file name, then the file the user chooses.
void SelectFile(const QString& initialFileName, QString& path);
// `path` receives the chosen folder, or becomes empty when the user cancels.
void SelectFolder(QString& path);
// The warning sound, then the pending window events are processed.
void WarningBeep();
// How many warning sounds WarningBeep has played so far (a test's ear).
int WarningBeeps();
