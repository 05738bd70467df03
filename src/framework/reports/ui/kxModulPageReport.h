// Unit kxModulPageReport: the page-report window, base of every window that
// prints a designed page report (TkxQueryPageReport). A descendant creates
// its report in mfOnCreate and binds it (SetReport). The window shows the
// active view, the report's filters ending in "[Más Filtros...]" and its
// options on one sheet; it runs the report to the screen ("&Visualizar"),
// the printer or a PDF file (the menu of "&Imprimir"); and it keeps named
// views per window class (design, filters and order) and each user's last
// filter texts, options, sheet row and output per view.
#pragma once

#include "framework/reports/ui/kxModulPageBase.h"

class TkxModulePageReport : public TkxModulePageBase {
    Q_OBJECT
public:
    explicit TkxModulePageReport(QObject* caller = nullptr, bool embedded = false);
    ~TkxModulePageReport() override;

    QPushButton* btnPDF = nullptr;   // "&PDF", hidden
    QMenu* PrintMenu = nullptr;      // "Impresora", "PDF"

    // Activates the view named like the language code when there is one,
    // and prints the report's texts in that language.
    void SetLanguage(const QString& languageCode);
    const QString& Language() const { return m_language; }

    // The view becomes the active one only when it is stored.
    void SelectView(const QString& name) override;
    void SaveUserState() override;
    void RestoreUserState() override;
    void MoreFilters();

    void BuildOptionsSheet() override;
    void ReadOptionsSheet() override;
    void StartRun(int tag) override;
    void Run() override;

    // The PDF document's name: the caption, " - " and the company's name
    // without one trailing full stop.
    static QString PdfDocumentName(const QString& caption, const QString& companyName);

protected:
    void SheetEnter() override;
    // The view is stored under the name first and then selected.
    void StoreViewAs(const QString& name) override;

private:
    void PopPrintMenu();
    QString m_language;
};
