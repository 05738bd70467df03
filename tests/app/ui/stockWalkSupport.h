// What the walks through the stock windows share: a walk on 10 March 2026
// whose questions with options are the program's dialog, the answer to the
// stock warning's question with options, a file row's file chosen through
// its button, a PDF's name typed in its save dialog and the lines of a
// list report on the screen.
#pragma once

#include "app/ui/menuWalkTestSupport.h"
#include "framework/data/kxMessages.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/kxModulLinesReport.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgs.h"
#include "support/ui/kxTestShots.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>

// The next question with options (the stock warning): its message and
// options kept, its picture saved when a name is given, the option that
// reads `opcion` chosen with the arrow keys, then "Aceptar".
inline void ResponderOpciones(QObject* owner, const QString& opcion, QStringList& vistas, const char* foto = nullptr)
{
    kxpaseo::Cuando<QDialog>(
        owner, [](QDialog* d) { return d->findChild<QRadioButton*>(QStringLiteral("rbt0")) != nullptr; },
        [&vistas, opcion, foto](QDialog* d) {
            QTest::qWait(50);
            auto* label = d->findChild<QLabel*>(QStringLiteral("Message"));
            vistas << (label ? label->text() : QStringLiteral("<sin mensaje>"));
            for (QRadioButton* b : d->findChildren<QRadioButton*>()) vistas << b->text().trimmed();
            if (foto) KxSaveCheckedShot(d, KxTestFilePath(QString::fromLatin1(foto)), {QStringLiteral("Stock Insuficiente")});
            // The option chosen with the arrow keys from the first, which is
            // checked and focused as the dialog opens.
            for (int i = 0; QRadioButton* b = d->findChild<QRadioButton*>(QStringLiteral("rbt%1").arg(i)); ++i) {
                if (b->text().remove(u'&').trimmed() == QString(opcion).remove(u'&')) {
                    EXPECT_TRUE(b->isChecked()) << opcion.toStdString();
                    break;
                }
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Down);
            }
            for (QPushButton* ok : d->findChildren<QPushButton*>())
                if (ok->text().remove(u'&') == QLatin1String("Aceptar")) {
                    kxpaseo::Clic(ok);
                    return;
                }
            QTest::keyClick(d, Qt::Key_Escape);
        });
}


class KxStockMenuWalk : public KxDatedMenuWalk {
protected:
    KxStockMenuWalk() : KxDatedMenuWalk(QDateTime(QDate(2026, 3, 10), QTime(10, 0))) {}
    void SetUp() override
    {
        KxDatedMenuWalk::SetUp();
        // The questions with options are the program's dialog; the message
        // boxes are answered as the fixture answers them.
        const TkxMessagePresenter cajas = SetMessagePresenter(nullptr);
        m_opciones = SetOptionsPresenter(nullptr);
        InstallWidgetMessagePresenter();
        SetMessagePresenter(cajas);
    }
    void TearDown() override
    {
        SetOptionsPresenter(m_opciones);
        KxDatedMenuWalk::TearDown();
    }

private:
    TkxOptionsPresenter m_opciones;
};

// The file's name typed over the one a file dialog proposes, Enter.
inline void TeclearNombreFichero(QFileDialog* f, const QString& fichero)
{
    kxpaseo::Esperar([f] { return kxpaseo::DelanteConTeclado(f); });
    auto* nombre = f->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nombre, nullptr);
    kxpaseo::Clic(nombre);
    kxpaseo::Tecla(Qt::Key_A, Qt::ControlModifier);
    kxpaseo::Teclear(fichero);
    kxpaseo::Tecla(Qt::Key_Return);
}

// The save dialog of a PDF, when it shows: the file's name typed.
inline void GuardarPdfComo(QObject* owner, const QString& pdf)
{
    KxWhenShown<QFileDialog>(owner, [pdf](QFileDialog* f) { TeclearNombreFichero(f, pdf); });
}

// "&Visualizar" clicked: the list report on the screen.
inline void VisualizarInforme(app::TqzMainForm* form, TkxModuleLinesReport* w)
{
    kxpaseo::ActivarVentana(form, w);
    kxpaseo::Clic(w->btnStart);
    QApplication::processEvents();
}

// A row of a list report's options sheet, typed.
inline void OpcionInforme(TkxModuleLinesReport* w, const char* caption, const QString& texto)
{
    TkxDataSheet* hoja = nullptr;
    TkxDataSheetNode* n = kxpaseo::FilaTitulada(w, QString::fromUtf8(caption), &hoja);
    ASSERT_NE(n, nullptr) << caption;
    kxpaseo::EscribirFila(hoja, n, texto);
}

// "&Imprimir", "PDF", the file's name typed: the text of the PDF
// (pdftotext -layout).
inline QString PdfInforme(app::TqzMainForm* form, TkxModuleLinesReport* w, const QString& pdf)
{
    GuardarPdfComo(form, pdf);
    kxpaseo::Cuando<QMenu>(form, [](QMenu* m) { return m->objectName() == QLatin1String("PrintMenu"); }, [](QMenu* m) {
        for (QAction* a : m->actions())
            if (a->text() == QLatin1String("PDF")) QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
    });
    kxpaseo::ActivarVentana(form, w);
    kxpaseo::Clic(kxpaseo::Boton(w, QStringLiteral("Imprimir")));
    kxpaseo::Esperar([&pdf] { return QFileInfo::exists(pdf); });
    if (!QFileInfo::exists(pdf)) return QStringLiteral("<no pdf>");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// A file row of an options sheet given its file through its button as a
// user does: the row reached, Ctrl+Enter opens the file dialog, the name
// typed over the one proposed, Enter.
inline void ElegirFicheroFila(TkxDataSheet* sheet, TkxDataSheetNode* fila, const QString& fichero)
{
    bool visto = false;
    KxWhenShown<QFileDialog>(sheet->window(), [fichero, &visto](QFileDialog* f) {
        visto = true;
        TeclearNombreFichero(f, fichero);
    });
    kxpaseo::FilaHoja(sheet, fila);
    kxpaseo::Tecla(Qt::Key_Return, Qt::ControlModifier);
    kxpaseo::Esperar([&visto] { return visto; });
    EXPECT_TRUE(visto) << "no file dialog for " << fila->Caption().toStdString();
    QTest::qWait(50);
}

// The report's lines on the screen: "D|" or "T|" and the columns named
// (money as its exact text).
inline QStringList LineasInforme(TkxQueryLineReport* report, const QStringList& columnas)
{
    TLineReport* e = report->Engine();
    if (!e || !e->DataTable()) return {QStringLiteral("<no report on screen>")};
    TLineReportTable* t = e->DataTable();
    const int kind = t->FieldByName(QStringLiteral("#LT"))->Index();
    QList<int> indices;
    for (const QString& n : columnas) {
        int index = -1;
        for (TLineReportCol* c : e->VisibleColumns())
            if (c->Name.compare(n, Qt::CaseInsensitive) == 0) index = t->FieldByName(c->DataFieldName())->Index();
        if (index < 0) return {QStringLiteral("<no column ") + n + u'>'};
        indices << index;
    }
    QStringList out;
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& row = t->RecordValues(r);
        const int k = static_cast<int>(row.at(kind).ToInt64());
        if (k == 1) continue;
        QStringList cells{k == 0 ? QStringLiteral("D") : QStringLiteral("T")};
        for (int i : indices) {
            const Variant& v = row.at(i);
            cells << (v.IsEmpty() ? QString() : v.Type() == TVarType::String ? v.ToString().trimmed() : v.ToMoney().ToSqlText());
        }
        if (k != 0 && cells.join(QString()) == QLatin1String("T")) continue;
        out << cells.join(u'|');
    }
    return out;
}
