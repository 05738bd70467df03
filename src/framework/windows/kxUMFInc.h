// Unit kxUMFInc: the incidences window, which shows an incidence list
// (kxIncidences.h) or a ready-made text of several lines: every error or
// warning as a bulleted bold coloured heading ("Error ", "Aviso ") followed
// by its message, indented; text lines indented without a heading.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <functional>

class QLabel;
class QPrinter;
class QTextEdit;
class TkxIncidenceCollection;

class TkxIncidencesForm : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxIncidencesForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxIncidencesForm() override;

    // Fills the text from a list (not owned; may be null).
    void SetIncidences(const TkxIncidenceCollection* list);
    // Fills the text from lines separated by carriage return and line feed.
    void SetLinesText(const QString& text);
    void SetCaptionPrefix(const QString& text);
    const QString& CaptionPrefix() const;
    const TkxIncidenceCollection* Incidences() const;
    const QString& LinesText() const;

    // "Imprimir": the text to a printer, the window caption as the job's
    // title. Tests replace the print dialog.
    void PrintText();
    std::function<bool(QPrinter& printer)> RunPrintDialog;

    QTextEdit* Memo() const;
    // The picture of the left strip (hidden): the error icon when the list
    // holds errors, else the warning icon.
    QLabel* Picture() const;
    // Whether the picture holds the error icon (else the warning icon).
    bool ShowsErrorIcon() const;

    void PrepareShow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetIcon(bool error);

    struct Private;
    std::unique_ptr<Private> d;
};

// Shows a text of several lines (separated by carriage return and line
// feed) in the incidences window, with a caption prefix (empty: none), and
// returns when it closes.
void ShowIncidencesText(const QString& captionPrefix, const QString& text);

// The presenter of incidence lists and the status text the process units
// read: the registration of the windows library installs them.
void InstallIncidenceHooks();
